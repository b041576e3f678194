/*
 * Checks texture atlases from the text of their files up to the handler that serves them. The
 * first tests feed single lines to the page and map readers and set driver limits by hand; the
 * fixture tests write maps, page descriptions and PNGs into a bundle, call Start and ask the
 * handler for textures. A map line leads from a texture name to its page, the page's text file
 * gives the region, and the resulting textures share one physical texture. The files have to be
 * written before Start, and UseBackupAtlases, a process-wide switch, has to be set before it too.
 */
#include "TextureHandlerFixture.h"

#include "Support/ZipWriter.h"

#include <cstdint>
#include <memory>
#include <set>

namespace vek
{
	namespace
	{
		using test::TextureHandlerFixture;

		// Comparing whole sets makes a missing name and a surplus one both fail, whatever order
		// the map keeps.
		std::set<std::string> Keys(const TextureMap& textures)
		{
			std::set<std::string> keys;
			for (const auto& entry : textures)
				keys.insert(entry.first);
			return keys;
		}

		void ExpectRegion(const Texture& texture, const fpRect& expected)
		{
			EXPECT_FLOAT_EQ(texture.region.x, expected.x);
			EXPECT_FLOAT_EQ(texture.region.y, expected.y);
			EXPECT_FLOAT_EQ(texture.region.width, expected.width);
			EXPECT_FLOAT_EQ(texture.region.height, expected.height);
		}

		// The line is split at its first equals sign, and the character before the sign is dropped
		// without a look at what it is. Numbers that are missing or cannot be read become 0.
		TEST(AtlasPageLineTest, NameStandsBeforeTheBlankInFrontOfTheEqualsSign)
		{
			struct Case
			{
				const char* line;
				AtlasPageLine::Kind kind;
				const char* name;
				std::int32_t x, y, width, height;
			};
			// A number ends at its first foreign character, so "12x" is 12, and it wraps at 32
			// bits: 4294967297 is 2^32 + 1 and gives 1. In "x=y = 1 2 3 4" the split falls after
			// x, which is dropped and leaves an empty name; the second "=" follows a blank and
			// reads as 0, which moves 1, 2 and 3 along and leaves the 4 unused. A line with
			// nothing before the sign is malformed instead.
			const Case cases[] = {
				{"A/B/C = 10 20 32 16", AtlasPageLine::Region, "A/B/C", 10, 20, 32, 16},
				// Without the blank the name loses its last character.
				{"name= 1 2 3 4", AtlasPageLine::Region, "nam", 1, 2, 3, 4},
				{"a =   1  2   3 4", AtlasPageLine::Region, "a", 1, 2, 3, 4},
				{"a = -5 +7 12x 3", AtlasPageLine::Region, "a", -5, 7, 12, 3},
				{"a = 1", AtlasPageLine::Region, "a", 1, 0, 0, 0},
				{"a =", AtlasPageLine::Region, "a", 0, 0, 0, 0},
				{"a = 4294967297 1 1 1", AtlasPageLine::Region, "a", 1, 1, 1, 1},
				// Numbers are looked for after blanks, whatever stands between.
				{"x=y = 1 2 3 4", AtlasPageLine::Region, "", 0, 1, 2, 3},
				{"= 1 2 3 4", AtlasPageLine::Malformed, "", 0, 0, 0, 0},
				{"no equals sign", AtlasPageLine::Malformed, "", 0, 0, 0, 0},
				{"", AtlasPageLine::Empty, "", 0, 0, 0, 0},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.line);
				const AtlasPageLine parsed = ParseAtlasPageLine(c.line);
				EXPECT_EQ(parsed.kind, c.kind);
				EXPECT_EQ(parsed.name.ToStdString(), c.name);
				EXPECT_EQ(parsed.x, c.x);
				EXPECT_EQ(parsed.y, c.y);
				EXPECT_EQ(parsed.width, c.width);
				EXPECT_EQ(parsed.height, c.height);
			}
		}

