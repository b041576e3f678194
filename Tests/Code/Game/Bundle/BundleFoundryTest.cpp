#include "BundleGameFixture.h"

#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/CrusherComponent.h"
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/PlayerUpgrades.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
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

		// While the foundry's quest runs, rubble blocks the furnace's door and
		// the door cannot be used; struck down with the pickaxe, it leaves the
		// way clear and the quest counts the door cleared.
		TEST_F(BundleFoundryTest, RubbleHoldsTheFurnaceDoorUntilItIsBrokenWhileTheQuestRuns)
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
			Entity* rubble = Level(*ingame).entitySystem.GetComponent<Entity>(blocker->blockerEntityId);
			ASSERT_NE(rubble, nullptr);
			EXPECT_EQ(rubble->definition->name.ToStdString(), "furnace_rubble");

			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			StandAt(*ingame, door->position.x - 110.0f);
			for (int swing = 0; swing < 12 && blocker->state == BlockerStateEnum::Blocked; ++swing)
			{
				player->owner->direction = {1.0f, 0.0f};
				ingame->GetGame()->GetSimulators().GetAttackSimulator().StartAttack(
					*player->attack, InternString("pickaxe"), 0);
				Step(*ingame, 40);
			}
			EXPECT_EQ(blocker->state, BlockerStateEnum::Unblocked);
			EXPECT_TRUE(ingame->GetPersistent()->questState.IsObjectiveComplete(
				InternString("quest_foundry"), InternString("clear_furnace_door")));
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
