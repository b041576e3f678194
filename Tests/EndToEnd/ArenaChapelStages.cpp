#include "ArenaChapelStages.h"

#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BossPriestComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/Simulators/Combat/BossSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/State/QuestState.h"
#include "Game/UI/StatusUI.h"
#include "Game/World/Level/LevelState.h"
#include "QuestStages.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>

namespace vek::test
{
	namespace
	{
		constexpr float TileSize = 120.0f;

		// The nave's floor, between the entry's wall and the stairs, where a
		// player stands beside the Priest.
		constexpr float NaveLeft = 170.0f;
		constexpr float NaveRight = 1390.0f;
		// Standing on the balcony, far enough in to be inside its zone.
		constexpr float BalconyFloor = 720.0f;
		constexpr float OnTheBalcony = 1860.0f;

		bool Free(const AttackComponent* attack, const char* weapon)
		{
			if (attack == nullptr)
				return false;
			const AttackComponent::WeaponInfo* info = attack->FindWeaponInfo(InternString(weapon));
			return attack->HasWeapon(InternString(weapon)) && (info == nullptr || !info->disabled);
		}

		iVector2 TileOf(const fpVector2& feet)
		{
			return {std::int32_t(std::floor(feet.x / TileSize)), std::int32_t(std::floor((feet.y - 1.0f) / TileSize))};
		}

		bool QuestDone(const char* quest)
		{
			Ingame* game = PlayingGame();
			return game != nullptr &&
				game->GetPersistent()->questState.GetQuestStatus(InternString(quest)) == QuestCompletionStatus::Completed;
		}
	}

	std::optional<PriestView> ReadPriest()
	{
		Ingame* game = PlayingGame();
		if (game == nullptr)
			return std::nullopt;
		LevelState& level = game->GetGame()->GetWorld().levelState;
		const Entity* player = level.entitySystem.GetComponent<Entity>(level.playerId);
		const PlayerComponent* body = level.GetPlayerComponent();
		if (player == nullptr || body == nullptr || body->health == nullptr)
			return std::nullopt;
		PriestView view;
		view.player = player->position + player->bounds.Center();
		view.playerFeet = player->position.y + player->bounds.y + player->bounds.height;
		view.playerHealth = body->health->health;
		view.easy = game->GetPersistent()->header.easyMode;
		view.barVisible = game->GetGame()->GetWorld().hud.GetStatusUI().bossFight;
		BossSimulator& bosses = game->GetGame()->GetSimulators().GetBossSimulator();
		if (const Entity* spot = level.entitySystem.GetComponent<Entity>(bosses.FindNamedEntity("safespot_2")))
			view.balconyTile = iVector2{std::int32_t(std::floor(spot->position.x / TileSize)),
				std::int32_t(std::floor(spot->position.y / TileSize))};
		const ComponentListHandle priests = level.entitySystem.GetAll<BossPriestComponent>();
		for (const ComponentList::Entry& entry : *priests)
		{
			const BossPriestComponent& boss = entry.Get<BossPriestComponent>();
			const Entity* entity = boss.owner;
			if (entity == nullptr)
				continue;
			view.present = true;
			view.phase = boss.script.phaseIndex;
			view.step = boss.script.stepIndex;
			view.left = entity->position.x + entity->bounds.x;
			view.right = view.left + entity->bounds.width;
			view.tile = TileOf(entity->position);
			if (const TeleportComponent* teleport = entity->GetComponentIfPresent<TeleportComponent>())
			{
				view.teleporting = teleport->teleporting;
				view.teleportTile = teleport->targetTile;
			}
			if (boss.health != nullptr && boss.health->definition != nullptr)
				view.lost = boss.health->definition->health - boss.health->health;
			view.rangedOn = Free(boss.attack, "ranged");
			view.quickOn = Free(boss.attack, "ranged_quick");
			break;
		}
		const ComponentListHandle all = level.entitySystem.GetAll<Entity>();
		for (const ComponentList::Entry& entry : *all)
		{
			const Entity& entity = entry.Get<Entity>();
			if (entity.definition != nullptr && entity.definition->name == InternString("orb_all"))
				++view.orbs;
		}
		return view;
	}

