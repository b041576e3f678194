#include "FoundryStages.h"

#include "CaveStages.h"
#include "LevelProbes.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/CrusherComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/RopeComponent.h"
#include "Game/Entities/TextureOverlayComponent.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/State/QuestState.h"
#include "Game/World/Level/LevelState.h"
#include "Support/FrontEndStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace vek::test
{
	const char* const FoundryWorks = "foundry_works";
	const char* const ColossusArena = "colossus_arena";

	namespace
	{
		constexpr float TileSize = 120.0f;
		// Where the feet stand on the foundry's floor.
		constexpr float Floor = 10 * TileSize;
		// The yard's stretch in the thick of the wind, and a calm one past
		// the chasm, before the belts' lever; a walk's pace is taken over
		// each.
		constexpr float WindFrom = 1100.0f;
		constexpr float WindTo = 1900.0f;
		constexpr float CalmFrom = 4300.0f;
		constexpr float CalmTo = 4580.0f;
		// The chasm: the hall's floor ends at its west edge, the far lip
		// starts at its east edge.
		constexpr float ChasmWest = 30 * TileSize;
		constexpr float ChasmEast = 34 * TileSize;
		// The fast belt's end, and the floor past the pit after it.
		constexpr float FastBeltEnd = 58 * TileSize + 90.0f;
		constexpr float PastThePit = 61 * TileSize + 60.0f;

		// The foundry's things by their kind and where its patch puts them.
		struct Thing
		{
			const char* definition;
			float x;
			const char* name;
			Entity* Find() const { return NearestOf(definition, x); }
		};
		constexpr Thing GateLever{"foundry_lever", 2640.0f, "gate's lever"};
		constexpr Thing Gate{"foundry_gate", 2940.0f, "hall's gate"};
		constexpr Thing Podium{"hook_podium", 3300.0f, "hook's podium"};
		constexpr Thing BeltLever{"foundry_lever", 4740.0f, "belt's lever"};
		constexpr Thing SlowBelt{"foundry_belt", 4860.0f, "slow belt"};
		constexpr Thing Crusher1{"foundry_crusher", 5700.0f, "first crusher"};
		constexpr Thing Crusher2{"foundry_crusher", 5940.0f, "second crusher"};
		constexpr Thing CrusherNear{"foundry_crusher_near", 6180.0f, "waiting crusher"};

		bool ObjectiveDone(const char* quest, const char* objective)
		{
			const Ingame* game = PlayingGame();
			return game != nullptr && game->GetPersistent() != nullptr &&
				game->GetPersistent()->questState.IsObjectiveComplete(InternString(quest), InternString(objective));
		}

		// The thing's middle; none when the level has no such entity.
		std::optional<fpVector2> Where(ProgramDriver& d, const Thing& thing)
		{
			return d.Probe<std::optional<fpVector2>>([thing]() -> std::optional<fpVector2> {
				const Entity* entity = thing.Find();
				return entity != nullptr ? std::optional<fpVector2>(Middle(*entity)) : std::nullopt;
			}).value_or(std::nullopt);
		}

		// Up to the named thing until the game offers it, then the interact
		// button pressed, as a player presses it, until `done` holds.
		bool UseTheThing(ProgramDriver& d, const Thing& what, const std::string& stage, const std::function<bool()>& done)
		{
			const std::optional<fpVector2> at = Where(d, what);
			if (!at)
			{
				d.Fail(stage, std::string("no ") + what.name + " in the level");
				return false;
			}
			if (!StepTo(d, at->x, "up to the " + std::string(what.name), 20.0f))
				return false;
			const Stage offered{"the " + std::string(what.name) + " offered",
				[what] {
					Ingame* game = PlayingGame();
					const Entity* thing = what.Find();
					return game != nullptr && thing != nullptr &&
						game->GetGame()->GetSimulators().GetPlayerSimulator().interactTarget == thing->id;
				},
				nullptr};
			if (!d.Reach(offered))
				return false;
			for (int press = 0; press < 10; ++press)
			{
				const std::optional<bool> over = d.Probe<bool>(done);
				if (!over || *over || !d.PressPad("interact") || !d.WaitUpdates(30))
					break;
			}
			return d.Reach({stage, done, nullptr});
		}

		// The player's feet and middle across, as a diary of every update in
		// the foundry: a walk's pace over a stretch of it, however the
		// script glances at it.
		struct WalkDiary
		{
			std::vector<float> xs;
			void Note()
			{
				if (!PlayingIn(FoundryWorks))
					return;
				if (const Entity* player = ThePlayer())
					xs.push_back(player->position.x);
			}
			// Units a second (at the game's sixty updates) between the first
			// updates at or past each end; 0 when the walk did not cross it.
			float Pace(float from, float to) const
			{
				const auto first = [this](float x) {
					return std::find_if(xs.begin(), xs.end(), [x](float at) { return at >= x; });
				};
				const auto a = first(from);
				const auto b = first(to);
				if (a == xs.end() || b == xs.end() || b <= a)
					return 0.0f;
				return (to - from) / (float(b - a) / 60.0f);
			}
		};

		// Walks east over the stretch, from a standstill before it, and back
		// the pace it took there.
		float PaceOver(ProgramDriver& d, float from, float to, const std::string& stage)
		{
			if (!StepTo(d, from - 160.0f, stage + ": before it", 30.0f))
				return 0.0f;
			auto diary = std::make_shared<WalkDiary>();
			const std::shared_ptr<const void> keeping = d.Watch([diary] { diary->Note(); });
			if (!WalkTo(d, to + 40.0f, 20.0f, stage))
				return 0.0f;
			return d.Probe<float>([diary, from, to] { return diary->Pace(from, to); }).value_or(0.0f);
		}

		// The chasm crossed east as a player crosses it: a run, a jump held
		// from the edge, and at the top of the jump the hook thrown ahead
		// and held until it has pulled the player over. Tried again from the
		// hall when it falls short, out of the chasm by the step at its west
		// wall. Whether a rope was drawn from the hand to the hook.
		bool HookOverTheChasm(ProgramDriver& d, bool& roped)
		{
			auto rope = std::make_shared<bool>(false);
			const std::shared_ptr<const void> keeping = d.Watch([rope] {
				for (Entity* hook : EntitiesOf("projectile_hook"))
					if (const RopeComponent* line = Of<RopeComponent>(hook); line != nullptr && line->points.size() >= 2)
						*rope = true;
			});
			for (int attempt = 0; attempt < 5; ++attempt)
			{
				if (!StepTo(d, ChasmWest - 4 * TileSize, "back from the chasm for a run", 30.0f))
					return false;
				if (!d.HoldKey("run", true) || !d.HoldPad("move_right", true))
					return false;
				bool atTheEdge = false;
				for (int update = 0; update < 300 && !atTheEdge; ++update)
				{
					const std::optional<std::optional<fpVector2>> at = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
					if (!at || !*at)
						return false;
					atTheEdge = (*at)->x >= ChasmWest - 40.0f;
				}
				// The jump held for its full height, the hook from its top on.
				const bool thrown = d.HoldPad("jump", true) && d.WaitUpdates(18) && d.HoldPad("tool_hook", true) &&
					d.WaitUpdates(12) && d.HoldPad("jump", false) && d.WaitUpdates(28) && d.HoldPad("tool_hook", false) &&
					d.WaitUpdates(2) && d.HoldPad("move_right", false) && d.HoldKey("run", false) && d.WaitUpdates(60);
				if (!thrown)
					return false;
				const std::optional<std::optional<fpVector2>> landed = d.Probe<std::optional<fpVector2>>([] {
					const Entity* player = ThePlayer();
					return player ? std::optional<fpVector2>(player->position) : std::nullopt;
				});
				if (!landed || !*landed)
					return false;
				d.Mark("the chasm tried, landed at " + std::to_string(int((*landed)->x)) + "," +
					std::to_string(int((*landed)->y)));
				if ((*landed)->x >= ChasmEast && std::fabs((*landed)->y - Floor) < 2.0f)
				{
					roped = *d.Probe<bool>([rope] { return *rope; });
					return true;
				}
				// Fallen in: out by the step, hop by hop.
				if ((*landed)->y > Floor + 2.0f)
				{
					if (!d.HoldPad("move_left", true))
						return false;
					for (int hop = 0; hop < 4; ++hop)
						if (!d.HoldPad("jump", true) || !d.WaitUpdates(20) || !d.HoldPad("jump", false) || !d.WaitUpdates(20))
							return false;
					if (!d.HoldPad("move_left", false))
						return false;
				}
			}
			d.Fail("over the chasm", "five runs and throws of the hook fell short");
			return false;
		}

		// The crusher's ram lower than its drawn-up place.
		float RamDown(const Thing& thing)
		{
			Entity* ram = thing.Find();
			const CrusherComponent* crusher = Of<CrusherComponent>(ram);
			return crusher != nullptr ? ram->position.y - crusher->basePosition.y : -1.0f;
		}

		// Waits until the crusher has come down and drawn back up again.
		bool UntilDrawnUp(ProgramDriver& d, const Thing& ram)
		{
			const std::string name = ram.name;
			return d.Reach({"the " + name + " down", [ram] { return RamDown(ram) > 200.0f; }, nullptr}) &&
				d.Reach({"the " + name + " drawn up", [ram] { return RamDown(ram) < 1.0f; }, nullptr});
		}

		// Whether each ram came down on the player, of every update: the
		// ram's face below the player's head while their spans overlap.
		struct UnderTheRams
		{
			std::map<std::string, bool> passed;
			std::map<std::string, bool> hit;
			void Note()
			{
				const Entity* player = ThePlayer();
				if (player == nullptr || !PlayingIn(FoundryWorks))
					return;
				const float head = player->position.y + player->bounds.y;
				for (const Thing& thing : {Crusher1, Crusher2, CrusherNear})
				{
					const Entity* ram = thing.Find();
					if (ram == nullptr)
						continue;
					const float dx = std::fabs(ram->position.x - player->position.x);
					if (dx > (ram->bounds.width + player->bounds.width) * 0.5f)
						continue;
					passed[thing.name] = true;
					hit[thing.name] = hit[thing.name] || ram->position.y + ram->bounds.y + ram->bounds.height > head;
				}
			}
		};
	}

	std::optional<FoundryView> ReadFoundry()
	{
		if (!PlayingIn(FoundryWorks))
			return std::nullopt;
		FoundryView view;
		if (const GateComponent* gate = Of<GateComponent>(Gate.Find()))
			view.gateOpen = gate->open;
		if (const ConveyorComponent* belt = Of<ConveyorComponent>(SlowBelt.Find()))
		{
			view.beltOn = belt->on;
			view.beltSpeedFactor = belt->strengthRamp;
		}
		if (const PodiumComponent* podium = Of<PodiumComponent>(Podium.Find()))
			view.podiumUsed = podium->used;
		view.podiumFronts = int(EntitiesOf("hook_podium_front").size());
		view.rubble = int(EntitiesOf("furnace_rubble").size());
		if (const BlockerComponent* blocker = Of<BlockerComponent>(NamedEntity("to_colossus")))
			view.doorUnblocked = blocker->state == BlockerStateEnum::Unblocked;
		view.crushers = int(EntitiesOf("foundry_crusher").size() + EntitiesOf("foundry_crusher_near").size());
		return view;
	}

	std::string CompareFoundries(const FoundryView& left, const FoundryView& now)
	{
		std::string wrong;
		const auto differs = [&wrong](const std::string& what, auto was, auto is) {
			if (was != is)
				wrong += what + " was " + std::to_string(was) + ", is " + std::to_string(is) + "; ";
		};
		differs("the gate open", left.gateOpen, now.gateOpen);
		differs("the slow belt on", left.beltOn, now.beltOn);
		differs("the slow belt's speed factor", left.beltSpeedFactor, now.beltSpeedFactor);
		differs("the podium used", left.podiumUsed, now.podiumUsed);
		differs("the podium's front entities", left.podiumFronts, now.podiumFronts);
		differs("the rubble", left.rubble, now.rubble);
		differs("the furnace door unblocked", left.doorUnblocked, now.doorUnblocked);
		differs("the crushers", left.crushers, now.crushers);
		return wrong;
	}

	bool IntoTheFoundry(ProgramDriver& d, const std::string& hub, const std::vector<Hsv>& foundryTiles)
	{
		if (!ThroughTheDoor(d, hub, "to_foundry"))
			return false;
		return d.Reach({InTheFoundry, [] { return PlayingIn(FoundryWorks); },
			[foundryTiles](const Screenshot& shot) {
				const double share = TileHueShare(shot, foundryTiles);
				return share >= TileShare ? std::string()
										  : "the foundry's tiles cover " + std::to_string(share) + " of the view";
			}});
	}

	bool ThroughTheYard(ProgramDriver& d, float& windPace)
	{
		// The storm's sand over the view while the player is in it.
		if (!WalkTo(d, WindFrom - 200.0f, 20.0f, "into the yard's storm"))
			return false;
		const Stage sand{"the sandstorm's sand over the yard", [] {
							 const TextureOverlayComponent* overlay =
								 Of<TextureOverlayComponent>(FirstOf("foundry_sandstorm"));
							 return overlay != nullptr && overlay->visible && overlay->alpha > 0.0f;
						 },
			nullptr};
		if (!d.Reach(sand))
			return false;
		windPace = PaceOver(d, WindFrom, WindTo, "east through the yard's wind");
		if (d.Failed())
			return false;
		d.Mark("the walk into the wind at " + std::to_string(int(windPace)) + " a second");
		return UseTheThing(d, GateLever, "the hall's gate open", [] {
			const GateComponent* gate = Of<GateComponent>(Gate.Find());
			return gate != nullptr && gate->open;
		});
	}

	bool ThroughTheHall(ProgramDriver& d)
	{
		const bool taken = UseTheThing(d, Podium, "the hook taken from its podium", [] {
			const Ingame* game = PlayingGame();
			const PodiumComponent* podium = Of<PodiumComponent>(Podium.Find());
			return game != nullptr && podium != nullptr && podium->used &&
				game->GetPersistent()->upgrades.HasUpgrade(InternString("hook"));
		});
		if (!taken)
			return false;
		bool roped = false;
		if (!HookOverTheChasm(d, roped))
			return false;
		EXPECT_TRUE(roped) << "no rope drawn from the hand to the hook";
		return true;
	}

	bool ThroughTheBelts(ProgramDriver& d, float windPace)
	{
		const float calm = PaceOver(d, CalmFrom, CalmTo, InTheFoundryCalm);
		if (d.Failed())
			return false;
		EXPECT_GT(windPace, 0.0f) << "the walk into the yard's wind was not timed";
		EXPECT_LT(windPace, calm * 0.8f) << "the wind did not slow the walk (" << windPace << " against " << calm << ")";

		// Stood still on the slow belt, the player is carried east.
		const std::optional<fpVector2> belt = Where(d, SlowBelt);
		if (!belt || !WalkTo(d, belt->x, 20.0f, "onto the slow belt") || !d.WaitUpdates(20))
			return false;
		const std::optional<std::optional<fpVector2>> before = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
		if (!before || !*before || !d.WaitUpdates(30))
			return false;
		const std::optional<std::optional<fpVector2>> after = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
		if (!after || !*after)
			return false;
		EXPECT_GT((*after)->x - (*before)->x, 60.0f) << "the slow belt did not carry the player standing on it";
		// Its lever stops it: slowed to a standstill. Back past it at a run,
		// which beats the belt, and up to it from the west, off the belt.
		const std::optional<fpVector2> lever = Where(d, BeltLever);
		if (!lever || !d.HoldKey("run", true) ||
			!WalkTo(d, lever->x - 100.0f, 20.0f, "off the slow belt, back past its lever") || !d.HoldKey("run", false))
			return false;
		if (!UseTheThing(d, BeltLever, "the slow belt stopped", [] {
				const ConveyorComponent* conveyor = Of<ConveyorComponent>(SlowBelt.Find());
				return conveyor != nullptr && !conveyor->on && conveyor->strengthRamp == 0.0f;
			}))
			return false;

		// Under the crushers, none coming down on the player.
		auto rams = std::make_shared<UnderTheRams>();
		const std::shared_ptr<const void> keeping = d.Watch([rams] { rams->Note(); });
		const std::optional<fpVector2> first = Where(d, Crusher1);
		const std::optional<fpVector2> second = Where(d, Crusher2);
		const std::optional<fpVector2> near = Where(d, CrusherNear);
		if (!first || !second || !near)
		{
			d.Fail("the crushers", "a crusher is missing");
			return false;
		}
		// From just clear of the first ram, once it is drawn up, on in one
		// walk under it and under the second, which is drawing up by then,
		// to a spot between the second and the waiting one, near enough to
		// set it off; once that one has come down and drawn up, on under it.
		// A walk, not a run: a run would slide on under the next ram.
		// A walk slides on a little past where it is let go: it is let go
		// short of the spot, so as not to end under the waiting ram.
		const float lure = (second->x + near->x) * 0.5f - 30.0f;
		if (!StepTo(d, first->x - 140.0f, "before the crushers", 20.0f) || !UntilDrawnUp(d, Crusher1) ||
			!d.WaitUpdates(6) || !WalkTo(d, lure, 20.0f, "under the first two crushers") ||
			!UntilDrawnUp(d, CrusherNear) || !d.WaitUpdates(15) ||
			!WalkTo(d, near->x + 140.0f, 20.0f, "under the waiting crusher"))
			return false;
		const std::optional<std::pair<std::map<std::string, bool>, std::map<std::string, bool>>> seen =
			d.Probe<std::pair<std::map<std::string, bool>, std::map<std::string, bool>>>(
				[rams] { return std::make_pair(rams->passed, rams->hit); });
		if (!seen)
			return false;
		for (const Thing& ram : {Crusher1, Crusher2, CrusherNear})
		{
			EXPECT_TRUE(seen->first.count(ram.name)) << "never under the " << ram.name;
			EXPECT_FALSE(seen->second.count(ram.name) && seen->second.at(ram.name))
				<< "the " << ram.name << " came down on the player";
		}

		// The fast belt carries the player to its end; a jump there clears
		// the pit.
		for (int attempt = 0; attempt < 4; ++attempt)
		{
			if (!d.HoldPad("move_right", true))
				return false;
			bool atTheEnd = false;
			for (int update = 0; update < 600 && !atTheEnd; ++update)
			{
				const std::optional<std::optional<fpVector2>> at = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				if (!at || !*at)
					return false;
				atTheEnd = (*at)->x >= FastBeltEnd;
			}
			if (!d.HoldPad("jump", true) || !d.WaitUpdates(30) || !d.HoldPad("jump", false) || !d.WaitUpdates(30) ||
				!d.HoldPad("move_right", false) || !d.WaitUpdates(30))
				return false;
			const std::optional<std::optional<fpVector2>> landed = d.Probe<std::optional<fpVector2>>([] {
				const Entity* player = ThePlayer();
				return player ? std::optional<fpVector2>(player->position) : std::nullopt;
			});
			if (!landed || !*landed)
				return false;
			if ((*landed)->x >= PastThePit - 60.0f && std::fabs((*landed)->y - Floor) < 2.0f)
				return true;
			// In the pit: out on its far side.
			if (!d.HoldPad("move_right", true))
				return false;
			for (int hop = 0; hop < 3; ++hop)
				if (!d.HoldPad("jump", true) || !d.WaitUpdates(20) || !d.HoldPad("jump", false) || !d.WaitUpdates(20))
					return false;
			if (!d.HoldPad("move_right", false))
				return false;
			const std::optional<std::optional<fpVector2>> out = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
			if (out && *out && (*out)->x >= PastThePit - 60.0f)
				return true;
		}
		d.Fail("over the pit past the fast belt", "four jumps off the belt's end fell short");
		return false;
	}

	bool ClearTheFurnaceDoor(ProgramDriver& d)
	{
		const std::optional<GraphDoor> door = FindGraphDoor(FoundryWorks, "to_colossus");
		if (!door)
		{
			d.Fail("the furnace door", "the level graph has no door to_colossus");
			return false;
		}
		if (!WalkTo(d, door->at.x - 300.0f, 20.0f, "up to the furnace door"))
			return false;
		const auto unblocked = [] {
			const BlockerComponent* blocker = Of<BlockerComponent>(NamedEntity("to_colossus"));
			return blocker != nullptr && blocker->state == BlockerStateEnum::Unblocked;
		};
		const std::optional<bool> open = d.Probe<bool>(unblocked);
		if (!open)
			return false;
		EXPECT_FALSE(*open) << "no rubble held the furnace door while the foundry's quest runs";
		// Up against the rubble, which stands in the way, and struck.
		const std::optional<std::optional<fpVector2>> rubble = d.Probe<std::optional<fpVector2>>([] {
			const Entity* entity = FirstOf("furnace_rubble");
			return entity ? std::optional<fpVector2>(Middle(*entity)) : std::nullopt;
		});
		if (!*open)
		{
			if (!rubble || !*rubble)
			{
				d.Fail("the furnace door", "its blocker holds no rubble");
				return false;
			}
			if (!WalkTo(d, (*rubble)->x - 100.0f, 20.0f, "up against the rubble"))
				return false;
			bool broken = false;
			for (int swing = 0; swing < 30 && !broken; ++swing)
			{
				if (!d.PressPad("move_right") || !d.PressPad("tool_pickaxe") || !d.WaitUpdates(20))
					return false;
				broken = d.Probe<bool>(unblocked).value_or(false);
			}
			if (!broken)
			{
				d.Fail("the rubble broken, the furnace door unblocked", "struck 30 times without effect");
				return false;
			}
			d.Mark("the rubble broken, the furnace door unblocked");
		}
		return d.Reach({"clear_furnace_door done", [] { return ObjectiveDone("quest_foundry", "clear_furnace_door"); },
			nullptr});
	}

	bool IntoTheArena(ProgramDriver& d, const std::vector<Hsv>& arenaTiles)
	{
		if (!ThroughTheDoor(d, FoundryWorks, "to_colossus"))
			return false;
		return d.Reach({"in the Colossus's arena, its tiles in view", [] { return PlayingIn(ColossusArena); },
			[arenaTiles](const Screenshot& shot) {
				const double share = TileHueShare(shot, arenaTiles);
				return share >= TileShare ? std::string()
										  : "the arena's tiles cover " + std::to_string(share) + " of the view";
			}});
	}
}
