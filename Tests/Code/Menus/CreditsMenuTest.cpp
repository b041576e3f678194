/*
 * Reads credits files written by the tests and checks the rows they produce, then runs the menu to
 * check its scrolling, skip prompt and closing. SetUp prepares the fonts, settings and lines the
 * menu needs; Make writes a credits file and builds a menu, whose rows are complete as soon as it
 * is constructed. From then on the tests only feed it time through Run and input through
 * HandleInput. The viewports are shared beyond a single menu, so the test that adds screens puts
 * them back.
 */
#include "FrontEndFixture.h"

#include "Framework/Code/Common/Graphics/FontFixture.h"

#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputHandler.h"
#include "Menus/CreditsMenu.h"

#include "Menus/LogoFade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Rows = std::vector<std::vector<std::string>>;

		// The credits over a 600-unit column at x 340 in a 1280 × 720 view, with
		// the fonts "title" and "body" (lines 24 apart) and the lines of "en".
		class CreditsMenuTest : public test::FrontEndFixture
		{
		protected:
			void SetUp() override
			{
				// The base fixture comes first, since the lines below use the settings, cache and
				// components it provides.
				FrontEndFixture::SetUp();
				root_.Write("Bundle/Fonts/title.fnt", test::TestFontBytes(' ', 'z'));
				root_.Write("Bundle/Fonts/body.fnt", test::TestFontBytes(' ', 'z'));
				settings_->Register("Language.Fallback", "", Variant(std::string("en")), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				UseLines("skip\tSkip\n");
				// The font type has to be known to the cache before AddFont loads fonts through
				// it.
				RegisterFontAsset(cache_);
				fonts_.AddFont("title", cache_);
				fonts_.AddFont("body", cache_);
				components_->fonts = &fonts_;
			}

			std::unique_ptr<CreditsMenu> Make(const std::string& file, const std::string& language = "en")
			{
				root_.Write("Bundle/Language/credits." + language, file);
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				// Drops what the setup logged, so the log then holds only what the menu's
				// construction reports.
				log_.Sink().Clear();
				return std::make_unique<CreditsMenu>(*components_, &fade_);
			}

			// Each row's item texts, with the row's column count first.
			static Rows RowTexts(const CreditsMenu& menu)
			{
				std::vector<std::vector<std::string>> rows;
				for (const CreditsLine& line : menu.lines)
				{
					std::vector<std::string>& row = rows.emplace_back();
					row.push_back(std::to_string(line.columns));
					for (const FontLayoutPtr& item : line.items)
						row.push_back(item ? item->text : "<none>");
				}
				return rows;
			}

			// What the file's reading reported, without the skip prompt's
			// complaints about the glyphs this bundle lacks.
			std::vector<std::string> FileProblems() const
			{
				std::vector<std::string> problems;
				for (const std::string& line : log_.Problems())
				{
					if (line.find("unassigned") == std::string::npos && line.find("SpriteManager") == std::string::npos)
						problems.push_back(line);
				}
				return problems;
			}

			FontSet fonts_;
			LogoFade fade_;
		};

		TEST_F(CreditsMenuTest, MacrosSetTheFontColumnsAndPlatformOfTheLinesAfterThem)
		{
			// A macro holds until the next one of its kind: after the unknown font both "Credits"
			// and "Next" are dropped, until $f:body. A column count of 0 becomes 1 and starts a
			// new row, while one that is no number leaves the old count, so "b" still joins "a".
			// Lines for "console" are left out here, and those for "desktop", "linux-desktop" and
			// "any" are kept. An unknown macro is reported, but its text stays.
			const struct
			{
				const char* file;
				Rows rows;
				std::vector<std::string> problems;
			} cases[] = {
				{"$f:title Credits", {{"1", "Credits"}}, {}},
				{"$f:nope Credits\nNext\n$f:body Back",
					{{"1", "Back"}},
					{"ERROR: Font 'nope' not found!\n",
						"WARNING: Ignored line Credits because it didn't have a valid font.\n",
						"WARNING: Ignored line Next because it didn't have a valid font.\n"}},
				{"$f:body $c:3 a\nb\nc\nd\ne", {{"3", "a", "b", "c"}, {"3", "d", "e"}}, {}},
				{"$f:body $c:2 a\n$c:0 b\nc", {{"2", "a"}, {"1", "b"}, {"1", "c"}}, {}},
				{"$f:body $c:2 a\n$c:x b\nc", {{"2", "a", "b"}, {"2", "c"}}, {"ERROR: Argument of wrong type: x, what: stoi\n"}},
				{"$f:body $p:console a\n$p:desktop b\n$p:linux-desktop c\n$p:any d\n$p:console e",
					{{"1", "b"}, {"1", "c"}, {"1", "d"}}, {}},
				{"$f:body $q:a b", {{"1", "b"}}, {"WARNING: Unknown macro q\n"}},
				{"$f:body x\n$ab\n$abc", {{"1", "x"}, {"1", "$ab"}, {"1", ""}}, {}},
			};
			for (const auto& c : cases)
			{
				const auto menu = Make(c.file);
				EXPECT_EQ(RowTexts(*menu), c.rows) << c.file;
				EXPECT_EQ(FileProblems(), c.problems) << c.file;
			}
		}

		TEST_F(CreditsMenuTest, RowsStackAndColumnsSplitTheLabelsWidth)
		{
			const auto menu = Make("$f:body $c:2 a\nb\n$c:1 c");
			ASSERT_EQ(menu->lines.size(), 2u);
			EXPECT_EQ(menu->textX, 340.0f);
			EXPECT_EQ(menu->textWidth, 600.0f);
			// Rows are stacked without a gap, each starting where the one above ends.
			EXPECT_EQ(menu->lines[1].y, menu->lines[0].height);
			// Positions are relative to the label, so its x of 340 is not included. Each column is
			// 600 / 2 = 300 wide and loses 8 on both sides, which leaves 284.
			EXPECT_EQ(menu->lines[0].items[1]->rect.x, 308.0f) << "the second of two columns: 300 + 8";
			EXPECT_EQ(menu->lines[0].items[1]->rect.width, 284.0f);
		}

		TEST_F(CreditsMenuTest, TheFileOfTheLanguageElseTheFallbackWhenThatIsALanguage)
		{
			root_.Write("Bundle/Definitions/languages.xml",
				"<LanguageDefinitions><Language><File>en</File></Language><Language><File>ja</File></Language>"
				"</LanguageDefinitions>");
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			languages_.Load("Definitions/languages.xml");
			// There is no credits.en yet, so the result depends on the fallback alone. The file
			// for "xx" exists, but "xx" is not among the defined languages and is refused, as is a
			// name with a path in it.
			const struct
			{
				const char* fallback;
				const char* found;
			} cases[] = {{"ja", "Language/credits.ja"}, {"xx", ""}, {"../ja", ""}, {"", ""}};
			root_.Write("Bundle/Language/credits.ja", "$f:body ja");
			root_.Write("Bundle/Language/credits.xx", "$f:body xx");
			// Repeated after the new files are written, as in every other place that adds files to
			// the bundle.
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			for (const auto& c : cases)
			{
				settings_->Set("Language.Fallback", Variant(std::string(c.fallback)));
				EXPECT_EQ(CreditsMenu::FindCreditsFile(), c.found) << c.fallback;
			}
			root_.Write("Bundle/Language/credits.en", "$f:body en");
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			// The fallback is still the empty string from the last case, so this file is found
			// through the current language.
			EXPECT_EQ(CreditsMenu::FindCreditsFile(), "Language/credits.en");
		}

		TEST_F(CreditsMenuTest, ThreeScreensAndAMissingLabelAreReported)
		{
			GetViewports().push_back(GetViewports()[0]);
			GetViewports().push_back(GetViewports()[0]);
			const auto menu = Make("$f:body a");
			EXPECT_TRUE(log_.Contains("WARNING: Credits scroll behaviour for 3 screens not defined. "));
			// The 720 units of the view plus a margin of 50 above and 50 below.
			EXPECT_EQ(menu->visibleHeight, 820.0f) << "the first screen's height";
			// The extra screens would otherwise still be there for the next menu, so the single
			// view is restored first.
			ResetViewports();
			SetView(1280, 720);

			// Without its set the menu has no label: the text area is empty.
			components_->assetHandler = nullptr;
			const auto bare = Make("$f:body a");
			EXPECT_TRUE(log_.Contains("WARNING: Text label label_credits not found."));
			EXPECT_EQ(bare->textWidth, 0.0f);
		}

		TEST_F(CreditsMenuTest, TheTextRisesFromBelowTheScreenFasterWhileAcceptIsHeld)
		{
			const auto menu = Make("$f:body a");
			EXPECT_EQ(menu->textTop, -50.0f);
			// A row is drawn at the text's top less the scroll: -50 + 820 = 770, which is 50 more
			// than the view's 720.
			EXPECT_EQ(menu->scroll, -820.0f) << "the first row starts 50 below the bottom";
			// One second at the normal speed of 80 units a second takes the scroll from -820 to
			// -740.
			Run(*menu, 1.0f, 0.25f);
			EXPECT_FLOAT_EQ(menu->scroll, -740.0f);

			UserInput hold = Pressed({"menu_accept"});
			menu->HandleInput(hold);
			EXPECT_EQ(menu->speed, CreditsMenu::FastSpeed);
			EXPECT_EQ(menu->skipTimer, 0.0f) << "holding never shows the prompt";
			UserInput pointer;
			pointer.leftDown = true;
			pointer.leftPressed = true;
			pointer.pointer = fpVector2{5.0f, 6.0f};
			// A held pointer button speeds the text up just as accept does. The caller's input
			// must come back unchanged, so its fields are checked after the call.
			menu->HandleInput(pointer);
			EXPECT_EQ(menu->speed, CreditsMenu::FastSpeed);
			EXPECT_TRUE(pointer.leftDown && pointer.leftPressed) << "the pointer is given back as it came";
			EXPECT_EQ(pointer.pointer.x, 5.0f);
			UserInput none;
			// Speed follows the input of each call, so one call with nothing held is enough to
			// return to normal.
			menu->HandleInput(none);
			EXPECT_EQ(menu->speed, CreditsMenu::NormalSpeed);
		}

		TEST_F(CreditsMenuTest, AnyPressShowsTheSkipPromptForThreeSecondsAndSkipCloses)
		{
			const auto menu = Make("$f:body a");
			UserInput other = Pressed({"menu_up"});
			menu->HandleInput(other);
			EXPECT_EQ(menu->skipTimer, 3.0f);
			// The prompt fades in and out around the middle of its three seconds. The values fit 1
			// - |left / 1.5 - 1|^3: at 0.75 left that is 1 - 0.125 = 0.875.
			for (const auto& [left, alpha] : std::vector<std::pair<float, float>>{
					 {3.0f, 0.0f}, {1.5f, 1.0f}, {0.75f, 0.875f}, {0.0f, 0.0f}})
				EXPECT_FLOAT_EQ(CreditsMenu::SkipAlpha(left), alpha) << left;
			// Lets the prompt run out, so the skip press that follows meets a hidden prompt again.
			Run(*menu, 3.0f, 0.5f);
			EXPECT_EQ(menu->skipTimer, 0.0f);
			UserInput skip = Pressed({"skip"});
			menu->HandleInput(skip);
			EXPECT_FALSE(menu->IsPlayingOutro()) << "the first press only shows the prompt";
			// The prompt is now showing, so the same press closes the menu.
			menu->HandleInput(skip);
			EXPECT_TRUE(menu->IsPlayingOutro());
		}

		TEST_F(CreditsMenuTest, TheLastRowLeavingTheTopClosesTheMenu)
		{
			const auto menu = Make("$f:body a\nb");
			// Taken before the run, because the rows are cleared when the menu closes.
			const float rowsHeight = menu->lines.back().y + menu->lines.back().height;
			// The text has to rise by its starting 820 plus the height of the rows. Rows 48 high
			// would need 868 / 80 = 10.85 s. Stopping 0.1 s early leaves 8 units to go, and the
			// 0.2 s that follow pass the end by as much.
			Run(*menu, (820.0f + rowsHeight) / 80.0f - 0.1f, 0.05f);
			EXPECT_FALSE(menu->lines.empty());
			EXPECT_FALSE(menu->IsPlayingOutro());
			Run(*menu, 0.2f, 0.05f);
			EXPECT_TRUE(menu->lines.empty());
			EXPECT_TRUE(menu->IsPlayingOutro());
		}
	}
}
