/*
 * Lays out short strings in a test font of known widths and checks the lines, entry positions,
 * continuation text and error strings that come back. Most tests go through FontLayout::Layout,
 * which chooses a path by the height of the box; SingleLineTest calls LayoutSingleLine directly,
 * with and without a loaded language. The continuation string carries data both ways: the marker
 * goes in, the text not shown comes out. The language handler is global, so SingleLineTest
 * installs it once the work queues exist and removes it before they go.
 */
#include "Common/Graphics/FontLayout.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"

#include "TextLayoutFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		using Lines_ = std::vector<std::string>;

		TEST_F(TextLayoutTest, WordWrapPlacesTheseLines)
		{
			struct Case
			{
				const char* text;
				fpRect rect;
				// The space at which a line breaks stays at the end of that line, so the first
				// case expects "aaaa " with its space.
				Lines_ lines;
				bool overflowed;
			};
			// Glyphs advance 10 and end at 9, spaces advance 6: "aaaa" is 40
			// wide, "aaaa bbbb" 86.
			const Case cases[] = {
				{"aaaa bbbb", {0, 0, 50, 100}, {"aaaa ", "bbbb"}, false},
				{"aaaa bbbb", {0, 0, 100, 100}, {"aaaa bbbb"}, false},
				// Below two lines the single-line path runs: a line feed ends the text shown.
				{"ab\ncd", {0, 0, 100, 30}, {"ab"}, true},
				{"ab\n\ncd", {0, 0, 100, 100}, {"ab", " ", "cd"}, false},
				{"aaaa bbbb cccc", {0, 0, 50, 40}, {"aaaa ", "bbbb "}, true},
				// A no-break space joins the words: too wide, but one word.
				{"aaaa\xC2\xA0" "bbbb", {0, 0, 50, 100}, {"aaaa~bbbb"}, false},
				// Two spaces keep two advances; leading spaces make an empty word.
				{"aa  bb", {0, 0, 100, 100}, {"aa  bb"}, false},
				{"  aa", {0, 0, 100, 100}, {"  aa"}, false},
			};
			for (const Case& c : cases)
			{
				FontLayoutPtr layout;
				FontLayout::Layout(nullptr, font_, layout, c.text, c.rect, 8, 0, nullptr, nullptr);
				EXPECT_EQ(Lines(*layout), c.lines) << c.text;
				EXPECT_EQ(layout->overflowed, c.overflowed) << c.text;
			}

			FontLayoutPtr spaced;
			FontLayout::Layout(nullptr, font_, spaced, "aa  bb", {0, 0, 100, 100}, 8, 0, nullptr, nullptr);
			// Entry 4 is the first b: two glyphs take 20, each space 6, and the glyph's own offset
			// adds 1, giving 33. Were the two spaces merged into one, it would be 27.
			EXPECT_EQ(spaced->entries[4].x, 20.0f + 6.0f + 6.0f + 1.0f);
		}

		TEST_F(TextLayoutTest, TrailingLineFeedChangesNothing)
		{
			FontLayoutPtr plain;
			FontLayoutPtr fed;
			const fpRect box{0, 0, 50, 100};
			FontLayout::Layout(nullptr, font_, plain, "aaaa bbbb cc", box, 8, 0, nullptr, nullptr);
			FontLayout::Layout(nullptr, font_, fed, "aaaa bbbb cc\n", box, 8, 0, nullptr, nullptr);
			// Fatal, because the loop below indexes both entry lists with one counter. The line
			// feed must not add an entry.
			ASSERT_EQ(plain->entries.size(), fed->entries.size());
			for (std::size_t i = 0; i < plain->entries.size(); ++i)
			{
				// Position and offset are added up, so only the place where a glyph is drawn has
				// to agree, not how it is split between the two.
				EXPECT_EQ(plain->entries[i].x + plain->entries[i].offsetX, fed->entries[i].x + fed->entries[i].offsetX);
				EXPECT_EQ(plain->entries[i].y + plain->entries[i].offsetY, fed->entries[i].y + fed->entries[i].offsetY);
			}
			EXPECT_EQ(plain->bounds, fed->bounds);
		}

		TEST_F(TextLayoutTest, ContinuationRestoresTheMarkupState)
		{
			struct Case
			{
				const char* text;
				const char* rest;
			};
			// Colours come back rounded to bytes: 0.502 * 255 is 128.01, kept as 128 and written
			// as 0.501961, while 0.5 * 255 is 127.5, cut to 127 and written as 0.498039.
			const Case cases[] = {
				{"aaaa bbbb", ""},
				{"aaaa bbbb cccc", "cccc"},
				{"{format red}aaaa bbbb cccc", "{format red}cccc"},
				{"{format red}aaaa {color 0.502,0,1,1}bbbb cccc", "{format red}{color 0.501961,0,1,1}cccc"},
				{"{color 1,0.5,0,1}aaaa bbbb cccc dddd", "{color 1,0.498039,0,1}cccc dddd"},
				// The cut word carries its own reset after the restored format.
				{"aaaa {format plain}bbbb {format reset}cccc", "{format plain}{format reset}cccc"},
			};
			for (const Case& c : cases)
			{
				// Starts empty, so there is no marker to place; what comes out is the text from
				// the first word not shown, behind the macros still in force there.
				std::string continuation;
				FontLayoutPtr layout;
				FontLayout::Layout(nullptr, font_, layout, c.text, {0, 0, 50, 40}, 8, 0, &continuation, nullptr);
				EXPECT_EQ(continuation, c.rest) << c.text;
			}
		}

		TEST_F(TextLayoutTest, MarkerTakesBackTheLastWordWhenThereIsNoRoom)
		{
			// [aaaa bbbb] [cccccccc] [dddd]: the second line leaves 20, less than " ...".
			std::string continuation = "...";
			FontLayoutPtr layout;
			FontLayout::Layout(
				nullptr, font_, layout, "aaaa bbbb cccccccc dddd", {0, 0, 100, 40}, 8, 0, &continuation, nullptr);
			EXPECT_EQ(Lines(*layout), (Lines_{"aaaa bbbb ", "..."}));
			// The word taken back to make room for the marker begins the rest, so no text is lost
			// between the two parts.
			EXPECT_EQ(continuation, "cccccccc dddd");
			// The marker starts where the word did, with its space: 86 - 80.
			EXPECT_EQ(layout->entries[10].x, 7.0f);
			EXPECT_TRUE(layout->overflowed);

			// Cut at a paragraph's first line: the marker follows the last line placed.
			continuation = "...";
			// The first call replaced the marker with the rest of its text, so the string had to
			// be set again for this one.
			FontLayout::Layout(nullptr, font_, layout, "aaaa\nbbbb\ncccc", {0, 0, 100, 40}, 8, 0, &continuation, nullptr);
			EXPECT_EQ(Lines(*layout), (Lines_{"aaaa", "bbbb..."}));
			EXPECT_EQ(continuation, "cccc");
			// Line feeds have no entries, so entry 8 is the first dot: 40 for "bbbb" plus the
			// glyph offset of 1.
			EXPECT_EQ(layout->entries[8].x, 41.0f);
			EXPECT_FALSE(layout->entries[8].format.active) << "the marker takes the draw colour";
		}

		TEST_F(TextLayoutTest, ErrorStringsSayWhatWasNotShown)
		{
			struct Case
			{
				const char* text;
				fpRect rect;
				const char* error;
			};
			// Character 233 is U+00E9, the bytes C3 A9 in UTF-8. A box only 10 high takes the
			// single-line path, which must give the same message. The last text fits its two lines
			// and leaves the error empty.
			const Case cases[] = {
				{"caf\xC3\xA9 ok", {0, 0, 1000, 100}, "Missing character 233 in font: test"},
				{"caf\xC3\xA9 ok", {0, 0, 1000, 10}, "Missing character 233 in font: test"},
				{"aaaa bbbb cccc", {0, 0, 50, 40}, "Could not display full string"},
				{"ab\ncd", {0, 0, 100, 30}, "Could not display full string"},
				{"aaaa bbbb", {0, 0, 50, 40}, ""},
			};
			for (const Case& c : cases)
			{
				std::string error;
				FontLayoutPtr layout;
				FontLayout::Layout(nullptr, font_, layout, c.text, c.rect, 8, 0, nullptr, &error);
				EXPECT_EQ(error, c.error) << c.text;
			}
			EXPECT_TRUE(log_.Problems().empty()) << "errors go to the caller, not the log";
		}

		// The single-line path with the language's word-wrap rule: a handler
		// with Japanese loaded breaks anywhere, none (or English) at spaces.
		class SingleLineTest : public TextLayoutTest
		{
		protected:
			void SetUp() override
			{
				TextLayoutTest::SetUp();
				Thread::Init();
				// UseJapanese passes the main-thread queue to LoadLanguage, so the queues must
				// exist before a test body runs.
				WorkQueues::Create();
			}

			void TearDown() override
			{
				// The global pointer is cleared before the handler it points at is destroyed; the
				// queues used to load that handler go after it.
				LocalizationHandler::SetInstance(nullptr);
				localization_.reset();
				WorkQueues::Destroy();
				TextLayoutTest::TearDown();
			}

			void UseJapanese()
			{
				root_.Write("Bundle/Language/ja.csv", "k\tv\n");
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				localization_ = std::make_unique<LocalizationHandler>(languages_);
				localization_->folder = "Language";
				// A failed ASSERT returns from this helper at once, so only a handler that did
				// load is installed.
				ASSERT_TRUE(localization_->LoadLanguage("ja", {}, *WorkQueues::GetMainThreadQueue()));
				LocalizationHandler::SetInstance(localization_.get());
			}

			Lines_ Wrap(const char* text, const fpRect& rect)
			{
				FontLayoutPtr layout;
				FontLayout::LayoutSingleLine(nullptr, font_, layout, text, rect, 8, 0, nullptr, nullptr);
				return Lines(*layout);
			}

			TempFolder root_;
			DefinitionTable<LanguageDefinition> languages_{
				"LanguageDefinitions", "Language", "File", "Definitions/languages.xml", 0};
			std::unique_ptr<LocalizationHandler> localization_;
		};

		TEST_F(SingleLineTest, SpacesMoveWholeWordsAndOtherLanguagesBreakAtTheCharacter)
		{
			const fpRect box{0, 0, 70, 100};
			EXPECT_EQ(Wrap("aaaa bbbb", box), (Lines_{"aaaa", "bbbb"})) << "the space before the word goes";
			EXPECT_EQ(Wrap("abcdefghij", {0, 0, 50, 100}), (Lines_{"abcde", "fghij"})) << "a long word breaks anyway";
			EXPECT_EQ(Wrap("ab\ncd", box), (Lines_{"ab", "cd"})) << "a taller box fills further lines";
			// Six glyphs take 60 and one b would still fit, ending at 69, yet all four move down
			// together because the break falls at the macro.
			EXPECT_EQ(Wrap("{format red}aaaaaa{format reset}bbbb", box), (Lines_{"aaaaaa", "bbbb"}))
				<< "a macro is a break too";
			UseJapanese();
			// "aaaa bb" is 46 + 20 = 66 wide; a third b would end at 75, beyond the 70 of the box.
			EXPECT_EQ(Wrap("aaaa bbbb", box), (Lines_{"aaaa bb", "bb"}));
			EXPECT_EQ(Wrap("a", {0, 0, 5, 100}), (Lines_{"a"})) << "the first glyph of a line is placed anyway";
		}

		TEST_F(SingleLineTest, ContinuationMarkerFollowsTheLastGlyph)
		{
			std::string continuation = "...";
			FontLayoutPtr layout;
			// One line of room; the marker's 30 must fit beside the text.
			FontLayout::LayoutSingleLine(nullptr, font_, layout, "aaaa bbbb", {0, 0, 70, 20}, 8, 0, &continuation, nullptr);
			// The text ends at 39 and the marker takes 30, together 69 of the 70 available.
			EXPECT_EQ(Lines(*layout), (Lines_{"aaaa..."}));
			EXPECT_EQ(continuation, "bbbb");
			EXPECT_EQ(layout->entries[4].x, 40.0f) << "right after the last glyph's image (31 + 8), plus its offset";
			EXPECT_TRUE(layout->overflowed);

			continuation = "...";
			FontLayout::LayoutSingleLine(nullptr, font_, layout, "{color 1,0,0,1}ab", {0, 0, 70, 20}, 8, 0, &continuation, nullptr);
			// The marker passed in must not come back, or a caller would take it for text still to
			// be shown.
			EXPECT_EQ(continuation, "") << "all shown";
		}
	}
}
