/*
 * Checks the bar of button prompts: its background, the layout, when its buttons are made anew,
 * how presses reach the callbacks, and the glow. Entries handed to the bar wait until its next
 * update or draw, which turns them into buttons, so a test hands entries, steps, and then looks.
 * The derived bar and button replace real text measurement with a table of widths, which makes the
 * layout exact. That table, the flag that hides the bars and the default menu record are shared by
 * all tests and are reset after each one.
 */
#include "FrontEndFixture.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Shared/MatrixTools.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Common/UserInterface/Indicator.h"
#include "Menus/IndicatorBar.h"
#include "Menus/IndicatorBarButton.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <map>

namespace vek
{
	namespace
	{
		// A prompt whose glyph and text are as wide as the table says for its
		// text, at the indicator's scale.
		class SizedButton : public IndicatorBarButton
		{
		public:
			using IndicatorBarButton::IndicatorBarButton;

			// Keyed by the prompt's shown text. A text that is not in the table measures 0. A test
			// fills it before the bar lays out its buttons.
			inline static std::map<std::string, float> widths;

		protected:
			float MeasureIndicator() const override
			{
				if (!indicator)
					return 0.0f;
				const auto found = widths.find(indicator->labelText);
				// The width follows the scale, as a real measurement would, so a prompt that has
				// been shrunk also measures smaller.
				return (found != widths.end() ? found->second : 0.0f) * indicator->scale;
			}
		};

		// A bar without a sprite, placed at the origin with the given width and a height of 100.
		// Its buttons are sized from the table and counted as they are made.
		class SizedBar : public IndicatorBar
		{
		public:
			SizedBar(MenuComponents& components, const MenuProperties& properties, float width)
				: IndicatorBar(components, nullptr, properties, SpriteRef())
			{
				// No sprite gives the bar its bounds, so they are set by hand, and the layout is
				// then worked out again from them.
				localRect = fpRect{0.0f, 0.0f, width, 100.0f};
				UpdateLayout();
			}

			// Counts every button ever made, including those thrown away since, so a test can tell
			// reused buttons from new ones.
			int made = 0;

		protected:
			// The bar makes its buttons through this method, which is how the sized ones get in.
			std::shared_ptr<IndicatorBarButton> MakeButton(std::int32_t displayOnly, bool peekInput) override
			{
				++made;
				return std::make_shared<SizedButton>(*components, displayOnly, peekInput);
			}
		};

		class IndicatorBarTest : public test::FrontEndFixture
		{
		protected:
			// Puts back the three things that outlive a test, before the base takes down the rest.
			void TearDown() override
			{
				SizedButton::widths.clear();
				IndicatorBar::hideIndicatorBar = false;
				MenuDefaults().indicatorBarsForceBorders = false;
				FrontEndFixture::TearDown();
			}

			static MenuProperties Properties(std::initializer_list<std::pair<const char*, const char*>> entries)
			{
				MenuProperties properties;
				for (const auto& [key, value] : entries)
					properties.Set(key, Variant(value));
				return properties;
			}

			// A prompt with literal text, so that no language is needed.
			static IndicatorBarEntry Prompt(const char* action, const char* text, std::function<void()> callback = {})
			{
				IndicatorBarEntry entry(action, "", std::move(callback));
				entry.text = text;
				return entry;
			}

			static void Draw(IndicatorBar& bar, test::RecordingTextureBatch& batch)
			{
				DrawContext context;
				context.quadBatch = &batch;
				// Drawing goes between Begin and End, and the batch keeps its records until Reset,
				// so a second drawing would add to the first.
				batch.Begin();
				bar.Draw(context);
				batch.End();
			}

			// Updates with the game time running on.
			void Step(MenuItem& item, float seconds, float step = 0.05f)
			{
				// The clock moves before the update, so after a step now_ equals the time the item
				// last saw. The expected pulse times are worked out from that. The margin keeps
				// rounding from adding a step.
				for (float t = 0.0f; t < seconds - 1e-4f; t += step)
				{
					now_ += step;
					UpdateContext context{step, now_};
					item.Update(context);
				}
			}