	std::vector<std::int32_t> BeatThePriest(ProgramDriver& d, const std::string& arena)
	{
		std::vector<std::int32_t> phases;
		const std::int64_t arrived = d.WaveMark();
		const std::optional<std::optional<PriestView>> first = d.Probe<std::optional<PriestView>>(ReadPriest);
		if (!first || !*first || !(*first)->present)
		{
			d.Fail("the Priest in " + arena, "no Priest in the arena");
			return phases;
		}
		if ((*first)->easy)
		{
			d.Fail("the Priest's fight", "a new player's game runs on the easy difficulty");
			return phases;
		}
		phases.push_back((*first)->phase);
		// Into the nave, towards it: the nave's script starts the fight.
		if (!WalkTo(d, (*first)->left - 240.0f, 30.0f, "towards the Priest") ||
			!d.Reach({PriestFightBegins,
				[] {
					const std::optional<PriestView> view = ReadPriest();
					return view && view->present && view->phase >= 1;
				},
				nullptr}))
			return phases;
		const std::int64_t fighting = d.WaveMark();

		// The boss bar is drawn in each combat phase, looked at once in each.
		const auto barShown = [](std::int32_t phase) {
			return Stage{"the boss bar on the screen in the Priest's phase " + std::to_string(phase),
				[phase] {
					const std::optional<PriestView> view = ReadPriest();
					return view && view->barVisible && view->phase == phase;
				},
				BossBarDrawn};
		};
		bool barChecked[2] = {false, false};
		bool hurt = false;
		// The orbs are counted every update: a player beside the Priest
		// picks them up within a few.
		const auto orbsAtTen = std::make_shared<int>(0);
		const std::shared_ptr<const void> countingOrbs = d.Watch([orbsAtTen] {
			const std::optional<PriestView> view = ReadPriest();
			if (view && view->present && view->lost >= 10.0f && view->lost < 16.0f)
				*orbsAtTen = std::max(*orbsAtTen, view->orbs);
		});
		// The weapons are judged on a second reading in a phase: the first
		// update of a phase still switches them by the one before.
		std::int32_t readings = 0;
		// The fight's last turns, told if the player dies: how each hit
		// found it.
		std::deque<std::string> turns;
		float lastHealth = (*first)->playerHealth;
		for (int move = 0; move < 900 && !d.Failed(); ++move)
		{
			const std::optional<std::optional<PriestView>> read = d.Probe<std::optional<PriestView>>(ReadPriest);
			if (!read || !*read || !(*read)->present)
			{
				d.Fail("the Priest's fight", "the game ended, or the Priest went, during its combat phases");
				return phases;
			}
			const PriestView& view = **read;
			if (view.playerHealth != lastHealth || turns.empty())
			{
				turns.push_back("move " + std::to_string(move) + ": health " + std::to_string(int(view.playerHealth)) +
					", phase " + std::to_string(view.phase) + " step " + std::to_string(view.step) + ", lost " +
					std::to_string(int(view.lost)) + ", the player at " + std::to_string(int(view.player.x)) + "," +
					std::to_string(int(view.player.y)) + ", the Priest " + std::to_string(int(view.left)) + "-" +
					std::to_string(int(view.right)) + (view.teleporting ? " teleporting" : ""));
				if (turns.size() > 40)
					turns.pop_front();
				lastHealth = view.playerHealth;
			}
			if (view.playerHealth <= 0.0f)
			{
				std::string told;
				for (const std::string& turn : turns)
					told += "\n  " + turn;
				d.Fail("the Priest's fight",
					"the player died in phase " + std::to_string(view.phase) + ", having come into the arena with " +
						std::to_string(int((*first)->playerHealth)) + " health; the fight's last turns:" + told);
				return phases;
			}
			if (phases.empty() || phases.back() != view.phase)
			{
				phases.push_back(view.phase);
				d.Mark("priest phase " + std::to_string(view.phase));
				readings = 0;
			}
			++readings;
			if (!hurt && view.lost > 0.0f)
			{
				hurt = true;
				d.Mark(PriestFirstHurt);
			}
			if (view.phase >= 3)
				break;
			if (view.step == -1 && readings > 1 && (view.phase == 1 || view.phase == 2) &&
				(view.quickOn != (view.phase == 2) || view.rangedOn == (view.phase == 2)))
			{
				d.Fail("the Priest's weapons in phase " + std::to_string(view.phase),
					std::string("ranged ") + (view.rangedOn ? "on" : "off") + ", ranged_quick " +
						(view.quickOn ? "on" : "off"));
				return phases;
			}
			if ((view.phase == 1 || view.phase == 2) && !barChecked[view.phase - 1] && view.barVisible)
			{
				// The first picture with the bar against the crypt's last:
				// the look sees the bar, not just any picture of the game.
				if (!d.Reach(barShown(view.phase)) ||
					(view.phase == 1 && !d.ExpectUnlikeTheStageBefore(barShown(1).name, BossBarDrawn)))
					return phases;
				barChecked[view.phase - 1] = true;
			}
			// Between phases there is nothing to strike.
			if (view.step != -1)
			{
				if (!d.WaitUpdates(5))
					return phases;
				continue;
			}
			// Its shots are slight: they are taken, not jumped, so that the
			// swings keep coming while its quick weapon fires.
			// The forward swing reaches a hand past the body's edge: stand a
			// little off the side the player is on, out of its touch, facing
			// it; off the nave's floor, the other side. Walking carries on a
			// while after the stick is let go: the last bit is stepped.
			// While it is away, it is met where it comes back.
			const float halfWidth = (view.right - view.left) * 0.5f;
			const float middle =
				view.teleporting ? (float(view.teleportTile.x) + 0.5f) * TileSize : (view.left + view.right) * 0.5f;
			const float left = middle - halfWidth;
			const float right = middle + halfWidth;
			bool fromLeft = view.player.x < middle;
			if (fromLeft && left - 75.0f < NaveLeft)
				fromLeft = false;
			else if (!fromLeft && right + 75.0f > NaveRight)
				fromLeft = true;
			const float spot = fromLeft ? left - 75.0f : right + 75.0f;
			// How far on towards the Priest the spot is.
			const float ahead = fromLeft ? spot - view.player.x : view.player.x - spot;
			const float back = fromLeft ? -1.0f : 1.0f;
			// A walk ends on the nave's floor: past it a wall or the stairs
			// would hold the player short of the goal.
			const auto onTheFloor = [](float x) { return std::clamp(x, NaveLeft, NaveRight); };
			if (ahead < -30.0f)
			{
				const float to = onTheFloor(spot + back * 200.0f);
				if (!WalkTo(d, to, 20.0f, "back off from the Priest to x " + std::to_string(int(to))))
					return phases;
				continue;
			}
			if (ahead > 200.0f)
			{
				const float to = onTheFloor(spot + back * 120.0f);
				if (!WalkTo(d, to, 20.0f, "up to the Priest at x " + std::to_string(int(to))))
					return phases;
				continue;
			}
			if (ahead > 30.0f)
			{
				if (!d.PressPad(fromLeft ? "move_right" : "move_left") || !d.WaitUpdates(5))
					return phases;
				continue;
			}
			if (view.teleporting)
			{
				if (!d.WaitUpdates(5))
					return phases;
				continue;
			}
			if (!d.PressPad("tool_pickaxe") || !d.WaitUpdates(10))
				return phases;
		}
		if (phases.empty() || phases.back() < 3)
		{
			d.Fail("the Priest's combat phases", "still in them after the fight's moves");
			return phases;
		}
		const int orbs = d.Probe<int>([orbsAtTen] { return *orbsAtTen; }).value_or(0);
		if (orbs != 4)
			d.Fail("the Priest's first phase", "its end left " + std::to_string(orbs) + " orbs, not 4");
		for (const std::int32_t phase : {1, 2})
			if (!barChecked[phase - 1])
				d.Fail("the Priest's fight", "no boss bar looked at in its phase " + std::to_string(phase));
		if (d.Failed())
			return phases;

		// Fled past the pillar's spot, which has no room, to the balcony's.
		if (!d.Reach({"the Priest on the balcony",
				[] {
					const std::optional<PriestView> view = ReadPriest();
					return view && view->present && !view->teleporting && view->balconyTile &&
						view->tile.x == view->balconyTile->x && view->tile.y == view->balconyTile->y;
				},
				nullptr}))
			return phases;
		const std::optional<std::optional<PriestView>> fled = d.Probe<std::optional<PriestView>>(ReadPriest);
		if (!fled || !*fled || (*fled)->lost != 16.0f || (*fled)->barVisible)
		{
			d.Fail("the Priest on the balcony", "not at 16 lost, or the boss bar still up");
			return phases;
		}

		// Up the stairs after it, hopping from step to step; on the balcony
		// the fight ends.
		if (!d.HoldPad("move_right", true))
			return phases;
		bool up = false;
		for (int hop = 0; hop < 60 && !up; ++hop)
		{
			const std::optional<std::optional<PriestView>> read = d.Probe<std::optional<PriestView>>(ReadPriest);
			if (!read || !*read)
				break;
			up = (*read)->playerFeet <= BalconyFloor + 1.0f && (*read)->player.x >= OnTheBalcony;
			// A tap hops only a little: the jump is held for its full height.
			if (up)
				break;
			if (!d.HoldPad("jump", true) || !d.WaitUpdates(20) || !d.HoldPad("jump", false) || !d.WaitUpdates(10))
				break;
		}
		if (!d.HoldPad("move_right", false) || !up)
		{
			if (!d.Failed())
				d.Fail("up onto the balcony", "the stairs were not climbed");
			return phases;
		}
		if (!d.Reach({PriestRemoved,
				[] {
					const std::optional<PriestView> view = ReadPriest();
					return view && !view->present;
				},
				nullptr}))
			return phases;
		d.Reach({"the achievement ach_defeat_priest", [] { return AchievementUnlocked("ach_defeat_priest"); }, nullptr});
		d.Reach({"quest_chapel completed", [] { return QuestDone("quest_chapel"); }, nullptr});

		// Each sound once its event has come: the arena's music from the
		// arrival, the Priest's shots once it fights, its hurt once struck.
		const std::optional<std::int64_t> struck = d.WaveAt(PriestFirstHurt);
		if (!struck)
		{
			d.Fail("the Priest's fight", "the first hit was not marked");
			return phases;
		}
		if (!d.Failed())
			d.ExpectSound(arrived, "music_chapel_arena");
		// Each cue within a stretch of seconds: the matcher takes a while for
		// each second it searches. The first hurt's mark comes a little after
		// its cue began: that cue is looked for from the fight's start on,
		// over a good many of the hits that follow: each hurt sounds along
		// with the pickaxe's hit and, in the second phase, the quick shots,
		// and under load more of them come in the same frame.
		constexpr std::int64_t Second = ProgramDriver::WaveRate;
		if (!d.Failed())
			d.ExpectSound(fighting, "priest_shot", fighting + 10 * Second);
		if (!d.Failed())
			d.ExpectSound(fighting, "priest_hurt", *struck + 30 * Second);
		return phases;
	}
}
