/*
 * Exercises the overlay simulator on a small hand-built level, where an overlay's tiles replace
 * the level's own, row by row from the bottom up. A typical test edits the overlay, the level
 * tiles or the spawn records first, calls EnableOverlay, then moves time by hand with Run and
 * reads back tile codes, solid flags, queued removals, recorded spawns and change events. Elapsed
 * time picks the rows: at two rows per second, the first Run(0.5f) brings just the lowest row,
 * tile row 12. Tiles are 120 units wide, so the overlay's corner at tile (2, 3) lies at world
 * (240, 360).
 */
#include "Game/Simulators/Presentation/OverlaySimulator.h"

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Engine/Debug/DebugListMenu.h"
#include "Game/Simulators/Debug/DebugSimulator.h"
#include "Game/Core/GameEvents.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/ForegroundLiquidDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Simulators/World/LiquidSimulator.h"
#include "Game/World/Tileset.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Tile codes of the test tileset.
		constexpr uint16_t Open = 0;
		constexpr uint16_t Rock = 1;
		constexpr uint16_t Keep = 2;
		constexpr uint16_t Air = 3;
		constexpr uint8_t Solid = 0x01;

		// A level of 20 × 15 open "air" tiles and one overlay of rock over
		// columns 2 to 5 and rows 3 to 12, two rows per second; its source
		// layer "ov_source" holds the spawn records. The camera sees the
		// whole level.
		class OverlaySimulatorTest : public test::GameComponentTypesFixture
		{
		protected:
			OverlaySimulatorTest()
			{
				auto tileset = std::make_shared<Tileset>();
				// The vector index is the tile code, so four entries cover Open to Air. Open keeps
				// its default entry, without a name set here.
				tileset->tiles.resize(4);
				tileset->tiles[Rock].name = InternString("rock");
				tileset->tiles[Rock].solid = true;
				tileset->tiles[Keep].name = InternString("overlay_keep");
				tileset->tiles[Air].name = InternString("air");
				TilemapLayer& main = *Level().level.layers[0];
				main.tileset = tileset;
				// Stored row by row, 20 cells to a row; Tile and SetTile rely on this with y * 20
				// + x.
				main.cells = std::make_unique<uint16_t[]>(20 * 15);
				std::fill_n(main.cells.get(), 20 * 15, Air);

				overlay_ = std::make_shared<TilemapLayer>();
				overlay_->x = 2;
				overlay_->y = 3;
				overlay_->width = 4;
				overlay_->height = 10;
				// Four columns by ten rows: overlay cell (c, r) sits at r * 4 + c and covers level
				// tile (2 + c, 3 + r).
				overlay_->cells = std::make_unique<uint16_t[]>(40);
				std::fill_n(overlay_->cells.get(), 40, Rock);
				source_ = std::make_shared<Patchset::Layer>();
				overlay_->sources.push_back(LayerSource{nullptr, source_, {2, 3}, {}, "ov_source"});
				Level().level.overlays.push_back(overlay_);
				Level().level.overlayEntities.emplace_back(1.0f, 11);

				level_.constants.overlaySpeed = 2.0f;
				level_.levelDefinition.layerOverlays.push_back({InternString("ov_source"), 1.0f});
				level_.levelDefinition.overlayChangeSignalStart = InternString("ov_start");
				level_.levelDefinition.overlayChangeSignalEnd = InternString("ov_end");
				changed_ = GameEvents::OverlayTilesChangedEvent.Connect([this](const iRect& r) { events_.push_back(r); });
			}

			LevelState& Level() { return level_.Level(); }
			LevelState::OverlayState& State() { return Level().overlayState; }
			uint16_t Tile(int32_t x, int32_t y) { return Level().level.layers[0]->cells[std::size_t(y * 20 + x)]; }
			// The level holds the code and the solid flag apart, so both are set here. A test can
			// therefore pair Air with a solid flag and see afterwards which of the two the overlay
			// changed.
			void SetTile(int32_t x, int32_t y, uint16_t code, bool solid)
			{
				Level().level.layers[0]->cells[std::size_t(y * 20 + x)] = code;
				level_.SetSolid(x, y, x, y, solid);
			}
			bool IsSolid(int32_t x, int32_t y) { return (Level().tileFlags.Get(x, y, 0) & Solid) != 0; }
			void Run(float dt) { overlays_.Update(UpdateContext{dt, 0.0}); }
			bool Signalled(const char* name)
			{
				return level_.collection->GetScriptSimulator().signals.count(InternString(name)) != 0;
			}
			// A spawn record of the source layer in overlay row `row`.
			void Record(const char* type, fpVector2 relative, int32_t row)
			{
				// The position counts from the overlay's top left corner, while `row` is the key
				// the record is filed under; nothing here checks that they agree. They do when
				// `row` is relative.y / 120 rounded down: 1130 gives row 9.
				Patchset::CustomEntity record;
				record.definition = InternString(type);
				record.position = relative;
				source_->customEntities.push_back(record);
				// Files the record's index in customEntities, so the push has to come first. Only
				// overlay 0 gets records.
				Level().level.overlayEntities[0][row].push_back(int32_t(source_->customEntities.size() - 1));
			}
			Entity& Player(fpVector2 at, float inflation)
			{
				auto actor = std::make_shared<ActorComponentDefinition>();
				actor->overlayNoSpawnInflation = inflation;
				Entity& player = level_.Spawn(level_.Define("ov_player", {{ActorComponent::ComponentTypeIndex, actor}}), at);
				// Relative to the position: a player at (420, 1500) covers x 390 to 450 and y 1470
				// to 1530.
				player.bounds = fpRect{-30.0f, -30.0f, 60.0f, 60.0f};
				Level().playerId = player.id;
				return player;
			}

			test::TestLevelWorld level_{20, 15, false};
			std::shared_ptr<TilemapLayer> overlay_;
			std::shared_ptr<Patchset::Layer> source_;
			// Built from level_, so it must stay declared after it.
			OverlaySimulator overlays_{*level_.collection, *level_.world};
			std::vector<iRect> events_;
			// Declared last, hence destroyed before events_, the vector its callback writes to.
			EventConnection changed_;
		};

		TEST_F(OverlaySimulatorTest, RowsComeAtTheLevelsSpeedFromTheLastRowUp)
		{
			overlays_.EnableOverlay(0);
			EXPECT_EQ(State().activeOverlay, 0);
			// The start signal is raised by EnableOverlay itself, before an update has run.
			EXPECT_TRUE(Signalled("ov_start"));
			std::vector<int> rowUpdates;
			int update = 0;
			// Ten rows at two per second take about 300 updates; the limit of 1000 ends the loop
			// if the overlay never finishes.
			while (State().activeOverlay == 0 && update < 1000)
			{
				++update;
				const std::size_t before = events_.size();
				Run(1.0f / 60.0f);
				if (events_.size() != before)
					rowUpdates.push_back(update);
			}
			ASSERT_EQ(rowUpdates.size(), 10u);
			// Row i is due after (i + 1) / 2 seconds, that is at update 30, 60 and so on up to
			// 300. Adding up 1/60 in floats may shift this by one update.
			for (std::size_t i = 0; i < rowUpdates.size(); ++i)
				EXPECT_NEAR(rowUpdates[i], 30 * int(i + 1), 1) << "row " << i;
			ASSERT_EQ(events_.size(), 10u);
			EXPECT_EQ(events_.front(), (iRect{2, 12, 4, 1}));
			EXPECT_EQ(events_.back(), (iRect{2, 3, 4, 1}));
			// Ended in the update its time reached 5 s, and let its environment go.
			EXPECT_NEAR(State().extraValue, 5.0f, 1.0f / 60.0f);
			EXPECT_EQ(State().overlayEnvironment, -1);
			EXPECT_TRUE(Signalled("ov_end"));
			EXPECT_EQ(Tile(2, 3), Rock);
			EXPECT_TRUE(IsSolid(5, 12));
		}

		TEST_F(OverlaySimulatorTest, ALongUpdateReplacesEveryDueRowAndNoneBeyondTheOverlay)
		{
			Record("ov_low", {60.0f, 1130.0f}, 9);  // tile row 12
			Record("ov_high", {60.0f, 650.0f}, 5);  // tile row 8
			Record("ov_top", {60.0f, 50.0f}, 0);    // tile row 3
			overlays_.EnableOverlay(0);
			// Three seconds at two rows per second make six rows due: overlay rows 4 to 9, tile
			// rows 7 to 12. They are announced as one rectangle, not as six.
			Run(3.0f);
			ASSERT_EQ(events_.size(), 1u);
			const iRect rows{2, 7, 4, 6};
			EXPECT_EQ(events_[0], rows);
			EXPECT_EQ(Level().dirtyTiles, rows);
			EXPECT_EQ(Level().dirtyTilesSecond, rows);
			EXPECT_EQ(Tile(2, 7), Rock);
			EXPECT_EQ(Tile(2, 6), Air);
			ASSERT_EQ(level_.birth->spawns.size(), 2u);
			// In increasing row number, at the overlay's origin.
			EXPECT_EQ(level_.birth->spawns[0].type, "ov_high");
			EXPECT_EQ(level_.birth->spawns[0].position, (fpVector2{300.0f, 1010.0f}));
			EXPECT_EQ(level_.birth->spawns[1].type, "ov_low");

			Run(100.0f);
			// 200 rows would be due but only four are left, so the step ends at the overlay's top,
			// tile row 3. The dirty rectangle grows to span both updates, while the event names
			// just the new rows.
			ASSERT_EQ(events_.size(), 2u);
			EXPECT_EQ(events_[1], (iRect{2, 3, 4, 4}));
			EXPECT_EQ(Level().dirtyTiles, (iRect{2, 3, 4, 10}));
			EXPECT_EQ(State().activeOverlay, -1);
			EXPECT_EQ(Tile(2, 2), Air);
			EXPECT_EQ(level_.birth->spawns.size(), 3u);
		}

		TEST_F(OverlaySimulatorTest, RowsAtOrBelowTheLiquidTopSpawnNothingWhileTheirTilesChange)
		{
			// The definition table is a single shared instance, so the static makes the load
			// happen once per process, even if the test is repeated.
			static const bool loaded = [] {
				EXPECT_EQ(test::LoadTableFromText(DefinitionTable<ForegroundLiquidDefinition>::Instance(),
							  R"(<ForegroundLiquids><ForegroundLiquid Name="ov_pool"><Entity>ov_pool_body</Entity>
								<Direction>0;-1</Direction></ForegroundLiquid></ForegroundLiquids>)"),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
			const EntityDefinition& body = level_.Define("ov_pool_body", {});
			// Gives the liquid a real entity with the bounds it asked for. Other types get null,
			// which is enough here because the test only reads the recorded spawn requests.
			level_.birth->make = [&](mapped_const_string_ref type, const fpVector2& at, const fpRect& bounds) {
				Entity* made = nullptr;
				if (type == InternString("ov_pool_body"))
				{
					made = &level_.Spawn(body, at);
					made->bounds = bounds;
				}
				return made;
			};
			// Its surface lies in tile row 8.
			LiquidSimulator& liquids = level_.collection->GetLiquidSimulator();
			ASSERT_NE(liquids.SpawnForegroundLiquidInRect(InternString("ov_pool"), {0.0f, 1000.0f, 2400.0f, 800.0f}), 0u);
			ASSERT_FLOAT_EQ(liquids.GetHighestSurfaceY(), 1000.0f);
			// Drops what was recorded while the liquid was set up, so that the count below covers
			// the overlay's spawns alone.
			level_.birth->spawns.clear();

			Record("ov_under", {60.0f, 1130.0f}, 9);  // tile row 12
			Record("ov_surface", {60.0f, 650.0f}, 5);  // tile row 8
			Record("ov_dry", {60.0f, 530.0f}, 4);  // tile row 7
			overlays_.EnableOverlay(0);
			Run(100.0f);
			// The records lie at world y 1490, 1010 and 890. The surface at 1000 falls in row 8,
			// and the comparison is by row, so only the one in row 7 spawns.
			ASSERT_EQ(level_.birth->spawns.size(), 1u);
			EXPECT_EQ(level_.birth->spawns[0].type, "ov_dry");
			EXPECT_EQ(Tile(2, 12), Rock);
			EXPECT_EQ(Tile(5, 8), Rock);
		}

		TEST_F(OverlaySimulatorTest, SolidTilesAreHeldBackAroundThePlayer)
		{
			// The player in tile (3, 12), grown by 100 over columns 2 to 4.
			Player({420.0f, 1500.0f}, 100.0f);
			// Solid beforehand, so the checks below show that a held-back tile keeps its old code
			// but still loses its solid flag.
			for (int32_t x = 2; x <= 5; ++x)
				SetTile(x, 12, Air, true);
			// World (400, 1490), inside the player's grown bounds, which reach from x 290 to 550
			// and y 1370 to 1630.
			Record("ov_blocked", {160.0f, 1130.0f}, 9);
			overlays_.EnableOverlay(0);
			Run(0.5f);
			for (int32_t x = 2; x <= 4; ++x)
			{
				EXPECT_EQ(Tile(x, 12), Air) << x;
				EXPECT_FALSE(IsSolid(x, 12)) << x;
			}
			// Column 5 starts at x 600, past the grown edge at 550, so it is replaced as usual.
			EXPECT_EQ(Tile(5, 12), Rock);
			EXPECT_TRUE(IsSolid(5, 12));
			EXPECT_TRUE(level_.birth->spawns.empty());
		}

		TEST_F(OverlaySimulatorTest, KeptTilesKeepEverythingAndOthersLoseTheirEmbeddedObjects)
		{
			overlay_->cells[9 * 4 + 3] = Keep;    // (5, 12)
			// Code 0 in an overlay is no gap: it is written like other codes and clears the rock
			// beneath it.
			overlay_->cells[9 * 4 + 2] = Open;    // (4, 12)
			// Had the keep tile been written, code 2 and a cleared flag would show up here instead
			// of solid Air.
			SetTile(5, 12, Air, true);
			SetTile(4, 12, Rock, true);
			const EntityDefinition& decoration = level_.Define("ov_embedded", {});
			const EntityId kept = level_.Spawn(decoration, {660.0f, 1500.0f}).id;
			const EntityId ore = level_.Spawn(decoration, {300.0f, 1500.0f}).id;
			const EntityId decal = level_.Spawn(decoration, {300.0f, 1500.0f}).id;
			Level().tileEntities[12 * 20 + 5].damageEntityId = kept;
			// One object embedded as the damage entity and one as a decal. Both must be queued for
			// removal and their ids cleared from the tile, or the tile would go on naming entities
			// that are gone.
			Level().tileEntities[12 * 20 + 2] = {ore, {decal}};
			overlays_.EnableOverlay(0);
			Run(0.5f);
			EXPECT_EQ(Tile(5, 12), Air);
			EXPECT_TRUE(IsSolid(5, 12));
			EXPECT_FALSE(Level().entitySystem.IsQueuedForRemoval(kept));
			EXPECT_EQ(Level().tileEntities[12 * 20 + 5].damageEntityId, kept);
			EXPECT_EQ(Tile(4, 12), Open);
			EXPECT_FALSE(IsSolid(4, 12));
			EXPECT_TRUE(Level().entitySystem.IsQueuedForRemoval(ore));
			EXPECT_TRUE(Level().entitySystem.IsQueuedForRemoval(decal));
			EXPECT_EQ(Level().tileEntities[12 * 20 + 2].damageEntityId, 0u);
			EXPECT_TRUE(Level().tileEntities[12 * 20 + 2].decalIds.empty());
			EXPECT_EQ(Tile(2, 12), Rock);
		}

		TEST_F(OverlaySimulatorTest, CodesOutsideTheTilesetAreOpenAndTilesOutsideTheLevelAreSkipped)
		{
			overlay_->x = 18;  // columns 18 to 21: two of them beyond the level
			// Far past the four tileset entries: the code is stored as it is but counts as not
			// solid.
			overlay_->cells[9 * 4 + 0] = 999;
			SetTile(18, 12, Air, true);
			overlays_.EnableOverlay(0);
			Run(0.5f);
			EXPECT_EQ(Tile(18, 12), 999);
			EXPECT_FALSE(IsSolid(18, 12));
			EXPECT_EQ(Tile(19, 12), Rock);
			// Column 20 of row 12 would have index 12 * 20 + 20 = 260, which is tile (0, 13).
			EXPECT_EQ(Tile(0, 13), Air) << "nothing wrapped into the next row";
		}

		TEST_F(OverlaySimulatorTest, VisibleOffscreenOnlyActorsSurviveAndOthersAreRemoved)
		{
			auto actor = std::make_shared<ActorComponentDefinition>();
			actor->removedByOverlay = true;
			// With this flag, an actor that removedByOverlay would otherwise take away is spared
			// while the camera sees it.
			actor->offscreenOnly = true;
			const EntityDefinition& shy = level_.Define("ov_shy",
				{{PhysicsComponent::ComponentTypeIndex,
					 test::TestLevelWorld::Body(CollisionType::Actor, 0, {-30.0f, -30.0f, 60.0f, 60.0f})},
					{ActorComponent::ComponentTypeIndex, actor}});
			Entity& seen = level_.Spawn(shy, {420.0f, 1500.0f});
			level_.Step(1.0f / 60.0f);  // files the body
			overlays_.EnableOverlay(0);
			Run(0.5f);
			EXPECT_FALSE(Level().entitySystem.IsQueuedForRemoval(seen.id));
			EXPECT_EQ(Tile(3, 12), Air) << "its bounds are protected";
			EXPECT_EQ(Tile(2, 12), Rock);

			// Off screen, in the next row.
			Level().camera.visibleWorldRect = fpRect{5000.0f, 5000.0f, 100.0f, 100.0f};
			// World y 1380 is tile row 11, the row that the second half second brings.
			Entity& hidden = level_.Spawn(shy, {420.0f, 1380.0f});
			level_.Step(1.0f / 60.0f);
			Run(0.5f);
			EXPECT_TRUE(Level().entitySystem.IsQueuedForRemoval(hidden.id));
			EXPECT_EQ(hidden.removalCause, 1);
			// Its body goes with the removal queue, so its own tile may wait.
			EXPECT_EQ(Tile(2, 11), Rock);
			EXPECT_FALSE(Level().entitySystem.IsQueuedForRemoval(seen.id)) << "not in the row";
		}

		TEST_F(OverlaySimulatorTest, BadRequestsStartNothing)
		{
			test::LogCapture log;
			overlays_.EnableOverlay(1);
			overlays_.EnableOverlay(-1);
			// The index is read out of the label's middle part. The call returns true even though
			// "x" starts nothing.
			EXPECT_TRUE(overlays_.OnOverlaySelected("Overlay - x - ov_source"));
			EXPECT_EQ(State().activeOverlay, -1);
			EXPECT_EQ(log.Problems(),
				(std::vector<std::string>{"ERROR: Tried to enable overlay index that does not exist: 1\n",
					"ERROR: Tried to enable overlay index that does not exist: -1\n",
					"ERROR: Tried to enable overlay index that does not exist: x\n"}));

			EXPECT_TRUE(overlays_.OnOverlaySelected("Overlay - 0 - ov_source"));
			EXPECT_EQ(State().activeOverlay, 0);
			Level().level.overlays.push_back(std::make_shared<TilemapLayer>());
			overlays_.EnableOverlay(1);  // one runs: ignored, silently
			EXPECT_EQ(State().activeOverlay, 0);
			EXPECT_EQ(log.Problems().size(), 3u);
		}

		TEST_F(OverlaySimulatorTest, AnOverlayWithoutSourceLayersComplainsEveryUpdate)
		{
			test::LogCapture log;
			overlay_->sources.clear();
			overlays_.EnableOverlay(0);
			Run(1.0f);
			Run(1.0f);
			EXPECT_EQ(log.CountContaining("ERROR: Missing source layers!"), 2u);
			EXPECT_TRUE(events_.empty());
			// The overlay neither ends nor advances to a tile change; it stays active, so the
			// error comes back with the next update.
			EXPECT_EQ(State().activeOverlay, 0);
			EXPECT_EQ(Tile(2, 12), Air);
		}

		TEST_F(OverlaySimulatorTest, TheMenuListsEveryOverlayAndAPickStartsIt)
		{
			Level().level.overlays.push_back(std::make_shared<TilemapLayer>());  // no source layer
			overlays_.OpenOverlayMenu();
			auto* list = dynamic_cast<DebugListMenu*>(level_.collection->GetDebugSimulator().GetMenu());
			ASSERT_NE(list, nullptr);
			ASSERT_EQ(list->entryButtons.size(), 2u);
			// No update follows, so the empty layer is only selected and its missing cells are
			// never needed.
			list->entryButtons[1]->Activate();  // "Overlay - 1 - ": the second, nameless
			EXPECT_EQ(State().activeOverlay, 1);
		}
	}
}
