/*
 * Plays the vault's story from the town and back: the scene at its door, the cogs tutorial, the
 * plate, crank, levers, rubble, guardian, shaft, lectern and teleporter. Each stage sends pad or
 * key input through the ProgramDriver, then waits with Reach for a condition read from the running
 * game's world, and returns false as soon as a step fails. The stages lean on what earlier ones
 * left behind, such as the vault's visit count, the cogs given and the player's place, so they
 * belong in story order. The small readers in the unnamed namespaces answer with null, false or an
 * empty optional while no game is playing, so a wait can begin before its level is there.
 */
#include "StoryStages.h"

#include "CaveStages.h"
#include "LevelProbes.h"
#include "SaveStages.h"
#include "Stages.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Popup.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Script/ScriptGraph.h"
#include "Common/Script/ScriptNode.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/ScreenTutorial.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Menus/Screens/ToolsScreen.h"
#include "Game/Sequences/Sequence.h"
#include "Game/Sequences/SequenceList.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/State/PlayerUpgrades.h"
#include "Game/State/QuestState.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/GameUI.h"
#include "Game/World/Level/LevelState.h"
#include "Support/FrontEndStates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace vek::test
{
	const char* const Vault = "vault";

	namespace
	{
		// Null while no game is playing. Looked up afresh on each call, so no caller keeps a
		// pointer to a world across a change of level or game.
		GameWorld* World()
		{
			const Ingame* game = PlayingGame();
			return game != nullptr ? &game->GetGame()->GetWorld() : nullptr;
		}

		// The separator goes in only once something has been joined, so one line comes back
		// unchanged and an empty trail gives an empty string.
		std::string Joined(const std::deque<std::string>& lines)
		{
			std::string all;
			for (const std::string& line : lines)
				all += (all.empty() ? "" : "; ") + line;
			return all;
		}

		// The running script holds the player's input.
		bool InputHeld()
		{
			const GameWorld* world = World();
			// False as well when no game is playing, so a wait for the input to come free says
			// nothing about where the player is; stages that care check that separately.
			return world != nullptr && world->hud.playerInputFrozen;
		}

		// An empty value means the count could not be read, which keeps it apart from a player who
		// owns no cogs.
		std::optional<int> Cogs()
		{
			const GameWorld* world = World();
			return world != nullptr && world->persistent ? std::optional<int>(world->persistent->cogs) : std::nullopt;
		}

		std::optional<QuestCompletionStatus> QuestStatus(const char* quest)
		{
			Ingame* game = PlayingGame();
			if (game == nullptr || !game->GetPersistent())
				return std::nullopt;
			return game->GetPersistent()->questState.GetQuestStatus(InternString(quest));
		}

		// Empty without a settings handler. The callers compare the optional straight with a
		// number, and an empty one equals no number, so such a wait simply goes on.
		std::optional<int> SettingOf(const char* name)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr ? std::optional<int>(settings->GetInt(name)) : std::nullopt;
		}

		// Looks through all the active sequences of the level, where NoteTheStory notes only the
		// front one.
		bool Running(const char* sequence)
		{
			const LevelState* level = Level();
			return level != nullptr && FindRunningSequence(level->activeSequences, sequence) != nullptr;
		}


		// Every line of the running talk gone on from with the accept key.
		bool TalkThrough(ProgramDriver& d, const std::string& talk)
		{
			// Each turn asks first and presses after, so no accept key is sent once the talk is
			// over. It also means a talk that has not begun counts as finished: callers first wait
			// until Talking holds.
			for (int press = 0; press < 30; ++press)
			{
				const std::optional<bool> talking = d.Probe<bool>(Talking);
				if (!talking)
					return false;
				if (!*talking)
					return true;
				// The pause of 20 updates lets the press take effect before the next look, so that
				// one line is not answered twice.
				if (!d.Press("menu_accept") || !d.WaitUpdates(20))
					return false;
			}
			d.Fail(talk + " over", "still talking after 30 lines");
			return false;
		}

		// "" when a strip along the window's top is dark, as the letterbox's
		// bar covers it (its picture is nearly black, not quite).
		std::string TopBarDark(const Screenshot& shot)
		{
			// A twenty-fifth of the height, and at least one row in a very low window. At 1280 by
			// 720 that is 28 rows, or 35840 pixels.
			const int h = std::max(1, shot.height / 25);
			int bright = 0;
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < shot.width; ++x)
					bright += shot.Brightness(x, y) > 48 ? 1 : 0;
			// Up to one pixel in twenty may be bright: of 35840 pixels, 1792 still pass and 1793
			// do not.
			if (bright * 20 > shot.width * h)
				return "the top strip is bright: " + std::to_string(bright) + " of " + std::to_string(shot.width * h);
			return {};
		}

		// Counts the lamps in the current level whose light is on; a lamp without a light
		// component is not counted. TheCrankLightsTheLamps compares this with the number of pulls.
		int LampsLit()
		{
			int lit = 0;
			for (Entity* lamp : EntitiesOf("vault_lamp"))
				if (const LightComponent* light = lamp->GetComponentIfPresent<LightComponent>(); light && light->on)
					++lit;
			return lit;
		}

		// False for a missing entity as well as for one that is off, so it can be polled while the
		// level is still loading.
		bool InteractableOn(const char* name)
		{
			const InteractableComponent* interactable = Of<InteractableComponent>(NamedEntity(name));
			return interactable != nullptr && interactable->on;
		}

		bool GateOpen()
		{
			const GateComponent* gate = Of<GateComponent>(NamedEntity("vault_gate"));
			return gate != nullptr && gate->open;
		}
	}

	// Adds to the notes whatever each look finds: the level's name, the kinds of its script nodes,
	// those seen to run again, and the front sequence. The watch shares ownership of the notes and
	// of the first waves, so both outlive this call. Nothing is ever removed, which lets the notes
	// span several levels.
	std::shared_ptr<const void> NoteTheStory(ProgramDriver& d, const std::shared_ptr<StoryNotes>& notes)
	{
		// Each node's wave when the graph was first seen: a graph's first
		// wave runs every node, so only a later one shows the node ran.
		auto first = std::make_shared<std::map<std::pair<const ScriptGraph*, std::int32_t>, std::uint32_t>>();
		return d.Watch([notes, first] {
			const Ingame* game = PlayingGame();
			LevelState* level = Level();
			if (game == nullptr || level == nullptr)
				return;
			if (level->currentLevel != nullptr)
				notes->levels.insert(level->currentLevel->name.ToStdString());
			if (const ScriptGraph* graph = level->scriptGraph.get())
				for (const auto& node : graph->nodes)
				{
					notes->kinds.insert(node->typeName);
					// The key is the graph together with the node's index, as the index alone
					// would mix up nodes of different graphs. A node first seen at wave 1 is only
					// stored; seen later at wave 2 it counts as evaluated.
					const auto [at, added] = first->try_emplace({graph, node->index}, node->lastGeneration);
					if (!added && node->lastGeneration != at->second)
						notes->evaluated.insert(node->typeName);
				}
			// Only the front sequence is noted, and only when its slot is not null.
			if (!level->activeSequences.empty() && level->activeSequences.front())
				notes->sequences.insert(level->activeSequences.front()->typeName);
		});
	}

	// Walks from wherever the player stands toward the door until the scene takes over, then goes
	// through the elder's talk and waits for the cog. The cogs are counted before the walk, as the
	// scene itself changes the number.
	bool TheSceneAtTheVaultsDoor(ProgramDriver& d, const std::string& hub)
	{
		const std::optional<GraphDoor> door = FindGraphDoor(hub, "to_vault");
		if (!door)
		{
			d.Fail("the vault's door", "no door to_vault in " + hub);
			return false;
		}
		// The probe wraps an optional in an optional: the outer is empty when the probe gave no
		// answer, the inner when there was no count. Both are folded into one empty value here.
		const std::optional<int> cogs = d.Probe<std::optional<int>>(Cogs).value_or(std::nullopt);
		if (!cogs)
			return false;
		// West along the town until the scene takes the input.
		const std::optional<std::optional<fpVector2>> start = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
		if (!start || !*start)
			return false;
		const std::string way = (*start)->x > door->at.x ? "move_left" : "move_right";
		if (!d.HoldPad(way, true))
			return false;
		const Stage held{"the vault's scene: the input held under the letterbox",
			[] {
				const GameWorld* world = World();
				// InputHeld is true only with a world present, so the reads of the letterbox after
				// it cannot meet a null world. The half second gives the bars time to come in
				// before TopBarDark judges the picture.
				return InputHeld() && world->hud.letterbox && world->hud.letterbox->on &&
					world->hud.letterbox->time >= 0.5f;
			},
			TopBarDark};
		const bool scene = d.Reach(held);
		// The direction is let go before the result is looked at, so that a scene that never came
		// does not leave the pad held.
		if (!d.HoldPad(way, false) || !scene)
			return false;
		if (!d.Reach({"the elder speaks at the vault's door", Talking, nullptr}) ||
			!TalkThrough(d, "the elder's talk at the vault's door"))
			return false;
		// Exactly one more than before: with 2 cogs at the start this waits for 3. An unreadable
		// count becomes -1, which cannot match.
		return d.Reach({"a cog given, the player free",
			[want = *cogs + 1] { return Cogs().value_or(-1) == want && !InputHeld(); }, nullptr});
	}

	namespace
	{

		bool TutorialRunning()
		{
			const GameWorld* world = World();
			return world != nullptr && world->menus.screenTutorial && world->menus.screenTutorial->IsRunning();
		}

		bool ObjectiveMet(const char* quest, const char* objective)
		{
			Ingame* game = PlayingGame();
			return game != nullptr && game->GetPersistent() &&
				game->GetPersistent()->questState.IsObjectiveComplete(InternString(quest), InternString(objective));
		}
	}

	// Takes the cogs from the workbench, fits one in the first free slot and leaves the screen
	// again. It needs the state left by the scene at the vault's door, and its last wait, for the
	// door to be enabled, is what IntoTheVault builds on.
	bool TheCogsTutorial(ProgramDriver& d, const std::string& hub)
	{
		const std::optional<fpVector2> bench = FindGraphEntity(hub, "workbench");
		if (!bench)
		{
			d.Fail("at the workbench", "no workbench in " + hub);
			return false;
		}
		if (!StepTo(d, bench->x, "at the workbench", 60.0f))
			return false;
		// Interact is pressed until the talk opens, with 30 updates between presses. Leaving the
		// loop decides nothing by itself: the wait after it tells whether the talk came.
		for (int press = 0; press < 20; ++press)
		{
			const std::optional<bool> talking = d.Probe<bool>(Talking);
			if (!talking || *talking || !d.PressPad("interact") || !d.WaitUpdates(30))
				break;
		}
		if (!d.Reach({"the workbench's answers", Talking, nullptr}) || !d.WaitUpdates(60))
			return false;
		// The second answer: its cogs.
		if (!d.Press("menu_down") || !d.Press("menu_accept"))
			return false;
		if (!AnswerThePopup(d, "the cogs tutorial's card"))
			return false;
		// Needs the tools screen, the running tutorial and a free slot all at once, since the
		// search below has no target without a free slot.
		const Stage arrow{"the cogs tutorial's arrow on the first free slot",
			[] {
				const ToolsScreen* tools = ShownTools();
				return tools != nullptr && TutorialRunning() && tools->FirstFreeCogSlot() != nullptr;
			},
			[](const Screenshot& shot) { return MiddleLit(shot, "the cogs"); }};
		if (!d.Reach(arrow))
			return false;
		// Right along the rows' slots until the free one is selected, then
		// fitted.
		for (int move = 0; move < 40; ++move)
		{
			const std::optional<bool> onFree = d.Probe<bool>([] {
				const ToolsScreen* tools = ShownTools();
				// Without the null check, no selection and no free slot would compare equal and
				// pass for a match.
				return tools != nullptr && tools->GetSelectedCogSlot() != nullptr &&
					tools->GetSelectedCogSlot() == tools->FirstFreeCogSlot();
			});
			if (!onFree)
				return false;
			if (*onFree)
				break;
			// Three steps right, then one down, over and over: moves 0, 1 and 2 go right and move
			// 3 goes down. The 40 moves thus hold 30 to the right and 10 down.
			if (!d.Press(move % 4 == 3 ? "menu_down" : "menu_right"))
				return false;
		}
		if (!d.Press("menu_accept"))
			return false;
		if (!d.Reach({"the objective fit_cog met", [] { return ObjectiveMet("quest_vault", "fit_cog"); }, nullptr}))
			return false;
		// The screen is closed only after the objective is met, as the next stage needs the player
		// back in play.
		if (!d.Press("menu_cancel"))
			return false;
		return d.Reach({"the vault's door enabled, back in play",
			[hub] {
				const InteractableComponent* door = Of<InteractableComponent>(NamedEntity("to_vault"));
				return PlayingIn(hub) && ShownTools() == nullptr && door != nullptr && door->enabled && !Talking();
			},
			nullptr});
	}

	bool IntoTheVault(ProgramDriver& d, const std::string& hub)
	{
		if (!ThroughTheDoor(d, hub, "to_vault"))
			return false;
		if (!d.Reach({"in the vault", [] { return PlayingIn(Vault); }, nullptr}))
			return false;
		if (!AnswerThePopup(d, "the card of the levers' rule"))
			return false;
		// The count must be exactly 1, so this stage wants a profile that has not been in the
		// vault before. ThePlateStartsTheVaultOver then waits for 2.
		if (!d.Reach({"the vault's first visit counted", [] { return SettingOf("Story.VaultVisits") == 1; }, nullptr}))
			return false;
		// The vault's own piece, not the caves' the town's ore cave plays.
		return d.ExpectSound(d.WaveMark(), "music_vault");
	}

	// Shows that the plate reloads the level and that the card of the levers' rule belongs to the
	// first visit only. It follows IntoTheVault, whose visit is the first of the two counted here.
	bool ThePlateStartsTheVaultOver(ProgramDriver& d)
	{
		// West onto it: the level goes as the player steps on.
		if (!d.HoldPad("move_left", true))
			return false;
		const bool over = d.Reach({"the vault started over by the plate by the west wall",
			[] { return SettingOf("Story.VaultVisits") == 2; }, nullptr});
		// As at the vault's door, the pad is released whether or not the wait succeeded.
		if (!d.HoldPad("move_left", false) || !over)
			return false;
		if (!d.Reach({"back in the vault", [] { return PlayingIn(Vault) && PlayerMiddle().has_value(); }, nullptr}))
			return false;
		// The card would need a moment to come up, so its absence is judged only after 60 updates
		// in the level.
		if (!d.WaitUpdates(60))
			return false;
		const std::optional<bool> asked = d.Probe<bool>([] { return AskedInTheGame() != nullptr; });
		if (asked && *asked)
		{
			d.Fail("the vault started over", "the card of the levers' rule shown again");
			return false;
		}
		return true;
	}

	bool TheCrankLightsTheLamps(ProgramDriver& d)
	{
		// The mark is taken before the first pull, so that the clicks of all four lie after it.
		const std::int64_t before = d.WaveMark();
		// Pull 1 must leave one lamp lit, pull 2 two, and so on to four. This holds only if no
		// lamp is lit at the start.
		for (int pull = 1; pull <= 4; ++pull)
			if (!UseNamed(d, "vault_crank", [pull] { return LampsLit() == pull; }) || !d.WaitUpdates(60))
				return false;
		// Each pull's ratchet clicks as the crank springs back.
		return d.ExpectSound(before, "vault_crank");
	}

	bool TheLeversOpenTheGate(ProgramDriver& d)
	{
		// The bell may be off again by the time a wait looks at it. The watch remembers that it
		// was on at some update, and is set up before the first lever so that the first toll
		// counts.
		const std::shared_ptr<bool> rung = std::make_shared<bool>(false);
		const std::shared_ptr<const void> watch = d.Watch([rung] {
			if (InteractableOn("vault_bell"))
				*rung = true;
		});
		const std::int64_t before = d.WaveMark();
		// One lever alone must ring the bell before the second is touched; with both up at once
		// the stage would not show that levers apart ring it.
		if (!UseNamed(d, "lever_a", [] { return InteractableOn("lever_a"); }))
			return false;
		if (!d.Reach({"the bell rung by the levers apart", [rung] { return *rung; }, nullptr}))
			return false;
		if (!UseNamed(d, "lever_b", [] { return InteractableOn("lever_b"); }))
			return false;
		if (!d.Reach({"the gate open by the levers", GateOpen, nullptr}))
			return false;
		// The bell rings again every two seconds while only one lever is up,
		// each toll into the hum of the one before; the last, once both are
		// up, is heard whole.
		return d.WaitUpdates(170) && d.ExpectSound(before, "vault_bell");
	}

	// Only walks up and waits, with no swing of the pickaxe, so tiles that vanish here were not
	// dug by the player.
	bool TheRubbleFalls(ProgramDriver& d)
	{
		if (!StepTo(d, 3300.0f, "at the rubble", 40.0f))
			return false;
		return d.Reach({"the rubble fallen without a swing",
			[] {
				// Two columns by four rows, eight tiles in all, must be clear. A tile that cannot
				// be read counts as solid, so a level not yet loaded does not pass for fallen
				// rubble.
				for (int row = 5; row <= 8; ++row)
					if (SolidTile({29, row}).value_or(true) || SolidTile({30, row}).value_or(true))
						return false;
				return true;
			},
			nullptr});
	}

	namespace
	{
		// -1 stands for no health to read, which keeps it apart from a health of 0 in the fight's
		// trail. The const is cast away only to look the component up; nothing is written.
		float HealthOf(const Entity* entity)
		{
			const HealthComponent* health = Of<HealthComponent>(const_cast<Entity*>(entity));
			return health != nullptr ? health->health : -1.0f;
		}

		bool OnTheGround()
		{
			GameWorld* world = World();
			const PlayerComponent* player = world != nullptr ? world->levelState.GetPlayerComponent() : nullptr;
			return player != nullptr && player->movement != nullptr && player->movement->onGround;
		}

		// What the fight reads of the two at an update.
		struct FightSeen
		{
			// Empty once no guardian is in the level. That alone is not a win, since the town has
			// none either: inTheVault has to be read with it.
			std::optional<fpVector2> guardian;
			std::optional<fpVector2> player;
			float guardianHealth = -1.0f;
			float playerHealth = -1.0f;
			// The x of the player's direction, negative for left.
			float facing = 0.0f;
			bool grounded = false;
			bool inTheVault = false;
		};

		// Gathers everything in one probe, so that the positions, healths and facing used for a
		// move belong to the same moment.
		FightSeen SeeTheFight()
		{
			FightSeen now;
			const Entity* guardian = FirstOf("vault_guardian");
			if (guardian != nullptr)
			{
				now.guardian = Middle(*guardian);
				now.guardianHealth = HealthOf(guardian);
			}
			const Entity* player = ThePlayer();
			now.player = PlayerMiddle();
			now.playerHealth = HealthOf(player);
			now.facing = player != nullptr ? player->direction.x : 0.0f;
			now.grounded = OnTheGround();
			now.inTheVault = PlayingIn(Vault);
			return now;
		}

		// The guardian patrols a short stretch of its hall and hurts only by
		// touch; the pickaxe reaches farther than its touch. So, as a player
		// learns to: stand off at the pickaxe's reach, swing when facing it
		// on the ground, step back whenever it comes too near or is thrown up
		// (it falls where it rose), and never back east into the shaft's
		// mouth, whose checkpoint and lava are for after the fight.
		bool BeatTheGuardian(ProgramDriver& d)
		{
			// Centre to centre: its touch begins at 86 (half its 112 and
			// half the player's 60 wide), the swing reaches to 186 (130 past
			// the player's middle, and its half). The player swings from
			// between Near and Far, with room for the driver's lag and the
			// guardian's walk of 2 a step; a tap of a direction corrects
			// within that, a hold only from well outside it.
			constexpr float TooNear = 105.0f;
			// The band between Near and Far keeps 34 clear of the touch at 86 and 11 inside the
			// swing's reach of 186. Standoff, where a retreat aims, lies within it.
			constexpr float Near = 120.0f;
			constexpr float Standoff = 150.0f;
			constexpr float Far = 175.0f;
			constexpr float FarOff = 260.0f;
			// About what the player walks in a step at full speed.
			constexpr float Stride = 6.0f;
			// Limits for stepping back only: past them the player jumps over the guardian instead.
			// The eastern one lies short of the shaft's mouth at 5460, where TheShaft expects to
			// find the checkpoint.
			constexpr float WestmostStand = 3840.0f;
			constexpr float EastmostStand = 5300.0f;
			std::deque<std::string> trail;
			// One look and one move per turn. The order of the cases matters: getting out of reach
			// comes before closing in, and a swing is what remains when distance, height, footing
			// and facing all fit.
			for (int attempt = 0; attempt < 600; ++attempt)
			{
				const std::optional<FightSeen> seen = d.Probe<FightSeen>(SeeTheFight);
				if (!seen || !seen->player)
				{
					d.Fail("the guardian beaten", "no player; the fight so far: " + Joined(trail));
					return false;
				}
				// A death before the shaft's checkpoint starts the player
				// over in the town, where no guardian is either.
				if (!seen->inTheVault)
				{
					d.Fail("the guardian beaten", "the player is no longer in the vault; the fight so far: " + Joined(trail));
					return false;
				}
				// Gone while the player is still in the vault, which the checks above have
				// settled, so the guardian is beaten.
				if (!seen->guardian)
					return true;
				const float dx = seen->guardian->x - seen->player->x;
				// With y growing downward, a guardian on the floor has its middle at least 10
				// below the player's; a smaller difference means it is in the air.
				const float gap = std::fabs(dx);
				// Thrown up by a hit, its middle rises above the player's.
				const bool aloft = seen->guardian->y - seen->player->y < 10.0f;
				const bool towardIsLeft = dx < 0.0f;
				const std::string toward = towardIsLeft ? "move_left" : "move_right";
				const std::string away = towardIsLeft ? "move_right" : "move_left";
				// Backing away from a guardian on the left leads east, so the eastern limit
				// applies, and otherwise the western one.
				const bool cornered = towardIsLeft ? seen->player->x > EastmostStand : seen->player->x < WestmostStand;
				std::string act;
				bool done = true;
				if ((gap < Near || (aloft && gap < Standoff)) && !cornered)
				{
					act = "back";
					if (gap < TooNear || aloft)
					{
						// The steps needed to get back to Standoff: at a gap of 90 it is 60 / 6 =
						// 10. The lower bound matters for an airborne guardian at a gap of 145,
						// where the sum gives 0 and 2 steps are still taken.
						const int steps = std::clamp(int((Standoff - gap) / Stride), 2, 20);
						done = d.HoldPad(away, true) && d.WaitUpdates(steps) && d.HoldPad(away, false) && d.WaitUpdates(4);
					}
					else
						done = d.PressPad(away) && d.WaitUpdates(2);
				}
				else if (gap < Near)
				{
					// Its back to the shaft or the far wall: over it.
					act = "over";
					done = d.HoldPad(toward, true) && d.PressPad("jump") && d.WaitUpdates(30) && d.HoldPad(toward, false) &&
						d.WaitUpdates(10);
				}
				else if (gap > FarOff)
				{
					act = "in";
					// Half the steps for the distance, as the guardian may be walking closer too.
					// A gap of 300 gives 190 / 12, so 15 steps or about 90 units, which leaves
					// some 210 for the short taps. Long gaps stop at 20 steps and are looked at
					// again.
					const int steps = std::clamp(int((gap - FarOff + Standoff) / (2.0f * Stride)), 1, 20);
					done = d.HoldPad(toward, true) && d.WaitUpdates(steps) && d.HoldPad(toward, false) && d.WaitUpdates(4);
				}
				else if (gap > Far)
				{
					act = "nearer";
					done = d.PressPad(toward) && d.WaitUpdates(2);
				}
				else if (aloft || !seen->grounded)
				{
					act = "wait";
					done = d.WaitUpdates(3);
				}
				else if ((seen->facing < 0.0f) != towardIsLeft)
				{
					act = "turn";
					done = d.PressPad(toward);
				}
				else
				{
					act = "swing";
					done = d.PressPad("tool_pickaxe") && d.WaitUpdates(12);
				}
				if (!done)
					return false;
				// Each entry is the move, the guardian's offset from the player, and the
				// guardian's and the player's health as seen before the move. "swing 140,20 health
				// 3/5" has the guardian 140 to the right and 20 lower.
				trail.push_back(act + " " + std::to_string(int(dx)) + "," + std::to_string(int(seen->guardian->y - seen->player->y)) +
					" health " + std::to_string(int(seen->guardianHealth)) + "/" + std::to_string(int(seen->playerHealth)));
				// Only the last 60 moves are kept, enough to show how a failed fight ended without
				// a message of 600 entries.
				if (trail.size() > 60)
					trail.pop_front();
			}
			d.Fail("the guardian beaten", "still there after 600 moves: " + Joined(trail));
			return false;
		}
	}

	bool TheGuardian(ProgramDriver& d)
	{
		if (!WalkTo(d, 4440.0f, 60.0f, "into the guardian's hall"))
			return false;
		// The scene must be seen to hold the input first; otherwise the wait for a free player
		// below would pass before the scene had begun.
		if (!d.Reach({"the guardian's scene holds the input", InputHeld, TopBarDark}))
			return false;
		if (!d.Reach({"the guardian awake, the player free", [] { return !InputHeld(); }, nullptr}))
			return false;
		if (!BeatTheGuardian(d))
			return false;
		return d.Reach({"its amethyst, its statue gone",
			[] {
				// Taken already, maybe, as the fight walked over it.
				const bool gem = FirstOf("amethyst") != nullptr || Carried("amethyst").value_or(0) > 0;
				return gem && FirstOf("vault_statue") == nullptr;
			},
			nullptr});
	}

	// Dies in the lava on purpose to show that the checkpoint brings the player back, then rides
	// the vent up to the ledge. A run that keeps the handle of FailOnThePlayersDeath would fail
	// here.
	bool TheShaft(ProgramDriver& d)
	{
		if (!StepTo(d, 5460.0f, "at the shaft's mouth", 40.0f))
			return false;
		// The checkpoint has to exist before the lava is met, as a death without one starts the
		// player over in the town.
		if (!d.Reach({"the shaft's checkpoint kept",
				[] { return World() != nullptr && World()->checkpointSnapshot != nullptr; }, nullptr}))
			return false;
		if (!StepTo(d, 5640.0f, "on the shaft's floor", 40.0f))
			return false;
		const Stage death{"taken by the lava", [] { return Running("Death"); }, nullptr};
		if (!d.Reach(death))
			return false;
		if (!d.Reach({"back at the checkpoint",
				[] {
					const LevelState* level = Level();
					// The entry kind tells a return by the checkpoint from the earlier entry
					// through the door, and the Death sequence must be over before the pad is used
					// again.
					return PlayingIn(Vault) && level != nullptr &&
						level->entryKind == std::int32_t(LevelEntryReason::LoadCheckpoint) && !Running("Death");
				},
				nullptr}))
			return false;
		if (!WalkTo(d, 5820.0f, 30.0f, "into the shaft's vent"))
			return false;
		if (!d.Reach({"lifted up the shaft",
				[] {
					const std::optional<fpVector2> at = PlayerMiddle();
					// Up is toward smaller y, so this is a point high in the shaft.
					return at && at->y < 500.0f;
				},
				nullptr}))
			return false;
		// Reaching the ledge is not enough: the lift's sequence has to end as well, so that it
		// does not act on the player in the next stage.
		return WalkTo(d, 6100.0f, 40.0f, "onto the ledge") &&
			d.Reach({"the lift stopped on the ledge", [] { return !Running("SteamPack"); }, nullptr});
	}

	bool TheLectern(ProgramDriver& d)
	{
		bool typed = false;
		// The banner may be gone again by the time the notice is answered, so a watch set up
		// before the lectern is used remembers that it was shown.
		const std::shared_ptr<bool> seen = std::make_shared<bool>(false);
		const std::shared_ptr<const void> watch = d.Watch([seen] {
			const GameWorld* world = World();
			if (world != nullptr && world->hud.bannerHandler &&
				world->hud.bannerHandler->IsBannerShown(InternString("banner_zevivav_message")))
				*seen = true;
		});
		const std::int64_t before = d.WaveMark();
		if (!UseNamed(d, "vault_lectern", InputHeld))
			return false;
		if (!AnswerThePopup(d, "the lectern's notice"))
			return false;
		// Looked at once, without a wait: the message has to have been shown by the time the
		// notice is answered.
		typed = d.Probe<bool>([seen] { return *seen; }).value_or(false);
		if (!typed)
		{
			d.Fail("the lectern's message", "never typed into its banner");
			return false;
		}
		// Its words are typed to a hum of their own. (The blip of each letter
		// is too short for the recording's matcher to be sure of it.)
		if (!d.ExpectSound(before, "zevivav_hum"))
			return false;
		// Both the third pickaxe tier and the completed quest are needed; an upgrade that cannot
		// be read counts as tier 0.
		if (!d.Reach({"the lectern's gifts, the quest done",
				[] {
					return UpgradeTier("pickaxe").value_or(0) == 3 &&
						QuestStatus("quest_vault") == QuestCompletionStatus::Completed;
				},
				nullptr}))
			return false;
		// The buddy back at the lectern offers its talk, taken with its key.
		const Stage offered{"the buddy's talk offered",
			[] {
				const Ingame* game = PlayingGame();
				const ConversationSimulator* talks =
					game != nullptr ? &game->GetGame()->GetSimulators().GetConversationSimulator() : nullptr;
				// An offer alone is not enough: its countdown must have run out and it must be the
				// vault's talk, so that the key below does not start another one.
				return talks != nullptr && talks->offerAvailable && talks->hesitateCountdown <= 0.0f &&
					talks->offeredConversation == InternString("buddy_vault");
			},
			nullptr};
		if (!d.Reach(offered))
			return false;
		// Looks before each press, so the key is not sent again once the talk has opened. The wait
		// after the loop reports a talk that never did.
		for (int press = 0; press < 10; ++press)
		{
			const std::optional<bool> talking = d.Probe<bool>(Talking);
			if (!talking)
				return false;
			if (*talking)
				break;
			if (!d.Press("talk_to_buddy") || !d.WaitUpdates(20))
				return false;
		}
		if (!d.Reach({"the buddy speaks", Talking, nullptr}) || !TalkThrough(d, "the buddy's talk"))
			return false;
		return d.Reach({"the teleporter shown", [] {
			const InteractableComponent* teleporter = Of<InteractableComponent>(NamedEntity("vault_teleporter"));
			return teleporter != nullptr && teleporter->enabled;
		}, nullptr});
	}

	bool HomeByTheTeleporter(ProgramDriver& d, const std::string& hub)
	{
		// Set up before the teleporter is used, so that a save made on the way home is not missed.
		if (!ListenForTheSave(d))
			return false;
		// Either sign will do: the teleport sequence may already be over, and the vault left, by
		// the time it is looked for.
		if (!UseNamed(d, "vault_teleporter", [] { return Running("zevivav_teleport") || !PlayingIn(Vault); }))
			return false;
		return d.Reach({"home in " + hub, [hub] { return PlayingIn(hub); }, nullptr});
	}

	// Reads what the vault's story left with the player, or nothing without a world and its
	// persistent state. The door is looked up in the current level, so doorOpen is meaningful in
	// the town, where to_vault stands.
	std::optional<VaultGifts> ReadVaultGifts()
	{
		const GameWorld* world = World();
		if (world == nullptr || !world->persistent)
			return std::nullopt;
		const Persistent& persistent = *world->persistent;
		VaultGifts gifts;
		const InteractableComponent* door = Of<InteractableComponent>(NamedEntity("to_vault"));
		gifts.doorOpen = door != nullptr && door->enabled;
		gifts.pickaxeTier = persistent.upgrades.GetTierByName(InternString("pickaxe"));
		gifts.biteTier = persistent.upgrades.GetTierByName(InternString("pickaxe.deep_bite"));
		gifts.armorBlueprint = persistent.upgrades.blueprints.contains(InternString("armor"));
		// The cogs owned include those fitted: 5 owned with 3 in use leaves 2 free.
		gifts.freeCogs = persistent.cogs - persistent.upgrades.cogsInUse;
		gifts.questCompleted = QuestStatus("quest_vault") == QuestCompletionStatus::Completed;
		return gifts;
	}
}
