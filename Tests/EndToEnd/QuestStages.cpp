#include "QuestStages.h"
#include "CharacterStages.h"

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/UserInterface/Bar.h"
#include "Common/UserInterface/Label.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Entities/BossSentinelComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Game.h"
#include "Game/Hud/TalkBox.h"
#include "Game/Hud/TalkFrame.h"
#include "Game/Ingame.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/State/QuestState.h"
#include "Game/UI/AttributeBarUI.h"
#include "Game/UI/GameUI.h"
#include "Game/UI/ObjectiveList.h"
#include "Game/UI/PulseGlow.h"
#include "Game/UI/StatusUI.h"
#include "Game/World/Level/LevelState.h"
#include "Menus/ComplexLabel.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"
#include "VekPaths.h"

#include <cmath>
#include <functional>
#include <filesystem>
#include <sstream>

namespace vek::test
{
	namespace
	{
		namespace fs = std::filesystem;

		LevelState* PlayedLevel()
		{
			Ingame* game = PlayingGame();
			return game != nullptr ? &game->GetGame()->GetWorld().levelState : nullptr;
		}

		const char* const MainQuest = "quest_main";

		// The orange of the Sentinel's heart, which shows only while its
		// window is open.
		const HueBand HeartGlow{15.0f, 20.0f, 0.5f, 0.35f};

		// The window rectangle of the Sentinel's chest, where its heart sits
		// behind the shield's plate; none while one of its shots, whose glow
		// could pass for the heart, is near it, or without a Sentinel.
		std::optional<WindowRect> SentinelChest()
		{
			LevelState* level = PlayedLevel();
			if (level == nullptr)
				return std::nullopt;
			const ComponentListHandle bosses = level->entitySystem.GetAll<BossSentinelComponent>();
			const Entity* sentinel = nullptr;
			for (const ComponentList::Entry& entry : *bosses)
				if (entry.Get<BossSentinelComponent>().owner != nullptr)
					sentinel = entry.Get<BossSentinelComponent>().owner;
			if (sentinel == nullptr)
				return std::nullopt;
			const fpVector2 chest{sentinel->position.x, sentinel->position.y - 130.0f};
			const ComponentListHandle shots = level->entitySystem.GetAll<ProjectileComponent>();
			for (const ComponentList::Entry& entry : *shots)
			{
				const ProjectileComponent& shot = entry.Get<ProjectileComponent>();
				if (shot.owner != nullptr && std::hypot(shot.owner->position.x - chest.x,
												  shot.owner->position.y - chest.y) < 160.0f)
					return std::nullopt;
			}
			return WorldToWindow({chest.x - 30.0f, chest.y - 30.0f, 60.0f, 60.0f});
		}

		// Reached once the Sentinel's shield has been up (or down) for that
		// many updates in a row, past its animation's fade; the chest's
		// rectangle is kept for the look.
		std::function<bool()> ShieldHeld(bool up, int updates, WindowRect& chest)
		{
			return [up, updates, &chest, held = 0]() mutable {
				const std::optional<SentinelView> now = ReadSentinel();
				const std::optional<WindowRect> at = SentinelChest();
				if (!now || now->shielded != up || !at)
				{
					held = 0;
					return false;
				}
				chest = *at;
				return ++held >= updates;
			};
		}
	}

	bool AchievementUnlocked(const char* achievement)
	{
		const auto& states = AchievementSystem::GetAchievementStates();
		const auto found = states.find(InternString(achievement));
		return found != states.end() && found->second.unlocked;
	}

	bool ObjectiveListMarks(const std::string& objective)
	{
		Ingame* game = PlayingGame();
		if (game == nullptr)
			return false;
		const mapped_const_string_ref key = InternString(objective.c_str());
		if (!game->GetPersistent()->questState.IsObjectiveComplete(InternString(MainQuest), key))
			return false;
		const ObjectiveList* list = game->GetGame()->GetWorld().hud.objectiveList.get();
		if (list == nullptr || list->displayTime <= 0.0f || list->GetLabel() == nullptr || list->GetGlow() == nullptr)
			return false;
		Label& label = *list->GetLabel();
		const PulseGlow& glow = *list->GetGlow();
		const float centre = list->GetLineCentre(key);
		if (centre <= 0.0f)
			return false;
		// The glow has moved to the objective's own line to pulse there.
		const float y = label.GetTextBounds().y + centre - label.screenRect.y - glow.localRect.height * 0.5f;
		return std::fabs(glow.localRect.y - y) < 1.0f;
	}

