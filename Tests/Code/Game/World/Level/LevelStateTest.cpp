/*
 * Checks the state object of a running level: its initial values, its lookups by player, patch
 * entity and tile, what it frees on destruction and how it steps its camera views. Most tests
 * build a LevelState directly, set the public members a query reads and compare the answer, often
 * from a table of cases. The fixture installs a Constants object before any state is created,
 * because a new state takes its field of view from it, and removes it afterwards. Entities are
 * spawned from definitions that the fixture owns.
 */
#include "Game/World/Level/LevelState.h"

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Engine/CellSystem.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Physics/MotionState.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Support/CountingLevelFakes.h"
#include "Support/EntitySpawner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class LevelStateTest : public test::GameComponentTypesFixture
		{
		protected:
			LevelStateTest()
			{
				// 90 degrees is 90 * pi / 180 = pi / 2, the field of view that the test of the
				// initial values expects from the camera.
				constants_.camera.fieldOfViewDegrees = 90.0f;
				Constants::Current = &constants_;
			}
			// The global pointer would otherwise outlive constants_, which goes away with the
			// fixture.
			~LevelStateTest() override { Constants::Current = nullptr; }

			// Builds a definition with the given component types. Each type gets a bit in the set
			// and a record without data; bit 0 is set as well, even for an empty list, but gets no
			// record. The reference stays valid while more definitions are added, since a deque
			// does not move its elements when it grows at the end.
			EntityDefinition& Define(std::vector<int32_t> types)
			{
				EntityDefinition& definition = definitions_.emplace_back();
				definition.components.Set(0);
				for (int32_t type : types)
				{
					definition.components.Set(type);
					definition.records.push_back({type, nullptr});
				}
				return definition;
			}

			Constants constants_;
			// Entities point at their definitions, which must not move.
			std::deque<EntityDefinition> definitions_;
		};

		TEST_F(LevelStateTest, NewStateHoldsTheInitialValues)
		{
			LevelState state;
			// A list must also point back to the entity system of this very state, so a handle
			// shared with another state would fail.
			const auto emptyListOfItsOwn = [&](const ComponentListHandle& list) {
				return list && list->Size() == 0 && list->system == &state.entitySystem;
			};
			// Tests the bucket count as a lower bound, so a map that rounds 11 up passes too. The
			// tile table is checked apart from this, as its load factor is 0.89.
			const auto map11 = [](const auto& map) {
				return map.empty() && map.GetNumBuckets() >= 11 && map.GetMaxLoadFactor() == 1.0f;
			};
			const LevelState::EnvironmentState& environment = state.environmentState;
			const CameraView& camera = state.camera;
			const LevelState::CameraViews& views = state.cameraViews;

			struct Case
			{
				const char* what;
				bool holds;
			};
			// All conditions are evaluated while the array is built, before the first expectation
			// runs. A condition that follows a pointer therefore has to test it first, as
			// emptyListOfItsOwn does.
			const Case cases[] = {
				{"no current level", state.currentLevel == nullptr},
				{"entryKind 0", state.entryKind == 0},
				{"tile map origin 0 0", state.level.origin == iVector2{0, 0}},
				{"tile map lists empty", state.level.cameraLimits.empty() && state.level.solidRects.empty() &&
											 state.level.noTeleportRects.empty() && state.level.layers.empty() &&
											 state.level.overlays.empty() && state.level.overlayEntities.empty()},
				{"foreground index -1", state.level.foregroundIndex == -1},
				{"tile map hash map", map11(state.level.spareMap)},
				{"no level definition", state.level.definition == nullptr},
				{"tile flags 0 x 0", state.tileFlags.GetWidth() == 0 && state.tileFlags.GetHeight() == 0},
				{"tile table empty", state.tileTable.empty() && state.tileTable.GetMaxLoadFactor() == 0.89f},
				{"zoom 1 and offset 0", camera.zoom == 1.0f && camera.zoomOffset == 0.0f},
				{"field of view pi/2", camera.fieldOfView == static_cast<float>(std::numbers::pi / 2)},
				{"camera position and offset 0", camera.position == fpVector2{0.0f, 0.0f} && camera.extra[0] == 0.0f &&
													 camera.extra[1] == 0.0f && camera.offset == fpVector2{0.0f, 0.0f}},
				{"visible world rect 0", camera.visibleWorldRect.x == 0.0f && camera.visibleWorldRect.y == 0.0f &&
											 camera.visibleWorldRect.width == 0.0f &&
											 camera.visibleWorldRect.height == 0.0f},
				{"camera ends with 0, 0, 1", camera.snapToPixel == 0 && camera.extraFlag == 0 && camera.extraScale == 1.0f},
				{"camera views 0", views.previousView.size == fpVector2{0.0f, 0.0f} &&
									   views.currentView.origin == fpVector2{0.0f, 0.0f} &&
									   views.currentView.fieldOfView == 0.0f},
				{"snapMark -2", views.snapMark == -2},
				{"behaviour events", map11(state.behaviorEvents)},
				{"environment request -1 -1",
					state.environmentRequest.environment == -1 && state.environmentRequest.partner == -1},
				{"environment state -1 -1 0 0 ...",
					environment.source == -1 && environment.destination == -1 && environment.current == 0 &&
						environment.partner == 0 && environment.blend == 0.0f && environment.flashDirection == 0.0f &&
						environment.flashPeriod == 0.0f && !environment.flashRepeats && environment.flashCooldown == 0.0f},
				{"no level graph or cell grid", !state.levelGraph && !state.cellSystem},
				{"no physics system or bodies", !state.physicsSystem && !state.boundsBody && !state.tileMapBody &&
													state.staticSolids.empty()},
				{"no particle handler", !state.particles},
				{"ids 0", state.playerId == 0 && state.buddyId == 0},
				{"spawn at 0 0 facing 1 0",
					state.spawnPosition == fpVector2{0.0f, 0.0f} && state.spawnDirection == fpVector2{1.0f, 0.0f}},
				{"no exit-door request", state.exitDoorRequest.directionX == 0 && state.exitDoorRequest.directionY == 0 &&
											 state.exitDoorRequest.walkTime == 0.0f && !state.exitDoorRequest.pending},
				{"hud pointers", map11(state.hudPointers)},
				{"no sequences or script graph",
					state.questPairs.empty() && state.activeSequences.empty() && !state.scriptGraph},
				{"tile lists empty",
					state.timedTileEvents.empty() && state.collisionList.empty() && state.levelList.empty()},
				{"patch entity ids", map11(state.patchEntityIds)},
				{"dirty rects empty", state.dirtyTiles.width == 0 && state.dirtyTiles.height == 0 &&
										  state.dirtyTilesSecond.width == 0 && state.dirtyTilesSecond.height == 0},
				{"alarm off", !state.alarmState.on && !state.alarmState.held && state.alarmState.remaining == 0.0f &&
								  state.alarmState.cooldown == 0.0f},
				{"overlay state -1 -1 0 0", state.overlayState.activeOverlay == -1 &&
												state.overlayState.overlayEnvironment == -1 &&
												state.overlayState.extraBits == 0 && state.overlayState.extraValue == 0.0f},
				{"no quest notices, menu fade 0", state.questList.empty() && state.menuFade == 0.0f},
				{"update list", emptyListOfItsOwn(state.updateList)},
				{"presented list", emptyListOfItsOwn(state.presentedList) && state.presentedList != state.updateList},
				{"id and request lists empty", state.forceUpdateIds.empty() && state.alwaysUpdateIds.empty() &&
												   state.audioRequests.empty() && state.rumbleRequests.empty()},
			};
			for (const Case& c : cases)
				EXPECT_TRUE(c.holds) << c.what;
		}

		TEST_F(LevelStateTest, PlayerComponentIsFoundOnlyThroughPlayerId)
		{
			LevelState state;
			test::EntitySpawner spawner(state.entitySystem);
			// Only the id is kept, as the test needs nothing else of this entity.
			const EntityId other = spawner.Spawn(Define({})).id;
			Entity& player = spawner.Spawn(Define({PlayerComponent::ComponentTypeIndex}));

			// The player entity already exists here, but spawning it does not set playerId, so
			// nothing is found.
			EXPECT_EQ(state.GetPlayerComponent(), nullptr);
			state.playerId = other;
			// An id that belongs to a living entity without the component gives null as well, not
			// a fault.
			EXPECT_EQ(state.GetPlayerComponent(), nullptr);
			state.playerId = player.id;
			PlayerComponent* found = state.GetPlayerComponent();
			ASSERT_NE(found, nullptr);
			EXPECT_EQ(found, state.entitySystem.GetComponent<PlayerComponent>(player.id));
		}

		TEST_F(LevelStateTest, PatchEntityIdsAreKeyedByNameAndId)
		{
			LevelState state;
			const mapped_const_string_ref a = InternString("a");
			const mapped_const_string_ref b = InternString("b");
			// 0 stands for "not found", here on an empty map and below for keys that were not
			// inserted.
			EXPECT_EQ(state.GetPatchEntityId({a, 1}), 0u);

			state.patchEntityIds.Insert(LevelState::NameIdKey{a, 1}, EntityId(11));
			state.patchEntityIds.Insert(LevelState::NameIdKey{a, 2}, EntityId(12));
			state.patchEntityIds.Insert(LevelState::NameIdKey{b, 1}, EntityId(13));
			EXPECT_EQ(state.patchEntityIds.size(), 3u);

			struct Case
			{
				const char* name;
				int32_t id;
				EntityId expected;
			};
			// The pair b, 2 is the telling one: both halves occur in the map, but not together, so
			// a lookup by only one half would find something. The loop interns each name again,
			// which must give a key equal to the one inserted.
			const Case cases[] = {{"a", 1, 11}, {"a", 2, 12}, {"b", 1, 13}, {"b", 2, 0}, {"c", 1, 0}, {"", 1, 0}};
			for (const Case& c : cases)
				EXPECT_EQ(state.GetPatchEntityId({InternString(c.name), c.id}), c.expected) << c.name << ", " << c.id;
		}

		TEST_F(LevelStateTest, TileQueriesFollowTheirFlagBits)
		{
			LevelState state;
			state.tileFlags.Resize({3, 2});
			// Six bytes for 3 by 2 tiles, row by row: the first three are row 0, and 0x08, 0x03
			// and 0x00 are tiles 0 1, 1 1 and 2 1. The array must be exactly as large as the grid,
			// since memcpy checks no bounds.
			const uint8_t flags[] = {0x01, 0x02, 0x04, 0x08, 0x03, 0x00};
			std::memcpy(state.tileFlags.GetCells(), flags, sizeof flags);

			struct SolidCase
			{
				int32_t x, y;
				bool solid;
			};
			// Solid means bit 0x01, alone or with others, as in the 0x03 of tile 1 1. Coordinates
			// outside the grid are not solid.
			const SolidCase solidCases[] = {{-1, 0, false}, {3, 0, false}, {0, 2, false}, {0, 0, true}, {1, 0, false},
				{1, 1, true}, {2, 1, false}};
			for (const SolidCase& c : solidCases)
				EXPECT_EQ(state.IsSolidTile(c.x, c.y), c.solid) << c.x << ", " << c.y;

			// The tile is the one under the bounds centre, not under the position.
			struct EntityCase
			{
				fpVector2 position;
				fpRect bounds;
				bool fogged, unrevealed;
			};
			// Either of 0x04 and 0x08 makes a tile fogged, and a tile is unrevealed as long as
			// 0x02 is missing. Outside the grid the answers are not fogged but unrevealed. In the
			// third case the position 100 0 lies over tile 0 0, but the centre is at 100 + 150 =
			// 250, and 250 / 120 falls in column 2. The last position does not fit an int32_t even
			// after division by 120, and still has to count as outside.
			const EntityCase entityCases[] = {
				{{60, 60}, {-10, -10, 20, 20}, false, true},	// tile 0 0: 0x01
				{{130, 10}, {0, 0, 100, 100}, false, false},	// tile 1 0: 0x02
				{{100, 0}, {150, 60, 0, 0}, true, true},		// tile 2 0: 0x04
				{{0, 120}, {0, 0, 119, 119}, true, true},		// tile 0 1: 0x08
				{{150, 150}, {0, 0, 0, 0}, false, false},		// tile 1 1: 0x03
				{{-1, 60}, {0, 0, 0, 0}, false, true},			// left of the grid
				{{60, 0}, {0, 500, 0, 0}, false, true},			// below the grid
				{{1e30f, 60}, {0, 0, 0, 0}, false, true},		// far outside
			};
			Entity entity;
			for (const EntityCase& c : entityCases)
			{
				entity.position = c.position;
				entity.bounds = c.bounds;
				EXPECT_EQ(state.IsTileFogged(entity), c.fogged) << c.position.x << ", " << c.position.y;
				EXPECT_EQ(state.IsTileUnrevealed(entity), c.unrevealed) << c.position.x << ", " << c.position.y;
			}
		}

		TEST_F(LevelStateTest, DestructionDeletesOwnedObjectsOnceAndReleasesSequences)
		{
			int handlers = 0;
			int graphs = 0;
			int sequences = 0;
			auto kept = std::make_shared<test::CountingSequence>(sequences, "WalkTo");
			std::weak_ptr<Sequence> dropped;
			// The bodies are given the addresses of these two, so they are declared outside the
			// block and outlive the state.
			MotionState still;
			fpVector2 origin;
			ObjectPool* objects = PooledObjectThreadSafe::GetPool(sizeof(PhysicalObject), 32);
			ObjectPool* rects = PooledObjectThreadSafe::GetPool(sizeof(RectShape), 32);
			// The pools are shared beyond this test, so the live counts are compared with a
			// starting value and not with zero.
			const uint32_t liveObjects = objects->GetLiveCount();
			const uint32_t liveRects = rects->GetLiveCount();
			{
				LevelState state;
				state.particles = std::make_unique<test::CountingParticleHandler>(handlers);
				state.scriptGraph = std::make_unique<test::CountingScriptGraph>(graphs);
				state.physicsSystem = std::make_unique<PhysicsSystem>(
					std::make_shared<CellSystem>(fpVector2{120.0f, 120.0f}, fpRect{0, 0, 1200, 1200}, -1.0f));
				state.tileMapBody = std::make_unique<PhysicalObject>(&still, &origin, -1);
				state.boundsBody = std::make_unique<PhysicalObject>(&still, &origin, -2);
				// Gives the body a shape of its own, so that the check on the rectangle pool has
				// something to release.
				state.boundsBody->AddBody(ShapeRef(new RectShape({0, 0, 1, 1}, false)), 0x1, 0);
				auto onlyHeld = std::make_shared<test::CountingSequence>(sequences, "Death");
				// The weak pointer has to be taken before the move below empties onlyHeld. After
				// that move the state is the sole owner, and the pointer expires when the state
				// lets go.
				dropped = onlyHeld;
				state.activeSequences = {kept, std::move(onlyHeld)};
			}
			// The closing brace above has destroyed the state. A count of 1 means that each object
			// was deleted, and not twice.
			EXPECT_EQ(handlers, 1);
			EXPECT_EQ(graphs, 1);
			EXPECT_TRUE(dropped.expired());
			// Two sequences were made, but only the one the state alone owned has ended; "kept"
			// lives on through the test's own pointer.
			EXPECT_EQ(sequences, 1);
			EXPECT_EQ(kept.use_count(), 1);
			EXPECT_EQ(objects->GetLiveCount(), liveObjects);
			EXPECT_EQ(rects->GetLiveCount(), liveRects);
		}

		TEST_F(LevelStateTest, CameraViewsSnapAfterAMarkAndBlendOtherwise)
		{
			LevelState state;
			// Origin x and 2x make both coordinates follow the step number, while size and field
			// of view stay constant and can be compared with fixed values.
			const auto view = [](float x) { return LevelState::CameraView{{x, 2 * x}, {10, 20}, 0.5f}; };
			struct Step
			{
				int32_t markBefore;
				float newX;
				float previousX, currentX;
			};
			// The initial -2 makes the first update fill both views; marks 0
			// and -1 blend; a -2 set by a zoom change snaps once more.
			const Step steps[] = {
				{-2, 1, 1, 1},
				{0, 2, 1, 2},
				{-1, 3, 2, 3},
				{-2, 4, 4, 4},
				{0, 5, 4, 5},
				{7, 6, 6, 6},
			};
			for (const Step& step : steps)
			{
				// Adds the step's new x to any failure message, since the expectations below look
				// alike for every step.
				SCOPED_TRACE(step.newX);
				// Set by hand before each step, because every update leaves the mark at 0 and the
				// next one would otherwise blend.
				state.cameraViews.snapMark = step.markBefore;
				state.UpdateCameraViews(view(step.newX));
				EXPECT_EQ(state.cameraViews.previousView.origin, view(step.previousX).origin);
				EXPECT_EQ(state.cameraViews.currentView.origin, view(step.currentX).origin);
				EXPECT_EQ(state.cameraViews.currentView.size, (fpVector2{10, 20}));
				EXPECT_EQ(state.cameraViews.currentView.fieldOfView, 0.5f);
				EXPECT_EQ(state.cameraViews.snapMark, 0);
			}
		}
	}
}
