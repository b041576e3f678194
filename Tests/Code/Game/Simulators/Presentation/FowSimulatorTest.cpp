/*
 * Exercises the fog-of-war simulator against a small tile grid and compares the flag bits it
 * leaves there with drawn maps. A player's tile drives the map reveal through Update, while Reveal
 * and RevealDugTile start the fill that marks tiles seen, uncovers hidden regions and sets off
 * secret-area markers. The resulting flags are then turned into mask bytes, first in plain memory
 * and later as textures read back from OpenGL. Fixtures share one level and one set of constants,
 * so each test sets the visibility range before it makes the simulator, which keeps its radius
 * until upgrades change.
 */
#include "Game/Simulators/Presentation/FowSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Thread/Thread.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/SecretAreaNotificationComponent.h"
#include "Game/State/Persistent.h"
#include "Support/AllocationWatch.h"
#include "Support/DefinitionParsing.h"
#include "Support/GLTestContext.h"
#include "Support/SimulatorFakes.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		mapped_const_string_ref N(const char* name) { return InternString(name); }

		// The visibility upgrade's four tiers carry the values whose rounding
		// matters; the detector is a plain upgrade.
		void LoadUpgrades()
		{
			// The upgrade table is a process-wide instance, so the static's initialiser fills it
			// on the first fixture and later fixtures skip the parse.
			static const bool loaded = [] {
				// Loading returns a list of strings; comparing it with an empty list makes
				// whatever the loader reports show up in the failure text. Tiers count from 1 in
				// the tests, so tier 3 is the value 1.85.
				EXPECT_EQ(test::LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
					<Upgrade Name="minimap.increased_visibility">
						<Tier><Value>2.0</Value></Tier><Tier><Value>1.95</Value></Tier>
						<Tier><Value>1.85</Value></Tier><Tier><Value>1.9</Value></Tier></Upgrade>
					<Upgrade Name="minimap.mineral_detector"><Tier><Value>1</Value></Tier></Upgrade>
					</UpgradeDefinitions>)"),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
		}

		class FowSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			FowSimulatorTest()
			{
				LoadUpgrades();
				// The 81 tiles are what the full-grid counts below rely on; a test needing another
				// shape resizes the grid before it makes its simulator.
				Level().tileFlags.Resize({9, 9});
			}

			std::unique_ptr<FowSimulator> MakeFow() { return std::make_unique<FowSimulator>(Collection(), World()); }

			// The player, its bounds centred on the tile.
			Entity& PlacePlayer(iVector2 tile)
			{
				// Tiles are 120 units wide. The bounds reach from 80 above the position down to
				// it, so their centre is 40 above; the offset of 100 puts that centre 60 into the
				// tile. For tile (4, 4) the position is (540, 580) and the centre (540, 540).
				Entity& player = Spawn({}, {1.0f, 0.0f}, [tile](Entity& e) {
					e.position = {120.0f * float(tile.x) + 60.0f, 120.0f * float(tile.y) + 100.0f};
					e.bounds = {-20.0f, -80.0f, 40.0f, 80.0f};
				});
				Level().playerId = player.id;
				return player;
			}

			static void MovePlayer(Entity& player, iVector2 tile)
			{
				// Must use the same offsets as PlacePlayer, or the centre of the bounds would
				// leave the middle of the tile.
				player.position = {120.0f * float(tile.x) + 60.0f, 120.0f * float(tile.y) + 100.0f};
			}

			// Rows of the level: '#' solid, '.' open, 'E' open hidden-enter,
			// 'F' solid hidden-fow, 'f' open hidden-fow, 'S' open and seen.
			void Load(const std::vector<std::string>& rows)
			{
				ByteGrid& grid = Level().tileFlags;
				// The width comes from the first row, so there must be at least one row and all
				// must be equally long: a longer row would spill into the next, a shorter one
				// would leave its last cells unwritten.
				grid.Resize({int32_t(rows[0].size()), int32_t(rows.size())});
				for (std::size_t y = 0; y < rows.size(); ++y)
					for (std::size_t x = 0; x < rows[y].size(); ++x)
					{
						const char c = rows[y][x];
						uint8_t flags = 0;
						if (c == '#' || c == 'F')
							flags |= TileFlags::Solid;
						if (c == 'E')
							flags |= TileFlags::HiddenEnter;
						if (c == 'F' || c == 'f')
							flags |= TileFlags::HiddenFow;
						if (c == 'S')
							flags |= TileFlags::Seen;
						grid.GetCells()[x + y * rows[y].size()] = flags;
					}
			}

			// One character per tile: the bit set 'x', clear '.'.
			std::vector<std::string> Bits(uint8_t bit) const
			{
				// The cast lets this const helper reach the level through the non-const accessor;
				// the grid is only read.
				const ByteGrid& grid = const_cast<FowSimulatorTest*>(this)->Level().tileFlags;
				std::vector<std::string> rows;
				for (int32_t y = 0; y < grid.GetHeight(); ++y)
				{
					std::string row;
					for (int32_t x = 0; x < grid.GetWidth(); ++x)
						row += (grid.Get(x, y, 0) & bit) ? 'x' : '.';
					rows.push_back(row);
				}
				return rows;
			}

			int CountBits(uint8_t bit) const
			{
				int count = 0;
				for (const std::string& row : Bits(bit))
					for (char c : row)
						count += c == 'x';
				return count;
			}

			void SetVisibilityTier(int32_t tier) { game_.persistent->upgrades.SetTier(N("minimap.increased_visibility"), tier, true); }
		};

		// Range 1 gives a plus of 5 tiles. Range 2 gives the 5 by 5 square without its corners, 25
		// - 4 = 21, so an offset of (2, 1) belongs to the disc and (2, 2) does not.
		TEST_F(FowSimulatorTest, TheRevealDiscCoversTheOffsetsWithinTheLimit)
		{
			struct Case
			{
				int32_t range;
				int expected;
			};
			for (const Case& c : {Case{0, 1}, Case{1, 5}, Case{2, 21}})
			{
				// The Visited mark of the previous round would keep the disc from being applied
				// again on tile (4, 4).
				Level().tileFlags.Fill(0);
				game_.constants.mapBaseVisibilityRange = c.range;
				auto fow = MakeFow();
				Entity& player = PlacePlayer({4, 4});
				fow->Update();
				EXPECT_EQ(CountBits(TileFlags::MapRevealed), c.expected) << "range " << c.range;
				EXPECT_EQ(Bits(TileFlags::Visited)[4], "....x....");
				// Killing marks the player and flushing takes it out, so the next round starts
				// with a single new player.
				Collection().GetBirthSimulator().KillEntity(player.id);
				Level().entitySystem.FlushRemovedEntities();
			}
		}

		// With a base of 1, tier 2 gives 1.95 + 0.1 = 2.05, cut to 2, radius 3. Tier 3 gives 1.85
		// + 0.1 = 1.95, cut to 1, radius 2.
		TEST_F(FowSimulatorTest, UpgradeValuesAddTheirIntegerPartAfterTheTenth)
		{
			struct Case
			{
				int32_t tier;
				int32_t radius;
			};
			game_.constants.mapBaseVisibilityRange = 1;
			auto fow = MakeFow();
			EXPECT_EQ(fow->GetRadius(), 1);
			// 2.0, 1.95, 1.85 and 1.9: single-precision 1.9 plus 0.1 stays below 2.
			for (const Case& c : {Case{1, 3}, Case{2, 3}, Case{3, 2}, Case{4, 2}})
			{
				SetVisibilityTier(c.tier);
				// The simulator has to exist before this: it hears the event and works out its
				// radius again from the tier just set.
				GameEvents::UpgradesChangedEvent.Fire();
				EXPECT_EQ(fow->GetRadius(), c.radius) << "tier " << c.tier;
			}
		}

		// A visited tile does not get the disc a second time, so after the radius grows the marks
		// have to go for walked tiles to be revealed at the wider range. A shrinking or equal
		// radius has nothing to add.
		TEST_F(FowSimulatorTest, OnlyAGrowingRadiusFromAboveZeroClearsTheVisitedMarks)
		{
			struct Case
			{
				int32_t from;
				int32_t to;
				bool cleared;
			};
			for (const Case& c : {Case{1, 2, true}, Case{2, 1, false}, Case{0, 2, false}, Case{1, 1, false}})
			{
				game_.constants.mapBaseVisibilityRange = c.from;
				// Made while the constant still holds the old range, so the simulator has a radius
				// to compare with when the handler runs.
				auto fow = MakeFow();
				Level().tileFlags.Fill(TileFlags::Visited | TileFlags::Seen);
				game_.constants.mapBaseVisibilityRange = c.to;
				fow->OnUpgradesChanged();
				EXPECT_EQ(CountBits(TileFlags::Visited), c.cleared ? 0 : 81) << c.from << " to " << c.to;
				EXPECT_EQ(CountBits(TileFlags::Seen), 81) << "only the visited mark goes";
			}
		}

		TEST_F(FowSimulatorTest, AStandingPlayerAppliesTheDiscOnce)
		{
			game_.constants.mapBaseVisibilityRange = 1;
			auto fow = MakeFow();
			Entity& player = PlacePlayer({4, 4});
			fow->Update();
			ASSERT_EQ(CountBits(TileFlags::MapRevealed), 5);
			// Overwrites the whole flag byte, dropping MapRevealed but keeping Visited, so a
			// revealed tile counted below can come only from the second Update.
			Level().tileFlags.Fill(TileFlags::Visited | TileFlags::Seen);
			fow->Update();
			EXPECT_EQ(CountBits(TileFlags::MapRevealed), 0) << "the visited tile is not revealed again";
			// A step onto an unvisited tile applies the disc there.
			Level().tileFlags.ClearBits({5, 4}, TileFlags::Visited);
			MovePlayer(player, {5, 4});
			fow->Update();
			EXPECT_EQ(CountBits(TileFlags::MapRevealed), 5);
		}

		TEST_F(FowSimulatorTest, NothingIsWrittenOutsideTheGridOrWithoutAPlayer)
		{
			game_.constants.mapBaseVisibilityRange = 2;
			auto fow = MakeFow();
			fow->Update();
			EXPECT_EQ(CountBits(0xFF), 0) << "no player: nothing revealed";
			EXPECT_EQ(Level().dirtyTilesSecond.width, 0);

			// The bounds centre lies at x = -300, left of the grid. A column of -3 must not be
			// wrapped or clamped into a valid cell.
			Entity& player = PlacePlayer({-3, 4});
			fow->Update();
			EXPECT_EQ(CountBits(0xFF), 0) << "a player beside the level reveals nothing";
			// In the corner only the part of the disc inside the grid is written.
			MovePlayer(player, {0, 0});
			Level().tileFlags.Fill(TileFlags::Solid);
			fow->Update();
			// One quadrant of the range 2 disc: the 3 by 3 tiles from (0, 0) to (2, 2) without the
			// corner (2, 2).
			EXPECT_EQ(CountBits(TileFlags::MapRevealed), 8);
		}

		// The fill runs down the left column, along row 4 and up column 3, going round the
		// hidden-enter tiles in column 2. The one at (4, 4) blocks the way to the right, and (6,
		// 1) shows as seen just because it was loaded that way.
		TEST_F(FowSimulatorTest, TheSeenFillStopsAtSolidSeenAndHiddenEnterTiles)
		{
			Load({
				"#########",
				"#...#.S.#",
				"#.E.#...#",
				"#.E.#####",
				"#...E...#",
				"#########",
			});
			auto fow = MakeFow();
			fow->Reveal(1, 1);
			EXPECT_EQ(Bits(TileFlags::Seen), (std::vector<std::string>{
												   ".........",
												   ".xxx..x..",
												   ".x.x.....",
												   ".x.x.....",
												   ".xxx.....",
												   ".........",
											   }));
			// Seen tiles go to the map-change rectangle only.
			EXPECT_EQ(Level().dirtyTilesSecond.x, 1);
			// The rectangle spans columns 1 to 3 and rows 1 to 4, the tiles newly marked. The tile
			// loaded as seen at (6, 1) did not change and does not widen it.
			EXPECT_EQ(Level().dirtyTilesSecond.y, 1);
			EXPECT_EQ(Level().dirtyTilesSecond.width, 3);
			EXPECT_EQ(Level().dirtyTilesSecond.height, 4);
			EXPECT_EQ(Level().dirtyTiles.width, 0);
		}

		// The fill meets the region at (3, 1). Clearing spreads over all five connected hidden
		// tiles, solid or open, down to (4, 4), but their Solid bits stay, so the right-hand room
		// and the open tile at the bottom remain unseen.
		TEST_F(FowSimulatorTest, TouchingAHiddenFowRegionUncoversItWithoutPassingThrough)
		{
			Load({
				"#######",
				"#..F..#",
				"#..F..#",
				"###FF##",
				"####f##",
				"#######",
			});
			auto fow = MakeFow();
			fow->Reveal(1, 1);
			EXPECT_EQ(CountBits(TileFlags::HiddenFow), 0) << "the whole connected region is uncovered";
			EXPECT_EQ(Bits(TileFlags::Seen)[1], ".xx....") << "the solid region still stops the fill";
			EXPECT_EQ(Bits(TileFlags::Seen)[4], ".......");
			// The uncovered tiles go to both rectangles.
			EXPECT_EQ(Level().dirtyTiles.x, 3);
			// The region covers columns 3 to 4 and rows 1 to 4, hence 2 wide and 4 high.
			EXPECT_EQ(Level().dirtyTiles.y, 1);
			EXPECT_EQ(Level().dirtyTiles.width, 2);
			EXPECT_EQ(Level().dirtyTiles.height, 4);
		}

		// The player's tile (3, 2) joins the three hidden tiles above it. The bits must be cleared
		// before the fill starts, since hidden-enter tiles stop it; after that it reaches both
		// ends of row 1 within the same Update.
		TEST_F(FowSimulatorTest, StandingInAHiddenEnterRegionUncoversItAtOnce)
		{
			Load({
				"#######",
				"#.EEE.#",
				"#.#E#.#",
				"#######",
			});
			auto fow = MakeFow();
			PlacePlayer({3, 2});
			fow->Update();
			EXPECT_EQ(CountBits(TileFlags::HiddenEnter), 0);
			EXPECT_EQ(Bits(TileFlags::Seen)[1], ".xxxxx.") << "and the fill then flows through it";
		}

		TEST_F(FowSimulatorTest, ADugTileFillsOnlyNextToASeenTile)
		{
			Load({
				"#####",
				"#S#.#",
				"#...#",
				"#####",
			});
			auto fow = MakeFow();
			// The tiles around (3, 2) are solid or open but unseen, so the grid keeps its one
			// loaded mark.
			fow->RevealDugTile(3, 2);
			EXPECT_EQ(CountBits(TileFlags::Seen), 1) << "no seen neighbour: nothing";
			// Tile (1, 2) lies under the seen tile (1, 1), so the fill starts and runs along row
			// 2, then up to (3, 1).
			fow->RevealDugTile(1, 2);
			EXPECT_EQ(Bits(TileFlags::Seen), (std::vector<std::string>{".....", ".x.x.", ".xxx.", "....."}));
		}

		class FowSecretAreaTest : public FowSimulatorTest
		{
		protected:
			FowSecretAreaTest()
			{
				Thread::Init();
				// The member's initialiser has already run when this body starts, so the handler
				// exists although it is declared further down. Sharing it lets the tests read what
				// was recorded.
				World().hud.bannerHandler = banners;
				Load({
					"#####",
					"#...#",
					"#####",
				});
			}

			Entity& AddMarker(iVector2 tile, bool showBanner, const char* sound)
			{
				auto definition = std::make_shared<SecretAreaNotificationComponentDefinition>();
				definition->showBanner = showBanner;
				definition->playSound = sound ? N(sound) : mapped_const_string_ref();
				return Spawn({{SecretAreaNotificationComponent::ComponentTypeIndex, definition}}, {1.0f, 0.0f},
					[tile](Entity& e) {
						// The bounds run from 10 to 110 within a 120 unit tile, so a marker
						// touches no neighbouring tile and depends on the Seen bit of its own.
						e.position = {120.0f * float(tile.x), 120.0f * float(tile.y)};
						e.bounds = {10.0f, 10.0f, 100.0f, 100.0f};
					});
			}

			std::shared_ptr<test::RecordingBannerHandler> banners = std::make_shared<test::RecordingBannerHandler>();
		};

		// The markers in the open tiles are both removed once seen, even the quiet one that asks
		// for neither banner nor sound. The third sits in the wall at (0, 1), which the fill does
		// not mark, so it stays.
		TEST_F(FowSecretAreaTest, ASeenSecretAreaIsAnnouncedOnceAndRemoved)
		{
			auto fow = MakeFow();
			Entity& loud = AddMarker({3, 1}, true, "sa_chime");
			Entity& quiet = AddMarker({2, 1}, false, nullptr);
			Entity& hidden = AddMarker({0, 1}, true, "sa_other");
			// Drops requests left from the set-up, so the count below covers the reveal alone.
			Level().audioRequests.clear();
			fow->Reveal(1, 1);
			ASSERT_EQ(banners->keyedBanners.size(), 1u);
			EXPECT_EQ(banners->keyedBanners[0].definition, "banner_secret");
			EXPECT_EQ(banners->keyedBanners[0].headerKey, "banner_secret_header");
			EXPECT_EQ(banners->keyedBanners[0].headerArgument, "");
			EXPECT_EQ(banners->keyedBanners[0].textKey, "");
			EXPECT_EQ(banners->keyedBanners[0].textArgument, "");
			EXPECT_EQ(banners->keyedBanners[0].icon, "");
			ASSERT_EQ(Level().audioRequests.size(), 1u);
			EXPECT_EQ(Level().audioRequests[0].cue.ToStdString(), "sa_chime");
			EXPECT_EQ(Level().audioRequests[0].positional, 0);
			EXPECT_EQ(Level().audioRequests[0].volume, 1.0f);
			EXPECT_EQ(Level().audioRequests[0].pitch, 1.0f);
			EXPECT_EQ(loud.removalCause, 2);
			EXPECT_EQ(quiet.removalCause, 2);
			EXPECT_EQ(hidden.removalCause, 0) << "its tile is not seen";

			// Both seen markers are already marked for removal, so a second check must not
			// announce them again.
			fow->CheckSecretAreas();
			EXPECT_EQ(banners->keyedBanners.size(), 1u) << "announced once";
			EXPECT_EQ(Level().audioRequests.size(), 1u);
		}

		// The flags are written on the calling thread, but banners and entity removal are held
		// back until OnLevelEntered runs on the main thread.
		TEST_F(FowSecretAreaTest, ARevealOnTheWorkerWaitsForTheLevelEntry)
		{
			auto fow = MakeFow();
			Entity& marker = AddMarker({2, 1}, true, nullptr);
			std::thread worker([&] { fow->Reveal(1, 1); });
			// Joining first makes the worker's writes visible here and keeps the checks from
			// racing with them.
			worker.join();
			EXPECT_EQ(CountBits(TileFlags::Seen), 3);
			EXPECT_TRUE(banners->keyedBanners.empty());
			EXPECT_EQ(marker.removalCause, 0);
			fow->OnLevelEntered();
			EXPECT_EQ(banners->keyedBanners.size(), 1u);
			EXPECT_EQ(marker.removalCause, 2);
		}

		// The first fill lets the work buffers grow to the size that 262144 tiles need; the second
		// must manage with what is already there. A call per tile would also risk running out of
		// stack at this size.
		TEST_F(FowSimulatorTest, ALargeOpenCaveFillsWithoutRecursionOrNewAllocations)
		{
			Level().tileFlags.Resize({512, 512});
			auto fow = MakeFow();
			fow->Reveal(256, 256);
			ASSERT_EQ(CountBits(TileFlags::Seen), 512 * 512);
			// The start tile has to be unseen again, or the second fill would stop at once and the
			// allocation check would prove nothing.
			Level().tileFlags.Fill(0);
			if (!test::AllocationWatch::Available())
				GTEST_SKIP() << "allocations are only watched in the sanitizer builds";
			test::AllocationWatch watch;
			fow->Reveal(256, 256);
			EXPECT_EQ(watch.Count(), 0u);
			EXPECT_EQ(CountBits(TileFlags::Seen), 512 * 512);
		}

		// The two differ on exact powers: above 32 comes 64, while not below 32 is 32 itself. The
		// first sizes the minimap window, the second the mask rows. Zero still gives 1, so a size
		// is never 0.
		TEST(FowMaskTest, PowersOfTwo)
		{
			EXPECT_EQ(FowSimulator::PowerAbove(22), 32);
			EXPECT_EQ(FowSimulator::PowerAbove(23), 32);
			EXPECT_EQ(FowSimulator::PowerAbove(31), 32);
			EXPECT_EQ(FowSimulator::PowerAbove(32), 64);
			EXPECT_EQ(FowSimulator::PowerNotBelow(32), 32);
			EXPECT_EQ(FowSimulator::PowerNotBelow(33), 64);
			EXPECT_EQ(FowSimulator::PowerNotBelow(0), 1);
		}

		// A row is padded to a power of two, so 3 tiles take 4 bytes and cell 5, tile (2, 1),
		// lands at byte 6. It stays 0 because Seen and Visited alone do not show on the map.
		TEST(FowMaskTest, PixelsShowRevealedTilesAndMineralsOnlyWithTheDetector)
		{
			ByteGrid grid;
			grid.Resize({3, 2});
			grid.GetCells()[0] = TileFlags::MapRevealed;
			grid.GetCells()[1] = TileFlags::Mineral | TileFlags::Solid;
			grid.GetCells()[5] = TileFlags::Seen | TileFlags::Visited;
			std::vector<uint8_t> pixels;
			ASSERT_TRUE(FowSimulator::FillFowMask(&grid, nullptr, iRect{0, 0, 3, 2}, false, pixels));
			EXPECT_EQ(pixels, (std::vector<uint8_t>{255, 0, 0, 0, 0, 0, 0, 0})) << "4 wide, 2 high";
			ASSERT_TRUE(FowSimulator::FillFowMask(&grid, nullptr, iRect{0, 0, 3, 2}, true, pixels));
			EXPECT_EQ(pixels, (std::vector<uint8_t>{255, 255, 0, 0, 0, 0, 0, 0}));
			// A window reaching past the grid reads 0 there.
			ASSERT_TRUE(FowSimulator::FillFowMask(&grid, nullptr, iRect{-1, 0, 2, 1}, false, pixels));
			EXPECT_EQ(pixels, (std::vector<uint8_t>{0, 255}));

			// Each refused call lacks something: a grid with no cells, a window with no area, or
			// any source at all.
			ByteGrid empty;
			EXPECT_FALSE(FowSimulator::FillFowMask(&empty, nullptr, iRect{0, 0, 3, 2}, false, pixels));
			std::vector<iVector2> points;
			EXPECT_FALSE(FowSimulator::FillFowMask(nullptr, &points, iRect{0, 0, 0, 0}, false, pixels));
			EXPECT_FALSE(FowSimulator::FillFowMask(nullptr, nullptr, iRect{0, 0, 3, 2}, false, pixels));
		}

		TEST(FowMaskTest, PointsRevealTilesCloserThanSix)
		{
			const std::vector<iVector2> points{{10, 10}};
			std::vector<uint8_t> pixels;
			ASSERT_TRUE(FowSimulator::FillFowMask(nullptr, &points, iRect{0, 0, 20, 20}, false, pixels));
			// The stride is 32 and not 20, because the window's width is rounded up to a power of
			// two.
			auto at = [&](int x, int y) { return pixels[std::size_t(x) + std::size_t(y) * 32]; };
			EXPECT_EQ(at(10, 10), 255);
			EXPECT_EQ(at(15, 10), 255);
			EXPECT_EQ(at(16, 10), 0) << "distance 6 is not closer than 6";
			EXPECT_EQ(at(4, 10), 0);
			EXPECT_EQ(at(14, 14), 255) << "16 + 16 = 32 lies inside";
			EXPECT_EQ(at(15, 14), 0) << "25 + 16 = 41 does not";
		}

		// The window's spare room is halved to place it round the view: (32 - 22) / 2 = 5 gives x
		// = 50 - 5 = 45, and (64 - 23) / 2 = 20 in whole numbers gives y = 40 - 20 = 20. The first
		// call has no older window, so it returns the new origin directly.
		TEST_F(FowSimulatorTest, TheMinimapWindowFollowsTheViewOneFrameLate)
		{
			Level().tileFlags.Resize({200, 100});
			auto fow = MakeFow();
			// 22 + 9 = 31 gives 32, 23 + 9 = 32 gives 64: strictly above.
			EXPECT_EQ(fow->UpdateMinimapWindow({50, 40}, {22, 23}), (iVector2{45, 20}));
			EXPECT_EQ(fow->GetWindow().width, 32);
			EXPECT_EQ(fow->GetWindow().height, 64);
			// A move inside the window changes nothing.
			EXPECT_EQ(fow->UpdateMinimapWindow({52, 41}, {22, 23}), (iVector2{45, 20}));
			// A move out of it re-centres, but hands out the old origin once.
			EXPECT_EQ(fow->UpdateMinimapWindow({80, 41}, {22, 23}), (iVector2{45, 20}));
			// The view now spans 80 to 102 and leaves the window's 45 to 77, so x becomes 80 - 5 =
			// 75.
			EXPECT_EQ(fow->GetWindow().x, 75);
			EXPECT_EQ(fow->GetWindow().y, 21);
			EXPECT_EQ(fow->UpdateMinimapWindow({80, 41}, {22, 23}), (iVector2{75, 21}));
			// Near the edge the window stays inside the level.
			fow->UpdateMinimapWindow({190, 90}, {22, 23});
			// Centring would give (185, 70); both are pulled back so that the last column and row
			// still fit.
			EXPECT_EQ(fow->GetWindow().x, 200 - 32);
			EXPECT_EQ(fow->GetWindow().y, 100 - 64);
		}

		TEST_F(FowSimulatorTest, ANarrowLevelLimitsTheWindowButNotThePitch)
		{
			Level().tileFlags.Resize({20, 100});
			auto fow = MakeFow();
			EXPECT_EQ(fow->UpdateMinimapWindow({0, 10}, {22, 23}), (iVector2{0, 0}));
			// The level caps the width at 20, yet the mask rows are still padded to 32 bytes, so
			// the buffer holds 32 × 64.
			EXPECT_EQ(fow->GetWindow().width, 20);
			std::vector<uint8_t> pixels;
			ASSERT_TRUE(FowSimulator::FillFowMask(&Level().tileFlags, nullptr, fow->GetWindow(), false, pixels));
			EXPECT_EQ(pixels.size(), std::size_t(32 * 64));
		}

		TEST_F(FowSimulatorTest, LevelMapDirtiness)
		{
			auto fow = MakeFow();
			const mapped_const_string_ref current = game_.persistent->level;
			EXPECT_TRUE(fow->IsLevelMapDirty(current)) << "a new collection starts dirty";
			EXPECT_FALSE(fow->IsLevelMapDirty(mapped_const_string_ref()));
			EXPECT_FALSE(fow->IsLevelMapDirty(N("fw_other")));
			fow->SetLevelMapDirty(current, false);
			fow->GetMapPoints(N("fw_other")).push_back({1, 2});
			// No point is added for the current level, yet the clearing below must leave it dirty
			// along with the other one.
			fow->GetMapPoints(current);
			fow->ClearMapPoints();
			EXPECT_TRUE(fow->IsLevelMapDirty(current));
			EXPECT_TRUE(fow->IsLevelMapDirty(N("fw_other")));
			EXPECT_TRUE(fow->GetMapPoints(N("fw_other")).empty());
			// Newly revealed map tiles make the current level dirty again.
			fow->SetLevelMapDirty(current, false);
			PlacePlayer({1, 1});
			fow->Update();
			EXPECT_TRUE(fow->IsLevelMapDirty(current));
		}

		// The uploads: the masks become intensity textures read back through
		// OpenGL.
		class FowTextureTest : public FowSimulatorTest
		{
		protected:
			static std::vector<uint8_t> Luminance(const Texture& texture)
			{
				// The masks are single-channel, so red carries the whole value; the result is one
				// byte per pixel, row by row.
				std::vector<uint8_t> values;
				for (const test::Rgba& pixel : test::GLTestContext::ReadTexture(texture.physical->glName))
					values.push_back(pixel.r);
				return values;
			}

			FowTextureTest() { Thread::Init(); }

			// As a fixture member the context outlives the simulator and the textures, which are
			// locals of the test bodies.
			test::GLTestContext gl;
		};

		TEST_F(FowTextureTest, TheMinimapHandsOutThePreviousTextureForOneFrame)
		{
			Level().tileFlags.Resize({8, 4});
			auto fow = MakeFow();
			EXPECT_TRUE(fow->GetMinimapTexture().IsEmpty()) << "no window yet";
			fow->UpdateMinimapWindow({0, 0}, {2, 2});
			const Texture first = fow->GetMinimapTexture();
			ASSERT_FALSE(first.IsEmpty());
			// 2 + 9 = 11 asks for 16 tiles each way, but the level caps the window at 8 by 4, both
			// already powers of two.
			EXPECT_EQ(first.physical->pixelSize, (iVector2{8, 4}));
			EXPECT_EQ(Luminance(first), std::vector<uint8_t>(32, 0));
			EXPECT_FALSE(fow->IsMinimapDirty());

			PlacePlayer({1, 1});
			fow->Update();
			EXPECT_TRUE(fow->IsMinimapDirty());
			// This call does the rebuild yet returns the old texture, matching the window origin
			// that also lags one frame; the next call returns the new one.
			EXPECT_EQ(fow->GetMinimapTexture().physical, first.physical) << "the rebuild shows a frame late";
			const Texture second = fow->GetMinimapTexture();
			EXPECT_NE(second.physical, first.physical);
			EXPECT_EQ(Luminance(second)[1 + 1 * 8], 255);

			// The detector changes what is shown: a rebuild.
			Level().tileFlags.GetCells()[5] |= TileFlags::Mineral;
			game_.persistent->upgrades.SetTier(N("minimap.mineral_detector"), 1, true);
			EXPECT_EQ(fow->GetMinimapTexture().physical, second.physical);
			EXPECT_EQ(Luminance(fow->GetMinimapTexture())[5], 255);
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}

		TEST_F(FowTextureTest, TheWorldMapMaskComesFromTheStoredGridFakeOrPoints)
		{
			auto fow = MakeFow();
			// A stored grid of a level visited before.
			ByteGrid& stored = game_.persistent->GetLevelData("fw_visited").exploredMask;
			stored.Resize({4, 2});
			stored.GetCells()[3] = TileFlags::MapRevealed;
			const Texture visited = fow->GetLevelMapTexture(N("fw_visited"), {4, 2});
			ASSERT_FALSE(visited.IsEmpty());
			EXPECT_EQ(Luminance(visited), (std::vector<uint8_t>{0, 0, 0, 255, 0, 0, 0, 0}));
			EXPECT_EQ(fow->GetLevelMapTexture(N("fw_visited"), {4, 2}).physical, visited.physical) << "cached";

			// Never visited: from the points alone, else nothing.
			EXPECT_TRUE(fow->GetLevelMapTexture(N("fw_unknown"), {16, 16}).IsEmpty());
			fow->GetMapPoints(N("fw_unknown")).push_back({0, 0});
			// The point was added through a reference, so the level is marked dirty by hand to
			// have its mask built again.
			fow->SetLevelMapDirty(N("fw_unknown"), true);
			const Texture pointed = fow->GetLevelMapTexture(N("fw_unknown"), {16, 16});
			ASSERT_FALSE(pointed.IsEmpty());
			const std::vector<uint8_t> values = Luminance(pointed);
			EXPECT_EQ(values[0], 255);
			// Six tiles from the point at (0, 0) is no longer closer than 6.
			EXPECT_EQ(values[6], 0);

			// The level played: the live grid.
			Level().tileFlags.Resize({2, 2});
			Level().tileFlags.GetCells()[2] = TileFlags::MapRevealed;
			// The size passed in is ignored for the level being played: four bytes come back, the
			// live grid's 2 by 2.
			const Texture live = fow->GetLevelMapTexture(game_.persistent->level, {99, 99});
			EXPECT_EQ(Luminance(live), (std::vector<uint8_t>{0, 0, 255, 0}));
			EXPECT_FALSE(fow->IsLevelMapDirty(game_.persistent->level));
		}

		TEST_F(FowTextureTest, AMaskBeyondTheTextureLimitIsRefused)
		{
			GLint maxSize = 0;
			glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
			ByteGrid grid;
			// One texel more than the driver allows. The size must be refused before the upload,
			// since the call would otherwise leave an OpenGL error behind.
			grid.Resize({maxSize + 1, 1});
			EXPECT_EQ(FowSimulator::BuildFowTexture(&grid, nullptr, iRect{0, 0, maxSize + 1, 1}, false, nullptr),
				nullptr);
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}
	}
}