			// Starts above 0, because 0.0 is the value pulseStart has while no pulse is planned.
			double now_ = 1.0;
		};

		TEST_F(IndicatorBarTest, TheFillPropertyChoosesTheBackgroundUnlessBordersAreForced)
		{
			struct Case
			{
				const char* fill;
				bool forced;
				std::int32_t mode;
			};
			// Only "minimal" and "no" have a mode of their own; an empty or unknown word gives the
			// full background. Forced borders win over both.
			const Case cases[] = {
				{"minimal", false, IndicatorBar::FillMinimal},
				{"no", false, IndicatorBar::FillNone},
				{"", false, IndicatorBar::FillFull},
				{"other", false, IndicatorBar::FillFull},
				{"minimal", true, IndicatorBar::FillFull},
				{"no", true, IndicatorBar::FillFull},
			};
			for (const Case& c : cases)
			{
				// Set before the bar is built, since the mode is checked straight after
				// construction, without an update.
				MenuDefaults().indicatorBarsForceBorders = c.forced;
				SizedBar bar(*components_, Properties({{"fill", c.fill}}), 1000.0f);
				EXPECT_EQ(bar.fillMode, c.mode) << c.fill << " " << c.forced;
				EXPECT_FALSE(bar.IsSelectable());
			}
		}

		TEST_F(IndicatorBarTest, OnlyAChangedCountOfShownPromptsMakesNewButtons)
		{
			SizedBar bar(*components_, MenuProperties(), 1000.0f);
			IndicatorBarEntry skipped = Prompt("menu_discard", "b");
			skipped.skip = true;
			bar.SetEntries(Prompt("menu_cancel", "a"), skipped, Prompt("menu_accept", "c"));
			// Handing over the entries makes nothing yet.
			EXPECT_TRUE(bar.buttons.empty());
			Step(bar, 0.05f);
			ASSERT_EQ(bar.buttons.size(), 2u);
			// Skipped entries take no place: the third entry is the second button.
			EXPECT_EQ(bar.buttons[1]->action, "menu_accept");
			EXPECT_EQ(bar.children.size(), 2u);

			bar.SetEntries(Prompt("menu_cancel", "a"), Prompt("menu_discard", "b"), Prompt("menu_accept", "c"));
			Step(bar, 0.05f);
			ASSERT_EQ(bar.buttons.size(), 3u);
			// Two buttons and then three new ones make five, so a changed count replaces all of
			// them instead of adding one. The three children below show that the old ones were
			// removed.
			EXPECT_EQ(bar.made, 5);
			EXPECT_EQ(bar.children.size(), 3u);

			const std::vector<std::shared_ptr<IndicatorBarButton>> before = bar.buttons;
			const Indicator* kept = before[0]->indicator.get();
			bar.SetEntries(Prompt("menu_cancel", "a"), Prompt("menu_left", "x"), Prompt("menu_accept", "c"));
			Step(bar, 0.05f);
			// With the count still three, the same button objects stay and take the new action.
			EXPECT_EQ(bar.buttons, before);
			EXPECT_EQ(bar.made, 5);
			EXPECT_EQ(bar.buttons[1]->action, "menu_left");
			// An unchanged prompt keeps its glyphs.
			EXPECT_EQ(bar.buttons[0]->indicator.get(), kept);
			for (const auto& button : bar.buttons)
				EXPECT_FALSE(button->IsSelectable());
		}