		// A leading colon makes a page line, even with no name after it. Other names run up to the
		// first blank followed by an equals sign, so "A=B" stays whole, and the text after the
		// sign is ignored.
		TEST(AtlasMapLineTest, PageLinesAndTextureNamesEndedBySpacedEquals)
		{
			struct Case
			{
				const char* line;
				AtlasMapLine::Kind kind;
				const char* name;
			};
			const Case cases[] = {
				{":UI/ui_0", AtlasMapLine::Page, "UI/ui_0"},
				{":", AtlasMapLine::Page, ""},
				{"A/B/C = anything = more", AtlasMapLine::Texture, "A/B/C"},
				{"A/B/C", AtlasMapLine::Texture, "A/B/C"},
				{"A=B", AtlasMapLine::Texture, "A=B"},
				{"", AtlasMapLine::Empty, ""},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.line);
				const AtlasMapLine parsed = ParseAtlasMapLine(c.line);
				EXPECT_EQ(parsed.kind, c.kind);
				EXPECT_EQ(parsed.name.ToStdString(), c.name);
			}
		}

		TEST(AtlasLineReadersTest, ArbitraryBytesGiveNamesInsideTheLine)
		{
			// Lines of the characters the formats care about and a few others,
			// each in a buffer of its own exact size, so that the sanitizer sees
			// any read past a line's end.
			const char alphabet[] = {'=', ' ', ':', '-', '+', '1', '9', 'a', '\t', '\0', '/', '\xff'};
			// A fixed seed gives the same lines on each run, so a failure can be repeated.
			std::uint32_t state = 12345;
			const auto next = [&state] {
				// The unsigned product wraps at 32 bits by definition. The low bits of such a
				// generator repeat after short cycles, so the lowest eight are shifted away before
				// the remainders are taken.
				state = state * 1664525u + 1013904223u;
				return state >> 8;
			};
			for (int round = 0; round < 20000; ++round)
			{
				const std::size_t length = next() % 24;
				// Lengths run from 0 to 23. An empty line still gets one byte of storage, but its
				// range has length 0, so a reader must not touch that byte.
				std::unique_ptr<char[]> line(new char[length == 0 ? 1 : length]);
				// The alphabet is a list of characters and not a string literal, so its size is
				// exactly its 12 entries, the zero byte being one of them.
				for (std::size_t i = 0; i < length; ++i)
					line[i] = alphabet[next() % sizeof alphabet];
				const const_string_range range(line.get(), static_cast<std::uint32_t>(length));

				const AtlasPageLine page = ParseAtlasPageLine(range);
				// Names are views into the line, not copies, which is why their pointers can be
				// compared with its ends. The name is checked for regions alone, since other kinds
				// promise none.
				if (page.kind == AtlasPageLine::Region)
				{
					ASSERT_GE(page.name.data(), range.data());
					ASSERT_LE(page.name.end(), range.end());
				}
				const AtlasMapLine map = ParseAtlasMapLine(range);
				if (map.kind != AtlasMapLine::Empty)
				{
					ASSERT_GE(map.name.data(), range.data());
					ASSERT_LE(map.name.end(), range.end());
				}
			}
		}

		TEST(BackupAtlasesTest, DriversBelow4096UseTheBackupFolder)
		{
			struct Case
			{
				std::int32_t maxTexture;
				std::int32_t maxRectangle;
				bool backup;
			};
			// 4096 itself is enough and 4095 is not. A rectangle limit of 0 does not count as too
			// small, but any other value below 4096 switches to the backup even when the plain
			// limit is 8192.
			const Case cases[] = {
				{8192, 0, false},
				{4096, 4096, false},
				{2048, 0, true},
				{8192, 2048, true},
				{4095, 8192, true},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::to_string(c.maxTexture) + " " + std::to_string(c.maxRectangle));
				// A capture for each case keeps the warning of one from being found in the next.
				test::LogCapture log;
				DecideBackupAtlases(c.maxTexture, c.maxRectangle);
				EXPECT_EQ(UseBackupAtlases, c.backup);
				EXPECT_EQ(std::string(GetAtlasFolder()), c.backup ? "Atlases/Backup/" : "Atlases/");
				// Compared with the flag, so the warning must be absent when the full atlases are
				// used as well as present when they are not.
				EXPECT_EQ(log.Contains("WARNING: OpenGL implementation missing support for 4096x4096 textures, using "
									   "backup 2048x2048 atlases"),
					c.backup);
			}
			// The last case leaves the switch on, and it outlives the test, so it is put back for
			// the tests that follow.
			UseBackupAtlases = false;
		}

		class TextureAtlasTest : public TextureHandlerFixture
		{
		protected:
			void SetUp() override
			{
				TextureHandlerFixture::SetUp();
				// The second rule marks names below "A/" as atlas textures. Tests that need other
				// rules call WriteRules again before Start.
				WriteRules("<Rule Pattern=\"*\" /><Rule Pattern=\"A/*\" Atlas=\"1\" />");
			}
		};

		TEST_F(TextureAtlasTest, MapLineLoadsItsPageAndListsTheNameUnderEveryFolderAboveIt)
		{
			// The map mixes line endings, a blank line and text after the names, none of which may
			// end up in a name. Page P0 is listed but has no files, and that must not disturb
			// textures on P.
			Write("Atlases/atlases.map", ":P0\nA/elsewhere = on P0\n\n:P\r\nA/B/C = whatever\r\nA/D\r\n");
			Write("Atlases/P.txt", "A/B/C = 1 2 3 4\n\nA/D = 5 6 7 8\n");
			WritePng("Atlases/P", 16, 16);
			TextureHandler& handler = Start();

			Texture texture = handler.LoadTexture("A/B/C");
			ASSERT_FALSE(texture.IsEmpty());
			EXPECT_EQ(texture.physical->name, "Atlases/P");
			EXPECT_EQ(texture.name.ToStdString(), "A/B/C");
			ExpectRegion(texture, {1, 2, 3, 4});
			// The page answers for itself as a whole, and for every name it holds.
			ExpectRegion(handler.GetTexture("Atlases/P"), {0, 0, 16, 16});
			// "A/D" was not asked for before: loading "A/B/C" brought in the page and with it the
			// other names the page holds.
			EXPECT_EQ(handler.GetTexture("A/D").physical, texture.physical);
			ExpectRegion(handler.GetTexture("A/D"), {5, 6, 7, 8});
			EXPECT_EQ(handler.CountPhysicalTextures(), 1u);
			// The message after the check is evaluated only when the check fails, that is, when
			// the list has a first entry. Calling front() on an empty list is thus avoided.
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();

			EXPECT_EQ(Keys(handler.LoadFolder("A/B", 0)), (std::set<std::string>{"C"}));
			// "elsewhere" appears although its page was never written, so the keys come from the
			// map and not from loaded pages.
			EXPECT_EQ(Keys(handler.LoadFolder("A", LoadFolderRelativePath)), (std::set<std::string>{"B/C", "D", "elsewhere"}));
			// Folders are looked up as passed.
			EXPECT_TRUE(handler.LoadFolder("A/", 0).empty());

			// The page stays while one of its textures is held, and goes with the last.
			Texture held = handler.GetTexture("A/D");
			texture = Texture();
			// Flush drops pages that no Texture holds. Here "held" was taken through "A/D", yet it
			// keeps the page for "A/B/C" too, because both names share it.
			handler.Flush();
			EXPECT_EQ(handler.GetTexture("A/B/C").physical, held.physical);
			held = Texture();
			handler.Flush();
			EXPECT_EQ(handler.CountPhysicalTextures(), 0u);
			log_.Sink().Clear();
			// GetTexture does not load the page again. Once the page is gone it answers with the
			// error texture and logs that once, and the log was cleared just before so that the
			// count covers this lookup alone.
			EXPECT_EQ(handler.GetTexture("A/B/C").physical, handler.GetErrorTexture().physical);
			EXPECT_EQ(log_.CountContaining("not loaded."), 1u);
		}

		TEST_F(TextureAtlasTest, FurtherMapFileWinsOverTheMainOne)
		{
			Write("Atlases/atlases.map", ":P1\nA/x\n");
			Write("Atlases/atlases_more.map", ":P2\nA/x\n");
			for (const char* page : {"Atlases/P1", "Atlases/P2"})
			{
				// Both pages give "A/x" the same region, so the page's name is what tells which
				// map was followed.
				Write(std::string(page) + ".txt", "A/x = 0 0 2 2\n");
				WritePng(page, 4, 4);
			}
			EXPECT_EQ(Start().LoadTexture("A/x").physical->name, "Atlases/P2");

			// Without the main map the further ones are read alone.
			std::filesystem::remove(root_.Path() / "Bundle/Atlases/atlases.map");
			// A new start makes the handler read the map folder again, now without the removed
			// file.
			EXPECT_EQ(Start().LoadTexture("A/x").physical->name, "Atlases/P2");
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
		}

		TEST_F(TextureAtlasTest, AtlasScaleScalesTheRegions)
		{
			WriteRules("<Rule Pattern=\"A/*\" Atlas=\"1\" AtlasScale=\"1:2\" />");
			Write("Atlases/atlases.map", ":P\nA/x\n");
			Write("Atlases/P.txt", "A/x = 10 20 32 16\n");
			WritePng("Atlases/P", 64, 64);
			// A scale of "1:2" halves all four numbers: 10 20 32 16 becomes 5 10 16 8.
			ExpectRegion(Start().LoadTexture("A/x"), {5, 10, 16, 8});
		}

		TEST_F(TextureAtlasTest, PageLinesWithoutANameAreSkippedWithTheirPlace)
		{
			Write("Atlases/atlases.map", ":P\nA/x\n");
			Write("Atlases/P.txt", "A/x = 1 1 2 2\n= 2 2 2 2\nnothing here\nA/weak = 0 0 1 1\n");
			WritePng("Atlases/P", 4, 4);
			TextureHandler& handler = Start();

			ExpectRegion(handler.LoadTexture("A/x"), {1, 1, 2, 2});
			// Lines are counted from 1 and skipped ones count too, so the numbers match the file.
			// "A/weak" has a proper region, but the map does not name it, which earns a warning of
			// its own. The list also fixes the order.
			EXPECT_EQ(log_.Problems(), (std::vector<std::string>{
									  "WARNING: Atlas page line without a name skipped: Atlases/P.txt, line 2\n",
									  "WARNING: Atlas page line without a name skipped: Atlases/P.txt, line 3\n",
									  "WARNING: Weak texture name not in atlas. A/weak\n",
								  }));
			// A region the maps do not list takes nothing from the page's own name.
			ExpectRegion(handler.GetTexture("Atlases/P"), {0, 0, 4, 4});
		}

		TEST_F(TextureAtlasTest, BackupSwitchReadsPagesAndMapsFromTheBackupFolder)
		{
			Write("Atlases/atlases.map", ":P\nA/x\nA/main\n");
			Write("Atlases/P.txt", "A/x = 0 0 4 4\nA/main = 0 0 1 1\n");
			WritePng("Atlases/P", 4, 4);
			Write("Atlases/Backup/atlases.map", ":P\nA/x\n");
			Write("Atlases/Backup/P.txt", "A/x = 0 0 2 2\n");
			WritePng("Atlases/Backup/P", 2, 2);

			// The test driver holds 4096 and more, so the switch is set by hand.
			UseBackupAtlases = true;
			// Started after the switch is set, so that the handler takes its folder, maps and
			// pages from the backup side.
			TextureHandler& handler = Start();
			EXPECT_EQ(handler.GetAtlasFolder(), "Atlases/Backup/");
			const Texture texture = handler.LoadTexture("A/x");
			EXPECT_EQ(texture.physical->name, "Atlases/Backup/P");
			// The main page gives "A/x" as 4 by 4 and the backup page as 2 by 2, so the size shows
			// which description was read.
			ExpectRegion(texture, {0, 0, 2, 2});
			log_.Sink().Clear();
			// "A/main" stands in the main map alone. Its failure shows that the two folders are
			// not merged and that the main one does not fill gaps.
			EXPECT_EQ(handler.LoadTexture("A/main").physical, handler.GetErrorTexture().physical);
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"WARNING: Could not load texture A/main.\n"});
		}

		TEST_F(TextureAtlasTest, AtlasListLoadsEveryPageAndTheFirstKeepsSharedNames)
		{
			// The first line marks the list as one of atlas pages. Entries are taken from the
			// list's own folder and may carry an extension or not.
			Write("Lists/atlas.lst", "atlases:\nM.png\nN\n");
			Write("Lists/M.txt", "shared = 0 0 1 1\nm = 1 1 1 1\ntight= 2 2 2 2\n");
			Write("Lists/N.txt", "shared = 3 3 3 3\nn = 0 0 4 4\n");
			WritePng("Lists/M", 4, 4);
			WritePng("Lists/N", 4, 4);
			TextureHandler& handler = Start();

			const TextureMap textures = handler.LoadTextureList("Lists/atlas.lst");
			// "tight=" has no blank before the sign, so the page line rule cuts it to "tigh" here
			// as well.
			EXPECT_EQ(Keys(textures), (std::set<std::string>{"shared", "m", "tigh", "n"}));
			EXPECT_EQ(textures.at("shared").physical->name, "Lists/M");
			ExpectRegion(textures.at("shared"), {0, 0, 1, 1});
			EXPECT_EQ(textures.at("n").physical->name, "Lists/N");
			// A region from a list is keyed by its own name but carries the name of its page.
			EXPECT_EQ(textures.at("n").name.ToStdString(), "Lists/N");
			// A list's regions are the caller's alone; the pages are loaded as usual.
			EXPECT_EQ(handler.GetTexture("Lists/M").physical, textures.at("m").physical);
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
		}

		TEST_F(TextureAtlasTest, PlainListLoadsEachPathBelowTheListsFolderWithItsRuleOrTheDefault)
		{
			WriteRules("<Rule Pattern=\"Lists/S/*\" TexFilter=\"nearest\" Wrap=\"repeat\" />");
			Write("Lists/plain.lst", "S/T\nU\n");
			WritePng("Lists/S/T", 2, 2);
			WritePng("Lists/U", 2, 2);
			TextureHandler& handler = Start();

			const TextureMap textures = handler.LoadTextureList("Lists/plain.lst");
			// Without the "atlases:" line each entry is a texture of its own, keyed by its full
			// path and not by the text in the list.
			EXPECT_EQ(Keys(textures), (std::set<std::string>{"Lists/S/T", "Lists/U"}));
			// The rule's "nearest" is stored as 0 and its "repeat" as 1; the default filter
			// checked below is 1.
			EXPECT_EQ(textures.at("Lists/S/T").physical->sampling.filter, 0);
			EXPECT_EQ(textures.at("Lists/S/T").physical->sampling.repeatU, 1);
			// No rule: loaded all the same, with the default one.
			EXPECT_EQ(textures.at("Lists/U").physical->sampling.filter, 1);
			EXPECT_FLOAT_EQ(textures.at("Lists/U").region.width, 2.0f);
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
		}

		TEST_F(TextureAtlasTest, MissingListIsEmptyInAPlainFolderAndFatalWithPackagesMounted)
		{
			TextureHandler& handler = Start();
			// With no package mounted a missing list is just an empty result. The same call must
			// throw once a package lies in the bundle.
			EXPECT_TRUE(handler.LoadTextureList("Lists/none.lst").empty());
			// A page without its description loads, with no regions.
			WritePng("Lists/lonely", 2, 2);
			Write("Lists/lonely.lst", "atlases:\nlonely\n");
			Mount();
			// No regions means an empty map, but the page itself has been loaded, as the next
			// check shows.
			EXPECT_TRUE(handler.LoadTextureList("Lists/lonely.lst").empty());
			EXPECT_EQ(handler.GetTexture("Lists/lonely").physical->name, "Lists/lonely");

			test::ZipWriter package;
			package.AddStored("readme.txt", "packed");
			package.WriteTo(root_.String() + "/Bundle/Data.vekpak");
			// Started again after the package is written, so that it is mounted. What the package
			// holds does not matter here; its presence alone makes the missing file fatal.
			Start();
			try
			{
				// Called through handler_, since the reference above was bound before the second
				// Start.
				handler_->LoadTextureList("Lists/none.lst");
				ADD_FAILURE() << "no FatalError";
			}
			catch (const FatalError& error)
			{
				// The error is caught by hand because its text, with the path as asked for, is
				// part of the check.
				EXPECT_EQ(std::string(error.what()), "File missing in bundle: Lists/none.lst\n");
			}
		}
	}
}
