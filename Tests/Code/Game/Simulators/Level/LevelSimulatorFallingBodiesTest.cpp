/*
 * Breaks tiles under, over and around test bodies and checks which bodies the level simulator
 * wakes, drops or leaves alone. Bodies are put to sleep as they are spawned, then a tile of the
 * solid row 4 is broken, and the tests read back the wake flag, the attached cell, the push
 * component and the recorded behaviour runs. One test turns this round and lets a body hold up the
 * tile's regrowth. The last one steps the physics and the pickup simulator together, frame by
 * frame, to follow a pickup down to the next floor.
 */
#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/EntitySystem/Entity.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Definitions/PickupComponentDefinition.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Entities/TileDamageComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Pickup/PickupSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Tileset.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vek::test
{
	// A 10 × 8 level with the real physics whose row 4 is rock, and a level
	// simulator over it. The level's birth stand-in makes no entities, so
	// each tile to be broken gets its damage entity up front.
	class LevelSimulatorFallingBodiesTest : public GameComponentTypesFixture
	{
	protected:
		static constexpr uint32_t Actor = CollisionType::Actor;

		LevelSimulatorFallingBodiesTest()
		{
			auto tileset = std::make_shared<Tileset>();
			tileset->tiles.resize(2);
			tileset->tiles[1].solid = true;
			tileset->tiles[1].hardness = 1;
			tileset->tiles[1].health = 10;
			TilemapLayer& layer = *level_.Level().level.layers[0];
			layer.tileset = tileset;
			// Cells are row-major, so row 4 is indices 40 to 49 of the 80. make_unique zeroes the
			// array, which leaves tile kind 0 everywhere else.
			layer.cells = std::make_unique<uint16_t[]>(80);
			for (int32_t x = 0; x < 10; ++x)
				layer.cells[std::size_t(4 * 10 + x)] = 1;
			// Comes after the cells are filled, because a level simulator builds its flag grid
			// from the foreground layer when it is constructed.
			simulator_ = std::make_unique<LevelSimulator>(*level_.collection, *level_.world);
			damageType_ = &level_.Define("tile_damage", {{TileDamageComponent::ComponentTypeIndex, nullptr}});
			// Break with source 77 therefore counts as the player's doing, while source 0 does
			// not.
			level_.Level().playerId = 77;
		}

		// A body of the given bounds standing at position.
		Entity& Body(const fpRect& bounds, const fpVector2& position, bool behaviour, bool canAttach = false)
		{
			// The bounds are relative to the position, as left, top, width and height, with y
			// growing downwards. A top of -80 and a height of 80 put the body's bottom edge
			// exactly at its position.
			auto physics = TestLevelWorld::Body(Actor, 0, bounds);
			physics->canAttach = canAttach;
			std::vector<ComponentRecord> records{{PhysicsComponent::ComponentTypeIndex, physics}};
			if (behaviour)
			{
				records.push_back({BehaviorComponent::ComponentTypeIndex, nullptr});
				records.push_back({PushComponent::ComponentTypeIndex, nullptr});
			}
			Entity& entity = level_.Spawn(level_.Define("lfb_body", std::move(records)), position);
			// Bodies start asleep, so an awake one later on can only have been woken by what the
			// test did.
			TestLevelWorld::PhysicsOf(entity).physicalObject->awake = false;
			// A block starts wanting a ground check; clear it so the test sees
			// only what the broken tile sets.
			if (PushComponent* push = entity.GetComponentIfPresent<PushComponent>())
				push->needsSettle = false;
			return entity;
		}
		TileDamageResult Break(iVector2 tile, EntityId source)
		{
			// Spawned at the tile's centre, with tiles 120 units wide: (3, 4) gives (420, 540). It
			// has to exist before the hit, since nothing here would create it on demand.
			level_.Spawn(*damageType_, {120.0f * float(tile.x) + 60.0f, 120.0f * float(tile.y) + 60.0f});
			TileDamageRequest request;
			request.damage.tileHardness = 1;
			// Far above the tile's health of 10, so one hit is enough to destroy it.
			request.damage.reduction = 9999;
			request.sourceId = source;
			return simulator_->DamageTile(tile, request, false, true);
		}
		static bool Awake(const Entity& entity) { return TestLevelWorld::PhysicsOf(entity).physicalObject->awake; }

		LogCapture log_;
		TestLevelWorld level_{10, 8};
		// Declared after level_ and so destroyed before it; the simulator was built from
		// references to that level's collection and world.
		std::unique_ptr<LevelSimulator> simulator_;
		const EntityDefinition* damageType_ = nullptr;
	};

	TEST_F(LevelSimulatorFallingBodiesTest, BodyLosingItsGroundIsWokenAndDropped)
	{
		// On tile (3, 4) alone; on (3, 4) and (4, 4); on (5, 4), the next tile.
		Entity& alone = Body({-40.0f, -80.0f, 80.0f, 80.0f}, {420.0f, 480.0f}, true);
		// Covers x 420 to 540 and so rests on both tiles, whose shared edge is at x 480. Its
		// bottom at y 480 is the top of row 4 (4 * 120).
		Entity& bridging = Body({-60.0f, -80.0f, 120.0f, 80.0f}, {480.0f, 480.0f}, true);
		Entity& elsewhere = Body({-40.0f, -80.0f, 80.0f, 80.0f}, {660.0f, 480.0f}, true);
		// Only this body listens for a fall, and only its id is expected among the runs and raised
		// events below.
		alone.GetComponentIfPresent<BehaviorComponent>()->listensForFall = true;
		TestLevelWorld::PhysicsOf(alone).attachedCell = {3, 4};

		EXPECT_EQ(Break({3, 4}, 77), TileDamageResult::Destroyed);
		EXPECT_TRUE(Awake(alone));
		EXPECT_TRUE(Awake(bridging));
		EXPECT_FALSE(Awake(elsewhere));
		EXPECT_EQ(level_.behavior->runs, (std::vector<EntityId>{alone.id}));
		ASSERT_EQ(level_.behavior->raised.size(), 1u);
		EXPECT_EQ(level_.behavior->raised[0].entity, alone.id);
		EXPECT_EQ(level_.behavior->raised[0].events, 8u);
		const PhysicsComponent& dropped = TestLevelWorld::PhysicsOf(alone);
		// Set because the hit's source, 77, is the level's playerId.
		EXPECT_TRUE(dropped.fellByPlayer);
		EXPECT_EQ(dropped.attachedCell, (iVector2{-1, -1}));
		EXPECT_TRUE(alone.GetComponentIfPresent<PushComponent>()->needsSettle);
		// Tile (4, 4) still carries this body: it is woken to be looked at again, but not dropped,
		// so it needs no settling and is not marked as felled by the player.
		EXPECT_FALSE(bridging.GetComponentIfPresent<PushComponent>()->needsSettle);
		EXPECT_FALSE(TestLevelWorld::PhysicsOf(bridging).fellByPlayer);
	}

	TEST_F(LevelSimulatorFallingBodiesTest, MovingOrPlainBodiesAreDroppedWithoutARun)
	{
		Entity& moving = Body({-40.0f, -80.0f, 80.0f, 80.0f}, {420.0f, 480.0f}, true);
		// A body already in motion is still detached and marked for settling, but its behaviour is
		// not expected to run.
		TestLevelWorld::PhysicsOf(moving).motion.velocity = {0.0f, 5.0f};
		Entity& plain = Body({-40.0f, -80.0f, 80.0f, 80.0f}, {440.0f, 480.0f}, false);
		// The body covers x 400 to 480, over the broken tile, but is attached to the neighbour (2,
		// 4). The cell surviving the break shows that nothing reset it.
		TestLevelWorld::PhysicsOf(plain).attachedCell = {2, 4};

		EXPECT_EQ(Break({3, 4}, 0), TileDamageResult::Destroyed);
		EXPECT_TRUE(level_.behavior->runs.empty());
		EXPECT_TRUE(level_.behavior->raised.empty());
		EXPECT_EQ(TestLevelWorld::PhysicsOf(moving).attachedCell, (iVector2{-1, -1}));
		EXPECT_TRUE(moving.GetComponentIfPresent<PushComponent>()->needsSettle);
		// Without a program nothing drops it; it is only woken.
		EXPECT_TRUE(Awake(plain));
		EXPECT_EQ(TestLevelWorld::PhysicsOf(plain).attachedCell, (iVector2{2, 4}));
	}

	TEST_F(LevelSimulatorFallingBodiesTest, AttachedBodyFallsOnlyWithItsOwnTile)
	{
		// Hanging under the rock row, attached to (3, 4) and to (5, 4).
		Entity& here = Body({-40.0f, 0.0f, 80.0f, 60.0f}, {420.0f, 600.0f}, false, true);
		// The top edge at y 600 is the underside of row 4 (5 * 120). This body spans x 620 to 700,
		// under tile (5, 4), and the other one x 380 to 460, under tile (3, 4).
		Entity& there = Body({-40.0f, 0.0f, 80.0f, 60.0f}, {660.0f, 600.0f}, false, true);
		TestLevelWorld::PhysicsOf(here).attachedCell = {3, 4};
		TestLevelWorld::PhysicsOf(there).attachedCell = {5, 4};

		EXPECT_EQ(Break({3, 4}, 77), TileDamageResult::Destroyed);
		EXPECT_TRUE(Awake(here));
		EXPECT_EQ(TestLevelWorld::PhysicsOf(here).attachedCell, (iVector2{-1, -1}));
		EXPECT_TRUE(TestLevelWorld::PhysicsOf(here).fellByPlayer);
		EXPECT_FALSE(Awake(there));
		EXPECT_EQ(TestLevelWorld::PhysicsOf(there).attachedCell, (iVector2{5, 4}));
	}

	TEST_F(LevelSimulatorFallingBodiesTest, BodyInTheTilesSquareBlocksRegrowthUntilItLeaves)
	{
		TilemapLayer& layer = *level_.Level().level.layers[0];
		// The tile breaks at clock 0, so its first regrowth is due at 3. A blocked try is put off
		// by another 3 seconds, to 6 and then 9, and the last step reaches 9 with the body gone.
		layer.tileset->tiles[1].regenTime = 3.0f;
		EXPECT_EQ(Break({3, 4}, 0), TileDamageResult::Destroyed);
		// Fills x 380 to 460 and y 500 to 580, well inside the broken tile's square of 360 to 480
		// by 480 to 600.
		Entity& standing = Body({-40.0f, -40.0f, 80.0f, 80.0f}, {420.0f, 540.0f}, false);
		const auto step = [this](float dt) { simulator_->Update(UpdateContext{dt, 0.0}); };
		step(3.0f);
		EXPECT_FALSE(level_.Level().IsSolidTile(3, 4));
		// Retried RegenTime later, again and again while the body stays.
		ASSERT_EQ(level_.Level().timedTileEvents.size(), 1u);
		EXPECT_FLOAT_EQ(level_.Level().timedTileEvents[0].time, 6.0f);
		step(3.0f);
		EXPECT_FALSE(level_.Level().IsSolidTile(3, 4));
		level_.Remove(standing.id, 1);
		step(3.0f);
		EXPECT_TRUE(level_.Level().IsSolidTile(3, 4));
	}

	TEST_F(LevelSimulatorFallingBodiesTest, APlacedFindSinksThroughItsBrokenTileToTheFloorBelow)
	{
		// At the game's pull the hover the find is given every frame never
		// outweighs its weight: it stays pressed on its tile, and once the
		// tile is gone it sinks, never rising, to the next floor (row 6).
		level_.constants.gravity = {0.0f, 2400.0f};
		level_.SetSolid(0, 6, 9, 6);
		const Entity& player =
			level_.Spawn(level_.Define("lfb_player", {{PlayerComponent::ComponentTypeIndex, nullptr}}), {1020.0f, 300.0f});
		// Replaces the constructor's 77, so that the break below, with this id as its source, is
		// again the player's.
		level_.Level().playerId = player.id;
		// Half the height is 30, so at y 450 the pickup's bottom edge lies exactly on row 4, at
		// 480.
		auto body = TestLevelWorld::Body(CollisionType::Pickup, CollisionType::Hard, {-30.0f, -30.0f, 60.0f, 60.0f});
		Entity& find = level_.Spawn(level_.Define("lfb_find", {{PhysicsComponent::ComponentTypeIndex, body},
											{PickupComponent::ComponentTypeIndex, std::make_shared<PickupComponentDefinition>()}}),
			{420.0f, 450.0f});
		find.GetComponentIfPresent<PickupComponent>()->editorPickup = InternString("lfb_placed_find");
		PickupSimulator& pickups = level_.collection->GetPickupSimulator();
		double clock = 0.0;
		// Physics moves the body first, then the pickup simulator updates it with the advanced
		// clock, so what the pickup update sets takes effect in the next frame's step.
		const auto frame = [&] {
			constexpr float Dt = 1.0f / 60.0f;
			level_.Step(Dt);
			clock += Dt;
			pickups.Update(UpdateContext{Dt, clock});
		};

		// Two seconds at rest come first, to prove that the pickup does not drift before its tile
		// is broken.
		for (int i = 0; i < 120; ++i)
		{
			frame();
			ASSERT_FLOAT_EQ(find.position.y, 450.0f) << "frame " << i << " on its tile";
		}
		ASSERT_EQ(Break({3, 4}, player.id), TileDamageResult::Destroyed);
		float last = find.position.y;
		for (int i = 0; i < 600; ++i)
		{
			frame();
			// y grows downwards, so a smaller value than in the frame before would mean that the
			// pickup rose.
			ASSERT_GE(find.position.y, last) << "frame " << i << " after the break";
			last = find.position.y;
		}
		// Row 6 starts at y 720 (6 * 120), and the pickup's half height of 30 leaves its centre at
		// 690.
		EXPECT_NEAR(find.position.y, 690.0f, 0.01f);
		EXPECT_FLOAT_EQ(find.position.x, 420.0f);
	}
}