	int TalkToTheElder(ProgramDriver& d, const std::string& hub)
	{
		const std::optional<fpVector2> elder = FindGraphEntity(hub, "elder");
		if (!elder)
		{
			d.Fail("the elder", "the level graph has no elder in " + hub);
			return 0;
		}
		if (!WalkTo(d, elder->x - 40.0f, 40.0f, "up to the elder"))
			return 0;
		const auto talking = [] {
			Ingame* game = PlayingGame();
			return game != nullptr && game->GetGame()->GetSimulators().GetConversationSimulator().IsConversationRunning();
		};
		// Talking opens only a while after the level came in, as doors do.
		for (int press = 0; press < 20; ++press)
		{
			const std::optional<bool> open = d.Probe<bool>(talking);
			if (!open || *open || !d.PressPad("interact") || !d.WaitUpdates(30))
				break;
		}
		if (!d.Reach({"the elder's talk", talking, nullptr}))
			return 0;
		const auto box = [] {
			Ingame* game = PlayingGame();
			return game != nullptr ? std::dynamic_pointer_cast<TalkBox>(game->GetGame()->GetWorld().hud.talkUI.box)
								   : std::shared_ptr<TalkBox>();
		};
		// Each line waits in the box until the accept key goes on; the key
		// first shows a line still coming out in full, the next one goes on.
		// The talk is over once the town's script has counted it.
		const auto over = [talking] {
			Ingame* game = PlayingGame();
			return game != nullptr && !talking() &&
				game->GetPersistent()->questState.IsObjectiveComplete(
					InternString(MainQuest), InternString("talk_to_elder"));
		};
		int lines = 0;
		std::string last;
		for (int press = 0; press < 20; ++press)
		{
			const Stage line{"a line of the elder's in the talk box",
				[box, over] {
					const std::shared_ptr<TalkBox> shown = box();
					return over() ||
						(shown && PlayingGame()->GetGame()->GetWorld().hud.talkUI.lineActive &&
							shown->GetPanelVisibility() >= 1.0f);
				},
				[box, over](const Screenshot& shot) {
					const std::shared_ptr<TalkBox> shown = box();
					if (over() || !shown)
						return std::string();
					// The bubble holds the line's text: a good part of it is lit.
					const std::string lit =
						LitShare(shot, CanvasToWindow(shown->GetMainFrame()->DrawnExtent()), 10, "the talk box");
					if (!lit.empty())
						return lit;
					// And the text stands on the bubble's dark fill, not on the
					// sky behind: most of the bubble is dark.
					const WindowRect r = CanvasToWindow(shown->GetMainFrame()->frameRect);
					int dark = 0;
					for (int y = r.top; y < r.bottom; ++y)
						for (int x = r.left; x < r.right; ++x)
							dark += shot.Brightness(x, y) < 90 ? 1 : 0;
					if (dark * 2 < r.Area())
						return "the talk box's text stands on no fill: " + std::to_string(dark) + " of " +
							std::to_string(r.Area()) + " pixels dark";
					return std::string();
				}};
			if (!d.Reach(line))
				return lines;
			const std::optional<std::string> text = d.Probe<std::string>([over] {
				Ingame* game = PlayingGame();
				return game == nullptr || over() ? std::string() : game->GetGame()->GetWorld().hud.talkUI.pendingLine.text;
			});
			if (!text || text->empty())
				break;
			if (*text != last)
			{
				++lines;
				last = *text;
			}
			if (!d.Press("menu_accept") || !d.WaitUpdates(20))
				return lines;
		}
		d.Reach({"talk_to_elder marked on the objective list", [] { return ObjectiveListMarks("talk_to_elder"); },
			[](const Screenshot& shot) {
				Label* label = PlayingGame()->GetGame()->GetWorld().hud.objectiveList->GetLabel();
				const WindowRect r = CanvasToWindow(label->GetTextBounds());
				return shot.LitPixels(r.left, r.top, r.right, r.bottom) > 0 ? std::string()
																			: std::string("the objective list is dark");
			}});
		return lines;
	}

