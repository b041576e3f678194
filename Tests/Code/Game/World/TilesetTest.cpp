/*
 * Loads small tileset files through the asset cache and checks the tiles, fringes and decals that
 * come out, along with the exact problems logged. Each test writes its XML into a temporary
 * bundle, then fetches the tileset from the handler and inspects it. The cache keeps an asset by
 * path, and every test uses the same path, so a test that loads several files flushes the cache
 * between them. The last tests cover a load that throws and a reload after the file changed.
 */
#include "Game/World/Tileset.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Shared/StringTools.h"
#include "Game/World/FringeSet.h"
#include "Game/World/WorldAssetTypes.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingFringeSets.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;

		constexpr const char* Path = "Tiles/test.xml";

		class TilesetTest : public ::testing::Test
		{
		protected:
			// The members are built before this body runs, which puts the registration done by
			// fringeSets_ ahead of this one.
			TilesetTest() { RegisterWorldAssetTypes(handler_); }

			// Tiles/test.xml with these children of Tiles, loaded through the cache.
			std::shared_ptr<Tileset> LoadTiles(const std::string& tiles, const std::string& rootChildren = "")
			{
				WriteTiles(tiles, rootChildren);
				// The file is in place before the file handler is pointed at the bundle. Clearing
				// the log afterwards leaves only what the load itself reports.
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				log_.Sink().Clear();
				return handler_.Get<Tileset>(InternString(Path));
			}

			// Separate from LoadTiles so that a test can change the file under a tileset that is
			// already loaded.
			void WriteTiles(const std::string& tiles, const std::string& rootChildren = "")
			{
				root_.Write(std::string("Bundle/") + Path, "<Tileset>" + rootChildren + "<Tiles>" + tiles + "</Tiles></Tileset>");
			}

			// The index FindTile gives, -1 when it finds none.
			static int32_t IndexOf(const Tileset& tileset, const char* name)
			{
				int32_t index = -1;
				return tileset.FindTile(InternString(name), index) ? index : -1;
			}

			test::LogCapture log_;
			test::TempFolder root_;
			// Must stay declared before fringeSets_, whose initializer uses it. Members are built
			// in declaration order and destroyed in reverse.
			AssetHandler handler_;
			// Registered before the level world's own types, so it is the one used.
			test::RecordingFringeSets fringeSets_{handler_};
		};

		TEST_F(TilesetTest, WithoutTilesOnlyTheDefaultTileIsThere)
		{
			const auto tileset = LoadTiles("");

			ASSERT_TRUE(tileset->IsLoaded());
			// The default tile takes index 0 under the empty name, so the first tile of a file has
			// index 1 and the other tests count one tile more than they wrote.
			ASSERT_EQ(tileset->tiles.size(), 1u);
			EXPECT_EQ(IndexOf(*tileset, ""), 0);
			EXPECT_EQ(IndexOf(*tileset, "rock"), -1);
			const TilesetTile& tile = tileset->tiles[0];
			EXPECT_TRUE(tile.name.empty());
			EXPECT_TRUE(tile.canEmbed);
			EXPECT_FALSE(tile.solid);
			EXPECT_EQ(tile.fringe, -1);
			EXPECT_EQ(tileset->tileSize, fpVector2::Zero());
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}

		TEST_F(TilesetTest, TileAttributesAndTheirDefaults)
		{
			// Covers the accepted spellings: "true" and "T" are true, "0" is false, and a number
			// may have a leading space. A hardness that is no number becomes 0 without a message,
			// while an unknown SpecialTile is logged and leaves the tile with none.
			const auto tileset = LoadTiles(R"(
				<Tile Name="rock" File="cave/rock.png" Material="stone" Solid="true" CanEmbed="0" SingleHit="T"
					RegenTime="2.5" SpecialTile="sinkstone" Hardness="-3" Health=" 40" SinkDPS="1.5"/>
				<Tile Name="dirt" Hardness="abc"/>
				<Tile Name="odd" SpecialTile="huge"/>)",
				"<TileSize>120, 60</TileSize>");

			EXPECT_EQ(tileset->tileSize, (fpVector2{120.0f, 60.0f}));
			ASSERT_EQ(tileset->tiles.size(), 4u);
			const TilesetTile& rock = tileset->tiles[1];
			EXPECT_TRUE(rock.name.Equals("rock"));
			EXPECT_EQ(rock.index, 1);
			// A texture path is taken relative to the tileset's own folder. A tile without a File
			// keeps an empty path rather than the bare folder.
			EXPECT_EQ(rock.file, "Tiles/cave/rock.png");
			EXPECT_TRUE(rock.material.Equals("stone"));
			EXPECT_TRUE(rock.solid);
			EXPECT_FALSE(rock.canEmbed);
			EXPECT_TRUE(rock.singleHit);
			EXPECT_EQ(rock.regenTime, 2.5f);
			EXPECT_EQ(rock.specialTile, SpecialTileSinkstone);
			EXPECT_EQ(rock.hardness, -3);
			EXPECT_EQ(rock.health, 40);
			EXPECT_EQ(rock.sinkDps, 1.5f);

			const TilesetTile& dirt = tileset->tiles[2];
			EXPECT_EQ(dirt.hardness, 0);
			EXPECT_TRUE(dirt.file.empty());
			EXPECT_TRUE(dirt.material.empty());
			EXPECT_TRUE(dirt.canEmbed);
			EXPECT_FALSE(dirt.solid);
			EXPECT_EQ(dirt.specialTile, SpecialTileNone);
			EXPECT_EQ(IndexOf(*tileset, "dirt"), 2);
			EXPECT_EQ(tileset->tiles[3].specialTile, SpecialTileNone);
			EXPECT_THAT(log_.Problems(), ElementsAre("ERROR: Invalid SpecialTile: huge\n"));
		}

		TEST_F(TilesetTest, FissureSidesAreJoinedFromTheirNames)
		{
			struct Case
			{
				const char* text;
				int bits;
			};
			// The sides are bits: right 1, left 2, above 4 and below 8, so "above|left" is 4 + 2 =
			// 6. Both | and ; separate names, and blanks around a name and empty parts are
			// skipped. An unknown name adds no bit but does not spoil the others, so "up|left"
			// still gives 2.
			const Case cases[] = {
				{"above|left", 6},
				{" below ; right ", 9},
				{"above;;below", 12},
				{"\tright|", 1},
				{"disabled", 0},
				{"", 0},
				{"up", 0},
				{"up|left", 2},
			};
			std::string tiles;
			for (std::size_t i = 0; i < std::size(cases); ++i)
				tiles += "<Tile Name=\"t" + std::to_string(i) + "\" Fissure=\"" + cases[i].text + "\"/>";
			const auto tileset = LoadTiles(tiles);

			ASSERT_EQ(tileset->tiles.size(), std::size(cases) + 1);
			// Tile 0 is the default tile, so case i is found at i + 1.
			for (std::size_t i = 0; i < std::size(cases); ++i)
				EXPECT_EQ(tileset->tiles[i + 1].fissure, cases[i].bits) << '"' << cases[i].text << '"';
			// "up" stands in two of the cases, and each is reported.
			EXPECT_EQ(log_.CountContaining("ERROR: Invalid Fissure: up\n"), 2u);
		}

		TEST_F(TilesetTest, LaterTileOfANameWinsItAndBothStay)
		{
			const auto tileset = LoadTiles(R"(<Tile Name="rock" Health="1"/><Tile Name="rock" Health="2"/>)");

			ASSERT_EQ(tileset->tiles.size(), 3u);
			EXPECT_EQ(tileset->tiles[1].health, 1);
			// The name leads to the later tile, but the earlier one keeps its place, so indices
			// still match the order in the file.
			EXPECT_EQ(IndexOf(*tileset, "rock"), 2);
			EXPECT_THAT(log_.Problems(),
				ElementsAre("WARNING: Tileset \"Tiles/test.xml\" has a duplicate tile \"rock\".\n"));
		}

		TEST_F(TilesetTest, FringesAreFoundByNameWhereverTheyStand)
		{
			// The fringes come after the tiles that use them, so their names can be resolved only
			// once both have been read. Indices follow the order of the Fringe elements, not of
			// the tiles: "soft" is 0 and "edge" is 1.
			const auto tileset = LoadTiles(R"(
				<Tile Name="rock" Fringe="edge"/>
				<Tile Name="dirt" Fringe="soft"/>
				<Tile Name="sand" Fringe="dust"/>
				<Fringe Name="soft" File="fringes/dirt"/>
				<Fringe Name="edge" File="fringes/rock"/>)");

			EXPECT_EQ(tileset->tiles[1].fringe, 1);
			EXPECT_EQ(tileset->tiles[2].fringe, 0);
			// An unknown fringe leaves the tile with -1, the same value as a tile that names none.
			EXPECT_EQ(tileset->tiles[3].fringe, -1);
			ASSERT_EQ(tileset->fringes.size(), 2u);
			EXPECT_TRUE(tileset->fringes[0] && tileset->fringes[1]);
			EXPECT_THAT(fringeSets_.Names(), ElementsAre("Tiles/fringes/dirt", "Tiles/fringes/rock"));
			EXPECT_THAT(log_.Problems(),
				ElementsAre("WARNING: Tile sand specified missing fringe dust in tileset Tiles/test.xml\n"));
		}

		TEST_F(TilesetTest, TexturesOfOneFamilyAndOneWarningForAMix)
		{
			struct Case
			{
				std::vector<std::string> files;
				const char* warning;
			};
			// The family is the folder path cut at the underscore, so cave_a, cave_b and cave all
			// count as "cave", and a backslash also ends a folder. Files without a folder, and a
			// folder such as "_a" whose family would be empty, take no part. The first family is
			// compared with the others and only the first mismatch is reported, so "jungle" is not
			// mentioned after "temple".
			const Case cases[] = {
				{{"cave_a/1.png", "cave_b/2.png", "cave/3.png", "loose.png", "", "cave_c\\4.png"}, nullptr},
				{{"cave/1.png", "temple/2.png", "temple/3.png", "jungle/4.png"},
					"WARNING: Tileset 'Tiles/test.xml' uses textures from different factions, 'cave' and 'temple'.\n"},
				{{"x.png", "_a/1.png", "deep/cave/1.png", "deep/temple_b/1.png"},
					"WARNING: Tileset 'Tiles/test.xml' uses textures from different factions, 'deep/cave' and "
					"'deep/temple'.\n"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.files.front());
				std::string tiles;
				for (std::size_t i = 0; i < c.files.size(); ++i)
					tiles += "<Tile Name=\"t" + std::to_string(i) + "\" File=\"" + c.files[i] + "\"/>";
				// Every case uses the same path, so without the flush the handler would return the
				// tileset of the case before.
				handler_.Flush(AssetPersistence::Forever);
				const auto tileset = LoadTiles(tiles);
				std::vector<std::string> expected;
				if (c.warning)
					expected.push_back(c.warning);
				// Comparing the whole list also catches a second warning, or one where none is
				// expected.
				EXPECT_EQ(log_.Problems(), expected);
			}
		}

		TEST_F(TilesetTest, DecalsNameTheirEntityByKind)
		{
			// The second "fissure" replaces the first, so five elements leave two entries. The
			// kind "none" and an empty entity name are both refused with a warning, but "max_nr"
			// is accepted as a kind.
			const auto tileset = LoadTiles(R"(
				<Decal TileDecal="fissure" Entity="crack_small"/>
				<Decal TileDecal="fissure" Entity="crack"/>
				<Decal TileDecal="max_nr" Entity="marker"/>
				<Decal TileDecal="none" Entity="nothing"/>
				<Decal TileDecal="snake" Entity=""/>)");

			EXPECT_EQ(tileset->decalEntities.size(), 2u);
			EXPECT_TRUE(tileset->decalEntities.find(TileDecalFissure)->second.Equals("crack"));
			EXPECT_TRUE(tileset->decalEntities.find(TileDecalMaxNr)->second.Equals("marker"));
			EXPECT_THAT(log_.Problems(),
				ElementsAre("WARNING: Invalid tile decal using entity \"nothing\" and type \"none\"\n",
					"WARNING: Invalid tile decal using entity \"\" and type \"snake\"\n"));
		}

		TEST_F(TilesetTest, MissingRequiredAttributeEndsTheLoadWhileLoading)
		{
			struct Case
			{
				const char* tiles;
				const char* message;
			};
			const Case cases[] = {
				{"<Tile File=\"a.png\"/>", "Missing attribute: /Tileset/Tiles/Tile/@Name"},
				{"<Fringe Name=\"edge\"/>", "Missing attribute: /Tileset/Tiles/Fringe/@File"},
				{"<Decal Entity=\"crack\"/>", "Missing attribute: /Tileset/Tiles/Decal/@TileDecal"},
				{"<Decal TileDecal=\"fissure\"/>", "Missing attribute: /Tileset/Tiles/Decal/@Entity"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.tiles);
				// The failed asset of the previous case is still cached under this path and would
				// be returned without reading the new file.
				handler_.Flush(AssetPersistence::Forever);
				try
				{
					LoadTiles(c.tiles);
					// Reached only if the load did not throw. It records a failure without leaving
					// the test, so the remaining cases still run.
					ADD_FAILURE() << "loaded";
				}
				catch (const std::runtime_error& error)
				{
					EXPECT_STREQ(error.what(), c.message);
				}
				// The cache kept the asset it made, which never finished.
				const auto cached = handler_.Get<Tileset>(InternString(Path));
				ASSERT_TRUE(cached);
				EXPECT_EQ(cached->GetLoadState(), Asset::StateLoading);
			}
		}

		TEST_F(TilesetTest, ReloadReadsTheFileOnlyWhenItChanged)
		{
			const auto tileset = LoadTiles(R"(<Tile Name="rock"/><Fringe Name="f" File="fringes/rock"/>)",
				"<TileSize>60 60</TileSize>");
			// Only the file on disk changes here. The loaded tileset still has its old content
			// until a reload names its path.
			WriteTiles(R"(<Tile Name="dirt"/><Tile Name="sand"/><Decal TileDecal="fissure" Entity="crack"/>)");

			const std::string other = "Tiles/other.xml";
			const std::string own = Path;
			tileset->Reload(handler_, ChangedFileSet({const_string_range(other)}));
			// The change set named only another file, so the old tile is still found although its
			// file already differs.
			EXPECT_EQ(IndexOf(*tileset, "rock"), 1);

			tileset->Reload(handler_, ChangedFileSet({const_string_range(other), const_string_range(own)}));
			EXPECT_TRUE(tileset->IsLoaded());
			// Two new tiles plus the default one: a reload replaces the old content instead of
			// adding to it.
			EXPECT_EQ(tileset->tiles.size(), 3u);
			EXPECT_EQ(IndexOf(*tileset, "rock"), -1);
			EXPECT_EQ(IndexOf(*tileset, "sand"), 2);
			// The new file has no TileSize and no Fringe, so both fall back to their empty state
			// rather than keep the values from the first load.
			EXPECT_EQ(tileset->tileSize, fpVector2::Zero());
			EXPECT_THAT(tileset->fringes, IsEmpty());
			EXPECT_EQ(tileset->decalEntities.size(), 1u);
		}
	}
}
