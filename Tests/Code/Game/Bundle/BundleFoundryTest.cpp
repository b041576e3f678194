#include "BundleGameFixture.h"

#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/CrusherComponent.h"
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/FuseComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Entities/TurretComponent.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/PlayerUpgrades.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace vek::test
{
	namespace
	{
		using ::testing::IsEmpty;
		constexpr float TileSize = 120.0f;
		// The hall's floor, where the feet of a player standing on it are.
		constexpr float HallFloor = 10 * TileSize;
		// The chasm past the hook's podium: the hall's floor ends at its
		// west edge, the lip of the far floor starts at its east edge.
		constexpr float ChasmWest = 30 * TileSize;
		constexpr float ChasmEast = 34 * TileSize;

		class BundleFoundryTest : public BundleGameFixture
		{
		protected:
			// A new game through the hub's door into the foundry; false when
			// the way failed.
			::testing::AssertionResult IntoTheFoundry(Ingame& ingame)
			{
				const ::testing::AssertionResult taken = TakeDoorNamed(ingame, "to_foundry");
				if (!taken)
					return taken;
				if (ingame.GetPersistent()->level.ToStdString() != "foundry_works")
					return ::testing::AssertionFailure() << "the door led to " << ingame.GetPersistent()->level;
				Step(ingame, 30);
				return ::testing::AssertionSuccess();
			}

			// The entity of the definition nearest to x.
			static Entity* NearestOfKind(Ingame& ingame, const char* definition, float x)
			{
				Entity* nearest = nullptr;
				const ComponentListHandle all = Level(ingame).entitySystem.GetAll<Entity>();
				for (const ComponentList::Entry& entry : *all)
				{
					Entity& entity = entry.Get<Entity>();
					if (entity.definition && entity.definition->name == InternString(definition) &&
						(nearest == nullptr || std::fabs(entity.position.x - x) < std::fabs(nearest->position.x - x)))
						nearest = &entity;
				}
				return nearest;
			}

			static void GiveTheHook(Ingame& ingame)
			{
				ingame.GetPersistent()->upgrades.tiers[InternString("hook")] = 1;
				ingame.GetGame()->GetSimulators().GetPlayerSimulator().RefreshUpgrades();
				Step(ingame, 2);
			}

			// The player set down on the floor, its walk let go, still.
			static void StandAt(Ingame& ingame, float x)
			{
				PlayerComponent* player = Level(ingame).GetPlayerComponent();
				player->movement->moveInput = {0, 0};
				player->movement->runInput = false;
				player->movement->jumpInput = false;
				PlacePlayer(ingame, {x, HallFloor});
				Step(ingame, 30);
			}

			// A run at the chasm from where the player stands, the way given by
			// the sign of `way`: it jumps at the edge and, when `hookAfter` is
			// 0 or more, fires the hook ahead that many frames into the jump and
			// holds it for `hookFrames`, then lets go. Where the feet come to
			// rest, two seconds later.
			static fpVector2 RunAndJump(Ingame& ingame, int way, float edge, int hookAfter, int hookFrames)
			{
				PlayerComponent* player = Level(ingame).GetPlayerComponent();
				Entity& body = *player->owner;
				SimulatorCollection& simulators = ingame.GetGame()->GetSimulators();
				int jumped = -1;
				for (int frame = 0; frame < 240; ++frame)
				{
					const bool atEdge = way > 0 ? body.position.x >= edge - 40.0f : body.position.x <= edge + 40.0f;
					if (jumped < 0 && atEdge)
						jumped = frame;
					const int inJump = jumped < 0 ? -1 : frame - jumped;
					player->movement->moveInput = {inJump < 0 || inJump < 60 ? way : 0, 0};
					player->movement->runInput = true;
					player->movement->jumpInput = inJump >= 0 && inJump < 30;
					player->playerMovement->jumpHeld = player->movement->jumpInput;
					if (hookAfter >= 0 && inJump >= hookAfter && inJump < hookAfter + hookFrames)
					{
						body.direction = {float(way), 0.0f};
						simulators.GetAttackSimulator().StartAttack(*player->attack, InternString("hook"), 0);
					}
					Step(ingame, 1);
				}
				player->movement->moveInput = {0, 0};
				player->movement->runInput = false;
				player->movement->jumpInput = false;
				Step(ingame, 60);
				return body.position;
			}

			// A side blow of the pickaxe the way given by the sign of `way`,
			// from where the feet are set down.
			static void Strike(Ingame& ingame, float x, int way = 1)
			{
				StandAt(ingame, x);
				PlayerComponent* player = Level(ingame).GetPlayerComponent();
				player->owner->direction = {float(way), 0.0f};
				ingame.GetGame()->GetSimulators().GetAttackSimulator().StartAttack(
					*player->attack, InternString("pickaxe"), 0);
				Step(ingame, 40);
			}

			// Hops the way given by the sign of `way`, a held jump each
			// 40 frames, then lets go; where the feet come to rest.
			static fpVector2 HopOn(Ingame& ingame, int way, int hops)
			{
				PlayerComponent* player = Level(ingame).GetPlayerComponent();
				for (int hop = 0; hop < hops; ++hop)
					for (int frame = 0; frame < 40; ++frame)
					{
						player->movement->moveInput = {way, 0};
						player->movement->jumpInput = frame < 20;
						player->playerMovement->jumpHeld = frame < 20;
						Step(ingame, 1);
					}
				player->movement->moveInput = {0, 0};
				player->movement->jumpInput = false;
				player->playerMovement->jumpHeld = false;
				Step(ingame, 30);
				return player->owner->position;
			}
		};

		// A run and a jump at the chasm end in it; fired ahead at the top of
		// the jump, the hook takes hold of the rock hanging from the lintel
		// over the far side and pulls the player across, and let go, the
		// player lands on the far floor. The way back is the same, mirrored.
		// Fallen in, a step at the chasm's west wall leads back out.
		TEST_F(BundleFoundryTest, TheChasmIsCrossedWithAJumpAndTheHookBothWays)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			GiveTheHook(*ingame);
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_TRUE(player && player->attack && player->attack->HasWeapon(InternString("hook")));

			StandAt(*ingame, ChasmWest - 4 * TileSize);
			const fpVector2 jumped = RunAndJump(*ingame, 1, ChasmWest, -1, 0);
			EXPECT_GT(jumped.y, HallFloor + 60.0f) << "a run and a jump alone cross the chasm";

			StandAt(*ingame, ChasmWest - 4 * TileSize);
			const fpVector2 across = RunAndJump(*ingame, 1, ChasmWest, 18, 40);
			EXPECT_GE(across.x, ChasmEast) << "the hook did not pull the player over";
			EXPECT_NEAR(across.y, HallFloor, 2.0f) << "not on the far floor";

			// Coming back, the player strikes the ingot by the belts' wall
			// out of the way, into the notch at the wall's foot.
			Strike(*ingame, 36 * TileSize - 50.0f);
			Step(*ingame, 240);
			StandAt(*ingame, ChasmEast + 2 * TileSize + 60.0f);
			const fpVector2 back = RunAndJump(*ingame, -1, ChasmEast, 18, 40);
			EXPECT_LE(back.x, ChasmWest) << "the hook did not pull the player back";
			EXPECT_NEAR(back.y, HallFloor, 2.0f) << "not on the hall's floor";

			// From the chasm's floor, by the step, up onto the hall's floor.
			StandAt(*ingame, ChasmWest + 2 * TileSize);
			for (int hop = 0; hop < 3; ++hop)
				for (int frame = 0; frame < 40; ++frame)
				{
					player->movement->moveInput = {-1, 0};
					player->movement->jumpInput = frame < 20;
					player->playerMovement->jumpHeld = frame < 20;
					Step(*ingame, 1);
				}
			player->movement->moveInput = {0, 0};
			player->movement->jumpInput = false;
			Step(*ingame, 30);
			EXPECT_LT(player->owner->position.x, ChasmWest);
			EXPECT_NEAR(player->owner->position.y, HallFloor, 2.0f);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The yard's wind blows against the way in: a second's walk east in
		// the storm covers less ground than one in the calm hall.
		TEST_F(BundleFoundryTest, TheYardsWindSlowsTheWalkIntoIt)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			const auto walk = [&](float from) {
				StandAt(*ingame, from);
				const float start = player->owner->position.x;
				for (int frame = 0; frame < 60; ++frame)
				{
					player->movement->moveInput = {1, 0};
					Step(*ingame, 1);
				}
				player->movement->moveInput = {0, 0};
				return player->owner->position.x - start;
			};
			const float calm = walk(25 * TileSize);
			const float windy = walk(9 * TileSize);
			EXPECT_GT(calm, 250.0f);
			EXPECT_LT(windy, calm * 0.8f);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The slow belt carries a player standing on it; its lever stops it,
		// ramping it down to a standstill that carries nothing. The fast belt
		// carries the player to its end, its rollers there, and throws it: a
		// jump off its end clears the pit past it. A run beats it back west.
		TEST_F(BundleFoundryTest, TheBeltsCarryTheLeverStopsOneAndTheOtherThrows)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			Entity* slow = OfKind(*ingame, "foundry_belt");
			Entity* fast = OfKind(*ingame, "foundry_belt_fast");
			ASSERT_TRUE(slow && fast) << "the belts were not made";
			ConveyorComponent* belt = slow->GetComponentIfPresent<ConveyorComponent>();
			ConveyorComponent* thrower = fast->GetComponentIfPresent<ConveyorComponent>();
			ASSERT_TRUE(belt && thrower);
			EXPECT_NE(thrower->endPieces[0], 0u);
			EXPECT_NE(thrower->endPieces[1], 0u);
			EXPECT_EQ(belt->endPieces[0], 0u);

			const auto carried = [&](float from) {
				StandAt(*ingame, from);
				const float start = player->owner->position.x;
				Step(*ingame, 30);
				return player->owner->position.x - start;
			};
			EXPECT_GT(carried(41 * TileSize), 100.0f) << "the slow belt carries nothing";

			// Carried to the running belt's east end, a walker who turns back
			// west gets back onto it and on past the furnace, whose heat
			// burns without throwing the walker back east.
			Step(*ingame, 180);
			const float end = player->owner->position.x;
			for (int frame = 0; frame < 120; ++frame)
			{
				player->movement->moveInput = {-1, 0};
				Step(*ingame, 1);
			}
			player->movement->moveInput = {0, 0};
			EXPECT_LT(player->owner->position.x, end - 60.0f) << "held at the belt's end, " << end;

			Entity* lever = NearestOfKind(*ingame, "foundry_lever", 39 * TileSize);
			ASSERT_NE(lever, nullptr);
			Interact(*ingame, *lever);
			Step(*ingame, 60);
			EXPECT_FALSE(belt->on);
			EXPECT_EQ(belt->strengthRamp, 0.0f);
			EXPECT_LT(std::fabs(carried(41 * TileSize)), 5.0f) << "the stopped belt still carries";

			// On the fast belt, standing still, then a held jump at its end.
			StandAt(*ingame, 54 * TileSize + 60.0f);
			int jumped = -1;
			for (int frame = 0; frame < 240; ++frame)
			{
				if (jumped < 0 && player->owner->position.x >= 58 * TileSize + 90.0f)
					jumped = frame;
				const bool jumping = jumped >= 0 && frame - jumped < 30;
				player->movement->moveInput = {jumped >= 0 && frame - jumped < 60 ? 1 : 0, 0};
				player->movement->jumpInput = jumping;
				player->playerMovement->jumpHeld = jumping;
				Step(*ingame, 1);
			}
			EXPECT_GE(jumped, 0) << "the fast belt did not carry the player to its end";
			EXPECT_GE(player->owner->position.x, 61 * TileSize) << "not thrown over the pit: " << player->owner->position.y << " jumped at " << jumped;
			EXPECT_NEAR(player->owner->position.y, HallFloor, 2.0f);

			// Back west: down into the pit, up its step and on against the
			// fast belt at a run.
			for (int frame = 0; frame < 600; ++frame)
			{
				const bool jumping = player->owner->position.x > 59 * TileSize - 30.0f && frame % 40 < 20;
				player->movement->moveInput = {-1, 0};
				player->movement->runInput = true;
				player->movement->jumpInput = jumping;
				player->playerMovement->jumpHeld = jumping;
				Step(*ingame, 1);
			}
			EXPECT_LT(player->owner->position.x, 54 * TileSize) << "no way back west over the fast belt";
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The two timed crushers keep half a cycle apart; the waiting one
		// stays up while the player is away and comes down on a player
		// beneath it.
		TEST_F(BundleFoundryTest, TheCrushersKeepTimeOrWaitForThePlayer)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			Entity* first = NearestOfKind(*ingame, "foundry_crusher", 47 * TileSize);
			Entity* second = NearestOfKind(*ingame, "foundry_crusher", 49 * TileSize);
			Entity* waiting = OfKind(*ingame, "foundry_crusher_near");
			ASSERT_TRUE(first && second && waiting && first != second);
			const CrusherComponent* a = first->GetComponentIfPresent<CrusherComponent>();
			const CrusherComponent* b = second->GetComponentIfPresent<CrusherComponent>();
			const CrusherComponent* c = waiting->GetComponentIfPresent<CrusherComponent>();
			ASSERT_TRUE(a && b && c);
			ASSERT_GT(a->totalTime, 0.0f);
			const float apart = std::fmod(b->cycleTime - a->cycleTime + b->totalTime, b->totalTime);
			EXPECT_NEAR(apart, a->totalTime * 0.5f, 0.05f);

			// Both reach the floor within a cycle.
			float lowest = 0.0f;
			for (int frame = 0; frame < 180; ++frame)
			{
				Step(*ingame, 1);
				lowest = std::max(lowest, first->position.y);
			}
			EXPECT_GT(lowest, 1000.0f) << "the timed crusher never came down";

			StandAt(*ingame, 35 * TileSize);
			const float rest = waiting->position.y;
			Step(*ingame, 120);
			EXPECT_EQ(waiting->position.y, rest) << "the waiting crusher came down with no one near";
			PlacePlayer(*ingame, {waiting->position.x, HallFloor});
			float down = rest;
			for (int frame = 0; frame < 120; ++frame)
			{
				Step(*ingame, 1);
				down = std::max(down, waiting->position.y);
			}
			EXPECT_GT(down, rest + 200.0f) << "the waiting crusher stayed up over the player";
		}

		// Past the chasm the belts' wall is too high to jump, and the ingot
		// before it as high. One side blow of the pickaxe slides the ingot
		// east until its ground ends, it shakes and drops into the notch at
		// the wall's foot, and stands there a tile proud of the floor: hops
		// east go up it and over the wall to the belts, and back west down
		// the wall's east step and over the ingot again.
		TEST_F(BundleFoundryTest, TheIngotStruckIntoTheNotchIsTheStepOverTheBeltsWall)
		{
			constexpr float NotchWest = 37 * TileSize;
			constexpr float WallEast = 40 * TileSize;
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			Entity* ingot = OfKind(*ingame, "foundry_push_block");
			ASSERT_NE(ingot, nullptr);
			PushComponent* push = ingot->GetComponentIfPresent<PushComponent>();
			ASSERT_NE(push, nullptr);

			StandAt(*ingame, ingot->position.x - 110.0f);
			EXPECT_LT(HopOn(*ingame, 1, 4).x, NotchWest) << "over the wall without the ingot";

			Strike(*ingame, ingot->position.x - 110.0f);
			EXPECT_EQ(push->hitsTaken, 1);
			Step(*ingame, 240);
			EXPECT_NEAR(ingot->position.x, NotchWest + 60.0f, 2.0f) << "the ingot did not slide into the notch";
			EXPECT_NEAR(ingot->position.y, HallFloor + TileSize, 2.0f) << "the ingot did not drop into the notch";
			EXPECT_TRUE(push->grounded);

			const fpVector2 over = HopOn(*ingame, 1, 6);
			EXPECT_GT(over.x, WallEast) << "not over the wall";
			EXPECT_NEAR(over.y, HallFloor, 2.0f);
			const fpVector2 back = HopOn(*ingame, -1, 8);
			EXPECT_LT(back.x, NotchWest) << "no way back west over the wall";
			EXPECT_NEAR(back.y, HallFloor, 2.0f);
			EXPECT_EQ(push->hitsTaken, 1);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The valve's updraft is off until the valve is struck from the
		// shaft beside it; then the shaft lifts a player standing in it past
		// the ledge over the fast belt, and a hop east sets the feet on it.
		TEST_F(BundleFoundryTest, TheStruckValveLetsTheSteamLiftThePlayerToTheLedge)
		{
			constexpr float LedgeTop = 5 * TileSize;
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			Entity* valve = OfKind(*ingame, "foundry_valve");
			Entity* shaft = OfKind(*ingame, "foundry_updraft");
			ASSERT_TRUE(valve && shaft);
			ForceGeneratorComponent* updraft = shaft->GetComponentIfPresent<ForceGeneratorComponent>();
			InteractableComponent* wheel = valve->GetComponentIfPresent<InteractableComponent>();
			ASSERT_TRUE(updraft && wheel);
			EXPECT_FALSE(updraft->on);
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();

			StandAt(*ingame, shaft->position.x);
			Step(*ingame, 60);
			EXPECT_NEAR(player->owner->position.y, HallFloor, 2.0f) << "the shut shaft lifts";

			Strike(*ingame, shaft->position.x, -1);
			EXPECT_TRUE(wheel->on);
			EXPECT_TRUE(updraft->on);
			float highest = HallFloor;
			for (int frame = 0; frame < 180; ++frame)
			{
				Step(*ingame, 1);
				highest = std::min(highest, player->owner->position.y);
			}
			EXPECT_LT(highest, LedgeTop) << "the steam did not lift the player past the ledge";
			EXPECT_GT(highest, 3 * TileSize) << "the steam lifted the player into the roof";
			const fpVector2 landed = HopOn(*ingame, 1, 1);
			EXPECT_GT(landed.x, 54 * TileSize);
			EXPECT_NEAR(landed.y, LedgeTop, 2.0f) << "not on the ledge";

			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The furnace's heat burns a player who stays by it, a little every
		// second, and leaves one a few tiles off alone.
		TEST_F(BundleFoundryTest, TheFurnaceBurnsWhoStaysNearIt)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			Entity* furnace = OfKind(*ingame, "foundry_furnace");
			Entity* lever = NearestOfKind(*ingame, "foundry_lever", 39 * TileSize);
			ASSERT_TRUE(furnace && lever);
			// The belt under it stopped, so that the player stays put.
			Interact(*ingame, *lever);
			Step(*ingame, 60);
			const HealthComponent& health =
				*Level(*ingame).GetPlayerComponent()->owner->GetComponentIfPresent<HealthComponent>();
			const auto burnt = [&](float x) {
				StandAt(*ingame, x);
				const float before = health.health;
				Step(*ingame, 180);
				return before - health.health;
			};
			EXPECT_EQ(burnt(furnace->position.x - 3 * TileSize), 0.0f) << "burnt a few tiles off";
			const float near = burnt(furnace->position.x + 60.0f);
			EXPECT_GT(near, 0.0f) << "not burnt by the furnace";
			EXPECT_LT(near, 20.0f) << "burnt more than a little a second";
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// While the foundry's quest runs, rubble blocks the furnace's door.
		// The pickaxe cannot break it; a swing at the barrel beside it lights
		// its fuse, which burns down while the player walks off, and the blast
		// breaks the rubble, leaves the way clear and the quest counts the
		// door cleared. Out of the blast's reach, the player is not hurt.
		TEST_F(BundleFoundryTest, TheBarrelsBlastBreaksTheRubbleThePickaxeCannot)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			QuestSimulator& quests = ingame->GetGame()->GetSimulators().GetQuestSimulator();
			quests.BeginQuest(InternString("quest_foundry"), false);
			Step(*ingame, 2);
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			Entity* door = Named(*ingame, "to_colossus");
			ASSERT_NE(door, nullptr);
			BlockerComponent* blocker = door->GetComponentIfPresent<BlockerComponent>();
			ASSERT_NE(blocker, nullptr);
			EXPECT_EQ(blocker->state, BlockerStateEnum::Blocked);
			const EntityId rubbleId = blocker->blockerEntityId;
			Entity* rubble = Level(*ingame).entitySystem.GetComponent<Entity>(rubbleId);
			ASSERT_NE(rubble, nullptr);
			EXPECT_EQ(rubble->definition->name.ToStdString(), "furnace_rubble");
			Entity* barrel = Named(*ingame, "fuse_barrel");
			ASSERT_NE(barrel, nullptr);
			const EntityId barrelId = barrel->id;
			FuseComponent* fuse = barrel->GetComponentIfPresent<FuseComponent>();
			ASSERT_NE(fuse, nullptr);

			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			AttackSimulator& attacks = ingame->GetGame()->GetSimulators().GetAttackSimulator();
			const auto swingEast = [&] {
				player->owner->direction = {1.0f, 0.0f};
				attacks.StartAttack(*player->attack, InternString("pickaxe"), 0);
				Step(*ingame, 40);
			};
			// Up against the rubble, between the barrel and the door.
			StandAt(*ingame, door->position.x - 110.0f);
			for (int swing = 0; swing < 12; ++swing)
				swingEast();
			EXPECT_EQ(blocker->state, BlockerStateEnum::Blocked);
			EXPECT_FALSE(fuse->triggered);

			StandAt(*ingame, barrel->position.x - 100.0f);
			swingEast();
			ASSERT_TRUE(fuse->triggered);
			EXPECT_EQ(blocker->state, BlockerStateEnum::Blocked);
			const float healthBefore = player->health->health;
			StandAt(*ingame, barrel->position.x - 480.0f);
			Step(*ingame, 3 * 60);
			EXPECT_EQ(Level(*ingame).entitySystem.GetComponent<Entity>(barrelId), nullptr);
			EXPECT_EQ(Level(*ingame).entitySystem.GetComponent<Entity>(rubbleId), nullptr);
			EXPECT_EQ(blocker->state, BlockerStateEnum::Unblocked);
			EXPECT_TRUE(ingame->GetPersistent()->questState.IsObjectiveComplete(
				InternString("quest_foundry"), InternString("clear_furnace_door")));
			EXPECT_EQ(player->health->health, healthBefore);
			// The guards asleep along the gallery stand out of its reach.
			for (const char* guard : {"guard_1", "guard_2"})
				EXPECT_NE(Named(*ingame, guard), nullptr) << guard << " died in the blast";
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The turret under the roof takes aim at the player below it and
		// hurts with its shots until its lever stops it; the resting one
		// stops and starts again by itself.
		TEST_F(BundleFoundryTest, TheGalleryTurretsShootUntilTheLeverOrTheirRestStopsThem)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			Entity* held = Named(*ingame, "turret_lever_held");
			Entity* resting = Named(*ingame, "turret_resting");
			Entity* lever = NearestOfKind(*ingame, "foundry_lever", 67 * TileSize);
			ASSERT_TRUE(held && resting && lever);
			TurretComponent* turret = held->GetComponentIfPresent<TurretComponent>();
			TurretComponent* rester = resting->GetComponentIfPresent<TurretComponent>();
			ASSERT_TRUE(turret && rester);

			StandAt(*ingame, lever->position.x);
			const float before = player->health->health;
			// Its shots throw the player back, out of its arc at times: what
			// counts is that it aimed, its barrel hanging towards the player
			// (west of the pivot), and fired.
			const RigidCharacterSimulator& rigs = ingame->GetGame()->GetSimulators().GetRigidCharacterSimulator();
			const auto barrelLean = [&] {
				return rigs.GetBonePosition(held->id, InternString("muzzle")).x -
					rigs.GetBonePosition(held->id, InternString("barrel")).x;
			};
			bool shot = false;
			float lean = 0.0f;
			for (int frame = 0; frame < 180; ++frame)
			{
				StepAndPose(*ingame, 1);
				shot = shot || CountOfKind(*ingame, "projectile_turret_shot") > 0;
				if (turret->target == player->owner->id)
					lean = std::min(lean, barrelLean());
			}
			EXPECT_LT(lean, -20.0f) << "never aimed at the player, or its barrel leant away";
			EXPECT_TRUE(shot);
			EXPECT_LT(player->health->health, before) << "no shot struck the player";

			Interact(*ingame, *lever);
			StepAndPose(*ingame, 3 * 60);
			EXPECT_FALSE(turret->active);
			EXPECT_EQ(CountOfKind(*ingame, "projectile_turret_shot"), 0u);
			const float stopped = player->health->health;
			StepAndPose(*ingame, 3 * 60);
			EXPECT_EQ(player->health->health, stopped);

			// The longest spells at work and at rest over two cycles and more.
			int longest[2] = {0, 0};
			int spell = 0;
			bool was = rester->active;
			for (int frame = 0; frame < 11 * 60; ++frame)
			{
				StepAndPose(*ingame, 1);
				spell = rester->active == was ? spell + 1 : 1;
				was = rester->active;
				longest[was ? 1 : 0] = std::max(longest[was ? 1 : 0], spell);
			}
			EXPECT_NEAR(longest[1], 3 * 60, 3);
			EXPECT_NEAR(longest[0], 2 * 60, 3);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The gallery's podium gives the deflecting swing, a gift that takes
		// none of the player's cogs: an upward swing then turns a turret's
		// falling shot back up, and it does not hurt.
		TEST_F(BundleFoundryTest, ThePodiumsSwingTurnsATurretsShotBack)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			Entity* podium = OfKind(*ingame, "deflect_podium");
			Entity* held = Named(*ingame, "turret_lever_held");
			ASSERT_TRUE(podium && held);
			const auto spare = [&] {
				const Persistent& persistent = *ingame->GetPersistent();
				return std::int64_t(persistent.cogs) - persistent.upgrades.cogsInUse;
			};
			const std::int64_t spareBefore = spare();
			StandAt(*ingame, podium->position.x);
			Interact(*ingame, *podium);
			StepAndPose(*ingame, 600);
			EXPECT_TRUE(ingame->GetPersistent()->upgrades.HasUpgrade(InternString("pickaxe.deflect_projectiles")));
			EXPECT_EQ(spare(), spareBefore) << "the podium's gift took a cog";
			EXPECT_TRUE(podium->GetComponentIfPresent<PodiumComponent>()->used);

			StandAt(*ingame, held->position.x);
			float before = player->health->health;
			AttackSimulator& attacks = ingame->GetGame()->GetSimulators().GetAttackSimulator();
			EntitySystem& entities = Level(*ingame).entitySystem;
			EntityId struck = 0;
			for (int frame = 0; frame < 480 && struck == 0; ++frame)
			{
				StepAndPose(*ingame, 1);
				// One falling straight at the player, within the upward swing's
				// reach; a shot aimed while the player was still arriving, which
				// may strike from the side first, does not count against it.
				const Entity* slug = OfKind(*ingame, "projectile_turret_shot");
				if (slug == nullptr || player->owner->position.y - slug->position.y > 200.0f ||
					std::fabs(slug->position.x - player->owner->position.x) > 30.0f)
					continue;
				struck = slug->id;
				before = player->health->health;
				player->owner->direction = {0.0f, -1.0f};
				attacks.StartAttack(*player->attack, InternString("pickaxe"), 0);
				StepAndPose(*ingame, 10);
			}
			ASSERT_NE(struck, 0u) << "no shot came";
			const PhysicsComponent* physics = entities.GetComponent<PhysicsComponent>(struck);
			ASSERT_NE(physics, nullptr) << "the swing broke the shot";
			EXPECT_LT(physics->motion.velocity.y, 0.0f) << "the shot still falls";
			EXPECT_EQ(player->health->health, before);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The turret's lever stands just east of the deflect podium: a player
		// anywhere on the podium's plinth is offered the podium, not the
		// lever, which would switch the turret back on, and a player at the
		// lever the lever, not the podium.
		TEST_F(BundleFoundryTest, ThePlayerOnTheDeflectPodiumIsOfferedItNotTheTurretsLever)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			Entity* podium = OfKind(*ingame, "deflect_podium");
			ASSERT_NE(podium, nullptr);
			Entity* lever = NearestOfKind(*ingame, "foundry_lever", podium->position.x);
			ASSERT_TRUE(lever && lever->position.x > podium->position.x) << "the turret's lever";
			InteractableSimulator& interactables = ingame->GetGame()->GetSimulators().GetInteractableSimulator();
			const struct
			{
				float x;
				Entity* offered;
				Entity* other;
			} stands[] = {{podium->position.x - 60.0f, podium, lever}, {podium->position.x, podium, lever},
				{podium->position.x + 60.0f, podium, lever}, {lever->position.x - 20.0f, lever, podium},
				{lever->position.x, lever, podium}, {lever->position.x + 20.0f, lever, podium}};
			for (const auto& stand : stands)
			{
				StandAt(*ingame, stand.x);
				const Entity& body = *Level(*ingame).GetPlayerComponent()->owner;
				const fpRect reach{body.position.x + body.bounds.x, body.position.y + body.bounds.y, body.bounds.width,
					body.bounds.height};
				EXPECT_EQ(interactables.FindBestInteractable(reach), stand.offered->id) << "standing at " << stand.x;
				// Which of two in reach is offered is the order they were
				// made in: the other must be out of reach, not just behind.
				InteractableComponent& offered = *stand.offered->GetComponentIfPresent<InteractableComponent>();
				offered.enabled = false;
				EXPECT_NE(interactables.FindBestInteractable(reach), stand.other->id) << "standing at " << stand.x;
				offered.enabled = true;
			}
		}

		// The gallery's guards sleep shelled until the bell is struck: no
		// swing hurts a sleeping guard. The bell's noise wakes both; awake
		// and unshelled, they throw their flares at the player, spit slag
		// that crusts the floor, and strike a player who comes close.
		TEST_F(BundleFoundryTest, TheBellWakesTheGuardsWhoThrowSpitAndStrike)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			Entity* bell = Named(*ingame, "gallery_bell");
			Entity* guards[] = {Named(*ingame, "guard_1"), Named(*ingame, "guard_2")};
			ASSERT_TRUE(bell && guards[0] && guards[1]);
			AttackSimulator& attacks = ingame->GetGame()->GetSimulators().GetAttackSimulator();
			const auto swing = [&](float way) {
				player->owner->direction = {way, 0.0f};
				attacks.StartAttack(*player->attack, InternString("pickaxe"), 0);
				StepAndPose(*ingame, 40);
			};

			HealthComponent* first = guards[0]->GetComponentIfPresent<HealthComponent>();
			ASSERT_NE(first, nullptr);
			const float full = first->health;
			StandAt(*ingame, guards[0]->position.x - 110.0f);
			swing(1.0f);
			EXPECT_EQ(first->health, full) << "a sleeping guard was hurt";
			for (Entity* guard : guards)
				EXPECT_EQ(guard->GetComponentIfPresent<BehaviorComponent>()->nodeCounter, 0);

			StandAt(*ingame, bell->position.x - 100.0f);
			swing(1.0f);
			for (Entity* guard : guards)
			{
				EXPECT_EQ(guard->GetComponentIfPresent<BehaviorComponent>()->nodeCounter, 1) << "a guard slept on";
				EXPECT_EQ(guard->GetComponentIfPresent<HealthComponent>()->armor.ToStdString(), "default");
			}

			bool flare = false;
			for (int frame = 0; frame < 6 * 60; ++frame)
			{
				StepAndPose(*ingame, 1);
				flare = flare || CountOfKind(*ingame, "projectile_guard_flare") > 0;
			}
			EXPECT_TRUE(flare) << "no guard threw a flare";
			EXPECT_GT(CountOfKind(*ingame, "slag_crust"), 0u) << "no slag crusted the floor";

			// Up close, with the health a swing costs at the guard: its fist.
			player->health->health = 100.0f;
			const float before = player->health->health;
			StandAt(*ingame, guards[0]->position.x - 100.0f);
			StepAndPose(*ingame, 2 * 60);
			EXPECT_LT(player->health->health, before) << "the guard never struck";
			// Its blow throws the player back: up to it again, and a swing.
			PlacePlayer(*ingame, {guards[0]->position.x - 90.0f, HallFloor});
			StepAndPose(*ingame, 2);
			const float unhurt = first->health;
			swing(1.0f);
			EXPECT_LT(first->health, unhurt) << "an awake guard was not hurt";
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The crate in the gallery's way breaks at a swing and leaves its two
		// health orbs but no experience.
		TEST_F(BundleFoundryTest, TheCrateBreaksIntoOrbsWithoutExperience)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			Entity* crate = Named(*ingame, "gallery_crate");
			ASSERT_NE(crate, nullptr);
			const EntityId crateId = crate->id;
			const int32_t experience = ingame->GetPersistent()->experience + ingame->GetPersistent()->pendingExperience;
			StandAt(*ingame, crate->position.x - 110.0f);
			player->owner->direction = {1.0f, 0.0f};
			ingame->GetGame()->GetSimulators().GetAttackSimulator().StartAttack(*player->attack, InternString("pickaxe"), 0);
			for (int frame = 0; frame < 40 && Level(*ingame).entitySystem.GetComponent<Entity>(crateId); ++frame)
				Step(*ingame, 1);
			EXPECT_EQ(Level(*ingame).entitySystem.GetComponent<Entity>(crateId), nullptr) << "the crate held";
			EXPECT_EQ(CountOfKind(*ingame, "orb_health_drop"), 2u);
			Step(*ingame, 120);
			EXPECT_EQ(ingame->GetPersistent()->experience + ingame->GetPersistent()->pendingExperience, experience);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The mine stays quiet under a player who runs past it, and goes off
		// under one who stands by it, hurting the player.
		TEST_F(BundleFoundryTest, TheMineSparesARunnerAndBlastsALingerer)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			Entity* mine = Named(*ingame, "gallery_mine");
			ASSERT_NE(mine, nullptr);
			const EntityId mineId = mine->id;
			const float at = mine->position.x;
			// The crate before it broken, out of the way.
			Level(*ingame).entitySystem.RemoveEntity(Named(*ingame, "gallery_crate")->id);
			StandAt(*ingame, at - 250.0f);
			for (int frame = 0; frame < 150 && player->owner->position.x < at + 400.0f; ++frame)
			{
				player->movement->moveInput = {1, 0};
				player->movement->runInput = true;
				Step(*ingame, 1);
			}
			EXPECT_GE(player->owner->position.x, at + 400.0f);
			Step(*ingame, 60);
			ASSERT_NE(Level(*ingame).entitySystem.GetComponent<Entity>(mineId), nullptr) << "it went off under a runner";
			EXPECT_EQ(mine->GetComponentIfPresent<FuseComponent>()->fuseTimer, 0.0f) << "it did not count back";

			const float before = player->health->health;
			StandAt(*ingame, at - 60.0f);
			Step(*ingame, 2 * 60);
			EXPECT_EQ(Level(*ingame).entitySystem.GetComponent<Entity>(mineId), nullptr) << "it never went off";
			EXPECT_LT(player->health->health, before);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// Left and come back to, the gallery keeps what the player did: the
		// barrel spent, the door clear, the first turret off.
		TEST_F(BundleFoundryTest, TheGalleryKeepsItsBarrelSpentAndTurretOffOnARevisit)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ingame->GetGame()->GetSimulators().GetQuestSimulator().BeginQuest(InternString("quest_foundry"), false);
			Step(*ingame, 2);
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			Entity* barrel = Named(*ingame, "fuse_barrel");
			Entity* lever = NearestOfKind(*ingame, "foundry_lever", 67 * TileSize);
			ASSERT_TRUE(barrel && lever);
			Interact(*ingame, *lever);
			StandAt(*ingame, barrel->position.x - 100.0f);
			player->owner->direction = {1.0f, 0.0f};
			ingame->GetGame()->GetSimulators().GetAttackSimulator().StartAttack(*player->attack, InternString("pickaxe"), 0);
			Step(*ingame, 40);
			StandAt(*ingame, barrel->position.x - 480.0f);
			Step(*ingame, 4 * 60);
			ASSERT_EQ(Named(*ingame, "fuse_barrel"), nullptr);

			ASSERT_TRUE(TakeDoorNamed(*ingame, "foundry_from_town"));
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "townhub");
			Step(*ingame, 30);
			ASSERT_TRUE(IntoTheFoundry(*ingame));
			EXPECT_EQ(Named(*ingame, "fuse_barrel"), nullptr) << "the barrel is back";
			Entity* door = Named(*ingame, "to_colossus");
			ASSERT_NE(door, nullptr);
			EXPECT_EQ(door->GetComponentIfPresent<BlockerComponent>()->state, BlockerStateEnum::Unblocked);
			EXPECT_EQ(CountOfKind(*ingame, "furnace_rubble"), 0u);
			Entity* held = Named(*ingame, "turret_lever_held");
			ASSERT_NE(held, nullptr);
			EXPECT_FALSE(held->GetComponentIfPresent<TurretComponent>()->active);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