	std::string BossBarDrawn(const Screenshot& shot)
	{
		const HudWidgets::AttributeBarUI* bar =
			PlayingGame()->GetGame()->GetWorld().hud.GetStatusUI().GetBossBar().widget;
		if (bar == nullptr || !bar->visible || bar->GetSegments().empty())
			return "no boss bar drawn";
		// The gauge's segments show the boss's health: lit while it has some.
		for (const HudWidgets::AttributeBarUI::Segment& segment : bar->GetSegments())
		{
			const std::string dark = LitShare(shot, CanvasToWindow(segment.bar->screenRect), 2, "the boss bar's segment");
			if (!dark.empty())
				return dark;
		}
		return std::string();
	}

	std::optional<SentinelView> ReadSentinel()
	{
		LevelState* level = PlayedLevel();
		if (level == nullptr)
			return std::nullopt;
		SentinelView view;
		const Entity* player = level->entitySystem.GetComponent<Entity>(level->playerId);
		const PlayerComponent* body = level->GetPlayerComponent();
		if (player == nullptr || body == nullptr || body->health == nullptr)
			return std::nullopt;
		view.player = player->position + player->bounds.Center();
		view.playerHealth = body->health->health;
		view.playerId = level->playerId;
		const ComponentListHandle bosses = level->entitySystem.GetAll<BossSentinelComponent>();
		EntityId sentinel = 0;
		for (const ComponentList::Entry& entry : *bosses)
		{
			const BossSentinelComponent& boss = entry.Get<BossSentinelComponent>();
			const Entity* entity = boss.owner;
			if (entity == nullptr)
				continue;
			sentinel = entity->id;
			view.present = true;
			view.phase = boss.script.phaseIndex;
			view.step = boss.script.stepIndex;
			view.left = entity->position.x + entity->bounds.x;
			view.right = view.left + entity->bounds.width;
			view.bottom = entity->position.y + entity->bounds.y + entity->bounds.height;
			view.shielded = boss.fight.shieldOn;
			view.health = boss.health != nullptr ? boss.health->health : 0.0f;
			view.target = boss.fight.target;
			view.windowTime = boss.fight.windowTime;
			break;
		}
		view.barVisible = PlayingGame()->GetGame()->GetWorld().hud.GetStatusUI().bossFight;
		if (sentinel == 0)
			return view;
		// A shot between the Sentinel and the player, close to the player.
		const ComponentListHandle shots = level->entitySystem.GetAll<ProjectileComponent>();
		for (const ComponentList::Entry& entry : *shots)
		{
			const ProjectileComponent& shot = entry.Get<ProjectileComponent>();
			if (shot.ownerId != sentinel || shot.owner == nullptr)
				continue;
			const fpVector2 at = shot.owner->position;
			const float ahead = view.left > view.player.x ? at.x - view.player.x : view.player.x - at.x;
			if (ahead > -20.0f && ahead < 260.0f && std::fabs(at.y - view.player.y) < 200.0f)
				view.shotIncoming = true;
		}
		return view;
	}

	std::vector<std::int32_t> BeatTheSentinel(ProgramDriver& d, const std::string& hub,
		const std::function<FightTurn(ProgramDriver&, const SentinelView&)>& between)
	{
		std::vector<std::int32_t> phases;
		const std::optional<GraphDoor> door = FindGraphDoor(hub, "to_arena");
		if (!door)
		{
			d.Fail("the way to the arena", "no door to_arena in " + hub);
			return phases;
		}
		if (!ThroughTheDoor(d, hub, "to_arena"))
			return phases;
		return FightTheSentinel(d, door->toLevel, between);
	}

