/*
 * Asks the simulator what lies in an area and checks how its queries differ. Some return
 * components and so pass over world objects and static solids, others return physical objects or a
 * plain yes or no. The tests place bodies by hand and, as no step is run, each body stays exactly
 * where it was spawned. Masks, exclusions and switched-off bodies are then tried against those
 * known places.
 */
#include "Game/Simulators/Physics/PhysicsSimulator.h"

#include "PhysicsSimulatorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek
{
	namespace
	{
		using test::PhysicsSimulatorTest;

		TEST_F(PhysicsSimulatorTest, CellOnlyMaskIsReportedAndFindsNothing)
		{
			// The actor stands inside the queried area, which is the whole level of 2400 by 1800
			// units, so an empty result comes from the mask and not from an empty level.
			level.Spawn(Mover("probe", CollisionType::Actor, 0), {600.0f, 600.0f});
			std::vector<PhysicsComponent*> found;
			EXPECT_FALSE(level.Physics().QueryArea(0x800000, {0.0f, 0.0f, 2400.0f, 1800.0f}, found));
			EXPECT_TRUE(found.empty());
			// The warning prints the mask in decimal: 0x800000 is 8388608.
			EXPECT_TRUE(log.Contains("WARNING: Bad filter setting: 8388608"));
			EXPECT_FALSE(level.Physics().TestArea(0x800000, {0.0f, 0.0f, 2400.0f, 1800.0f}));
		}

		TEST_F(PhysicsSimulatorTest, WorldObjectsHaveNoComponentButAreObjects)
		{
			// Rows 10 to 14 become solid, which is y 1200 to 1800 with tiles of 120 units, so the
			// probed rectangle lies wholly in rock.
			level.SetSolid(0, 10, 19, 14);
			const fpRect rock{100.0f, 1300.0f, 200.0f, 200.0f};
			PhysicsSimulator& physics = level.Physics();
			std::vector<PhysicsComponent*> components;
			EXPECT_FALSE(physics.QueryArea(CollisionType::Tilemap, rock, components));
			std::vector<PhysicalObject*> objects;
			EXPECT_TRUE(physics.QueryObjects(CollisionType::Tilemap, rock, objects));
			ASSERT_EQ(objects.size(), 1u);
			EXPECT_EQ(objects[0]->id, -1);
			// The tile map also counts as Hard, the mask that the movers in these tests collide
			// with.
			EXPECT_TRUE(physics.TestArea(CollisionType::Hard, rock));
		}

		TEST_F(PhysicsSimulatorTest, QueriesAppendAndLeaveOutWhatTheyAreTold)
		{
			Entity& only = level.Spawn(Mover("only", CollisionType::Actor, 0), {600.0f, 600.0f});
			PhysicsComponent* already = &Of(only);
			// The list starts with the same component twice. Three entries afterwards show that
			// the query neither clears the list nor drops a find that is already in it.
			std::vector<PhysicsComponent*> found{already, already};
			const fpRect area{500.0f, 500.0f, 200.0f, 200.0f};
			EXPECT_TRUE(level.Physics().QueryArea(CollisionType::Actor, area, found));
			EXPECT_EQ(found.size(), 3u);
			// The excluded component is the only one in the area, so leaving it out turns the
			// answer to false.
			EXPECT_FALSE(level.Physics().QueryCells(CollisionType::Actor, area, &Of(only)));
			EXPECT_TRUE(level.Physics().QueryCells(CollisionType::Actor, area, nullptr));

			// Switched off, it is found by none of them.
			level.Physics().SetCollides(Of(only), false);
			found.clear();
			std::vector<PhysicalObject*> objects;
			EXPECT_FALSE(level.Physics().QueryArea(CollisionType::Actor, area, found));
			EXPECT_FALSE(level.Physics().QueryObjects(CollisionType::Actor, area, objects));
			EXPECT_FALSE(level.Physics().QueryCells(CollisionType::Actor, area, nullptr));
			EXPECT_FALSE(level.Physics().TestArea(CollisionType::Actor, area));
			EXPECT_EQ(level.Physics().FindSolidComponent(area), nullptr);
		}

		TEST_F(PhysicsSimulatorTest, StaticSolidBoundsAndSolidComponents)
		{
			PhysicsSimulator& physics = level.Physics();
			const fpRect solid{240.0f, 480.0f, 360.0f, 120.0f};
			physics.CreateStaticSolids({solid});
			EXPECT_EQ(level.Level().staticSolids.size(), 1u);
			// A miss gives an empty rectangle, so callers can tell it from a hit without a
			// separate flag.
			EXPECT_EQ(physics.FindStaticSolidBounds({1200.0f, 1200.0f, 50.0f, 50.0f}), fpRect{});
			EXPECT_EQ(physics.FindStaticSolidBounds({300.0f, 500.0f, 10.0f, 10.0f}), solid);
			// Static solids have no component either.
			EXPECT_EQ(physics.FindSolidComponent({300.0f, 500.0f, 10.0f, 10.0f}), nullptr);
			Entity& ladder = level.Spawn(Mover("ladder", CollisionType::Ladder, 0), {1500.0f, 600.0f});
			// A ladder counts as a solid component here, although its own collision mask is 0.
			EXPECT_EQ(physics.FindSolidComponent({1490.0f, 590.0f, 20.0f, 20.0f}), &Of(ladder));
		}

		// A spring and a block of the same shape lie under equal standers, so the category alone
		// decides the answer.
		TEST_F(PhysicsSimulatorTest, GroundBelowLeavesSpringsOut)
		{
			const fpRect slab{-200.0f, 0.0f, 400.0f, 40.0f};
			std::shared_ptr<PhysicsComponentDefinition> still;
			// The out pointer is replaced by each call of Mover, so disableUpdate has to be set
			// before the next call or the spring would miss it.
			EntityDefinition& spring = Mover("spring", CollisionType::Spring, 0, slab, &still);
			still->disableUpdate = true;
			EntityDefinition& block = Mover("slab", CollisionType::Block, 0, slab, &still);
			still->disableUpdate = true;
			EntityDefinition& stander = Mover("stander", CollisionType::Actor, CollisionType::Hard);

			// The slab's top is at 620, and a stander at 600 with a half height of 20 ends at 620
			// too: they touch without overlapping.
			level.Spawn(spring, {600.0f, 620.0f});
			Entity& onSpring = level.Spawn(stander, {600.0f, 600.0f});
			level.Spawn(block, {1500.0f, 620.0f});
			Entity& onBlock = level.Spawn(stander, {1500.0f, 600.0f});
			// At x 1000 the stander is between the slabs, which span 400 to 800 and 1300 to 1700,
			// so nothing is under it.
			Entity& inAir = level.Spawn(stander, {1000.0f, 300.0f});
			EXPECT_FALSE(level.Physics().HasGroundBelow(Of(onSpring)));
			EXPECT_TRUE(level.Physics().HasGroundBelow(Of(onBlock)));
			EXPECT_FALSE(level.Physics().HasGroundBelow(Of(inAir)));
		}
	}
}