		TEST_F(IndicatorBarTest, ButtonsShareTheWidthOrAreCentredAtTheirNaturalWidths)
		{
			SizedButton::widths = {{"a", 140.0f}, {"b", 240.0f}, {"c", 10.0f}, {"d", 10.0f}};
			struct Case
			{
				bool centred;
				std::vector<const char*> texts;
				std::vector<float> xs;
				std::vector<float> widths;
			};
			// Centred, a button is as wide as its prompt plus 60: 140 gives 200 and 240 gives 300.
			// Together they take 500 of 1000, so the first starts at (1000 - 500) / 2 = 250 and
			// the second at 250 + 200 = 450. Filling ignores the prompts' widths, and four buttons
			// get 1000 / 4 = 250 each.
			const Case cases[] = {
				{true, {"a", "b"}, {250.0f, 450.0f}, {200.0f, 300.0f}},
				{false, {"a", "b", "c", "d"}, {0.0f, 250.0f, 500.0f, 750.0f}, {250.0f, 250.0f, 250.0f, 250.0f}},
			};
			for (const Case& c : cases)
			{
				SizedBar bar(*components_, Properties({{"buttonfill", c.centred ? "center" : "fill"}}), 1000.0f);
				std::vector<IndicatorBarEntry> entries;
				for (const char* text : c.texts)
					entries.push_back(Prompt("menu_accept", text));
				bar.SetEntries(entries);
				Step(bar, 0.05f);
				ASSERT_EQ(bar.buttons.size(), c.xs.size());
				for (std::size_t i = 0; i < c.xs.size(); ++i)
				{
					EXPECT_FLOAT_EQ(bar.buttons[i]->screenRect.x, c.xs[i]) << c.centred << i;
					EXPECT_FLOAT_EQ(bar.buttons[i]->screenRect.width, c.widths[i]) << c.centred << i;
					EXPECT_FLOAT_EQ(bar.buttons[i]->screenRect.height, 100.0f);
				}
			}
		}

		TEST_F(IndicatorBarTest, APromptTooWideForItsButtonShrinksToFit)
		{
			SizedButton::widths = {{"wide", 400.0f}};
			SizedBar bar(*components_, MenuProperties(), 300.0f);
			bar.SetEntries(Prompt("menu_accept", "wide"));
			test::RecordingTextureBatch batch;
			// No update came before this, so the draw itself applies the waiting entries and lays
			// them out.
			Draw(bar, batch);
			ASSERT_EQ(bar.buttons.size(), 1u);
			ASSERT_NE(bar.buttons[0]->indicator, nullptr);
			// The prompt needs 400 + 60 = 460 and the button has 300, so the scale is 300 / 460,
			// about 0.65.
			EXPECT_FLOAT_EQ(bar.buttons[0]->indicator->scale, 300.0f / 460.0f);
		}

		TEST_F(IndicatorBarTest, TheMinimalBackgroundSitsBehindEachPromptWithMirroredEnds)
		{
			SizedButton::widths = {{"a", 140.0f}};
			SizedBar bar(*components_, Properties({{"fill", "minimal"}, {"buttonfill", "center"}}), 1000.0f);
			// Both textures are 50 high in a bar of 100, hence the vertical scale of 2 below.
			bar.fillTexture = Texture(test::MakeTestPhysicalTexture(1, {8.0f, 50.0f}));
			bar.cornerTexture = Texture(test::MakeTestPhysicalTexture(2, {20.0f, 50.0f}));
			IndicatorBarEntry bare = Prompt("", "");
			bar.SetEntries(Prompt("menu_accept", "a"), bare);
			test::RecordingTextureBatch batch;
			Draw(bar, batch);
			// Only the prompt with an action: the fill, then both ends.
			ASSERT_EQ(batch.DrawCount(), 3u);
			struct Expected
			{
				float x;
				float scaleX;
			};
			const float x = bar.buttons[0]->screenRect.x;
			// The button is 140 + 60 = 200 wide. The fill lies between two corners of 20, so it
			// starts at x + 20 and covers 160, which is 20 times its 8. The right end starts at
			// the far edge with a scale of -1 and so runs back to the left, which mirrors it.
			const Expected expected[] = {{x + 20.0f, (200.0f - 40.0f) / 8.0f}, {x, 1.0f}, {x + 200.0f, -1.0f}};
			for (std::size_t i = 0; i < 3; ++i)
			{
				const fpMatrix4& m = batch.GetDraw(i).record.transform;
				// Element 12 of the matrix holds the horizontal position, 0 and 5 the horizontal
				// and vertical scale.
				EXPECT_FLOAT_EQ(MatrixTools::At(m, 12), expected[i].x) << i;
				EXPECT_FLOAT_EQ(MatrixTools::At(m, 0), expected[i].scaleX) << i;
				EXPECT_FLOAT_EQ(MatrixTools::At(m, 5), 2.0f) << i;
			}

			batch.Reset();
			// The flag is static and hides every bar. The batch was reset first, so that the count
			// is this drawing's alone.
			IndicatorBar::hideIndicatorBar = true;
			Draw(bar, batch);
			EXPECT_EQ(batch.DrawCount(), 0u);
		}