	std::vector<std::int32_t> FightTheSentinel(ProgramDriver& d, const std::string& arena,
		const std::function<FightTurn(ProgramDriver&, const SentinelView&)>& between)
	{
		std::vector<std::int32_t> phases;
		const std::optional<std::optional<SentinelView>> first = d.Probe<std::optional<SentinelView>>(ReadSentinel);
		if (!first || !*first || !(*first)->present)
		{
			d.Fail("the Sentinel in " + arena, "no Sentinel in the arena");
			return phases;
		}
		// Towards it: on the way the arena's script starts the fight.
		if (!WalkTo(d, (*first)->left - 240.0f, 30.0f, "towards the Sentinel") ||
			!d.Reach({"the Sentinel's fight begins",
				[] {
					const std::optional<SentinelView> view = ReadSentinel();
					return view && view->present && view->phase >= 2;
				},
				nullptr}))
			return phases;

		// Beside it, facing it, swinging while its window is open; its shots
		// jumped over. Each reading decides the next move.
		const Stage barShown{"the boss bar on the screen",
			[] {
				const std::optional<SentinelView> view = ReadSentinel();
				return view && view->barVisible;
			},
			BossBarDrawn};
		bool barChecked = false;
		// Its heart's pixels in its chest while the shield was up; -1 before.
		int shieldedHeart = -1;
		bool windowChecked = false;
		bool seenGone = false;
		for (int move = 0; move < 600 && !d.Failed(); ++move)
		{
			const std::optional<std::optional<SentinelView>> read = d.Probe<std::optional<SentinelView>>(ReadSentinel);
			if (!read || !*read)
			{
				d.Fail("the Sentinel's fight", "the game ended during the fight");
				return phases;
			}
			const SentinelView& view = **read;
			if (!view.present)
			{
				seenGone = true;
				break;
			}
			if (phases.empty() || phases.back() != view.phase)
			{
				phases.push_back(view.phase);
				d.Mark("sentinel phase " + std::to_string(view.phase));
			}
			if (between)
			{
				const FightTurn turn = between(d, view);
				if (turn == FightTurn::Stop)
					return phases;
				if (turn == FightTurn::Read)
					continue;
			}
			if (!barChecked && view.barVisible)
			{
				if (!d.Reach(barShown))
					return phases;
				barChecked = true;
			}
			// The open window changes its picture: the plate over its chest
			// goes and its heart glows.
			if (shieldedHeart < 0 && view.shielded && view.phase >= 2)
			{
				WindowRect chest;
				if (!d.Reach({"the Sentinel's shield drawn", ShieldHeld(true, 20, chest),
						[&shieldedHeart, &chest](const Screenshot& shot) {
							shieldedHeart = PixelsInBand(shot, chest, HeartGlow);
							return std::string();
						}}))
					return phases;
				continue;
			}
			if (shieldedHeart >= 0 && !windowChecked && !view.shielded)
			{
				WindowRect chest;
				if (!d.Reach({"the Sentinel's open window drawn", ShieldHeld(false, 24, chest),
						[shieldedHeart, &chest](const Screenshot& shot) {
							const int open = PixelsInBand(shot, chest, HeartGlow);
							if (open * 8 < chest.Area() || open < 3 * shieldedHeart)
								return "the heart's glow fills " + std::to_string(open) + " of the chest's " +
									std::to_string(chest.Area()) + " pixels while the window is open, " +
									std::to_string(shieldedHeart) + " while the shield was up";
							return std::string();
						}}))
					return phases;
				windowChecked = true;
				continue;
			}
			if (view.shotIncoming)
			{
				if (!d.PressPad("jump") || !d.WaitUpdates(20))
					return phases;
				continue;
			}
			// The forward swing reaches a hand past the body's edge: stand a
			// little off its left side, out of its touch, coming from the
			// left so as to face it. Walking carries on a while after the
			// stick is let go: the last bit is stepped.
			const float spot = view.left - 75.0f;
			const float ahead = spot - view.player.x;
			if (ahead < -30.0f)
			{
				if (!WalkTo(d, spot - 200.0f, 20.0f, "back off from the Sentinel"))
					return phases;
				continue;
			}
			if (ahead > 200.0f)
			{
				if (!WalkTo(d, spot - 120.0f, 20.0f, "up to the Sentinel"))
					return phases;
				continue;
			}
			if (ahead > 30.0f)
			{
				if (!d.PressPad("move_right") || !d.WaitUpdates(5))
					return phases;
				continue;
			}
			// Its shield takes every swing: the swings wait for its window.
			if (view.shielded)
			{
				if (!d.WaitUpdates(10))
					return phases;
				continue;
			}
			if (!d.PressPad("tool_pickaxe") || !d.WaitUpdates(10))
				return phases;
		}
		if (!seenGone)
		{
			d.Fail("the Sentinel beaten", "still standing after the fight's moves");
			return phases;
		}
		d.Reach({"the achievement ach_defeat_totem", [] { return AchievementUnlocked("ach_defeat_totem"); }, nullptr});
		d.Reach({"the main quest completed",
			[] {
				Ingame* game = PlayingGame();
				return game != nullptr &&
					game->GetPersistent()->questState.GetQuestStatus(InternString(MainQuest)) ==
					QuestCompletionStatus::Completed;
			},
			nullptr});
		return phases;
	}

