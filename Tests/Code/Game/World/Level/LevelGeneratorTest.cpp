/*
 * Runs the level generator on small patchsets written as XML into a temporary bundle, then checks
 * the tilemap and the log that come out. A test describes layers as rows of digits, writes them
 * with WritePatchset, parses a level with Define and generates it into tilemap_, which the
 * assertions read beside log_. The patchset has to be written before Generate, because the level
 * looks its patches up by name in "p". Expected cells are tile indices of the fixture's tileset,
 * with bits added for mirrors and hidden marks.
 */
#include "Game/World/Level/LevelGenerator.h"

#include "Code/Game/World/Level/LevelFixture.h"
#include "Game/Definitions/Constants.h"
#include "Game/World/Tileset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::HasSubstr;
		using test::LayerSpec;
		using test::PatchSpec;
		using test::Solid;

		// gtest builds a new object of this class for each test, so map, log and quests start
		// fresh. Within one test the map and quests carry over from one Generate to the next,
		// while the log is cleared by each.
		class LevelGeneratorTest : public test::LevelFixture
		{
		protected:
			// Patches of the sizes the placement cases use, foreground only.
			void WriteShapes()
			{
				// Along the sides that get centred the sizes differ by an even number, so Center
				// 0.5 lands on whole cells: 8 - 4 rows leave 2, 6 - 4 columns leave 1.
				WritePatchset("p", {{"a", {Solid(6, 8)}}, {"b", {Solid(3, 4)}}, {"n", {Solid(4, 2)}},
									   {"w", {Solid(2, 4)}}});
			}

			// The patch rectangles of the foreground's sources, in merge order.
			std::vector<iRect> PatchRects() const
			{
				// Needs a generated foreground: with the index at -1, Foreground() converts it to
				// a huge size_t and at() throws.
				std::vector<iRect> rects;
				for (const LayerSource& source : Foreground().sources)
					rects.push_back(source.patchRect);
				return rects;
			}

			// A map that a failed generation must leave alone.
			void MarkTilemap()
			{
				tilemap_ = LevelTilemap();
				// Successful generations in these tests leave the origin at 0 0, so a surviving 7
				// 7 shows that the map was not touched. The single empty layer serves the same
				// check for the layer list.
				tilemap_.origin = iVector2{7, 7};
				tilemap_.layers.push_back(std::make_shared<TilemapLayer>());
			}
		};

		TEST_F(LevelGeneratorTest, PatchesArePlacedAtOffsetsAndAgainstSides)
		{
			struct Case
			{
				const char* what;
				const char* patches;
				iVector2 size;
				std::vector<iRect> rects;
			};
			// Center shifts along the side by its share of the size difference: b beside a gets y
			// = (8 - 4) * 0.5 = 2, or 4 for Center 1, and 0 when Center is left out. A patch that
			// lands at negative cells moves the whole level back to 0 0: n sits at y = -2 above a,
			// so both go down by 2 and a ends at 0 2. Rectangles come in the order the level lists
			// the patches, even where b is placed from a later entry.
			const Case cases[] = {
				{"negative offset", R"(<Patch Name="a" Offset="-3 -2"/>)", {6, 8}, {{0, 0, 6, 8}}},
				{"east, centred", R"(<Patch Name="a"/><Patch Name="b" AlignTo="a" Side="e" Center="0.5"/>)", {9, 8},
					{{0, 0, 6, 8}, {6, 2, 3, 4}}},
				{"east, bottom", R"(<Patch Name="a"/><Patch Name="b" AlignTo="a" Side="e" Center="1"/>)", {9, 8},
					{{0, 0, 6, 8}, {6, 4, 3, 4}}},
				{"north", R"(<Patch Name="a"/><Patch Name="n" AlignTo="a" Side="n" Center="0.5"/>)", {6, 10},
					{{0, 2, 6, 8}, {1, 0, 4, 2}}},
				{"south with offset", R"(<Patch Name="a"/><Patch Name="n" AlignTo="a" Side="s" Offset="1 0"/>)",
					{6, 10}, {{0, 0, 6, 8}, {1, 8, 4, 2}}},
				{"west", R"(<Patch Name="a"/><Patch Name="w" AlignTo="a" Side="w" Center="0.5"/>)", {8, 8},
					{{2, 0, 6, 8}, {0, 2, 2, 4}}},
				{"listed before its target", R"(<Patch Name="b" AlignTo="a" Side="e"/><Patch Name="a"/>)", {9, 8},
					{{6, 0, 3, 4}, {0, 0, 6, 8}}},
				{"two entries share an Id", R"(<Patch Name="a"/><Patch Name="a" Offset="6 0"/>)", {12, 8},
					{{0, 0, 6, 8}, {6, 0, 6, 8}}},
			};
			WriteShapes();
			for (const Case& c : cases)
			{
				// Without the reset, a case that aborted would be measured on the map of the case
				// before it.
				tilemap_ = LevelTilemap();
				Generate(Define(std::string("<Patches>") + c.patches + "</Patches>"));
				// The message after the assertion is built only on failure, so front() is not
				// called on an empty list.
				ASSERT_TRUE(log_.Problems().empty()) << c.what << ": " << log_.Problems().front();
				const TilemapLayer& foreground = Foreground();
				EXPECT_EQ((iVector2{foreground.width, foreground.height}), c.size) << c.what;
				EXPECT_EQ(PatchRects(), c.rects) << c.what;
				EXPECT_EQ(tilemap_.origin, (iVector2{0, 0})) << c.what;
			}
		}

		TEST_F(LevelGeneratorTest, FaultsThatLeaveNoSoundLevelChangeNothing)
		{
			LayerSpec wide = Solid(4, 4);
			wide.name = "Back";
			wide.depth = 1.0f;
			// The layer spans columns -1 to 2 while the foreground of its patch spans 0 to 3, so a
			// single column sticks out.
			wide.offset = iVector2{-1, 0};
			// It keeps the default name "Foreground" but has depth 1, and the patch still counts
			// as having no foreground: the depth decides, not the name.
			LayerSpec back = Solid(4, 4);
			back.depth = 1.0f;
			WritePatchset("p", {{"a", {Solid(6, 8)}}, {"b", {Solid(3, 4)}}, {"big", {wide, Solid(4, 4)}},
								   {"nofg", {back}}});

			struct Case
			{
				const char* patches;
				std::string error;
				const char* more = "";
			};
			// A patch without an Id is known by its Name, which is why two plain "a" entries make
			// the AlignTo ambiguous. A missing patch aborts the load here because it is the
			// level's only one; beside a good patch it is just left out. Side letters are
			// case-sensitive, so "E" is as unknown as "x".
			const Case cases[] = {
				{R"(<Patch Name="big"/>)", "ERROR: Non-foreground tile layer exceeding the foreground layer's bounds in "
										   "patchSet: p, patch: big. Aborting load."},
				{R"(<Patch Name="gone"/>)", "ERROR: Bad data in level: lg_level, aborting load."},
				{R"(<Patch Name="a"/><Patch Name="nofg"/>)", "ERROR: Bad data in level: lg_level, aborting load."},
				{R"(<Patch Name="a"/><Patch Name="a"/><Patch Name="b" AlignTo="a" Side="e"/>)",
					"ERROR: Multiple possible patches for AlignTo: a for patch id: b specify Id on the node you "
					"wish to align to"},
				{R"(<Patch Name="a"/><Patch Name="b" AlignTo="b" Side="e"/>)",
					"ERROR: Cyclic alignment found for patch id: b"},
				// The chain from the first enters a cycle that does not pass through it.
				{R"(<Patch Name="a"/><Patch Name="b" Id="p1" AlignTo="p2" Side="e"/>
					<Patch Name="b" Id="p2" AlignTo="p3" Side="e"/><Patch Name="b" Id="p3" AlignTo="p2" Side="e"/>)",
					"ERROR: Cyclic alignment found for patch id: p1"},
				{R"(<Patch Name="a"/><Patch Name="b" AlignTo="zz" Side="e"/>)",
					"ERROR: Unknown AlignTo: zz for patch id: b"},
				{R"(<Patch Name="a"/><Patch Name="b" AlignTo="a" Side="x"/>)",
					"ERROR: Unknown align Side: x for patch id: b"},
				{R"(<Patch Name="a"/><Patch Name="b" AlignTo="a" Side="E"/>)",
					"ERROR: Unknown align Side: E for patch id: b"},
				// A filter leaves the level without a foreground.
				{R"(<Patch Name="a"/>)", "ERROR: Bad data in level: lg_level, aborting load.",
					R"(<LayerFilters><Filter Layer="Fore*"><Disable/></Filter></LayerFilters>)"},
			};
			for (const Case& c : cases)
			{
				// Marked again for each case, so that one case changing the map does not make the
				// following ones fail too.
				MarkTilemap();
				Generate(Define(std::string("<Patches>") + c.patches + "</Patches>" + c.more));
				// Contains rather than an exact list, because a fault may log further problems
				// before the load is given up. Logged lines end in a newline.
				EXPECT_THAT(log_.Problems(), ::testing::Contains(c.error + "\n")) << c.patches;
				EXPECT_EQ(tilemap_.origin, (iVector2{7, 7})) << c.patches;
				EXPECT_EQ(tilemap_.layers.size(), 1u) << c.patches;
				EXPECT_TRUE(tilemap_.cameraLimits.empty()) << c.patches;
			}

			MarkTilemap();
			// This call takes the level by name and bypasses the fixture's Generate, which would
			// otherwise clear the log of the last case.
			log_.Sink().Clear();
			LevelGenerator::Generate(&handler_, tilemap_, InternString("lg_none"), quests_);
			EXPECT_THAT(log_.Problems(), ElementsAre("ERROR: Could not find level definition: lg_none\n"));
			EXPECT_TRUE(log_.Contains("INFO: Loading level lg_none...\n"));
			EXPECT_EQ(tilemap_.origin, (iVector2{7, 7}));
		}

		TEST_F(LevelGeneratorTest, MissingPiecesAreLeftOutAndTilesGoThroughThePalette)
		{
			LayerSpec foreground;
			// The digits in the rows index this list, which has five entries: "gold" is listed but
			// not in the tileset, and the 9 in the second row is past the end. Both become tile 0,
			// and the log names the second by its number.
			foreground.palette = {"", "rock", "gold", "dirt|x", "rock|xy"};
			foreground.rows = {"1234", "1910"};
			LayerSpec missing = Solid(4, 2);
			missing.name = "Far";
			missing.depth = 2.0f;
			missing.tileset = "Tiles/none.xml";
			WritePatchset("p", {{"a", {missing, foreground}}});

			Generate(Define(R"(<Patches><Patch Name="a"/><Patch Name="gone"/></Patches>)"));

			// The exact order is checked. The tile errors of the foreground come before the
			// missing tileset of "Far", although the patch lists "Far" first.
			EXPECT_THAT(log_.Problems(),
				ElementsAre("ERROR: Missing patch: gone in level: lg_level\n",
					"ERROR: Could not find tile: Foreground -> Tiles/t.xml -> gold\n",
					"ERROR: Could not find tile: Foreground -> Tiles/t.xml -> 9\n",
					"ERROR: Missing tileset: Tiles/none.xml in patch: a\n"));
			// A layer whose tileset is missing is dropped as a whole and leaves no empty layer
			// behind, while the foreground of the same patch still loads.
			ASSERT_EQ(tilemap_.layers.size(), 1u);
			const TilemapLayer& layer = Foreground();
			// Unknown tiles are the empty tile; mirrors are 2048 and 4096.
			EXPECT_THAT(std::vector<uint16_t>(layer.cells.get(), layer.cells.get() + 8),
				ElementsAre(1, 0, 2048 + 2, 4096 + 2048 + 1, 1, 0, 1, 0));
		}

		TEST_F(LevelGeneratorTest, OverlappingLayersAndPatchesAndTheFiller)
		{
			// Within a patch the earlier layer wins; the empty tile never erases.
			LayerSpec first;
			first.palette = {"", "rock"};
			first.rows = {"1000", "0000"};
			LayerSpec second;
			second.name = "Second";
			second.palette = {"", "dirt"};
			second.rows = {"1110", "0110"};
			LayerSpec later;
			later.palette = {"", "bedrock"};
			later.rows = {"10", "11"};
			// Patch a merges to 1 2 2 0 over 0 2 2 0. Patch c then covers the 2 by 2 cells from 1
			// 1 and writes 3 there, except at 2 1, where its empty tile leaves the 2 standing.
			WritePatchset("p", {{"a", {first, second}}, {"c", {later}}});

			Generate(Define(R"(<ForegroundFiller>fill</ForegroundFiller>
				<Patches><Patch Name="a"/><Patch Name="c" Offset="1 1"/></Patches>)"));

			EXPECT_TRUE(log_.Problems().empty());
			const TilemapLayer& layer = Foreground();
			// 4 is the index of "fill" in the tileset. Empty cells inside a patch's rectangle,
			// such as 3 0, stay 0, since the filler goes only where no patch reaches.
			EXPECT_EQ(layer.filler, 4);
			// The later patch covers columns 1 and 2 of rows 1 and 2; the cells
			// of row 2 that no patch covers take the filler.
			EXPECT_THAT(std::vector<uint16_t>(layer.cells.get(), layer.cells.get() + 12),
				ElementsAre(1, 2, 2, 0, 0, 3, 2, 0, 4, 3, 3, 4));
			// Layers of one patch merge from last to first, so that the earlier one overwrites:
			// "Second" is source 0 and the first layer is source 1. Patches merge in level order,
			// which puts c last.
			ASSERT_EQ(layer.sources.size(), 3u);
			EXPECT_EQ(layer.sources[0].layer->name, "Second");
			EXPECT_EQ(layer.sources[2].patchRect, (iRect{1, 1, 2, 2}));
		}

		TEST_F(LevelGeneratorTest, MissingFillerAndSecondForegroundAreWarnings)
		{
			LayerSpec other = Solid(2, 2);
			other.name = "Other";
			// Both layers have depth 0, but a different tileset keeps them from merging, and so a
			// second foreground arises.
			other.tileset = "Tiles/u.xml";
			root_.Write("Bundle/Tiles/u.xml", R"(<Tileset><Tiles><Tile Name="rock"/></Tiles></Tileset>)");
			FileHandler::RemapBundles();
			LayerSpec holes;
			holes.rows = {"10", "00"};
			WritePatchset("p", {{"a", {holes}}, {"c", {other}}});

			Generate(Define(R"(<ForegroundFiller>none</ForegroundFiller>
				<Patches><Patch Name="a"/><Patch Name="c" Offset="2 0"/></Patches>)"));

			// The filler is looked up for each layer in that layer's own tileset, so its warning
			// appears twice, on either side of the duplicate warning.
			EXPECT_THAT(log_.Problems(),
				ElementsAre("WARNING: Level lg_level has missing filler tile none\n",
					"WARNING: Duplicate foreground layers generated (keeping old one).\n",
					"WARNING: Level lg_level has missing filler tile none\n"));
			ASSERT_EQ(tilemap_.layers.size(), 2u);
			// The second layer stays in the list; only the index keeps pointing at the first.
			EXPECT_EQ(tilemap_.foregroundIndex, 0);
			EXPECT_TRUE(Foreground().tileset->GetName().Equals("Tiles/t.xml"));
			// Uncovered cells without a filler are the empty tile.
			EXPECT_EQ(Cell(Foreground(), 3, 0), 0);
		}

		TEST_F(LevelGeneratorTest, HiddenMaskMarksForegroundCellsAfterTheFiller)
		{
			LayerSpec mask;
			mask.name = "HiddenMask";
			mask.palette = {"", "hidden_fow", "hidden_enter", "rock"};
			// With the offset 1 0, index 1 marks cell 1 0 with 0x2000 and index 2 marks cell 2 0
			// with 0x4000. The "rock" at 1 1 is no mask tile and marks nothing.
			mask.rows = {"12", "30"};
			mask.offset = iVector2{1, 0};
			LayerSpec foreground;
			foreground.rows = {"000", "000"};
			// Without a tileset a mask is not measured, so it may reach past its
			// patch: here over a cell that no patch covers.
			LayerSpec reach;
			reach.name = "HiddenMask";
			reach.tileset = "";
			reach.palette = {"", "hidden_fow"};
			reach.rows = {"1", "1"};
			reach.offset = iVector2{0, -1};
			LayerSpec spill = reach;
			spill.rows = {"11", "11", "11"};
			spill.offset = iVector2{0, 0};
			WritePatchset("p", {{"a", {mask, foreground}}, {"z", {reach, Solid(1, 1)}}, {"s", {spill, Solid(2, 2)}}});

			Generate(Define(R"(<ForegroundFiller>fill</ForegroundFiller>
				<Patches><Patch Name="a"/><Patch Name="z" Offset="3 1"/></Patches>)"));
			EXPECT_TRUE(log_.Problems().empty());
			const TilemapLayer& layer = Foreground();
			// Cell 3 0 shows the order of steps: it first takes filler 4 and then the mark from
			// "reach", so both are present. Were the mask applied first, the cell would no longer
			// count as the plain filler with a mark.
			EXPECT_THAT(std::vector<uint16_t>(layer.cells.get(), layer.cells.get() + 8),
				ElementsAre(0, 0x2000, 0x4000, 4 | 0x2000, 0, 0, 0, 1 | 0x2000));
			// The masks write no tiles and join the foreground.
			EXPECT_EQ(tilemap_.layers.size(), 1u);

			// A mask reaching past the foreground's last cell stops there.
			Generate(Define(R"(<Patches><Patch Name="s"/></Patches>)"));
			EXPECT_THAT(log_.Problems(), ElementsAre("ERROR: Layer error: Wrong size.\n"));
			// The third mask row lies outside the 2 by 2 foreground and causes the error, yet the
			// four cells before it are marked. Foreground() is asked again because "layer" belongs
			// to the first generation.
			EXPECT_THAT(std::vector<uint16_t>(Foreground().cells.get(), Foreground().cells.get() + 4),
				ElementsAre(0x2001, 0x2001, 0x2001, 0x2001));
		}

		TEST_F(LevelGeneratorTest, OverlayKeepsItsPlaceAndFilesEntitiesByRow)
		{
			LayerSpec overlay = Solid(2, 3);
			overlay.name = "Glass";
			overlay.depth = -1.0f;
			overlay.offset = iVector2{1, 1};
			overlay.entities =
				"<CustomEntity><Id>1</Id><Definition>lg_crate</Definition><Name>c1</Name><Position>0 0</Position>"
				"</CustomEntity><CustomEntity><Id>2</Id><Definition>lg_unknown</Definition><Name>c2</Name>"
				"<Position>0 0</Position></CustomEntity><CustomEntity><Id>3</Id><Definition>lg_crate</Definition>"
				"<Name>c3</Name><Position>120 240</Position></CustomEntity>";
			WritePatchset("p", {{"a", {overlay, Solid(4, 4)}}});

			Generate(Define(R"(<LayerOverlays><Overlay Layer="Glass" Speed="2"/></LayerOverlays>
				<Patches><Patch Name="a"/></Patches>)"));

			ASSERT_EQ(tilemap_.overlays.size(), 1u);
			const TilemapLayer& glass = *tilemap_.overlays.front();
			// An overlay keeps its own rectangle of 2 by 3 cells at its offset, and is not widened
			// to the 4 by 4 level.
			EXPECT_EQ((iRect{glass.x, glass.y, glass.width, glass.height}), (iRect{1, 1, 2, 3}));
			// Overlays are not filled.
			EXPECT_EQ(Cell(glass, 0, 0), 1);
			ASSERT_EQ(tilemap_.overlayEntities.size(), 1u);
			const auto& rows = tilemap_.overlayEntities.front();
			// Entity positions are relative to the layer's top-left corner, with
			// the layer's offset taken off: the crate at 0 0 is at -120 -120.
			// Its bounds centre (height 240) is at -120 + 120 = 0: row 0.
			ASSERT_EQ(rows.size(), 2u);
			EXPECT_THAT(rows.find(0)->second, ElementsAre(0));
			// The third entity is at 240 - 120 = 120, its centre at 120 + 120 = 240, and 240 / 120
			// is row 2. The stored value is the place in the layer's entity list, not the Id: the
			// unknown definition is skipped but still uses up place 1.
			EXPECT_THAT(rows.find(2)->second, ElementsAre(2));
		}

		TEST_F(LevelGeneratorTest, LayerFiltersFollowTheLastActiveRule)
		{
			LayerSpec decor = Solid(2, 2);
			decor.name = "decor_a";
			decor.depth = 1.0f;
			LayerSpec moss = Solid(2, 2);
			moss.name = "decor_b";
			moss.depth = 2.0f;
			WritePatchset("p", {{"a", {decor, moss, Solid(2, 2)}}});
			Constants constants;
			// The general filter switches "decor_*" off through a rule that names no quest and is
			// active at status locked.
			constants.layerFilters.push_back(LayerFilter{InternString("decor_*"), {{mapped_const_string_ref(),
				QuestCompletionStatus::Locked, false}}});
			Constants::Current = &constants;

			struct Case
			{
				const char* filters;
				std::size_t layers;
			};
			// The level's own rules come after the general one. A fresh quest state has the quest
			// locked, so the "completed" rule is inactive and the layers stay off, while the
			// "locked" rule turns both back on, giving 1 + 2 = 3 layers.
			const Case cases[] = {
				{"", 1},
				{R"(<Filter Layer="decor_*"><Enable Quest="lg_quest" Status="completed"/></Filter>)", 1},
				{R"(<Filter Layer="decor_*"><Enable Quest="lg_quest" Status="locked"/></Filter>)", 3},
			};
			for (const Case& c : cases)
			{
				Generate(Define(std::string("<LayerFilters>") + c.filters +
					"</LayerFilters><Patches><Patch Name=\"a\"/></Patches>"));
				EXPECT_EQ(tilemap_.layers.size(), c.layers) << c.filters;
			}
			// Generate clears the log, so these two checks see only the last case.
			EXPECT_TRUE(log_.Contains("INFO: Rule active: (quest: lg_quest, status: locked, Enable: 1)\n"));
			EXPECT_FALSE(log_.Contains("Disabled layer"));

			Generate(Define("<Patches><Patch Name=\"a\"/></Patches>"));
			EXPECT_THAT(log_.Lines(), ::testing::Contains("INFO: Rule active: (quest: , status: locked, Enable: 0)\n"));
			EXPECT_THAT(log_.Lines(), ::testing::Contains("INFO: Disabled layer: decor_*\n"));
			// Constants::Current points at a local, so it has to be reset before the test returns.
			// An ASSERT placed above this line could return early and leave it dangling.
			Constants::Current = nullptr;
		}

		TEST_F(LevelGeneratorTest, CameraClampAddsTheLevelEdges)
		{
			WritePatchset("p", {{"a", {Solid(3, 2)}}});
			Generate(Define(R"(<CameraClamp>all</CameraClamp><Patches><Patch Name="a"/></Patches>)"));
			std::vector<std::pair<fpVector2, fpVector2>> lines;
			for (const CameraLimit& limit : tilemap_.cameraLimits)
			{
				lines.emplace_back(limit.from, limit.to);
				EXPECT_EQ(limit.flags, 1);
			}
			// The level measures 3 * 120 = 360 by 2 * 120 = 240. The edges come as left, bottom,
			// right, top, with y = 0 at the top, and each line starts where the next one ends.
			EXPECT_THAT(lines,
				ElementsAre(std::pair{fpVector2{0, 240}, fpVector2{0, 0}}, std::pair{fpVector2{360, 240}, fpVector2{0, 240}},
					std::pair{fpVector2{360, 0}, fpVector2{360, 240}}, std::pair{fpVector2{0, 0}, fpVector2{360, 0}}));

			Generate(Define(R"(<CameraClamp>top|left</CameraClamp><Patches><Patch Name="a"/></Patches>)"));
			// The limits keep that fixed order and not the order of the names: left comes first
			// even though "top" is written first. The end point is enough to tell the edges apart.
			ASSERT_EQ(tilemap_.cameraLimits.size(), 2u);
			EXPECT_EQ(tilemap_.cameraLimits[0].to, (fpVector2{0, 0}));
			EXPECT_EQ(tilemap_.cameraLimits[1].to, (fpVector2{360, 0}));
		}
	}
}
