/*
 * Generates small levels from rows of digits and checks where EmbeddedGenerator puts resources,
 * which names it leaves behind, what it logs and how it uses random numbers. A test usually calls
 * GenerateLevel to fill tilemap_, may put entries into embedded_ by hand, then calls Scatter and
 * compares Entries with what it expects. The fixture makes its own seeded generator the global one
 * for its lifetime, which keeps the results repeatable.
 */
#include "Game/World/Level/EmbeddedGenerator.h"

#include "Code/Game/World/Level/LevelFixture.h"
#include "Common/Shared/Random.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;
		using test::LayerSpec;

		class EmbeddedGeneratorTest : public test::LevelFixture
		{
		protected:
			// The base fixture is built before the switch, so anything it draws comes from the
			// earlier generator. The destructor switches back before random_ is destroyed, so the
			// global pointer does not dangle.
			EmbeddedGeneratorTest() : previous_(GetGlobalRandom()) { SetGlobalRandom(&random_); }
			~EmbeddedGeneratorTest() override { SetGlobalRandom(previous_); }

			// One patch "a" of these foreground rows (palette: 1 rock, 3 bedrock,
			// 5 air), generated with the level's resource settings.
			void GenerateLevel(const std::vector<std::string>& rows, const std::string& resources,
				const std::string& patchAttributes = "")
			{
				// Each digit in a row is an index into the palette, so '1' is rock, '3' is bedrock
				// and '5' is air.
				LayerSpec foreground;
				foreground.palette = {"", "rock", "dirt", "bedrock", "fill", "air"};
				foreground.rows = rows;
				WritePatchset("p", {{"a", {foreground}}});
				// patchAttributes also has to close the Patch element: either with "/>", or with
				// its attributes, a ">", the child elements and "</Patch>".
				Generate(Define("<ResourceTable>eg_table</ResourceTable>" + resources + "<Patches><Patch Name=\"a\" " +
					patchAttributes + "</Patches>"));
				ASSERT_GE(tilemap_.foregroundIndex, 0);
			}

			void Scatter()
			{
				// Messages from generating the level are dropped, so the log checks see the
				// scatter alone. embedded_ is not cleared here, because some tests fill it
				// beforehand; a test that scatters again clears it itself when it needs an empty
				// start.
				log_.Sink().Clear();
				EmbeddedGenerator::Generate(tilemap_, embedded_);
			}

			// The embedded names by tile, ordered for comparing.
			std::map<std::pair<int32_t, int32_t>, std::string> Entries() const
			{
				// embedded_ has an iteration order of its own, so the entries are copied into a
				// map sorted by x and then y.
				std::map<std::pair<int32_t, int32_t>, std::string> entries;
				for (const auto& [tile, name] : embedded_)
					entries[{tile.x, tile.y}] = name.ToStdString();
				return entries;
			}

			Random random_{7};
			Random* previous_;
			EmbeddedTileMap embedded_;
		};

		TEST_F(EmbeddedGeneratorTest, DensityOfATierGivesTheShareOfItsCandidates)
		{
			struct Case
			{
				const char* density;
				std::size_t placed;
			};
			// With ten candidates, 0.35 gives 3.5 and the fraction is dropped. A negative density
			// places nothing, and 2 would ask for 20 but stops at the ten tiles there are.
			const Case cases[] = {{"0.35", 3}, {"-0.5", 0}, {"2", 10}, {"0", 0}};
			for (const Case& c : cases)
			{
				embedded_.clear();
				GenerateLevel({"1111111111"},
					std::string("<ResourceGroup>main</ResourceGroup><ResourceDensity Constant=\"") + c.density + "\"/>",
					"/>");
				Scatter();
				EXPECT_EQ(embedded_.size(), c.placed) << c.density;
				for (const auto& entry : Entries())
					EXPECT_EQ(entry.second, "eg_ore");
			}
			embedded_.clear();
			GenerateLevel({"1111111111"}, "<ResourceGroup>main</ResourceGroup><ResourceDensity Constant=\"0.35\"/>",
				"/>");
			Scatter();
			EXPECT_TRUE(log_.Contains("INFO: Spawning 3 embeddeds in depth 0. Patch: a, density: 0.35, tiles: 10\n"));
			// Only the start of the line is compared, since what follows it is not fixed.
			EXPECT_TRUE(log_.Contains("INFO: ResourceGenerator done in "));
		}

		TEST_F(EmbeddedGeneratorTest, OnlyFreeSolidEmbeddableTilesAreCandidates)
		{
			// Rock lies in columns 0, 2 and 4. The density of 5 asks for more than there is, so
			// each free candidate gets filled and a column left out was not a candidate.
			GenerateLevel({"131515"}, "<ResourceGroup>main</ResourceGroup><ResourceDensity Constant=\"5\"/>", "/>");
			// A tile that already has an entry is not a candidate and keeps its name.
			embedded_[iVector2{2, 0}] = InternString("eg_gem");
			Scatter();
			EXPECT_EQ(Entries(), (std::map<std::pair<int32_t, int32_t>, std::string>{
									 {{0, 0}, "eg_ore"}, {{2, 0}, "eg_gem"}, {{4, 0}, "eg_ore"}}));

			const TilemapLayer& foreground = Foreground();
			// The three positions lie just past the left, right and bottom edges of the 6 x 1
			// layer.
			EXPECT_FALSE(EmbeddedGenerator::CanEmbed(foreground, embedded_, {-1, 0}));
			EXPECT_FALSE(EmbeddedGenerator::CanEmbed(foreground, embedded_, {6, 0}));
			EXPECT_FALSE(EmbeddedGenerator::CanEmbed(foreground, embedded_, {0, 1}));

			log_.Sink().Clear();
			// Both calls aim at a tile that already holds eg_ore. A rejected name must log its
			// warning and leave that entry alone.
			EmbeddedGenerator::PlaceEmbedded(foreground, {0, 0}, {InternString("eg_none"), 0}, random_, embedded_);
			EmbeddedGenerator::PlaceEmbedded(foreground, {0, 0}, {InternString("eg_plain"), 0}, random_, embedded_);
			EXPECT_THAT(log_.Problems(),
				ElementsAre("WARNING: Unknown entity specified in resource_table.xml: eg_none\n",
					"WARNING: Entity eg_plain specified in resource_table.xml is missing Embedded component.\n"));
			EXPECT_EQ(embedded_.find(iVector2{0, 0})->second.ToStdString(), "eg_ore");
		}

		TEST_F(EmbeddedGeneratorTest, ClusterGrowsByOneNeighbourPerStep)
		{
			GenerateLevel({"11111", "11111", "11111", "11111", "11111"},
				"<ResourceGroup>clusters</ResourceGroup><ResourceDensity Constant=\"0.05\"/>", "/>");
			Scatter();
			// 25 tiles at 0.05 give 1.25, so one cluster is started, and it ends up with three
			// tiles.
			ASSERT_EQ(embedded_.size(), 3u);
			// Every tile touches another by a side: the three form one piece.
			std::vector<iVector2> tiles;
			for (const auto& [tile, name] : embedded_)
				tiles.push_back(tile);
			// For three tiles, one neighbour each is proof enough: a second piece would need two
			// tiles of its own.
			for (const iVector2& tile : tiles)
			{
				int32_t touching = 0;
				// The comparison yields 0 or 1 and is added up. The tile itself is at distance 0
				// and a diagonal one at 2, so neither counts.
				for (const iVector2& other : tiles)
					touching += std::abs(tile.x - other.x) + std::abs(tile.y - other.y) == 1;
				EXPECT_GE(touching, 1);
			}

			// Walled in, the cluster cannot grow at all.
			embedded_.clear();
			GenerateLevel({"313"}, "<ResourceGroup>clusters</ResourceGroup><ResourceDensity Constant=\"5\"/>", "/>");
			Scatter();
			EXPECT_EQ(Entries(), (std::map<std::pair<int32_t, int32_t>, std::string>{{{1, 0}, "eg_ore"}}));
		}

		TEST_F(EmbeddedGeneratorTest, PlacedResourceKeepsToItsBandAlongTheDepth)
		{
			const std::vector<std::string> rows(20, "111");
			GenerateLevel(rows, "<ResourceGroup>main</ResourceGroup>",
				R"(DepthDirection="0 1"><PlacedResource Name="eg_gem" Center="0.5" Range="2" Count="100"/></Patch>)");
			Scatter();
			// The centre is half of 20 rows, row 10, and a range of 2 gives rows 8 to 12. Five
			// rows of three tiles make 15, well short of the 100 asked for, which is reported once
			// and not for each missing piece.
			EXPECT_EQ(embedded_.size(), 15u);
			for (const auto& [tile, name] : embedded_)
			{
				EXPECT_GE(tile.y, 8);
				EXPECT_LE(tile.y, 12);
				EXPECT_TRUE(name.Equals("eg_gem"));
			}
			EXPECT_THAT(log_.Problems(), ElementsAre("WARNING: Not enough valid tiles for PlaceEntry eg_gem\n"));
		}

		TEST_F(EmbeddedGeneratorTest, PlaceholdersAndMarkersAreResolvedAfterTheScatter)
		{
			// Every tile at tier 4.2.
			GenerateLevel({"11111"},
				"<ResourceGroup>main</ResourceGroup><DepthOffset>4.2</DepthOffset><ResourceDensity Constant=\"5\"/>",
				"/>");
			// The four entries set by hand take all but the last tile, so eg_ore can only land at
			// column 4. Afterwards the holder has become eg_d4, the marker's entry is still in the
			// map, and the stray one keeps its name because its group is unknown.
			embedded_[iVector2{0, 0}] = InternString("eg_holder");
			embedded_[iVector2{1, 0}] = InternString("eg_marker");
			embedded_[iVector2{2, 0}] = InternString("eg_stray");
			embedded_[iVector2{3, 0}] = InternString("eg_plain");
			Scatter();
			EXPECT_EQ(Entries(), (std::map<std::pair<int32_t, int32_t>, std::string>{{{0, 0}, "eg_d4"}, {{1, 0}, ""},
									 {{2, 0}, "eg_stray"}, {{3, 0}, "eg_plain"}, {{4, 0}, "eg_ore"}}));
			EXPECT_THAT(log_.Problems(), ElementsAre("WARNING: Unknown placeholder group: nowhere\n"));
		}

		TEST_F(EmbeddedGeneratorTest, ARunTakesTwoGlobalOutputsAndRepeatsFromASeed)
		{
			const std::vector<std::string> rows(6, "1111111111");
			const std::string resources = "<ResourceGroup>clusters</ResourceGroup><ResourceDensity Constant=\"0.1\"/>";
			GenerateLevel(rows, resources, "/>");
			// Seeding comes after GenerateLevel, so whatever the generation draws does not count.
			random_.Seed(99);
			Scatter();
			// A second generator with the same seed, moved on by two outputs, must end in the same
			// state. 60 tiles at 0.1 start several clusters, so their many choices cannot each
			// draw from the global generator, and its later sequence does not depend on how much
			// was placed.
			Random expected(99);
			expected.Next();
			expected.Next();
			EXPECT_EQ(random_.GetW(), expected.GetW());
			EXPECT_EQ(random_.GetZ(), expected.GetZ());
			const auto first = Entries();
			// Without this, two empty results would pass as a repeat.
			EXPECT_FALSE(first.empty());

			embedded_.clear();
			random_.Seed(99);
			Scatter();
			EXPECT_EQ(Entries(), first);
		}

		// A level of mixed rock, bedrock and air over several depth tiers, with
		// clusters, a resource placed by hand and a tile taken beforehand: the
		// tiles and names a seed gives, as a digest of the ordered entries. A
		// change of the scatter's order of random numbers, of its candidates or
		// of its clusters changes the digest; a faster scatter must not.
		TEST_F(EmbeddedGeneratorTest, ASeedGivesTheSameLevelAsBefore)
		{
			// Mixed rock, bedrock and air; or rock wider than a block of the
			// row scan, with an air pocket.
			const auto rowsOf = [](bool mixed) {
				std::vector<std::string> rows;
				for (int32_t r = 0; r < 40; ++r)
				{
					std::string row;
					// The sum modulo 8 picks a character: index 2 is bedrock, 7 is air and the
					// other six are rock. Row 1, column 0 gives 7, so air. The unmixed level has
					// its pocket in rows 11 to 19 and columns 21 to 29.
					for (int32_t k = 0; k < 37; ++k)
						row += mixed ? "11311115"[std::size_t((r * 7 + k * 3 + r * k) % 8)]
									 : (r > 10 && r < 20 && k > 20 && k < 30 ? '5' : '1');
					rows.push_back(row);
				}
				return rows;
			};
			struct Case
			{
				const char* direction;
				bool mixed;
				uint32_t seed;
				uint64_t digest;
				uint64_t order;
			};
			const Case cases[] = {
				{"0 1", true, 1, 222207149481585925ull, 16737672777669132021ull},
				{"0 1", true, 2, 13542022378986790117ull, 2190979334926161330ull},
				{"0 1", false, 3, 14931156342039327384ull, 15122313286785374714ull},
				{"1 2", true, 4, 6693367145975001446ull, 11473695614661375008ull},
			};
			for (const Case& c : cases)
			{
				embedded_.clear();
				GenerateLevel(rowsOf(c.mixed),
					std::string("<ResourceGroup>clusters</ResourceGroup><DepthTierLength>6</DepthTierLength>"
								"<DepthDirection>") +
						c.direction + "</DepthDirection><ResourceDensity Constant=\"0.05\" Linear=\"0.03\"/>",
					std::string("DepthDirection=\"") + c.direction +
						"\"><PlacedResource Name=\"eg_gem\" Center=\"0.5\" Range=\"3\" Count=\"6\" "
						"ClusterSize=\"2\"/></Patch>");
				embedded_[iVector2{0, 0}] = InternString("eg_gem");
				// Seeded after the level is generated and right before the scatter, so the digests
				// depend on the scatter's draws alone.
				random_.Seed(c.seed);
				Scatter();
				uint64_t digest = 14695981039346656037ull;
				// Entries is sorted, so this digest depends on the tiles and names but not on the
				// order of embedded_. Each entry goes in as text such as "0,0=eg_gem;", byte by
				// byte.
				for (const auto& [tile, name] : Entries())
					for (const char byte : std::to_string(tile.first) + "," + std::to_string(tile.second) + "=" + name + ";")
						digest = (digest ^ uint8_t(byte)) * 1099511628211ull;
				// The map's own order too: the level's resources become entities
				// in it.
				uint64_t order = 14695981039346656037ull;
				// Names are left out here; only the sequence of tiles counts. The unsigned
				// arithmetic wraps in a defined way.
				for (const auto& [tile, name] : embedded_)
					order = (order ^ uint64_t(uint32_t(tile.x) * 65599u + uint32_t(tile.y))) * 1099511628211ull;
				EXPECT_GT(embedded_.size(), 100u) << c.seed;
				EXPECT_EQ(digest, c.digest) << c.direction << " seed " << c.seed << " size " << embedded_.size();
				EXPECT_EQ(order, c.order) << c.direction << " seed " << c.seed;
			}
		}

		TEST_F(EmbeddedGeneratorTest, WithoutTilesetTableOrGroupNothingIsScattered)
		{
			GenerateLevel({"11"}, "<ResourceGroup>nogroup</ResourceGroup><ResourceDensity Constant=\"5\"/>", "/>");
			const uint32_t w = random_.GetW();
			Scatter();
			EXPECT_THAT(log_.Problems(), ElementsAre("WARNING: Unknown resource group: nogroup\n"));
			// An unknown group is noticed before the global generator is touched.
			EXPECT_EQ(random_.GetW(), w);
			EXPECT_TRUE(embedded_.empty());

			// GenerateLevel has asserted that foregroundIndex is not negative, so it can be used
			// as an index here.
			tilemap_.layers[std::size_t(tilemap_.foregroundIndex)]->tileset.reset();
			Scatter();
			EXPECT_THAT(log_.Problems(), ElementsAre("WARNING: Missing tileset, cannot create embedded mask.\n"));
			// No foreground layer at all ends in the same warning as a layer without a tileset.
			tilemap_.foregroundIndex = -1;
			Scatter();
			EXPECT_THAT(log_.Problems(), ElementsAre("WARNING: Missing tileset, cannot create embedded mask.\n"));
			EXPECT_TRUE(embedded_.empty());
		}
	}
}
