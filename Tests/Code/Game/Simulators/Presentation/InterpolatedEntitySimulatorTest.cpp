/*
 * Checks how entity positions and directions are recorded once per simulation step, so that a
 * frame drawn between two steps can blend them. Each Update counts a step and records the entities
 * in the level's update list; Interpolate then mixes the last two records. The tests cover when
 * blending must give way to a snap, and that an interpolation component by itself does not keep an
 * entity alive.
 */
#include "Game/Simulators/Presentation/InterpolatedEntitySimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Entities/CutsceneFreezeComponent.h"
#include "Game/Entities/InterpolatedEntityComponent.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		class InterpolatedEntitySimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			// An entity that something besides its interpolation keeps alive.
			Entity& SpawnKeptAlive()
			{
				return Spawn({{InterpolatedEntityComponent::ComponentTypeIndex, nullptr},
					{CutsceneFreezeComponent::ComponentTypeIndex, nullptr}});
			}

			static InterpolatedEntityComponent& Track(const Entity& entity)
			{
				// Dereferenced unchecked, so the entity must carry the component.
				return *entity.GetComponentIfPresent<InterpolatedEntityComponent>();
			}

			// Where a frame halfway to the next step draws the entity.
			static fpVector2 DrawnHalfway(const Entity& entity) { return Track(entity).Interpolate(0.5f).position; }

			InterpolatedEntitySimulator simulator{Collection(), World()};
		};

		TEST_F(InterpolatedEntitySimulatorTest, ShortMovesBlendWhileJumpsAndReturnsSnap)
		{
			Entity& walker = SpawnKeptAlive();
			UpdateEveryEntity();
			walker.position = {0.0f, 0.0f};
			simulator.Update();
			walker.position = {100.0f, 0.0f};
			simulator.Update();
			EXPECT_EQ(DrawnHalfway(walker), (fpVector2{50.0f, 0.0f}));

			// 300 units in one step is a jump: drawn at the new place at once.
			walker.position = {400.0f, 0.0f};
			simulator.Update();
			EXPECT_EQ(DrawnHalfway(walker), (fpVector2{400.0f, 0.0f}));

			// Three steps away from the update list, then back close by.
			ComponentListHandle nobody;
			// An empty list in place of the level's own: the step counter goes on while the walker
			// is not recorded.
			ComponentList::Acquire(nobody);
			nobody->system = &Level().entitySystem;
			Level().updateList = nobody;
			for (int i = 0; i < 3; ++i)
				simulator.Update();
			UpdateEveryEntity();
			// Only 50 units from the last record, short enough to blend to 425; the snap comes
			// from the missed steps alone.
			walker.position = {450.0f, 0.0f};
			simulator.Update();
			EXPECT_EQ(DrawnHalfway(walker), (fpVector2{450.0f, 0.0f})) << "no slide from where it was left";
			walker.position = {470.0f, 0.0f};
			simulator.Update();
			EXPECT_EQ(DrawnHalfway(walker), (fpVector2{460.0f, 0.0f}));
			EXPECT_EQ(Track(walker).lastStep, simulator.GetStep());
			// Three updates before the gap, three during it and two after.
			EXPECT_EQ(simulator.GetStep(), 8);
		}

		TEST_F(InterpolatedEntitySimulatorTest, DirectionsAreRecordedWithThePositions)
		{
			Entity& turner = SpawnKeptAlive();
			UpdateEveryEntity();
			turner.direction = {1.0f, 0.0f};
			simulator.Update();
			turner.direction = {0.0f, 1.0f};
			simulator.Update();
			const InterpolatedEntityFrame frame = Track(turner).Interpolate(0.5f);
			// The blend is brought back to unit length; a plain average of the two directions
			// would give 0.5 on each axis.
			EXPECT_NEAR(frame.direction.x, 0.7071068f, 1e-5f);
			EXPECT_NEAR(frame.direction.y, 0.7071068f, 1e-5f);
		}

		TEST_F(InterpolatedEntitySimulatorTest, InterpolationAloneKeepsNoEntityAlive)
		{
			Entity& kept = SpawnKeptAlive();
			EXPECT_FALSE(kept.keepAlive.Test(InterpolatedEntityComponent::ComponentTypeIndex));
			EXPECT_TRUE(kept.keepAlive.Test(CutsceneFreezeComponent::ComponentTypeIndex));
			EXPECT_EQ(kept.removalCause, 0);
			EXPECT_NE(Level().entitySystem.GetComponent<InterpolatedEntityComponent>(kept.id), nullptr);

			// The collection's simulator and this one both hear it; it dies once.
			Entity& alone = Spawn({{InterpolatedEntityComponent::ComponentTypeIndex, nullptr}});
			// Copied first, because the lookup below goes by id once the entity is already on its
			// way out.
			const EntityId id = alone.id;
			EXPECT_TRUE(alone.keepAlive.None());
			EXPECT_EQ(alone.removalCause, 2);
			EXPECT_EQ(Level().entitySystem.GetComponent<InterpolatedEntityComponent>(id), nullptr);
			// Two simulators react to the same spawn, so the removal must not be queued twice.
			EXPECT_EQ(Level().entitySystem.GetRemovalQueue().size(), 1u);
		}
	}
}