		TEST_F(IndicatorBarTest, DisplayOnlyAndFrozenPromptsIgnoreTheirAction)
		{
			struct Case
			{
				const char* name;
				std::int32_t displayOnly;
				bool frozen;
			};
			for (const Case& c : {Case{"display only", 1, false}, Case{"frozen", 0, true}})
			{
				SizedBar bar(*components_, MenuProperties(), 1000.0f);
				int fired = 0;
				IndicatorBarEntry entry = Prompt("menu_accept", "a", [&fired] { ++fired; });
				entry.displayOnly = c.displayOnly;
				entry.frozen = c.frozen;
				bar.SetEntries(entry);
				Step(bar, 0.05f);
				UserInput input = Pressed({"menu_accept"});
				EXPECT_FALSE(bar.HandleInput(input)) << c.name;
				// The press is left in the input, so something behind the bar can still take it.
				EXPECT_TRUE(InputHandler::WasActionPressed(input, "menu_accept")) << c.name;
				UserInput click;
				// The middle of the only button, which fills the whole 1000 by 100. The click
				// needs two passes, the pointer going down and then up, and neither may fire the
				// callback.
				click.pointer = fpVector2{500.0f, 50.0f};
				click.leftDown = click.leftPressed = true;
				bar.HandleInput(click);
				click.leftDown = click.leftPressed = false;
				click.leftReleased = true;
				bar.HandleInput(click);
				EXPECT_EQ(fired, 0) << c.name;
			}
		}

		TEST_F(IndicatorBarTest, PressesActivatePeekOrGoToTheirOwnCallbacks)
		{
			SizedBar bar(*components_, MenuProperties(), 1000.0f);
			std::vector<std::string> calls;
			IndicatorBarEntry plain = Prompt("menu_accept", "a", [&calls] { calls.push_back("accept"); });
			IndicatorBarEntry peek = Prompt("menu_cancel", "b", [&calls] { calls.push_back("cancel"); });
			// A peeking prompt runs its callback and reports the input as handled, but leaves the
			// press in place, unlike the plain one, which uses it up.
			peek.peekInput = true;
			IndicatorBarEntry held = Prompt("menu_discard", "c", [&calls] { calls.push_back("discard"); });
			// With callbacks for press and release, the prompt's ordinary callback is not run:
			// "discard" is missing from the calls expected below.
			held.onPress = [&calls] { calls.push_back("press"); };
			held.onRelease = [&calls] { calls.push_back("release"); };
			bar.SetEntries(plain, peek, held);
			Step(bar, 0.05f);

			UserInput accept = Pressed({"menu_accept"});
			EXPECT_TRUE(bar.HandleInput(accept));
			EXPECT_FALSE(InputHandler::WasActionPressed(accept, "menu_accept"));
			UserInput cancel = Pressed({"menu_cancel"});
			EXPECT_TRUE(bar.HandleInput(cancel));
			EXPECT_TRUE(InputHandler::WasActionPressed(cancel, "menu_cancel"));
			UserInput discard = Pressed({"menu_discard"});
			EXPECT_TRUE(bar.HandleInput(discard));
			UserInput release;
			// The release is put into the input by hand, with the action's released flag.
			InputHandler::FindOrAddAction(release, "menu_discard").flags |= ActionReleased;
			EXPECT_TRUE(bar.HandleInput(release));
			EXPECT_EQ(calls, (std::vector<std::string>{"accept", "cancel", "press", "release"}));
		}