	std::string ObjectiveListWrongAbout(const std::vector<std::string>& done)
	{
		Ingame* game = PlayingGame();
		const QuestDefinition* quest = DefinitionTable<QuestDefinition>::Instance().Find(InternString(MainQuest));
		const ObjectiveList* list = game != nullptr ? game->GetGame()->GetWorld().hud.objectiveList.get() : nullptr;
		const LocalizationHandler* localization = LocalizationHandler::Instance();
		if (quest == nullptr || list == nullptr || list->GetLabel() == nullptr || localization == nullptr)
			return "no main quest, objective list or language";
		const QuestState& state = game->GetPersistent()->questState;
		// The header's line first, then one for each objective with a text.
		std::vector<std::string> lines;
		std::istringstream text(list->GetLabel()->GetDisplayText());
		for (std::string line; std::getline(text, line);)
			lines.push_back(line);
		const std::string doneWord = localization->GetString("quest_objective_finished");
		const std::string openWord = localization->GetString("quest_objective_in_progress");
		// A line reads as done with the done word in it once the open word
		// is taken out, which may hold the done word.
		const auto marked = [&](std::string line) {
			for (std::size_t at = line.find(openWord); !openWord.empty() && at != std::string::npos; at = line.find(openWord))
				line.erase(at, openWord.size());
			return line.find(doneWord) != std::string::npos;
		};
		std::size_t next = 0;
		std::size_t line = 1;
		float above = 0.0f;
		for (const QuestDefinition::Objective& objective : quest->objectives)
		{
			if (objective.description.empty())
				continue;
			const std::string name = objective.name.ToStdString();
			const bool due = next < done.size() && done[next] == name;
			if (state.IsObjectiveComplete(quest->name, objective.name) != due)
				return name + (due ? " is not done in the quest state" : " is done in the quest state too soon");
			if (line >= lines.size())
				return "the list has no line for " + name + " in \"" + list->GetLabel()->GetDisplayText() + "\"";
			if (marked(lines[line]) != due)
				return "the line \"" + lines[line] + "\" of " + name + (due ? " is not marked done" : " is marked done");
			const float centre = list->GetLineCentre(objective.name);
			if (centre <= above)
				return name + "'s line is not below the one before it";
			above = centre;
			++line;
			next += due ? 1 : 0;
		}
		return next == done.size() ? std::string() : done[next] + " is not where the quest's order puts it";
	}

	void ObjectivesDoneInOrder(ProgramDriver& d, const std::vector<std::string>& done)
	{
		std::string names;
		for (const std::string& name : done)
			names += (names.empty() ? "" : ", ") + name;
		d.Reach({names + " done on the objective list, in order",
			[last = done.empty() ? std::string() : done.back()] { return ObjectiveListMarks(last); },
			[done](const Screenshot& shot) {
				const std::string wrong = ObjectiveListWrongAbout(done);
				if (!wrong.empty())
					return wrong;
				Label* label = PlayingGame()->GetGame()->GetWorld().hud.objectiveList->GetLabel();
				const WindowRect r = CanvasToWindow(label->GetTextBounds());
				return LitShare(shot, r, 100, "the objective list");
			}});
	}
}
