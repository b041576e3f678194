/*
 * Reads a list of font names from a bundle in a temporary folder and loads each named font through
 * an asset cache. Each test writes its files first, then mounts the folder and loads the set; the
 * fixture has already registered the font type with the cache. The log is captured, so the summary
 * line and the errors are checked as well.
 */
#include "Common/Graphics/FontSet.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/Font.h"
#include "Posix/Engine/FileHandler.h"

#include "FontFixture.h"

#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace vek::test
{
	namespace
	{
		// Fonts through an asset cache without textures, from a bundle of the
		// test's own.
		class FontSetTest : public ::testing::Test
		{
		protected:
			void SetUp() override { RegisterFontAsset(assets_); }

			void Mount() { FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save"); }

			LogCapture log_;
			TempFolder root_;
			AssetHandler assets_;
			FontSet set_;
		};

		TEST_F(FontSetTest, ListNamesTheFontsWithoutEmptyLinesAndExtensions)
		{
			// Four quirks in one list: an extension to drop, an empty line, a carriage return
			// before the line feed, and "big" named twice.
			root_.Write("Bundle/Fonts/fonts.txt", "big.fnt\n\nsmall\r\nbig\n");
			root_.Write("Bundle/Fonts/big.fnt", TestFontBytes('a', 'c'));
			root_.Write("Bundle/Fonts/small.fnt", TestFontBytes('a', 'b'));
			Mount();
			set_.Load("Fonts", assets_);

			EXPECT_EQ(set_.Size(), 2u) << "the repeated name is one entry";
			ASSERT_NE(set_.GetFont("big"), nullptr);
			EXPECT_EQ(set_.GetFont("big")->glyphs.size(), 3u);
			EXPECT_TRUE(set_.GetFont("big")->IsLoaded());
			EXPECT_EQ(set_.GetFont("small")->glyphs.size(), 2u);
			EXPECT_EQ(set_.GetFont("Big"), nullptr) << "names compare case-sensitively";
			EXPECT_EQ(set_.GetFont("big.fnt"), nullptr);
			EXPECT_EQ(set_.GetFont("big"), assets_.Get<Font>(InternString("big")).get()) << "the cache's one font";
			EXPECT_EQ(log_.CountContaining("INFO: Loaded 2 fonts in set Fonts in "), 1u)
				<< ::testing::PrintToString(log_.Lines());
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}

		TEST_F(FontSetTest, MissingListGivesAnEmptySetAndAnError)
		{
			Mount();
			set_.Load("Fonts", assets_);
			EXPECT_EQ(set_.Size(), 0u);
			EXPECT_EQ(set_.GetFont("debug_small"), nullptr);
			// Compares the whole list of problems, so a second message about the same missing file
			// would fail the test.
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"ERROR: No fonts available in Fonts/fonts.txt\n"});
		}
	}
}