		// Menus hand their prompts every update: the same prompts again leave
		// each button as it is (a press's glow goes on) but take the new
		// callbacks, whichever way they are handed.
		TEST_F(IndicatorBarTest, PromptsHandedAgainAlikeKeepTheButtonsAndTakeTheirNewCallbacks)
		{
			struct Way
			{
				const char* what;
				std::function<void(IndicatorBar&, const IndicatorBarEntry&, const IndicatorBarEntry&)> hand;
			};
			// The list and the separate arguments are different overloads, and both have to keep
			// the buttons.
			const Way ways[] = {
				{"as a list",
					[](IndicatorBar& bar, const IndicatorBarEntry& a, const IndicatorBarEntry& b) {
						bar.SetEntries(std::vector<IndicatorBarEntry>{a, b});
					}},
				{"as two", [](IndicatorBar& bar, const IndicatorBarEntry& a,
							   const IndicatorBarEntry& b) { bar.SetEntries(a, b); }},
			};
			for (const Way& way : ways)
			{
				SCOPED_TRACE(way.what);
				SizedBar bar(*components_, MenuProperties(), 1000.0f);
				std::vector<std::string> calls;
				const IndicatorBarEntry other = Prompt("menu_cancel", "b");
				way.hand(bar, Prompt("menu_accept", "a", [&calls] { calls.push_back("first"); }), other);
				Step(bar, 0.05f);
				// The reference stays good through all the hand-overs below, because the count
				// stays at two and the buttons are not replaced.
				IndicatorBarButton& button = *bar.buttons.at(0);
				UserInput accept = Pressed({"menu_accept"});
				bar.HandleInput(accept);
				Step(bar, 0.05f);
				ASSERT_GT(button.glow, 0.0f);

				// Only the callback differs from the first time, and callbacks do not count as a
				// change of looks.
				way.hand(bar, Prompt("menu_accept", "a", [&calls] { calls.push_back("second"); }), other);
				Step(bar, 0.05f);
				EXPECT_EQ(bar.buttons.at(0).get(), &button);
				EXPECT_GT(button.glow, 0.0f) << "the glow was put out";
				UserInput again = Pressed({"menu_accept"});
				bar.HandleInput(again);
				EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

				// Another prompt's change reapplies every prompt; this one shows
				// as before and keeps its look.
				way.hand(bar, Prompt("menu_accept", "a"), Prompt("menu_cancel", "other"));
				Step(bar, 0.05f);
				EXPECT_EQ(bar.buttons.at(1)->indicator->labelText, "other");
				EXPECT_GT(button.glow, 0.0f) << "a sibling's change put the glow out";

				// A prompt that shows otherwise is applied as before.
				way.hand(bar, Prompt("menu_accept", "changed"), other);
				Step(bar, 0.05f);
				EXPECT_EQ(button.indicator->labelText, "changed");
			}
		}

