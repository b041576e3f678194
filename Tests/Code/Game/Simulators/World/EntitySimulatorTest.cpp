/*
 * Checks which entities the entity simulator lists for an update, how it changes direction and
 * position, and how the cell grid is laid out, kept up and queried. Most tests spawn entities
 * inside or far outside the camera's view, call Update and compare the listed ids. The grid tests
 * rely on the registration in a cell component matching what the grid holds, and some break that
 * link on purpose to see what the simulator does with it.
 */
#include "Code/Game/Simulators/EntityLevelFixture.h"
#include "Common/Engine/CellSystem.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Sequences/Sequence.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using EntitySimulatorTest = test::EntityLevelFixture;

		// The camera shows (0, 0, 1200, 720), grown by 100 on every side.
		constexpr fpVector2 InView{500.0f, 300.0f};
		// Outside the grown view, which ends at (1300, 820), but still inside the 6000 × 2400
		// foreground. These entities are out of sight, not out of the level.
		constexpr fpVector2 FarAway{5000.0f, 2000.0f};

		TEST_F(EntitySimulatorTest, AnEntityInViewAndAlwaysUpdatedIsListedOnceByIdInOrder)
		{
			Entity& far = *Spawn("el_always", FarAway);
			Entity& near = *Spawn("el_area", InView);
			Entity& both = *Spawn("el_area", InView);
			Entities().SetAlwaysUpdate(both, true);
			Spawn("el_area", FarAway);
			Entities().Update();
			// Each entity stands for one reason: always updated, in view, or both. The fourth has
			// neither and is missing. Ids decide the order, not the reason for being listed.
			EXPECT_EQ(Listed(), (std::vector<EntityId>{far.id, near.id, both.id}));
			EXPECT_EQ(Level().presentedList, Level().updateList);
		}

		TEST_F(EntitySimulatorTest, KilledAlwaysUpdateIdsArePrunedAtTheNextUpdate)
		{
			Entity& gone = *Spawn("el_always", FarAway);
			Entity& kept = *Spawn("el_always", FarAway);
			// The kill leaves the id in the always-update list for the moment; the next Update
			// takes it out.
			Birth().KillEntity(gone.id);
			Entities().Update();
			EXPECT_EQ(Level().alwaysUpdateIds, std::vector<EntityId>{kept.id});
			EXPECT_EQ(Listed(), std::vector<EntityId>{kept.id});
			Entities().SetAlwaysUpdate(kept, false);
			Entities().Update();
			EXPECT_TRUE(Listed().empty());
		}

		TEST_F(EntitySimulatorTest, AForcedFarEntityIsActiveForExactlyOneStep)
		{
			Entity& far = *Spawn("el_plain", FarAway);
			Entities().ForceUpdate(far);
			// Forced twice on purpose: the id must still be listed only once. Update empties the
			// forced list, which is why the second step finds nothing.
			Entities().ForceUpdate(far);
			Entities().Update();
			EXPECT_EQ(Listed(), std::vector<EntityId>{far.id});
			EXPECT_TRUE(Level().forceUpdateIds.empty());
			Entities().Update();
			EXPECT_TRUE(Listed().empty());
		}

		TEST_F(EntitySimulatorTest, ProjectilesAndThePlayerAreAlwaysListed)
		{
			Entity& shot = *Spawn("el_shot", FarAway);
			Entity& player = *Spawn("el_plain", FarAway);
			// The player is listed because of its id and not its type, since a far "el_plain" is
			// otherwise left out.
			Level().playerId = player.id;
			Entities().Update();
			EXPECT_EQ(Listed(), (std::vector<EntityId>{shot.id, player.id}));
		}

		TEST_F(EntitySimulatorTest, GlobalAlwaysUpdateListsEveryEntityAndEmptiesTheAlwaysList)
		{
			levelDefinition_.globalAlwaysUpdate = true;
			Entity& a = *Spawn("el_always", FarAway);
			Entity& b = *Spawn("el_plain", FarAway);
			Entities().Update();
			EXPECT_EQ(Listed(), (std::vector<EntityId>{a.id, b.id}));
			// With every entity listed anyway, the separate list is not needed and Update clears
			// it.
			EXPECT_TRUE(Level().alwaysUpdateIds.empty());
		}

		TEST_F(EntitySimulatorTest, DirectionsAreStoredAsUnitVectors)
		{
			struct Case
			{
				fpVector2 given;
				fpVector2 stored;
				const char* warning;
			};
			// (3, 4) has length 5 and is stored as (0.6, 0.8). A zero vector has no direction to
			// keep, so (1, 0) takes its place. A unit vector is stored as it is, and nullptr marks
			// that no warning is looked for.
			const Case cases[] = {
				{{0.0f, 0.0f}, {1.0f, 0.0f}, "Entity direction is not normalized; was=0;0"},
				{{3.0f, 4.0f}, {0.6f, 0.8f}, "Entity direction is not normalized; was=3;4"},
				{{0.0f, -1.0f}, {0.0f, -1.0f}, nullptr},
			};
			Entity& entity = *Spawn("el_box");
			for (const Case& c : cases)
			{
				Entities().SetDirection(entity, c.given);
				EXPECT_NEAR(entity.direction.x, c.stored.x, 1e-6f);
				EXPECT_NEAR(entity.direction.y, c.stored.y, 1e-6f);
				if (c.warning)
				{
					EXPECT_TRUE(log_.Contains(c.warning)) << c.warning;
				}
			}
			// The last direction is vertical, yet the bounds are still 30 wide and 10 high:
			// turning an entity does not turn its bounds.
			EXPECT_EQ(entity.bounds, (fpRect{0.0f, 0.0f, 30.0f, 10.0f}));
		}

		TEST_F(EntitySimulatorTest, MovingRefilesTheCellComponentButTheSamePointDoesNot)
		{
			Entity& entity = *Spawn("el_area", InView);
			CellComponent& cell = *entity.GetComponentIfPresent<CellComponent>();
			const CellRegistration filed = cell.registration;
			// The registration is blanked as a marker. Had SetPosition filed the entity again, it
			// would no longer be blank.
			cell.registration = CellRegistration{};
			Entities().SetPosition(entity, InView);
			EXPECT_FALSE(cell.registration.IsFiled());
			// The grid still holds the old entry, so the registration has to match it again before
			// the entity really moves.
			cell.registration = filed;

			Entities().SetPositionById(entity.id, {2000.0f, 1000.0f});
			EXPECT_EQ(entity.position, (fpVector2{2000.0f, 1000.0f}));
			EXPECT_NE(cell.registration, filed);
			EXPECT_TRUE(Level().cellSystem->CheckConsistency());
			Entities().SetPositionById(entity.id + 50, {0.0f, 0.0f});
			EXPECT_TRUE(log_.Contains("Can't find entity to set position for with id=" + std::to_string(entity.id + 50)));
		}

		TEST_F(EntitySimulatorTest, CutsceneFreezeCopiesItsEnableIntoTheEntity)
		{
			Entity& frozen = *Spawn("el_freeze");
			EXPECT_FALSE(frozen.scriptFlag);
		}

		TEST_F(EntitySimulatorTest, TheCellGridCoversTheForegroundWhereverTheLayerStands)
		{
			const CellSystem& grid = *Level().cellSystem;
			EXPECT_EQ(grid.GetOrigin(), (fpVector2{0.0f, 0.0f}));
			EXPECT_EQ(grid.GetCellSize(), (fpVector2{480.0f, 480.0f}));
			// 6000 × 2400 in cells of 480, rounded up.
			EXPECT_EQ(grid.GetColumns(), 13);
			// 2400 / 480 is exactly 5, while 6000 / 480 is 12.5 and gives the 13 columns.
			EXPECT_EQ(grid.GetRows(), 5);
			EXPECT_EQ(grid.GetMargin(), 121.0f);
		}

		TEST_F(EntitySimulatorTest, ALevelWithoutForegroundGetsAnEmptyGrid)
		{
			// The grid is made when the collection is built, so the old collection goes first,
			// then the level changes, then a new one is built on it.
			game_.collection.reset();
			Level().level.foregroundIndex = -1;
			game_.collection = std::make_unique<SimulatorCollection>(*game_.world);
			EXPECT_EQ(Level().cellSystem->GetColumns(), 0);
			EXPECT_EQ(Level().cellSystem->GetRows(), 0);
		}

		TEST_F(EntitySimulatorTest, RemovingANeverFiledCellComponentLeavesTheGridAlone)
		{
			Entity& entity = *Spawn("el_area", InView);
			CellComponent& cell = *entity.GetComponentIfPresent<CellComponent>();
			// Taking the component out of the grid and blanking its registration leaves it as if
			// it had never been filed. The kill below must then not try to remove it from a cell.
			Level().cellSystem->RemoveObject(cell);
			cell.registration = CellRegistration{};
			Entity& other = *Spawn("el_area", InView);
			Birth().KillEntity(entity.id);
			EXPECT_TRUE(Level().cellSystem->CheckConsistency());
			Cells().entityResults.clear();
			EXPECT_TRUE(Cells().QueryEntities({0.0f, 0.0f, 1200.0f, 720.0f}));
			EXPECT_EQ(Cells().entityResults, std::vector<Entity*>{&other});
		}

		TEST_F(EntitySimulatorTest, QueriesSkipBodiesWhoseOwnerIsGone)
		{
			Entity& box = *Spawn("el_box", InView);
			Entity* record = box.GetComponentIfPresent<PhysicsComponent>()->owner;
			box.GetComponentIfPresent<PhysicsComponent>()->owner = nullptr;
			Cells().entityResults.clear();
			EXPECT_FALSE(Cells().QueryEntities({0.0f, 0.0f, 1200.0f, 720.0f}));
			EXPECT_TRUE(Cells().entityResults.empty());
			// With the owner back, the same query finds the body, so only the missing owner had
			// hidden it.
			System().GetComponent<PhysicsComponent>(box.id)->owner = record;
			EXPECT_TRUE(Cells().QueryEntities({0.0f, 0.0f, 1200.0f, 720.0f}));
		}

		TEST_F(EntitySimulatorTest, AnEmptySequenceListHasNoRunningSequence)
		{
			EXPECT_FALSE(HasRunningSequence({}));
			auto done = std::make_shared<Sequence>();
			done->done = true;
			// A new sequence is not done, which is all it takes to count as running.
			auto running = std::make_shared<Sequence>();
			EXPECT_FALSE(HasRunningSequence({done}));
			EXPECT_TRUE(HasRunningSequence({done, running}));
		}
	}
}
