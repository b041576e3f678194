/*
 * Writes font files into a temporary bundle, loads them with LoadFontFile and checks the metrics,
 * glyph lookup, kerning and warnings that result. FontTest passes no texture handler, so only the
 * data beside the page is covered there; the last two tests use TextureHandlerFixture to load the
 * page picture too. Scale, suffix and constants are program-wide settings that affect a load, so
 * they are set before the load, and the scale and suffix are put back afterwards.
 */
#include "Common/Graphics/Font.h"

#include "Common/Definitions/FrameworkConstants.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Posix/Engine/FileHandler.h"

#include "FontFixture.h"
#include "TextureHandlerFixture.h"

#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vek::test
{
	namespace
	{
		// Fonts read from a bundle of the test's own, without a texture handler:
		// everything but the page.
		class FontTest : public ::testing::Test
		{
		protected:
			void TearDown() override
			{
				// These are globals: a scale of 0.5 left behind would halve the metrics in the
				// tests that run later.
				TextureResolutionScale = 1.0f;
				UiScale = 1.0f;
				TextScale = 1.0f;
			}

			// Every call loads into the same font_ and returns a reference to it, so a reference
			// from an earlier call shows the font loaded last.
			Font& Load(const std::string& name, const std::string& bytes)
			{
				root_.Write("Bundle/Fonts/" + name + ".fnt", bytes);
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				LoadFontFile(nullptr, "Fonts/" + name + ".fnt", font_);
				return font_;
			}

			LogCapture log_;
			TempFolder root_;
			Font font_;
		};

		TEST_F(FontTest, MissingCharactersDrawTheDefaultGlyph)
		{
			const Font& font = Load("ascii", TestFontBytes(32, 126, 63));
			// Codes 32 to 126 inclusive make 126 - 32 + 1 = 95 glyphs.
			EXPECT_EQ(font.glyphs.size(), 95u);
			EXPECT_EQ(font.lineHeight, 24);
			EXPECT_EQ(font.GetGlyph('A').code, static_cast<std::uint32_t>('A'));
			// 31 and 127 lie just outside the range on either side; the others are far from it.
			for (const std::uint32_t missing : {0u, 31u, 127u, 0xE9u, 0x4E2Du})
				EXPECT_EQ(font.GetGlyph(missing).code, 63u) << missing;
			// The lowest bottom: height 20 plus offset 5.
			EXPECT_EQ(font.fontHeight, 25.0f);
			EXPECT_FALSE(font.noAlign);
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}

		TEST_F(FontTest, ShortFileGivesAnEmptyFont)
		{
			// Three bytes do not even fill the 12-byte header, so no field is taken from them and
			// everything stays at zero or empty.
			const Font& font = Load("short", std::string("\x01\x02\x03", 3));
			EXPECT_EQ(font.lineHeight, 0);
			EXPECT_TRUE(font.glyphs.empty());
			EXPECT_TRUE(font.kerning.empty());
			EXPECT_EQ(font.fontHeight, 0.0f);
			EXPECT_EQ(font.GetGlyph('A').code, 0u);
			EXPECT_EQ(font.GetGlyph('A').advance, 0.0f);
			// Without a complete header there is no page name to read either.
			EXPECT_EQ(ReadFontFileData(reinterpret_cast<const unsigned char*>("abc"), 3, "short").pageName, "");
			// A short file is not damaged: nothing is logged.
			EXPECT_TRUE(log_.Problems().empty());
		}

		TEST_F(FontTest, ResolutionScaleShrinksPageAndPenMetrics)
		{
			// At a scale of 0.5 each glyph metric is halved. The line height is a whole number, so
			// 31 becomes 15 and not 15.5.
			FontFileData data;
			data.lineHeight = 31;
			data.defaultCode = 'a';
			data.glyphs = {FontGlyph{'a', 40.0f, 8.0f, 20.0f, 30.0f, 2.0f, 4.0f, 22.0f}};
			data.kerning = {FontKerningPair{FontKerningKey('a', 'a'), -2.0f}};
			const std::vector<unsigned char> bytes = WriteFontFileData(data);
			TextureResolutionScale = 0.5f;

			const Font& font = Load("half", std::string(bytes.begin(), bytes.end()));
			EXPECT_EQ(font.lineHeight, 15);
			const FontGlyph& glyph = font.GetGlyph('a');
			EXPECT_EQ(glyph.x, 20.0f);
			EXPECT_EQ(glyph.y, 4.0f);
			EXPECT_EQ(glyph.width, 10.0f);
			EXPECT_EQ(glyph.height, 15.0f);
			EXPECT_EQ(glyph.offsetX, 1.0f);
			EXPECT_EQ(glyph.offsetY, 2.0f);
			EXPECT_EQ(glyph.advance, 11.0f);
			EXPECT_EQ(font.defaultGlyph.advance, 11.0f);
			EXPECT_EQ(font.GetKerning(FontKerningKey('a', 'a')), -1.0f);
			// A pair without a record has no kerning, rather than an error or the value of another
			// pair.
			EXPECT_EQ(font.GetKerning(FontKerningKey('a', 'b')), 0.0f);
			// Bottom of the glyph after scaling: height 15 plus offset 2.
			EXPECT_EQ(font.fontHeight, 17.0f);
		}

		TEST_F(FontTest, ResolutionSuffixGoesBeforeTheExtension)
		{
			// The two files differ in their number of glyphs, 3 here and 26 in the plain one, so
			// the count tells which of them was read.
			root_.Write("Bundle/Fonts/sharp@2x.fnt", TestFontBytes('a', 'c'));
			const Font& font = Load("sharp", TestFontBytes('a', 'z'));
			ResolutionSuffix = "@2x";
			LoadFontFile(nullptr, "Fonts/sharp.fnt", font_);
			// TearDown does not reset the suffix, so it is cleared here, right after the one load
			// that needs it.
			ResolutionSuffix.clear();
			// The second load went into the font this reference points at, so its 26 glyphs have
			// been replaced by 3.
			EXPECT_EQ(font.glyphs.size(), 3u);
		}

		TEST_F(FontTest, DamagedCountsKeepTheRecordsPresent)
		{
			struct Case
			{
				const char* what;
				std::size_t cutAt;        // the file is cut after this many bytes
				std::size_t patchAt;      // where a count is overwritten, or 0
				std::uint32_t patched;    // the count written there
				std::size_t glyphs;
				std::size_t kerning;
				const char* warning;
			};
			// The file: 12 bytes of header, the page name "p" (1), the glyph count
			// at 13, 3 glyphs (96 bytes) from 15, the kerning count at 111, 2
			// pairs (16 bytes) from 115; 131 bytes in all.
			const Case cases[] = {
				{"whole", 131, 0, 0, 3, 2, nullptr},
				{"glyph count too large", 131, 13, 0xFFFF, 3, 0, "the glyph table claims 65535, the file holds 3"},
				{"kerning count huge", 131, 111, 0xFFFFFFFF, 3, 2, "the kerning table claims 4294967295, the file holds 2"},
				{"cut inside a glyph", 15 + 32 + 20, 0, 0, 1, 0, "the glyph table claims 3, the file holds 1"},
				{"name past the end", 131, 10, 0xFFFF, 0, 0, "the page name claims 65535, the file holds 119"},
			};
			// Expected counts follow from the bytes left: after the glyph count 131 - 15 = 116
			// bytes hold 3 whole records of 32, after the kerning count 16 bytes hold 2 of 8, and
			// after the header 119 remain for the name. Once a table before it is damaged, the
			// kerning is not read.
			FontFileData data;
			data.pageName = "p";
			data.glyphs = {TestGlyph('a'), TestGlyph('b'), TestGlyph('c')};
			data.kerning = {FontKerningPair{FontKerningKey('a', 'b'), 1.0f}, FontKerningPair{FontKerningKey('b', 'c'), 2.0f}};
			const std::vector<unsigned char> whole = WriteFontFileData(data);
			ASSERT_EQ(whole.size(), 131u);
			for (const Case& c : cases)
			{
				// Each case expects exactly one warning, or none, so messages of the case before
				// must go.
				log_.Sink().Clear();
				// A fresh copy for every case, so one patch does not carry over into the next.
				std::vector<unsigned char> bytes(whole.begin(), whole.begin() + c.cutAt);
				if (c.patchAt != 0)
				{
					// The kerning count is four bytes wide; the glyph count and the name length
					// are two.
					const std::size_t width = c.patchAt == 111 ? 4 : 2;
					// Counts are stored with the low byte first, whatever the byte order of the
					// machine.
					for (std::size_t i = 0; i < width; ++i)
						bytes[c.patchAt + i] = static_cast<unsigned char>(c.patched >> (8 * i));
				}
				const FontFileData read = ReadFontFileData(bytes.data(), bytes.size(), "Fonts/damaged.fnt");
				EXPECT_EQ(read.glyphs.size(), c.glyphs) << c.what;
				EXPECT_EQ(read.kerning.size(), c.kerning) << c.what;
				if (c.warning)
					EXPECT_EQ(log_.CountContaining(std::string("WARNING: Font file Fonts/damaged.fnt is damaged: ") + c.warning),
						1u) << c.what << ::testing::PrintToString(log_.Lines());
				else
					EXPECT_TRUE(log_.Problems().empty()) << c.what;
			}
		}

		TEST_F(FontTest, FontsListedNoAlignAreNeverSnapped)
		{
			// The program-wide constants, as the system loads them before fonts.
			root_.Write("Bundle/Definitions/framework_constants.xml",
				R"(<FrameworkConstants><Settings Name="default"><FontsNoAlign><Font>pixel</Font></FontsNoAlign></Settings></FrameworkConstants>)");
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			auto& constants = DefinitionTable<FrameworkConstants>::Instance();
			// The table is a single instance for the whole program and nothing here empties it, so
			// it is loaded only if the default settings are not there yet, for example when the
			// test is repeated.
			if (constants.Find(DefaultName()) == nullptr)
				constants.Load("Definitions/framework_constants.xml");

			EXPECT_TRUE(Load("pixel", TestFontBytes('a', 'b')).noAlign);
			EXPECT_FALSE(Load("Pixel", TestFontBytes('a', 'b')).noAlign) << "names compare case-sensitively";
			EXPECT_FALSE(Load("smooth", TestFontBytes('a', 'b')).noAlign);
		}

		TEST_F(TextureHandlerFixture, FontPageLoadsBesideTheFontFile)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			// The page is named without a folder; the loader has to look for it in the folder of
			// the font file, Fonts/Sub.
			Write("Fonts/Sub/body.fnt", TestFontBytes('a', 'c', 'a', "body_0"));
			WritePng("Fonts/Sub/body_0", 8, 4);
			TextureHandler& textures = Start();
			Font font;
			LoadFontFile(&textures, "Fonts/Sub/body.fnt", font);
			ASSERT_FALSE(font.page.IsEmpty());
			// The handler has an error texture to stand in for a picture, so a page that is not
			// empty proves little until it is known to be a different one.
			EXPECT_NE(font.page.physical, textures.GetErrorTexture().physical);
			EXPECT_EQ(font.page.region.width, 8.0f);
			EXPECT_EQ(font.glyphs.size(), 3u);
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}

		// Such a file used to ask for the page "Fonts/", and the complaint named
		// a picture nobody had asked for.
		TEST_F(TextureHandlerFixture, AFontFileWithoutAPageSaysSoAndLoadsNoPicture)
		{
			struct Case
			{
				const char* path;
				std::string bytes;
				const char* error;
			};
			// An empty file and one too short to name a page get different messages, and each must
			// be the only problem logged.
			const Case cases[] = {
				{"Fonts/menu_text.fnt", "", "ERROR: Font file Fonts/menu_text.fnt is empty\n"},
				{"Fonts/short.fnt", std::string("\x01\x02\x03", 3), "ERROR: Font file Fonts/short.fnt names no page texture\n"},
			};
			WriteRules("<Rule Pattern=\"*\" />");
			for (const Case& c : cases)
				Write(c.path, c.bytes);
			TextureHandler& textures = Start();
			for (const Case& c : cases)
			{
				log_.Sink().Clear();
				// A new font each time, so a page left from the case before cannot hide or fake a
				// result.
				Font font;
				LoadFontFile(&textures, c.path, font);
				EXPECT_TRUE(font.page.IsEmpty()) << c.path;
				EXPECT_EQ(log_.Problems(), std::vector<std::string>{c.error});
			}
		}
	}
}