		TEST_F(IndicatorBarTest, APressLightsTheGlowAndAHighlightedPromptPulsesAfterHalfASecond)
		{
			SizedBar bar(*components_, MenuProperties(), 1000.0f);
			IndicatorBarEntry entry = Prompt("menu_accept", "a");
			bar.SetEntries(entry);
			Step(bar, 0.05f);
			IndicatorBarButton& button = *bar.buttons[0];
			UserInput accept = Pressed({"menu_accept"});
			bar.HandleInput(accept);
			Step(bar, 0.05f);
			// The press lights the glow, and the value is checked after one update of 0.05
			// seconds.
			EXPECT_FLOAT_EQ(button.glow, 0.12f);
			// Twenty steps are one second, in which the glow must never pass its maximum and must
			// end at 0.
			for (int i = 0; i < 20; ++i)
			{
				Step(bar, 0.05f);
				EXPECT_LE(button.glow, IndicatorBarButton::MaxGlow);
			}
			EXPECT_FLOAT_EQ(button.glow, 0.0f);

			entry.highlighted = true;
			bar.SetEntries(entry);
			Step(bar, 0.05f);
			// The wait of half a second counts from the update that applied the highlight.
			EXPECT_NEAR(button.pulseStart, now_ + 0.5, 1e-6);
			// After 0.45 seconds the pulse is still 0.05 away. The next 0.2 bring the clock 0.15
			// past its start, and the glow shows.
			Step(bar, 0.45f);
			EXPECT_FLOAT_EQ(button.glow, 0.0f);
			Step(bar, 0.2f);
			EXPECT_GT(button.glow, 0.0f);
			EXPECT_LE(button.glow, IndicatorBarButton::MaxGlow);

			// Holding the pointer on it starts the wait again.
			button.pressed = true;
			Step(bar, 0.05f);
			// While the prompt is held the planned start is cleared; the first update after
			// letting go plans a new one, again half a second ahead.
			EXPECT_DOUBLE_EQ(button.pulseStart, 0.0);
			button.pressed = false;
			Step(bar, 0.05f);
			EXPECT_NEAR(button.pulseStart, now_ + 0.5, 1e-6);
		}

		TEST_F(IndicatorBarTest, TheGlyphsFollowTheDeviceAtTheNextInputPass)
		{
			SizedBar bar(*components_, MenuProperties(), 1000.0f);
			bar.SetEntries(Prompt("menu_cancel", "a"), Prompt("menu_accept", "b"));
			Step(bar, 0.05f);
			for (const auto& button : bar.buttons)
				ASSERT_EQ(button->indicator->inputFlavor, InputFlavor_MouseAndKeyboard);
			// An input with no action in it, only another device. The glyphs change within
			// HandleInput, with no update in between, and on the same two buttons.
			UserInput pad;
			pad.flavor = InputFlavor_GamepadGeneric;
			bar.HandleInput(pad);
			for (const auto& button : bar.buttons)
				EXPECT_EQ(button->indicator->inputFlavor, InputFlavor_GamepadGeneric);
			EXPECT_EQ(bar.made, 2);
		}

		TEST_F(IndicatorBarTest, ALanguageChangeReappliesTheTextsInPlace)
		{
			root_.Write("Bundle/Language/en.csv", "back\tBack\n");
			root_.Write("Bundle/Language/de.csv", "back\tZurück\n");
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			Thread::Init();
			WorkQueues::Create();
			DefinitionTable<LanguageDefinition> languages{
				"LanguageDefinitions", "Language", "File", "Definitions/languages.xml", 0};
			LocalizationHandler localization(languages);
			localization.folder = "Language";
			ASSERT_TRUE(localization.LoadLanguage("en", {}, *WorkQueues::GetMainThreadQueue()));
			// The instance is global and the handler local, so it is taken away again at the end.
			// The inner block makes sure the bar is gone before that.
			LocalizationHandler::SetInstance(&localization);
			{
				SizedBar bar(*components_, MenuProperties(), 1000.0f);
				// The key is put together at run time and its string ends with this statement,
				// before the update looks the text up, so the entry has to keep a copy of its own.
				bar.SetEntries(IndicatorBarEntry("menu_cancel", std::string("ba") + "ck", {}));
				Step(bar, 0.05f);
				const std::shared_ptr<IndicatorBarButton> button = bar.buttons.at(0);
				EXPECT_EQ(button->indicator->labelText, "Back");
				// No entries are handed again: the next update notices the new language by itself
				// and changes the text on the same button.
				ASSERT_TRUE(localization.LoadLanguage("de", {}, *WorkQueues::GetMainThreadQueue()));
				Step(bar, 0.05f);
				EXPECT_EQ(bar.buttons.at(0), button);
				EXPECT_EQ(button->indicator->labelText, "Zurück");
				EXPECT_EQ(bar.made, 1);
			}
			LocalizationHandler::SetInstance(nullptr);
			WorkQueues::Destroy();
		}
	}
}
