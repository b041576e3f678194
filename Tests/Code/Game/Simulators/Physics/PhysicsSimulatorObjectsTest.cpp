/*
 * Checks the bodies that the simulator adds to a level and what it leaves behind when one goes.
 * Static rectangles and a liquid's tile region become shapes first, then a sleeping body is woken
 * by a neighbour. The last tests remove an entity and read the recorded death entities and
 * material effects, so the recordings are cleared after the spawn and before the removal.
 * Definitions have to be filled in before the entity is spawned from them.
 */
#include "Game/Simulators/Physics/PhysicsSimulator.h"

#include "Game/Definitions/CombineComponentDefinition.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Physics/Shapes.h"
#include "PhysicsSimulatorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vek
{
	namespace
	{
		using test::PhysicsSimulatorTest;
		using test::TestLevelWorld;

		// Each static solid is a body of its own and a block on the way that
		// the minimap shows as rock; a second set adds to the first.
		TEST_F(PhysicsSimulatorTest, StaticSolidsAreBodiesAndBlocksOfTheLevel)
		{
			// The two sets differ in size, so a second call that replaced the first would leave
			// one solid instead of three. The order of the block rectangles is checked too: first
			// set, then second.
			const std::vector<fpRect> first = {{0.0f, 0.0f, 240.0f, 120.0f}, {600.0f, 360.0f, 120.0f, 20.0f}};
			const std::vector<fpRect> second = {{960.0f, 0.0f, 60.0f, 60.0f}};
			level.Physics().CreateStaticSolids(first);
			level.Physics().CreateStaticSolids(second);
			EXPECT_EQ(level.Level().staticSolids.size(), 3u);
			EXPECT_EQ(level.Level().staticBlockRects,
				(std::vector<fpRect>{first[0], first[1], second[0]}));
			// The one-unit probe lies inside the second rectangle, x 600 to 720 and y 360 to 380,
			// and the answer is that whole rectangle, not the overlap.
			EXPECT_EQ(level.Physics().FindStaticSolidBounds({650.0f, 370.0f, 1.0f, 1.0f}), first[1]);
		}

		// The liquid type's SurfaceOffset of 10 moves the surface down from y 0 to 10, while the
		// bottom stays at 240. Moving the whole outline would give 250 at the bottom.
		TEST_F(PhysicsSimulatorTest, LiquidOutlineLowersOnlyItsTopEdge)
		{
			auto body = TestLevelWorld::Body(CollisionType::Liquid, 0, {0.0f, 0.0f, 240.0f, 240.0f});
			auto liquid = std::make_shared<LiquidComponentDefinition>();
			liquid->type = InternString("ps_water");
			EntityDefinition& type = level.Define("pool", {{CombineComponent::ComponentTypeIndex,
																std::make_shared<CombineComponentDefinition>()},
															  {PhysicsComponent::ComponentTypeIndex, body},
															  {LiquidComponent::ComponentTypeIndex, liquid}});
			// The entity is built in two stages because the outline comes from the tile region:
			// the components must exist before the region can be filled, and the region must be
			// full before FireComponentsAdded lets the simulator build the body.
			EntitySystem& system = level.Entities();
			Entity& pool = *system.CreateComponents(++system.lastId, type);
			// The level's Spawn is bypassed here, so the test copies the bounds itself.
			pool.bounds = body->bounds;
			// A 2 x 2 tile region: its outline is the pool's square.
			TileRegion& region = pool.GetComponentIfPresent<CombineComponent>()->region;
			region.min = {0, 0};
			region.max = {1, 1};
			for (const iVector2 tile : {iVector2{0, 0}, iVector2{1, 0}, iVector2{0, 1}, iVector2{1, 1}})
				region.tiles.Insert(tile);
			system.FireComponentsAdded(pool);

			// The type is asserted before the cast, since reading another shape as a PolyShape
			// would be undefined behaviour.
			const AbstractShape& shape = *Of(pool).physicalObject->bodies.front().shape;
			ASSERT_EQ(shape.GetType(), AbstractShape::TypePoly);
			const auto& poly = static_cast<const PolyShape&>(shape);
			// Both start far outside the pool on the wrong side, so the first corner replaces
			// them.
			float top = 1e9f;
			float bottom = -1e9f;
			for (const fpVector2& corner : poly.triangles)
			{
				top = std::min(top, corner.y);
				bottom = std::max(bottom, corner.y);
			}
			EXPECT_NEAR(top, 10.0f, 0.001f);
			EXPECT_EQ(bottom, 240.0f);
		}

		// The mover collides with nothing, so the waking comes from its wakeOnMoveFilter, which
		// names the sleeper's category, and not from a contact response.
		TEST_F(PhysicsSimulatorTest, SleepingBodyWakesWhenANeighbourMoves)
		{
			// Mover hands back the shared definition, so the flags set below still reach the
			// bodies spawned later.
			std::shared_ptr<PhysicsComponentDefinition> body;
			EntityDefinition& sleeper = Mover("sleeper", CollisionType::Block, CollisionType::Hard, Box, &body);
			body->startSleeping = true;
			body->canSleep = true;
			std::shared_ptr<PhysicsComponentDefinition> waker;
			EntityDefinition& mover = Mover("waker", CollisionType::Actor, 0, Box, &waker);
			waker->wakeOnMoveFilter = CollisionType::Block;
			Entity& asleep = level.Spawn(sleeper, {600.0f, 600.0f});
			EXPECT_FALSE(Of(asleep).physicalObject->awake);
			// An awake body would start to fall in this step; the unchanged position shows that
			// sleep also holds off gravity.
			level.Step(0.1f);
			EXPECT_EQ(asleep.position, (fpVector2{600.0f, 600.0f}));

			// Within a unit of the sleeper, which a move of the neighbour wakes.
			Entity& neighbour = level.Spawn(mover, {640.5f, 600.0f});
			// The sleeper's right edge is at 620 and the neighbour's left edge at 620.5. At 100
			// units per second the step asks for a move of 10 units, across that gap.
			Of(neighbour).motion.velocity = {-100.0f, 0.0f};
			level.Step(0.1f);
			EXPECT_TRUE(Of(asleep).physicalObject->awake);
		}

		// Cause 1 leaves nothing behind, whatever the definition asks for. With cause 2 the death
		// entity spawns unless the last damage type skips the death animation and the body does
		// not ignore that. An undetermined material effect plays only if no death entity is named,
		// so "skipping damage" gives neither: the name is still set although nothing spawns.
		TEST_F(PhysicsSimulatorTest, RemovalSpawnsDeathEntitiesAndMaterialEffects)
		{
			level.levelDefinition.theme = InternString("ps_theme");
			struct Case
			{
				const char* name;
				int32_t cause;
				const char* deathEntity;
				TriBool materialEffect;
				const char* damageType;
				bool ignoreDamageType;
				bool spawns;
				bool effect;
			};
			const Case cases[] = {
				{"removed quietly", 1, "ps_debris", TriBoolTrue, "", false, false, false},
				{"auto with a death entity", 2, "ps_debris", TriBoolUndetermined, "", false, true, false},
				{"auto without one", 2, "", TriBoolUndetermined, "", false, false, true},
				{"always", 2, "ps_debris", TriBoolTrue, "", false, true, true},
				{"never", 2, "", TriBoolFalse, "", false, false, false},
				{"skipping damage", 2, "ps_debris", TriBoolUndetermined, "ps_vanish", false, false, false},
				{"skipping damage ignored", 2, "ps_debris", TriBoolUndetermined, "ps_vanish", true, true, false},
				{"plain damage", 2, "ps_debris", TriBoolUndetermined, "ps_plain", false, true, false},
			};
			for (const Case& c : cases)
			{
				auto body = TestLevelWorld::Body(CollisionType::Block, 0, {-20.0f, -20.0f, 40.0f, 40.0f});
				body->deathEntity = InternString(c.deathEntity);
				body->materialDestroyEffect = c.materialEffect;
				body->deathEntityIgnoreDamageType = c.ignoreDamageType;
				body->material = InternString("ps_stone");
				Entity& crate = level.Spawn(level.Define("breakable", {{PhysicsComponent::ComponentTypeIndex, body},
																		  {HealthComponent::ComponentTypeIndex,
																			  std::make_shared<HealthComponentDefinition>()}}),
					{600.0f, 600.0f});
				// The damage type is read from the health component at removal, so it is set
				// directly instead of dealing real damage.
				crate.GetComponentIfPresent<HealthComponent>()->lastDamageType = InternString(c.damageType);
				level.birth->spawns.clear();
				level.effect->materialEffects.clear();
				level.Remove(crate.id, c.cause);
				EXPECT_EQ(level.birth->spawns.size(), c.spawns ? 1u : 0u) << c.name;
				// Asserted, because the lines below index the first effect.
				ASSERT_EQ(level.effect->materialEffects.size(), c.effect ? 1u : 0u) << c.name;
				if (c.effect)
				{
					EXPECT_EQ(level.effect->materialEffects[0].theme, "ps_theme");
					EXPECT_EQ(level.effect->materialEffects[0].material, "ps_stone");
				}
				// Out of the grid whatever the cause.
				std::vector<PhysicsComponent*> found;
				// Asked before the flush, so the body has to leave the grid with the removal
				// itself and not when the entity is finally destroyed.
				EXPECT_FALSE(level.Physics().QueryArea(CollisionType::Block, {590.0f, 590.0f, 20.0f, 20.0f}, found));
				level.Entities().FlushRemovedEntities();
			}
		}

		// The crate faces left and the offset is (10, 5). In Flip mode the x offset is mirrored,
		// 600 - 10 = 590; in Rotate mode it stays, 600 + 10 = 610. The y offset gives 605 in both.
		// The crate has no health component, so the death entity does not depend on one.
		TEST_F(PhysicsSimulatorTest, DeathEntityOffsetFollowsAFlippedFacingOnly)
		{
			for (const DirectionMode mode : {DirectionMode::Flip, DirectionMode::Rotate})
			{
				auto body = TestLevelWorld::Body(CollisionType::Block, 0, {-20.0f, -20.0f, 40.0f, 40.0f});
				body->deathEntity = InternString("ps_debris");
				body->deathEntityOffset = {10.0f, 5.0f};
				body->deathEntityCopyRigidCharacter = true;
				body->directionMode = mode;
				Entity& crate = level.Spawn(level.Define("facing", {{PhysicsComponent::ComponentTypeIndex, body}}),
					{600.0f, 600.0f}, {-1.0f, 0.0f});
				level.birth->spawns.clear();
				level.Remove(crate.id, 2);
				ASSERT_EQ(level.birth->spawns.size(), 1u);
				const fpVector2 expected = mode == DirectionMode::Flip ? fpVector2{590.0f, 605.0f}
																	   : fpVector2{610.0f, 605.0f};
				EXPECT_EQ(level.birth->spawns[0].position, expected);
				EXPECT_EQ(level.birth->spawns[0].source, crate.id);
				EXPECT_TRUE(level.birth->spawns[0].copyRigidCharacter);
				level.Entities().FlushRemovedEntities();
			}
		}
	}
}
