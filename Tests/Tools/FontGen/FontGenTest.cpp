#include "Common/Graphics/FontFile.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace vek
{
	namespace
	{
		struct GenRun
		{
			int status = -1;
			std::string output;
			FontFileData font;
		};

		// Renders "Fonts/probe" from DejaVu Sans at 20 pixels into the folder,
		// with the further arguments (a fallback font and text files).
		GenRun Render(const test::TempFolder& folder, const std::string& more)
		{
			GenRun run;
			const std::string command = std::string("'") + VEK_FONT_GEN + "' '" + VEK_DEJAVU_DIR +
				"/DejaVuSans.ttf' 20 '" + folder.Path().string() + "' probe " + more + " 2>&1";
			FILE* pipe = popen(command.c_str(), "r");
			if (!pipe)
				return run;
			char buffer[1024];
			for (std::size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
				run.output.append(buffer, read);
			const int status = pclose(pipe);
			run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
			std::ifstream in(folder.Path() / "Fonts" / "probe.fnt", std::ios::binary);
			const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
			run.font = ReadFontFileData(bytes.data(), bytes.size(), "probe.fnt");
			return run;
		}

		const FontGlyph* Find(const FontFileData& font, std::uint32_t code)
		{
			const auto it = std::find_if(
				font.glyphs.begin(), font.glyphs.end(), [code](const FontGlyph& glyph) { return glyph.code == code; });
			return it == font.glyphs.end() ? nullptr : &*it;
		}

		TEST(FontGen, BakesTheTextsCharactersFromTheFallbackOnlyWhereTheFontLacksThem)
		{
			test::TempFolder folder;
			// Katakana DejaVu lacks, a Greek letter and a Latin-1 one it has.
			folder.Write("lines.csv", "key\t\xE3\x83\x87\xE3\x83\xA2 \xCE\xA9 \xC3\xA9\n");
			const GenRun run =
				Render(folder, std::string("'") + VEK_IPA_GOTHIC + "' '" + (folder.Path() / "lines.csv").string() + "'");
			ASSERT_EQ(run.status, 0) << run.output;
			for (const std::uint32_t code : {0x30C7u, 0x30E2u, 0x3A9u, 0xE9u, std::uint32_t('A'), std::uint32_t('?')})
			{
				const FontGlyph* glyph = Find(run.font, code);
				ASSERT_NE(glyph, nullptr) << code;
				EXPECT_GT(glyph->width * glyph->height, 0.0f) << code;
			}
			// Only what the text uses: no other katakana.
			EXPECT_EQ(Find(run.font, 0x30A2u), nullptr);
			// Sorted by code, as the reader looks glyphs up.
			EXPECT_TRUE(std::is_sorted(run.font.glyphs.begin(), run.font.glyphs.end(),
				[](const FontGlyph& a, const FontGlyph& b) { return a.code < b.code; }));
		}

		TEST(FontGen, WithoutAFallbackBakesAsciiAndLatin1Alone)
		{
			test::TempFolder folder;
			const GenRun run = Render(folder, "");
			ASSERT_EQ(run.status, 0) << run.output;
			EXPECT_EQ(run.font.glyphs.size(), std::size_t(95 + 96));
			EXPECT_EQ(Find(run.font, 0x30C7u), nullptr);
		}

		// A character of the texts that neither font has would show as '?'.
		TEST(FontGen, ACharacterNeitherFontHasFailsNamingIt)
		{
			test::TempFolder folder;
			folder.Write("lines.csv", "key\t\xCD\xB8\n");  // U+0378, never assigned
			const GenRun run =
				Render(folder, std::string("'") + VEK_IPA_GOTHIC + "' '" + (folder.Path() / "lines.csv").string() + "'");
			EXPECT_EQ(run.status, 1);
			EXPECT_NE(run.output.find("U+0378"), std::string::npos) << run.output;
			EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Fonts" / "probe.fnt"));
		}
	}
}
