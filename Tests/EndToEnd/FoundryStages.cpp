#include "FoundryStages.h"
#include "BetweenStages.h"

#include "CaveStages.h"
#include "LevelProbes.h"
#include "QuestStages.h"
#include "SaveStages.h"
#include "Game/Core/GameWorld.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/CrusherComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/FuseComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Entities/RopeComponent.h"
#include "Game/Entities/TextureOverlayComponent.h"
#include "Game/Entities/TurretComponent.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/State/QuestState.h"
#include "Game/UI/GameUI.h"
#include "Game/UI/StatusUI.h"
#include "Game/World/Level/LevelState.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/IECTable.h"
#include "Common/System/Core/System.h"
#include "Support/FrontEndStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace vek::test
{
	const char* const FoundryWorks = "foundry_works";
	const char* const ColossusArena = "colossus_arena";
	const char* const YardTube = "foundry_teleporter_01";

	namespace
	{
		constexpr float TileSize = 120.0f;
		// Where the feet stand on the foundry's floor.
		constexpr float Floor = 10 * TileSize;
		// The yard's stretch in the thick of the wind, and a calm one in the
		// hall, past its gate; a walk's pace is taken over each.
		constexpr float WindFrom = 1100.0f;
		constexpr float WindTo = 1900.0f;
		constexpr float CalmFrom = 3060.0f;
		constexpr float CalmTo = 3420.0f;
		// The chasm: the hall's floor ends at its west edge, the far lip
		// starts at its east edge.
		constexpr float ChasmWest = 30 * TileSize;
		constexpr float ChasmEast = 34 * TileSize;
		// The rock hanging from the lintel over the chasm's far side, its
		// west face and its foot, and how far from it a hook thrown from the
		// player's middle takes hold.
		constexpr float HookRockWest = 35 * TileSize;
		constexpr float HookRockFoot = 9 * TileSize;
		constexpr float HookReach = 400.0f;
		// The fast belt's start and end, and the floor past the pit after it.
		constexpr float FastBeltStart = 54 * TileSize;
		constexpr float FastBeltEnd = 58 * TileSize + 90.0f;
		constexpr float PastThePit = 61 * TileSize + 60.0f;
		// The belts' wall's east face: past it the way goes down its step.
		constexpr float WallEast = 39 * TileSize;
		// Where the barrel's blast no longer reaches the player's middle.
		constexpr float ClearOfTheBlast = 9150.0f;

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
		constexpr Thing Ingot{"foundry_push_block", 4380.0f, "ingot"};
		constexpr Thing Crate{"foundry_crate", 7560.0f, "crate"};
		constexpr Thing DeflectPodium{"deflect_podium", 7920.0f, "deflecting swing's podium"};
		constexpr Thing TurretLever{"foundry_lever", 8040.0f, "turret's lever"};
		constexpr Thing HeldTurret{"foundry_turret", 8280.0f, "first turret"};
		constexpr Thing Barrel{"foundry_fuse_barrel", 9540.0f, "fuse barrel"};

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
		// `aside`: where to stand from the thing's middle, away from a
		// neighbour whose own reach would take the press.
		bool UseTheThing(ProgramDriver& d, const Thing& what, const std::string& stage, const std::function<bool()>& done,
			float aside = 0.0f)
		{
			const std::optional<fpVector2> at = Where(d, what);
			if (!at)
			{
				d.Fail(stage, std::string("no ") + what.name + " in the level");
				return false;
			}
			const auto isOffered = [what] {
				// The thing itself, or a part of it standing in front of it
				// (a podium's front) that takes the press for it.
				Ingame* game = PlayingGame();
				const Entity* thing = what.Find();
				if (game == nullptr || thing == nullptr)
					return false;
				const EntityId target = game->GetGame()->GetSimulators().GetPlayerSimulator().interactTarget;
				const Entity* offered =
					target != 0 ? game->GetGame()->GetWorld().levelState.entitySystem.GetComponent<Entity>(target) : nullptr;
				return offered != nullptr && std::fabs(offered->position.x - thing->position.x) < 60.0f;
			};
			const Stage offered{"the " + std::string(what.name) + " offered", isOffered, nullptr};
			// Pressed only while it is the thing offered: a shot's knock may
			// have moved the player off it, into what stands beside it.
			for (int press = 0; press < 10; ++press)
			{
				const std::optional<bool> over = d.Probe<bool>(done);
				if (!over || *over)
					break;
				if (!d.Probe<bool>(isOffered).value_or(false) &&
					(!StepTo(d, at->x + aside, "up to the " + std::string(what.name), 20.0f) || !d.Reach(offered)))
					return false;
				if (!d.PressPad("interact") || !d.WaitUpdates(30))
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
		// the pace it took there. The recording is marked as the walk sets
		// off, with "setting off " and the stage.
		float PaceOver(ProgramDriver& d, float from, float to, const std::string& stage)
		{
			if (!StepTo(d, from - 160.0f, stage + ": before it", 30.0f))
				return 0.0f;
			d.Mark("setting off " + stage);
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
				// The jump held, under the lintel's rock, and the hook thrown
				// once the rock over the far side is within its reach, the
				// hand above the rock's foot: a throw by the clock falls short
				// of it when the run has not come up to speed. At the latest
				// as the jump comes down past the rock's foot.
				if (!d.HoldPad("jump", true))
					return false;
				for (int update = 0; update < 40; ++update)
				{
					const std::optional<std::optional<fpVector2>> at = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
					if (!at || !*at)
						return false;
					const bool high = (*at)->y < HookRockFoot - 10.0f;
					if ((high && (*at)->x >= HookRockWest - HookReach) || (update > 10 && !high))
						break;
				}
				const bool thrown = d.HoldPad("tool_hook", true) && d.WaitUpdates(12) && d.HoldPad("jump", false) &&
					d.WaitUpdates(28) && d.HoldPad("tool_hook", false) && d.WaitUpdates(2) &&
					d.HoldPad("move_right", false) && d.HoldKey("run", false) && d.WaitUpdates(60);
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

		// Waits until the crusher has come down and drawn back up again, to
		// within the height given of its top.
		bool UntilDrawnUp(ProgramDriver& d, const Thing& ram, float within = 1.0f)
		{
			const std::string name = ram.name;
			return d.Reach({"the " + name + " down", [ram] { return RamDown(ram) > 200.0f; }, nullptr}) &&
				d.Reach({"the " + name + " drawn up", [ram, within] { return RamDown(ram) < within; }, nullptr});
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
					const bool struck = ram->position.y + ram->bounds.y + ram->bounds.height > head;
					if (struck && !hit[thing.name])
						whenHit[thing.name] = recent;
					hit[thing.name] = hit[thing.name] || struck;
				}
				// The last updates near the rams, for a walk held there.
				const PlayerComponent* body = Level()->GetPlayerComponent();
				if (body == nullptr || body->movement == nullptr || body->physics == nullptr)
					return;
				std::string line = "x " + std::to_string(player->position.x) + " y " + std::to_string(player->position.y) +
					" move " + std::to_string(body->movement->moveInput.x) + " v " +
					std::to_string(body->physics->motion.velocity.x) + "," + std::to_string(body->physics->motion.velocity.y) +
					" push " + std::to_string(body->physics->crusherPushTimer) + (body->movement->onGround ? " ground" : " air");
				for (const Thing& thing : {Crusher1, Crusher2, CrusherNear})
					line += " " + std::to_string(int(RamDown(thing)));
				recent.push_back(line);
				if (recent.size() > 40)
					recent.erase(recent.begin());
			}
			std::vector<std::string> recent;
			// The last updates before each ram first came down on the player.
			std::map<std::string, std::vector<std::string>> whenHit;
		};

		// Where the feet stand once the player has come to rest: on the
		// ground and not sliding, or on the ground a half second while a
		// running belt carries it. None when the player never landed.
		std::optional<fpVector2> SettledFeet(ProgramDriver& d)
		{
			const auto feet = [] {
				LevelState* level = Level();
				const PlayerComponent* body = level != nullptr ? level->GetPlayerComponent() : nullptr;
				const Entity* player = ThePlayer();
				return player != nullptr && body != nullptr && body->movement != nullptr && body->movement->onGround
					? std::optional<fpVector2>(player->position)
					: std::nullopt;
			};
			std::optional<fpVector2> last;
			for (int update = 0, still = 0, grounded = 0; update < 300; ++update)
			{
				const std::optional<std::optional<fpVector2>> now = d.Probe<std::optional<fpVector2>>(feet);
				if (!now)
					return std::nullopt;
				still = *now && last && std::fabs((*now)->x - last->x) < 0.5f ? still + 1 : 0;
				grounded = *now ? grounded + 1 : 0;
				if (still >= 3 || grounded >= 30)
					return *now;
				last = *now;
				if (!d.WaitUpdates(1))
					return std::nullopt;
			}
			return std::nullopt;
		}

		// One hop the way given ("move_left" or "move_right"): the jump
		// taken with the way let go, since a body pressed against a wall
		// does not rise, the way pressed over the jump's full height and let
		// go with it, so that the hop lands on the next ledge rather than
		// walking on off it.
		bool Hop(ProgramDriver& d, const std::string& way)
		{
			return d.HoldPad("jump", true) && d.WaitUpdates(8) && d.HoldPad(way, true) && d.WaitUpdates(16) &&
				d.HoldPad("jump", false) && d.HoldPad(way, false);
		}

		// Short taps the way given while the feet stand at the ledge's
		// height, until they have gone over its edge; then, in the air, the
		// other way held until the player lands, so that the drop comes
		// down close under the edge, not far on past it.
		bool TapOffTheLedge(ProgramDriver& d, const std::string& way, const std::string& back, float ledge)
		{
			const auto onIt = [ledge] {
				LevelState* level = Level();
				const PlayerComponent* body = level != nullptr ? level->GetPlayerComponent() : nullptr;
				const Entity* player = ThePlayer();
				return player != nullptr && body != nullptr && body->movement != nullptr && body->movement->onGround &&
					std::fabs(player->position.y - ledge) < 2.0f;
			};
			for (int tap = 0; tap < 60; ++tap)
			{
				const std::optional<bool> still = d.Probe<bool>(onIt);
				if (!still)
					return false;
				if (!*still)
				{
					if (!d.HoldPad(back, true))
						return false;
					const auto landed = [] {
						LevelState* level = Level();
						const PlayerComponent* body = level != nullptr ? level->GetPlayerComponent() : nullptr;
						return body == nullptr || body->movement == nullptr || body->movement->onGround;
					};
					for (int update = 0; update < 60; ++update)
					{
						const std::optional<bool> down = d.Probe<bool>(landed);
						if (!down)
							return false;
						if (*down)
							break;
					}
					return d.HoldPad(back, false);
				}
				if (!d.HoldPad(way, true) || !d.WaitUpdates(1) || !d.HoldPad(way, false) || !d.WaitUpdates(4))
					return false;
			}
			return true;
		}

		// Holds the way until the player's feet pass x (or the player is in
		// the air, having walked off an edge), then lets go: a walk of
		// whatever length the frames make of it, stopped by where the
		// player is, not by a count of updates.
		bool WalkUntil(ProgramDriver& d, const std::string& way, float x)
		{
			const bool right = way == "move_right";
			if (!d.HoldPad(way, true))
				return false;
			bool there = false;
			for (int update = 0; update < 300 && !there; ++update)
			{
				const std::optional<bool> past = d.Probe<bool>([right, x] {
					LevelState* level = Level();
					const PlayerComponent* body = level != nullptr ? level->GetPlayerComponent() : nullptr;
					const Entity* player = ThePlayer();
					if (player == nullptr || body == nullptr || body->movement == nullptr)
						return true;
					return !body->movement->onGround || (right ? player->position.x > x : player->position.x < x);
				});
				if (!past)
					return false;
				there = *past;
			}
			return d.HoldPad(way, false);
		}

		// One side blow of the pickaxe, facing the way given.
		bool Swing(ProgramDriver& d, const std::string& way)
		{
			return d.PressPad(way) && d.PressPad("tool_pickaxe") && d.WaitUpdates(20);
		}

		float PlayerHealth()
		{
			LevelState* level = Level();
			const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
			return player != nullptr && player->health != nullptr ? player->health->health : 0.0f;
		}

		// What the gallery's turrets did, of every update: whether the first
		// aimed at the player, and whether any shot flew.
		struct TurretsSeen
		{
			bool aimed = false;
			bool shot = false;
			void Note()
			{
				const LevelState* level = Level();
				if (level == nullptr || !PlayingIn(FoundryWorks))
					return;
				if (const TurretComponent* turret = Of<TurretComponent>(HeldTurret.Find()))
					aimed = aimed || (turret->active && turret->target == level->playerId);
				shot = shot || !EntitiesOf("projectile_turret_shot").empty();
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
		view.barrels = int(EntitiesOf("foundry_fuse_barrel").size());
		if (const TurretComponent* turret = Of<TurretComponent>(HeldTurret.Find()))
			view.turretActive = turret->active;
		if (Entity* ingot = Ingot.Find())
		{
			view.ingotX = ingot->position.x;
			if (const PushComponent* push = Of<PushComponent>(ingot))
				view.ingotHits = push->hitsTaken;
		}
		if (const PodiumComponent* podium = Of<PodiumComponent>(DeflectPodium.Find()))
			view.deflectPodiumUsed = podium->used;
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
		differs("the fuse barrels", left.barrels, now.barrels);
		differs("the first turret active", left.turretActive, now.turretActive);
		differs("the ingot's hits", left.ingotHits, now.ingotHits);
		differs("the ingot's x", left.ingotX, now.ingotX);
		differs("the deflecting podium used", left.deflectPodiumUsed, now.deflectPodiumUsed);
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

	bool ByTheTubesToTheWaystationAndBack(ProgramDriver& d)
	{
		EXPECT_FALSE(d.Probe<bool>([] { return TubeUnlocked(YardTube); }).value_or(true))
			<< YardTube << " unlocked before it was used";
		// Left on the yard's tube map is the waystation's tube, the region's
		// crossing, though the town's lies nearer that way.
		if (!ByTheTubeMap(
				d, YardTube, "menu_left", "waystation_teleporter_01", Waystation, "townhub_teleporter_01", true))
			return false;
		// Back from the waystation's tube to the yard's: the ride that ends
		// the tubes' quest, out under the storm's sand.
		if (!ByTheTubeMap(d, "waystation_teleporter_01", "menu_right", YardTube, FoundryWorks))
			return false;
		const Stage back{"back in the yard's storm, the tubes' quest done", [] {
							 const Ingame* game = PlayingGame();
							 const TextureOverlayComponent* overlay =
								 Of<TextureOverlayComponent>(FirstOf("foundry_sandstorm"));
							 return game != nullptr && game->GetPersistent() != nullptr &&
								 game->GetPersistent()->questState.GetQuestStatus(InternString("quest_tubes")) ==
								 QuestCompletionStatus::Completed &&
								 overlay != nullptr && overlay->visible && overlay->alpha > 0.0f;
						 },
			[](const Screenshot& shot) { return MiddleLit(shot, "the yard"); }};
		return d.Reach(back);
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

	bool ThroughTheHall(ProgramDriver& d, float windPace)
	{
		const float calm = PaceOver(d, CalmFrom, CalmTo, InTheFoundryCalm);
		if (d.Failed())
			return false;
		EXPECT_GT(windPace, 0.0f) << "the walk into the yard's wind was not timed";
		EXPECT_LT(windPace, calm * 0.8f) << "the wind did not slow the walk (" << windPace << " against " << calm << ")";
		const bool taken = UseTheThing(d, Podium, HookTaken, [] {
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

	bool OverTheBeltsWall(ProgramDriver& d)
	{
		const std::optional<fpVector2> ingot = Where(d, Ingot);
		if (!ingot)
		{
			d.Fail("the belts' wall", "no ingot before it");
			return false;
		}
		// Its foot stands where the notch's floor is, a tile down.
		const float notch = ingot->x + TileSize;
		// Clear of the ingot's west face, then one blow at it.
		if (!StepTo(d, ingot->x - 110.0f, "before the ingot", 15.0f) || !Swing(d, "move_right"))
			return false;
		const Stage dropped{"the ingot struck into the notch", [notch] {
								Entity* block = Ingot.Find();
								const PushComponent* push = Of<PushComponent>(block);
								return push != nullptr && push->hitsTaken == 1 && push->grounded &&
									std::fabs(block->position.x - notch) < 4.0f &&
									std::fabs(block->position.y - (Floor + TileSize)) < 4.0f;
							},
			nullptr};
		if (!d.Reach(dropped))
			return false;
		// Up onto it and onto the wall, then down onto its step, not on past
		// it onto the running belt below. Each move is chosen by where the
		// player stands once at rest, as a player looks before the next
		// one: a hop or a walk may come out longer or shorter than meant.
		constexpr float WallTop = Floor - 2 * TileSize;
		constexpr float StepTop = Floor - TileSize;
		constexpr float StepEast = WallEast + TileSize;
		// The player's half width: the feet stand on a ledge until past its
		// edge by that much.
		constexpr float HalfWidth = 30.0f;
		std::string trail;
		for (int move = 0; move < 24; ++move)
		{
			const std::optional<fpVector2> feet = SettledFeet(d);
			if (!feet)
			{
				if (!d.Failed())
					d.Fail("down onto the wall's step", "the player never came to rest; " + trail);
				return false;
			}
			trail += std::to_string(int(feet->x)) + "," + std::to_string(int(feet->y)) + " ";
			const auto at = [&feet](float y) { return std::fabs(feet->y - y) < 2.0f; };
			bool moved = false;
			// On the step while any of the feet's span is on it.
			if (at(StepTop) && feet->x > WallEast - HalfWidth && feet->x < StepEast + HalfWidth)
			{
				d.Mark("on the belts' wall's step, at rest at " + trail);
				const std::optional<int> hits = d.Probe<int>([] {
					const PushComponent* push = Of<PushComponent>(Ingot.Find());
					return push != nullptr ? push->hitsTaken : -1;
				});
				EXPECT_EQ(hits.value_or(-1), 1) << "the ingot was struck again on the way over";
				return true;
			}
			if (at(WallTop))
				// On the wall: east in short taps until over its edge and
				// held back in the drop, so that the player comes down on
				// the step below and not on over it onto the belt, as a
				// walk off it does.
				moved = TapOffTheLedge(d, "move_right", "move_left", WallTop);
			else if (at(Floor) && feet->x >= StepEast)
				// On past the step, on the belt below it: back west against
				// the belt to the step's face, and up onto it.
				moved = WalkUntil(d, "move_left", StepEast + HalfWidth + 20.0f) && Hop(d, "move_left");
			else
				// West of the wall, on the floor or the ingot: up a ledge.
				moved = Hop(d, "move_right");
			if (!moved)
				return false;
		}
		d.Fail("down onto the wall's step", "24 moves did not end on it; at rest at " + trail);
		return false;
	}

	bool ThroughTheBelts(ProgramDriver& d)
	{
		// The slow belt runs until its lever, on the wall's step where the
		// way over the wall comes down, stops it: slowed to a standstill.
		const std::optional<bool> running = d.Probe<bool>([] {
			const ConveyorComponent* conveyor = Of<ConveyorComponent>(SlowBelt.Find());
			return conveyor != nullptr && conveyor->on && conveyor->strengthRamp > 0.0f;
		});
		if (!running)
			return false;
		EXPECT_TRUE(*running) << "the slow belt was not running before its lever";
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
		// The first walk waits well clear of the first ram, as a step to
		// a spot may slide on most of a tile when the game is slow to see
		// the button let go. It sets off while the ram rises, 140 short of
		// its top (above the head, and higher still by the time the player
		// is under it): the earliest start that does not come under the
		// second ram before it is up past the head, so that the most time
		// is left for a game slow to see the button pressed (a slow drawn
		// frame) before the first ram stamps again behind the player.
		const float lure = (second->x + near->x) * 0.5f - 30.0f;
		if (!StepTo(d, first->x - 220.0f, "before the crushers", 20.0f) || !UntilDrawnUp(d, Crusher1, 140.0f) ||
			!WalkTo(d, lure, 20.0f, "under the first two crushers") ||
			!UntilDrawnUp(d, CrusherNear) ||
			!WalkTo(d, near->x + 140.0f, 20.0f, "under the waiting crusher"))
		{
			for (const std::string& line : d.Probe<std::vector<std::string>>([rams] { return rams->recent; }).value_or(std::vector<std::string>{}))
				std::cerr << "RAMS " << line << "\n";
			return false;
		}
		const std::optional<UnderTheRams> seen = d.Probe<UnderTheRams>([rams] { return *rams; });
		if (!seen)
			return false;
		for (const Thing& ram : {Crusher1, Crusher2, CrusherNear})
		{
			EXPECT_TRUE(seen->passed.count(ram.name)) << "never under the " << ram.name;
			const auto before = seen->whenHit.find(ram.name);
			std::string trail;
			if (before != seen->whenHit.end())
				for (const std::string& line : before->second)
					trail += "\n  " + line;
			EXPECT_FALSE(seen->hit.count(ram.name) && seen->hit.at(ram.name))
				<< "the " << ram.name << " came down on the player; the updates before:" << trail;
		}

		// Stood still on the fast belt, the player is carried east.
		if (!WalkTo(d, FastBeltStart + 80.0f, 20.0f, "onto the fast belt"))
			return false;
		const std::optional<std::optional<fpVector2>> before = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
		if (!before || !*before || !d.WaitUpdates(30))
			return false;
		const std::optional<std::optional<fpVector2>> after = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
		if (!after || !*after)
			return false;
		EXPECT_GT((*after)->x - (*before)->x, 60.0f) << "the fast belt did not carry the player standing on it";
		// It carries the player to its end; a jump there clears the pit.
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

	bool ThroughTheGallery(ProgramDriver& d)
	{
		auto turrets = std::make_shared<TurretsSeen>();
		const std::shared_ptr<const void> keeping = d.Watch([turrets] { turrets->Note(); });
		const std::optional<fpVector2> crate = Where(d, Crate);
		const std::optional<fpVector2> barrel = Where(d, Barrel);
		if (!crate || !barrel)
		{
			d.Fail("the gallery", "no crate or no fuse barrel in it");
			return false;
		}
		// The crate stands in the way: broken with a swing or two.
		if (!StepTo(d, crate->x - 110.0f, "up to the crate", 15.0f))
			return false;
		d.Mark(InTheGallery);
		bool broken = false;
		for (int swing = 0; swing < 6 && !broken; ++swing)
			broken = Swing(d, "move_right") && d.Probe<bool>([] { return Crate.Find() == nullptr; }).value_or(false);
		if (!broken)
		{
			d.Fail("the crate broken", "six swings left it standing");
			return false;
		}
		// Past the mine at a run, which does not stay by it long enough to
		// set it off, to the lever under the first turret's aim.
		if (!d.HoldKey("run", true) || !StepTo(d, TurretLever.x, "past the mine to the turret's lever", 20.0f) ||
			!d.HoldKey("run", false))
			return false;
		if (!UseTheThing(d, TurretLever, TurretStopped, [] {
				const TurretComponent* turret = Of<TurretComponent>(HeldTurret.Find());
				return turret != nullptr && !turret->active;
			}))
			return false;
		const std::optional<TurretsSeen> seen = d.Probe<TurretsSeen>([turrets] { return *turrets; });
		if (!seen)
			return false;
		EXPECT_TRUE(seen->aimed) << "the first turret never aimed at the player";
		EXPECT_TRUE(seen->shot) << "no turret shot flew";
		const std::optional<std::int64_t> arrived = d.WaveAt(InTheGallery);
		const std::optional<std::int64_t> stopped = d.WaveAt(TurretStopped);
		if (!arrived || !stopped || !d.ExpectSound(*arrived, "sentinel_shot", *stopped))
			return false;
		// Back to the podium, out of the stopped turret's aim, for the swing
		// that turns shots; on its west side, out of the lever's reach.
		if (!UseTheThing(d, DeflectPodium, "the deflecting swing taken from its podium", [] {
				const Ingame* game = PlayingGame();
				const PodiumComponent* podium = Of<PodiumComponent>(DeflectPodium.Find());
				return game != nullptr && podium != nullptr && podium->used &&
					game->GetPersistent()->upgrades.HasUpgrade(InternString("pickaxe.deflect_projectiles"));
			},
			-40.0f))
			return false;
		// At a run east, under the resting turret and past the sleeping
		// guards, up to the barrel.
		if (!d.HoldKey("run", true) || !StepTo(d, barrel->x - 100.0f, "past the guards up to the barrel", 15.0f) ||
			!d.HoldKey("run", false))
			return false;
		const auto lit = [] {
			const FuseComponent* fuse = Of<FuseComponent>(Barrel.Find());
			return fuse != nullptr && fuse->triggered;
		};
		bool burning = false;
		for (int swing = 0; swing < 3 && !burning; ++swing)
			burning = Swing(d, "move_right") && d.Probe<bool>(lit).value_or(false);
		if (!burning)
		{
			d.Fail("the barrel's fuse lit", "three swings did not light it");
			return false;
		}
		d.Mark(FuseLit);
		// Its fuse burns three seconds: west at a run, out of its blast.
		if (!d.HoldKey("run", true) || !WalkTo(d, ClearOfTheBlast, 20.0f, "west, clear of the barrel's blast") ||
			!d.HoldKey("run", false))
			return false;
		const float before = d.Probe<float>(PlayerHealth).value_or(0.0f);
		const Stage blown{"the barrel blown, the rubble gone and the furnace door unblocked", [] {
							  const BlockerComponent* blocker = Of<BlockerComponent>(NamedEntity("to_colossus"));
							  return Barrel.Find() == nullptr && EntitiesOf("furnace_rubble").empty() &&
								  blocker != nullptr && blocker->state == BlockerStateEnum::Unblocked;
						  },
			nullptr};
		if (!d.Reach(blown))
			return false;
		const float after = d.Probe<float>(PlayerHealth).value_or(0.0f);
		EXPECT_GE(after, before) << "the blast reached the player who ran from it";
		// Its countdown loop plays the storm's wind cue, heard all over the
		// yard: nothing in the recording tells it apart, so it is not
		// listened for.
		return d.Reach({"clear_furnace_door done", [] { return ObjectiveDone("quest_foundry", "clear_furnace_door"); },
			nullptr});
	}

	bool IntoTheArena(ProgramDriver& d, const std::vector<Hsv>& arenaTiles)
	{
		if (!ThroughTheDoor(d, FoundryWorks, "to_colossus"))
			return false;
		return d.Reach({InTheArena, [] { return PlayingIn(ColossusArena); },
			[arenaTiles](const Screenshot& shot) {
				const double share = TileHueShare(shot, arenaTiles);
				return share >= TileShare ? std::string()
										  : "the arena's tiles cover " + std::to_string(share) + " of the view";
			}});
	}
}

namespace vek::test
{
	namespace
	{
		// The arena's floors: the door's platform in bedrock at the west end,
		// and the first ledge a tile higher over the lava, past a notch a
		// tile lower.
		constexpr float PlatformTop = 9 * TileSize;
		constexpr float PlatformEast = 3 * TileSize;
		constexpr float LedgeWest = 4 * TileSize;
		constexpr float LedgeTop = 8 * TileSize;
		// Her states.
		constexpr std::int32_t Active = 0;
		constexpr std::int32_t Falling = 1;
		constexpr std::int32_t InLava = 2;
		constexpr std::int32_t Recovering = 3;

		// The fight as a player sees it, read on the main thread: her phase,
		// state and hull, the player's feet and health, the nearest rocket
		// still flying at the player.
		struct ColossusView
		{
			bool present = false;
			std::int32_t phase = 0;
			// Her definition's phases: the one past them is her end.
			std::int32_t phases = 0;
			std::int32_t step = -1;
			std::int32_t state = 0;
			fpRect box;
			// Her speed: none while she waits, down, before her next action.
			float herSpeed = 0.0f;
			float lost = 0.0f;
			fpVector2 feet;
			fpVector2 velocity;
			float playerHealth = 0.0f;
			bool onGround = false;
			bool onHer = false;
			bool barVisible = false;
			std::optional<fpVector2> rocket;
			// Seconds until that rocket is old enough for a swing to turn it
			// back; 0 once it is.
			float rocketImmune = 0.0f;
			fpVector2 rocketVelocity;
			// The ledges' row of the tile map, a bit a column from the west:
			// solid.
			std::uint32_t ledgeRow = 0;
			// The move the game took in this update, and what holds the
			// player's moves: for a player that does not move.
			iVector2 moveInput;
			std::string held;
		};

		std::optional<ColossusView> ReadColossus()
		{
			Ingame* game = PlayingGame();
			if (game == nullptr || !PlayingIn(ColossusArena))
				return std::nullopt;
			LevelState& level = game->GetGame()->GetWorld().levelState;
			const Entity* player = level.entitySystem.GetComponent<Entity>(level.playerId);
			const PlayerComponent* body = level.GetPlayerComponent();
			if (player == nullptr || body == nullptr || body->health == nullptr)
				return std::nullopt;
			ColossusView view;
			view.feet = player->position;
			view.playerHealth = body->health->health;
			view.onGround = body->movement != nullptr && body->movement->onGround;
			if (body->physics != nullptr)
				view.velocity = body->physics->motion.velocity;
			if (body->movement != nullptr)
				view.moveInput = body->movement->moveInput;
			if (const PlayerMovementComponent* moves = body->playerMovement; moves != nullptr)
				view.held = std::string(moves->movementDisabled ? " disabled" : "") + (moves->hookLock ? " hook-locked" : "") +
					(moves->hookAttached ? " hooked" : "") + (moves->pushTimer > 0.0f ? " dashing" : "");
			if (body->attack != nullptr && body->attack->IsAttacking())
				view.held += " attacking";
			view.barVisible = game->GetGame()->GetWorld().hud.GetStatusUI().bossFight;
			for (std::int32_t x = 0; x < 24; ++x)
				view.ledgeRow |= level.IsSolidTile(x, 8) ? 1u << x : 0u;
			Entity* her = FirstOf("colossus");
			const BossColossusComponent* boss = Of<BossColossusComponent>(her);
			if (boss != nullptr)
			{
				view.present = true;
				view.phase = boss->script.phaseIndex;
				if (boss->definition != nullptr)
					view.phases = std::int32_t(boss->definition->phases.size());
				view.step = boss->script.stepIndex;
				view.state = boss->stage;
				view.box = {her->position.x + her->bounds.x, her->position.y + her->bounds.y, her->bounds.width,
					her->bounds.height};
				if (boss->physics != nullptr)
					view.herSpeed = boss->physics->motion.velocity.Length();
				if (boss->health != nullptr && boss->health->definition != nullptr)
					view.lost = boss->health->definition->health - boss->health->health;
				// Standing on her back.
				view.onHer = view.onGround && std::fabs(view.feet.y - view.box.y) < 12.0f &&
					view.feet.x > view.box.x - 20.0f && view.feet.x < view.box.x + view.box.width + 20.0f;
			}
			const fpVector2 middle = Middle(*player);
			float nearest = 1e9f;
			for (Entity* shot : EntitiesOf("projectile_colossus_rocket"))
			{
				const ProjectileComponent* projectile = Of<ProjectileComponent>(shot);
				if (projectile == nullptr)
					continue;
				if (projectile->deflected)
					continue;
				const fpVector2 at = Middle(*shot);
				const float distance = (at - middle).Length();
				if (distance < nearest)
				{
					nearest = distance;
					view.rocket = at;
					view.rocketVelocity =
						projectile->physics != nullptr ? projectile->physics->motion.velocity : fpVector2{0.0f, 0.0f};
					view.rocketImmune = projectile->definition != nullptr
						? std::max(projectile->definition->deflect.immuneTime - projectile->age, 0.0f)
						: 0.0f;
				}
			}
			return view;
		}

		// Rows 0 to 11 of the arena's tile map, a bit a column: solid.
		std::array<std::uint32_t, 12> SolidRows()
		{
			std::array<std::uint32_t, 12> rows{};
			LevelState* level = Level();
			if (level == nullptr || !PlayingIn(ColossusArena))
				return rows;
			for (std::int32_t y = 0; y < 12; ++y)
				for (std::int32_t x = 0; x < 24; ++x)
					rows[std::size_t(y)] |= level->IsSolidTile(x, y) ? 1u << x : 0u;
			return rows;
		}

		// The way of the pickaxe's swing whose box meets the nearest rocket
		// while it is out, with the rocket old enough to be turned: the box
		// is out from about 3 to 9 updates after the swing is begun, the
		// rocket flying on as it does; "" when none would meet it now.
		std::string SwingMeeting(const ColossusView& v)
		{
			if (!v.rocket)
				return {};
			struct Box
			{
				const char* way;
				float left, top, right, bottom;
			};
			// The swings' boxes about the feet.
			constexpr Box boxes[] = {
				{"move_right", 20.0f, -90.0f, 130.0f, -20.0f},
				{"move_left", -130.0f, -90.0f, -20.0f, -20.0f},
				{"move_up", -40.0f, -170.0f, 40.0f, -100.0f},
			};
			constexpr float Half = 16.0f;
			for (int update = 4; update <= 8; ++update)
			{
				const float t = float(update) / 60.0f;
				if (v.rocketImmune > t)
					continue;
				const fpVector2 at = *v.rocket + v.rocketVelocity * t - v.feet;
				for (const Box& box : boxes)
					if (at.x + Half > box.left && at.x - Half < box.right && at.y + Half > box.top &&
						at.y - Half < box.bottom)
						return box.way;
			}
			return {};
		}

		std::string Describe(const ColossusView& v)
		{
			char line[320];
			std::snprintf(line, sizeof line,
				"phase %d step %d state %d box %.0f,%.0f lost %.0f feet %.0f,%.0f v %.0f,%.0f hp %.0f %s%s rocket %s "
				"ledge %06x move %d,%d%s",
				v.phase, v.step, v.state, v.box.x, v.box.y, v.lost, v.feet.x, v.feet.y, v.velocity.x, v.velocity.y,
				v.playerHealth,
				v.onGround ? "ground" : "air", v.onHer ? " on her" : "",
				v.rocket ? (std::to_string(int(v.rocket->x)) + "," + std::to_string(int(v.rocket->y))).c_str() : "-",
				v.ledgeRow, v.moveInput.x, v.moveInput.y, v.held.c_str());
			return line;
		}
	}

	std::shared_ptr<const void> NoteTheFoundryKinds(ProgramDriver& d, const std::shared_ptr<FoundryKinds>& notes)
	{
		// The interpreter's runs of each kind at the last update, while the
		// player was in the foundry or the arena: what grew since ran there.
		auto last = std::make_shared<std::optional<std::array<std::uint32_t, BehaviorNodeKindCount>>>();
		auto trees = std::make_shared<std::set<const BehaviorDefinition*>>();
		return d.Watch([notes, last, trees] {
			LevelState* level = Level();
			const bool here = level != nullptr && (PlayingIn(FoundryWorks) || PlayingIn(ColossusArena));
			const BehaviorNodeKindRegistry& registry = BehaviorNodeKindRegistry::Instance();
			const std::array<std::uint32_t, BehaviorNodeKindCount>& runs = BehaviorKindRuns();
			if (here && *last)
				for (std::int32_t kind = 0; kind < BehaviorNodeKindCount; ++kind)
					if (runs[std::size_t(kind)] != (**last)[std::size_t(kind)])
						notes->ran.insert(std::string(registry.Get(kind).name));
			if (!here)
			{
				last->reset();
				return;
			}
			*last = runs;
			EntitySystem& entities = level->entitySystem;
			for (std::int32_t slot = 0; slot < entities.GetSlotCount(); ++slot)
				if (const IECTable* table = entities.GetSlot(slot).table.get(); table != nullptr && table->Size() > 0)
					notes->components.insert(ECComponentType::GetType(slot).name.ToStdString());
			const ComponentListHandle behaviours = entities.GetAll<BehaviorComponent>();
			for (const ComponentList::Entry& entry : *behaviours)
			{
				const BehaviorDefinition* tree = entry.Get<BehaviorComponent>().definition;
				if (tree == nullptr || !trees->insert(tree).second)
					continue;
				for (const BehaviorProgram& program : tree->programSet.programs)
					for (const BehaviorNode& node : program.nodes)
						if (std::size_t(node.dataOffset) < program.data.size() &&
							program.data[std::size_t(node.dataOffset)] < BehaviorNodeKindCount)
							notes->treeKinds.insert(
								std::string(registry.Get(program.data[std::size_t(node.dataOffset)]).name));
			}
		});
	}

	bool FightTheColossus(ProgramDriver& d, std::int32_t untilPhase, ColossusFight& seen)
	{
		std::string held;
		const auto hold = [&d, &held](const std::string& way) {
			if (way == held)
				return true;
			if (!held.empty() && !d.HoldPad(held, false))
				return false;
			held = way;
			return way.empty() || d.HoldPad(way, true);
		};
		const auto landed = [&d] {
			for (int update = 0; update < 60; ++update)
			{
				const std::optional<bool> down = d.Probe<bool>([] {
					LevelState* level = Level();
					const PlayerComponent* body = level != nullptr ? level->GetPlayerComponent() : nullptr;
					return body == nullptr || body->movement == nullptr || body->movement->onGround;
				});
				if (!down)
					return false;
				if (*down)
					return true;
			}
			return true;
		};
		// Her states in the fight, of every update: a fall lasts a moment.
		// And each hurt of the player's, with what was near: a death told
		// by what wore the player down.
		struct Diary
		{
			const ProgramDriver* driver = nullptr;
			std::set<std::int32_t> states;
			// A rush under way: where it set off from, and how far it went.
			std::optional<float> rushFrom;
			std::int32_t rushes = 0;
			float furthestRush = 0.0f;
			float fastestRush = 0.0f;
			// Each rocket of hers seen: its velocity while hers, and the
			// recording's mark as it was first seen.
			struct Rocket
			{
				fpVector2 velocity;
				std::int64_t fired = 0;
				bool judged = false;
				// For the diary: when it was first and last seen, and how
				// near the player it came.
				std::int64_t from = 0;
				std::int64_t seen = 0;
				float nearest = 1e9f;
				bool told = false;
			};
			std::map<EntityId, Rocket> rockets;
			std::int32_t rocketsTurned = 0;
			std::optional<std::int64_t> turnedRocketFired;
			float health = -1.0f;
			float herHealth = -1.0f;
			std::int64_t updates = 0;
			std::deque<std::string> hurts;
			// Tiles of each row once gone, and those of them solid again.
			std::array<std::uint32_t, 12> gone{};
			std::array<std::uint32_t, 12> regrown{};
			// A row with three tiles or more back: a ledge, not a stray tile.
			bool GrownBack() const
			{
				return std::any_of(
					regrown.begin(), regrown.end(), [](std::uint32_t row) { return std::popcount(row) >= 3; });
			}
			// A rush is her current action while it drives her at the
			// player with her hitting box out.
			void NoteTheRush(const BossColossusComponent& boss)
			{
				const BossAction* action = nullptr;
				if (boss.definition != nullptr)
				{
					const BossPhase& now = boss.definition->GetPhase(boss.script.phaseIndex);
					const auto& list = boss.repeatActions ? now.actionsRepeat : now.actionsInitial;
					if (boss.actionIndex >= 0 && std::size_t(boss.actionIndex) < list.size())
						action = list[std::size_t(boss.actionIndex)].get();
				}
				const bool rushing = boss.stage == Active && action != nullptr && action->type == BossAction::Rush &&
					!static_cast<const BossActionRush*>(action)->attackName.empty() &&
					(boss.moveTarget.x != 0.0f || boss.moveTarget.y != 0.0f) && boss.owner != nullptr;
				if (!rushing)
				{
					rushFrom.reset();
					return;
				}
				if (!rushFrom)
				{
					rushFrom = boss.owner->position.x;
					++rushes;
				}
				furthestRush = std::max(furthestRush, std::fabs(boss.owner->position.x - *rushFrom));
				if (boss.physics != nullptr)
					fastestRush = std::max(fastestRush, boss.physics->motion.velocity.Length());
			}
			// A rocket turned: taken from her by the player's swing, and sent
			// back against the way it flew while hers.
			void NoteTheRockets(EntityId her)
			{
				for (Entity* shot : EntitiesOf("projectile_colossus_rocket"))
				{
					const ProjectileComponent* projectile = Of<ProjectileComponent>(shot);
					if (projectile == nullptr || projectile->physics == nullptr)
						continue;
					const fpVector2 velocity = projectile->physics->motion.velocity;
					const auto [at, added] = rockets.try_emplace(shot->id);
					if (added)
						at->second.fired = driver->WaveMark();
					Rocket& rocket = at->second;
					if (added)
						rocket.from = updates;
					rocket.seen = updates;
					if (const Entity* player = Level()->entitySystem.GetComponent<Entity>(Level()->playerId))
						rocket.nearest = std::min(rocket.nearest, (Middle(*shot) - Middle(*player)).Length());
					if (!projectile->deflected)
					{
						rocket.velocity = velocity;
						continue;
					}
					if (rocket.judged)
						continue;
					rocket.judged = true;
					const bool back = velocity.x * rocket.velocity.x + velocity.y * rocket.velocity.y < 0.0f;
					if (projectile->deflectFlag && projectile->ownerId != her && back)
					{
						++rocketsTurned;
						if (!turnedRocketFired)
							turnedRocketFired = rocket.fired;
					}
				}
				for (auto& [id, rocket] : rockets)
					if (!rocket.told && rocket.seen < updates)
					{
						rocket.told = true;
						hurts.push_back("rocket @" + std::to_string(rocket.from) + " to @" +
							std::to_string(rocket.seen) + " nearest " + std::to_string(int(rocket.nearest)) +
							(rocket.judged ? " deflected" : ""));
					}
			}
			void Note()
			{
				const BossColossusComponent* boss = Of<BossColossusComponent>(FirstOf("colossus"));
				if (boss == nullptr || !PlayingIn(ColossusArena) || boss->script.phaseIndex < 1)
					return;
				states.insert(boss->stage);
				++updates;
				NoteTheRush(*boss);
				NoteTheRockets(boss->GetEntityId());
				const std::array<std::uint32_t, 12> rows = SolidRows();
				for (std::size_t y = 0; y < rows.size(); ++y)
				{
					regrown[y] |= rows[y] & gone[y];
					gone[y] |= ~rows[y] & 0xffffffu;
				}
				const std::optional<ColossusView> v = ReadColossus();
				if (!v)
					return;
				if (health >= 0.0f && v->playerHealth < health)
				{
					std::string near;
					for (const char* kind : {"projectile_colossus_rocket", "projectile_colossus_beam"})
						for (Entity* shot : EntitiesOf(kind))
							if ((Middle(*shot) - fpVector2{v->feet.x, v->feet.y - 55.0f}).Length() < 250.0f)
							{
								const ProjectileComponent* flying = Of<ProjectileComponent>(shot);
								near += std::string(" ") + kind;
								if (flying != nullptr)
									near += "(age " + std::to_string(flying->age) + (flying->deflected ? " turned)" : ")");
							}
					// Her weapons under way: the stomp, a rush, her hull.
					if (const AttackComponent* arms = Of<AttackComponent>(FirstOf("colossus")); arms != nullptr)
						for (const char* weapon : {"shockwave", "melee", "touch"})
							if (const AttackComponent::WeaponInfo* info = arms->FindWeaponInfo(InternString(weapon));
								info != nullptr && info->active)
								near += std::string(" her ") + weapon;
					const PlayerComponent* body = Level()->GetPlayerComponent();
					const bool inLiquid = body != nullptr && body->physics != nullptr && body->physics->liquid != 0;
					hurts.push_back(std::to_string(int(health - v->playerHealth)) + " @" + std::to_string(updates) + " at " +
						Describe(*v) +
						(inLiquid ? " in liquid" : "") + near);
				}
				health = v->playerHealth;
				// And each of her hurts: what struck her, as she lay.
				if (boss->health != nullptr)
				{
					if (herHealth >= 0.0f && boss->health->health < herHealth)
						hurts.push_back("her " + std::to_string(int(herHealth - boss->health->health)) + " @" +
							std::to_string(updates) + " by " +
							(boss->health->lastAttacker == Level()->playerId ? std::string("the player")
																			  : std::to_string(boss->health->lastAttacker)) +
							" " + std::string(boss->health->lastDamageType.c_str()) + " as phase " +
							std::to_string(v->phase) + " step " + std::to_string(v->step) + " state " +
							std::to_string(v->state));
					herHealth = boss->health->health;
				}
			}
		};
		auto diary = std::make_shared<Diary>();
		diary->driver = &d;
		const std::shared_ptr<const void> keeping = d.Watch([diary] { diary->Note(); });
		std::deque<std::string> trail;
		std::string healthAtPhases;
		std::int32_t phase = -1;
		int stuck = 0;
		float lastX = 0.0f;
		// Where a window of hers gave nothing (no hit of the player's reached
		// her there), and what she had lost as it opened: knocked down there
		// again as she rises, she would only lie there again, over and over.
		std::optional<fpVector2> fruitless;
		std::int32_t lastState = Active;
		float lostAsItOpened = 0.0f;
		for (int move = 0; move < 3000 && !d.Failed(); ++move)
		{
			const std::optional<std::optional<ColossusView>> read = d.Probe<std::optional<ColossusView>>(ReadColossus);
			if (!read || !*read || !(*read)->present)
			{
				d.Fail("the Colossus's fight", "the Colossus was not read in her arena");
				return false;
			}
			const ColossusView& v = **read;
			trail.push_back(Describe(v));
			if (trail.size() > 12)
				trail.pop_front();
			if (v.playerHealth <= 0.0f)
			{
				std::string told;
				for (const std::string& line : trail)
					told += "\n  " + line;
				const std::optional<Diary> noted = d.Probe<Diary>([diary] { return *diary; });
				if (noted)
				{
					told += "\n hurt, last:";
					for (std::size_t i = noted->hurts.size() > 16 ? noted->hurts.size() - 16 : 0; i < noted->hurts.size(); ++i)
						told += "\n  " + noted->hurts[i];
				}
				d.Fail("the Colossus's fight", "the player died in her phase " + std::to_string(v.phase) + ":" + told);
				return false;
			}
			if (v.state == InLava && lastState != InLava)
				lostAsItOpened = v.lost;
			else if (v.state != InLava && lastState == InLava)
				fruitless = v.lost > lostAsItOpened ? std::nullopt : std::optional<fpVector2>{{v.box.x, v.box.y}};
			lastState = v.state;
			const bool whereNothingCame = fruitless && std::fabs(v.box.x - fruitless->x) < 40.0f &&
				std::fabs(v.box.y - fruitless->y) < 40.0f;
			if (v.phase != phase)
			{
				phase = v.phase;
				seen.phases.push_back(phase);
				d.Mark("colossus phase " + std::to_string(phase));
				healthAtPhases += " " + std::to_string(phase) + ":" + std::to_string(int(v.playerHealth));
			}
			// Past her last phase she is spent, and the arena's end holds the
			// player's moves: nothing is left to fight.
			if (v.phase >= untilPhase && v.phases > 0 && v.phase >= v.phases)
				break;
			// Once there, home to the door's platform, and there until a ledge
			// she smashed has grown back in.
			const bool over = v.phase >= untilPhase && v.step == -1;
			if (over && v.onGround && std::fabs(v.feet.y - PlatformTop) < 2.0f && v.feet.x < PlatformEast - 30.0f)
			{
				const std::optional<bool> grown = d.Probe<bool>([diary] { return diary->GrownBack(); });
				if (!grown)
					return false;
				if (*grown)
					break;
			}
			if (v.barVisible && !seen.barDrawn && v.phase >= 1)
			{
				if (!hold("") ||
					!d.Reach({"the boss bar on the screen in the Colossus's fight",
						[] {
							const std::optional<ColossusView> now = ReadColossus();
							return now && now->barVisible;
						},
						BossBarDrawn}))
					return false;
				seen.barDrawn = true;
				continue;
			}
			const float herMiddle = v.box.x + v.box.width * 0.5f;
			const float herBottom = v.box.y + v.box.height;
			// From the head up to her underside; negative once she is down at
			// the body's height. Over the head when the upward swing, 80 wide
			// about the middle, lands on her hull.
			const float headroom = v.feet.y - 110.0f - herBottom;
			const bool overhead = std::fabs(herMiddle - v.feet.x) < v.box.width * 0.5f + 30.0f;
			// The gaps between the player's body and her hull, across and up
			// or down: her hull burns a body that comes within a few units.
			const float apart = std::max({v.box.x - (v.feet.x + 30.0f), v.feet.x - 30.0f - (v.box.x + v.box.width), 0.0f});
			const float between =
				std::max({v.box.y - v.feet.y, v.feet.y - 110.0f - herBottom, 0.0f});
			const bool close = apart < 45.0f && between < 45.0f;
			// From the player's side to her hull, across; 0 or less over her.
			const float aside = std::max(v.box.x - (v.feet.x + 30.0f), v.feet.x - 30.0f - (v.box.x + v.box.width));
			// Ground runs on from the door's platform, over the notch, along
			// what is left of the first ledge: away from it is the lava.
			// A single tile left is too narrow to hop onto at a walk without
			// going on into the lava: the platform then.
			float safeRight = PlatformEast;
			for (std::int32_t column = 4; column < 7 && (v.ledgeRow >> column & 1u) != 0; ++column)
				safeRight = float(column + 1) * TileSize;
			if (safeRight < LedgeWest + 2 * TileSize)
				safeRight = PlatformEast;
			const bool onTheLedge = v.onGround && std::fabs(v.feet.y - LedgeTop) < 2.0f && v.feet.x > LedgeWest;
			// A jump comes down where it went up only from a standstill, and
			// only well inside what is left of the ground: a jump at the edge
			// or with the walk's speed in it lands in the lava.
			const bool platformFooting =
				v.onGround && std::fabs(v.feet.y - PlatformTop) < 2.0f && v.feet.x < PlatformEast - 40.0f;
			const bool ledgeFooting = onTheLedge && safeRight > PlatformEast && v.feet.x > LedgeWest + 40.0f &&
				v.feet.x < safeRight - 40.0f;
			const bool footing = (platformFooting || ledgeFooting) && std::fabs(v.velocity.x) < 60.0f;
			if (v.feet.y > PlatformTop + 10.0f && !v.onHer)
			{
				// In the lava beside her while she lies there, her hull in the
				// way out: struck while the window is open, which also ends it
				// sooner.
				const bool beside = aside < 70.0f && aside > -20.0f && herBottom > v.feet.y - 60.0f &&
					v.box.y < v.feet.y - 20.0f;
				if (beside && (v.state == InLava || v.state == Falling) && v.step == -1)
				{
					const std::string toHer = herMiddle < v.feet.x ? "move_left" : "move_right";
					if (!hold("") || !d.HoldPad(toHer, true) || !d.PressPad("tool_pickaxe") ||
						!d.HoldPad(toHer, false) || !d.WaitUpdates(8))
						return false;
					continue;
				}
				// Under her hull in the lava, shut in by the notch's step to the
				// west: out from under her eastwards first.
				const bool under = aside < 0.0f && herBottom < v.feet.y - 100.0f && herBottom > v.feet.y - 300.0f;
				if (under)
				{
					if (!hold("move_right") || !d.WaitUpdates(6))
						return false;
					continue;
				}
				// Down in the notch by the platform or in the lava: jumped
				// out westwards, the way held until the feet are down.
				if (!hold("move_left") || !d.HoldPad("jump", true) || !d.WaitUpdates(18) || !d.HoldPad("jump", false) ||
					!landed())
					return false;
				continue;
			}
			// Beaten for her phase, she lies where she fell while its steps
			// run, and stays there, still, a moment into her next one: the
			// player waits on her back, and strikes her down again at once.
			if (v.onHer && v.step != -1)
			{
				if (!hold("") || !d.WaitUpdates(2))
					return false;
				continue;
			}
			if (v.onHer && v.state == Active && v.herSpeed < 1.0f && !over)
			{
				if (!hold("") || !d.HoldPad("move_down", true) || !d.PressPad("tool_pickaxe") ||
					!d.HoldPad("move_down", false) || !d.WaitUpdates(8))
					return false;
				continue;
			}
			if (v.onHer && (v.state == Recovering || v.state == Active || over))
			{
				// Her window is over: back onto the ledge, or the platform,
				// with a jump before she rises.
				if (!hold("move_left") || !d.HoldPad("jump", true) || !d.WaitUpdates(24) ||
					!d.HoldPad("jump", false) || !landed() || !hold(""))
					return false;
				continue;
			}
			// Where to stand, and what to strike.
			float goal = PlatformEast - 60.0f;
			std::string swing;
			if (v.phase == 0)
				goal = LedgeWest + 60.0f;
			else if (over || v.step != -1 || v.state == Recovering || v.state == Falling)
				goal = PlatformEast - 110.0f;
			else if (v.state == Active)
			{
				const fpVector2 middle{v.feet.x, v.feet.y - 55.0f};
				const bool coming = v.rocket && (*v.rocket - middle).Length() < 250.0f &&
					(middle.x - v.rocket->x) * v.rocketVelocity.x + (middle.y - v.rocket->y) * v.rocketVelocity.y >
						0.0f;
				if (coming)
				{
					// A rocket coming: struck while the swing's box is out where
					// the rocket will be, which turns it back. Fresh from her
					// cannon it passes through a swing; until it can be met, the
					// swing waits an update at a time.
					swing = SwingMeeting(v);
					if (swing.empty())
					{
						if (!hold("") || !d.WaitUpdates(1))
							return false;
						continue;
					}
				}
				else if (overhead && herBottom > v.feet.y - 170.0f && v.box.y < v.feet.y - 100.0f)
					// Low over the head: the upward swing, up to 60 past it,
					// reaches her.
					swing = "move_up";
				else if (overhead && headroom >= 170.0f && headroom < 220.0f && footing)
					// Overhead, within a jump's reach: a jump rises some 110
					// before letting go cuts it short, so one under a hull any
					// lower touches it.
					swing = "jump";
				else if (overhead && headroom >= 170.0f && headroom < 220.0f && (platformFooting || ledgeFooting))
				{
					// The walk's speed let die away before the jump.
					if (!hold("") || !d.WaitUpdates(3))
						return false;
					continue;
				}
				else if (aside < 70.0f && herBottom > v.feet.y - 100.0f && v.box.y < v.feet.y - 20.0f)
					// Beside the player, at its height.
					swing = herMiddle < v.feet.x ? "move_left" : "move_right";
				else if (aside < 40.0f && v.box.y >= v.feet.y - 20.0f && v.box.y < v.feet.y + 150.0f &&
					!whereNothingCame)
					// Low below the ledge's edge, her top by the feet.
					swing = aside <= 0.0f ? "move_down" : (herMiddle < v.feet.x ? "move_left" : "move_right");
				else
				{
					// Short of the edge of what is left of the ledge, the
					// walk's stop short of the goal included: a player whose
					// side hangs over it is caught by her hull as she falls by
					// the edge, and can move neither way while she lies there.
					// From her second phase on she hovers low over the first
					// ledge, and her hull's touch knocks a player there into
					// the lava: she is awaited on the door's platform, where
					// her rushes at the player bring her, and struck there.
					const float furthest =
						v.phase >= 2 ? PlatformEast - 60.0f : std::min(LedgeWest + 280.0f, safeRight - 65.0f);
					goal = std::clamp(herMiddle, PlatformEast - 110.0f, furthest);
					// Lower than the feet beside the ledge's edge, she rises
					// into a player who stands over her side: clear of it,
					// with room for the walk's stop short of the goal.
					if (v.box.y > v.feet.y - 20.0f && herMiddle > v.feet.x)
						goal = std::min(goal, v.box.x - 90.0f);
				}
			}
			else if (v.state == InLava)
			{
				// Struck at her side from where the player stands, when she
				// lies beside it, else from her back.
				const bool level = herBottom > v.feet.y - 60.0f && v.box.y < v.feet.y - 20.0f;
				if (v.onHer)
					swing = "move_down";
				else if (v.onGround && level && aside < 70.0f)
					swing = herMiddle < v.feet.x ? "move_left" : "move_right";
				else
					goal = herMiddle;
			}
			if (!swing.empty())
			{
				if (!hold(""))
					return false;
				if (swing == "jump")
				{
					// Up at her from a jump held only until the head nears her
					// underside: let go, the rise is cut short, and the swing
					// reaches past the head into her hull while the head stays
					// clear of its burn.
					if (!d.HoldPad("jump", true))
						return false;
					bool up = false;
					for (int update = 0; update < 30; ++update)
					{
						const std::optional<std::optional<ColossusView>> now =
							d.Probe<std::optional<ColossusView>>(ReadColossus);
						if (!now || !*now)
							return false;
						const ColossusView& w = **now;
						if (!w.onGround && !up)
						{
							if (!d.HoldPad("move_up", true))
								return false;
							up = true;
						}
						const float room = w.feet.y - 110.0f - (w.box.y + w.box.height);
						if (up && (room < 110.0f || w.velocity.y > -150.0f))
							break;
					}
					if (!d.HoldPad("jump", false) || (!up && !d.HoldPad("move_up", true)) || !d.PressPad("tool_pickaxe") ||
						!d.HoldPad("move_up", false) || !landed())
						return false;
				}
				else if (!d.HoldPad(swing, true) || !d.PressPad("tool_pickaxe") || !d.HoldPad(swing, false) ||
					!d.WaitUpdates(8))
					return false;
				continue;
			}
			// Her hull close while she is up and about, or rising, or done:
			// away from it, a tile or so clear, and there the next chance is
			// awaited; she burns a player who stays by her once a second.
			if (close && !overhead && swing.empty() && v.state != InLava && v.state != Falling && !v.onHer)
				goal = std::min(herMiddle > v.feet.x ? v.box.x - 100.0f : v.box.x + v.box.width + 100.0f,
					std::max(safeRight - 65.0f, PlatformEast - 30.0f));
			goal = std::max(goal, 60.0f);
			// Nowhere to stand over the notch: the nearer side of it.
			if (goal > PlatformEast - 30.0f && goal < LedgeWest + 30.0f)
				goal = goal < (PlatformEast + LedgeWest) * 0.5f || safeRight <= PlatformEast ? PlatformEast - 30.0f
																							   : LedgeWest + 40.0f;
			const float dx = goal - v.feet.x;
			const std::string way = std::fabs(dx) < 25.0f ? "" : (dx > 0.0f ? "move_right" : "move_left");
			// A walk that does not move, against an edge or a tile grown
			// back around the feet: hopped out of.
			stuck = !way.empty() && way == held && v.onGround && std::fabs(v.feet.x - lastX) < 1.0f ? stuck + 1 : 0;
			lastX = v.feet.x;
			if (!hold(way))
				return false;
			if (stuck >= 3)
			{
				stuck = 0;
				if (!d.HoldPad("jump", true) || !d.WaitUpdates(16) || !d.HoldPad("jump", false) || !landed())
					return false;
				continue;
			}
			// The notch is hopped: up onto the first ledge, a tile above the
			// platform, and back down from it.
			const bool onThePlatform = v.onGround && std::fabs(v.feet.y - PlatformTop) < 2.0f;
			const bool up = way == "move_right" && onThePlatform && v.feet.x > PlatformEast - 70.0f;
			const bool down = way == "move_left" && onTheLedge && v.feet.x < LedgeWest + 70.0f;
			// A held jump at a walk, the way kept until the feet are down,
			// or the hop falls into the notch; a run would carry it past
			// what is left of the ledge.
			if ((up || down) && (!d.HoldPad("jump", true) || !d.WaitUpdates(16) || !d.HoldPad("jump", false) || !landed()))
				return false;
			if (!d.WaitUpdates(2))
				return false;
		}
		if (!hold(""))
			return false;
		const std::optional<Diary> noted = d.Probe<Diary>([diary] { return *diary; });
		if (!noted)
			return false;
		seen.states = noted->states;
		seen.ledgeGrownBack = noted->GrownBack();
		seen.rushes = noted->rushes;
		seen.furthestRush = noted->furthestRush;
		seen.fastestRush = noted->fastestRush;
		seen.rocketsFired = std::int32_t(noted->rockets.size());
		seen.rocketsTurned = noted->rocketsTurned;
		seen.turnedRocketFired = noted->turnedRocketFired;
		std::string states;
		for (const std::int32_t state : noted->states)
			states += " " + std::to_string(state);
		std::cerr << "The Colossus's fight: her states" << states << "; " << noted->rushes << " rushes, the furthest "
				  << int(noted->furthestRush) << " at up to " << int(noted->fastestRush) << "; "
				  << noted->rockets.size() << " rockets, " << noted->rocketsTurned << " turned\n";
		// What the fight cost the player, for a run that is to be made
		// surer: each hurt with what was near, and the health as each phase
		// began.
		std::cerr << "The Colossus's fight, health as each phase began:" << healthAtPhases << "\n";
		for (const std::string& line : noted->hurts)
			std::cerr << "  hurt " << line << "\n";
		if (!d.Failed() && (seen.phases.empty() || seen.phases.back() < untilPhase))
		{
			std::string told;
			for (const std::string& line : trail)
				told += "\n  " + line;
			d.Fail("the Colossus's fight", "her phase " + std::to_string(untilPhase) + " was not reached:" + told);
		}
		return !d.Failed();
	}
}
