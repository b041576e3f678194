/*
 * Checks the two start-up notices: how long they last, what ends them early, how their texts are
 * laid out and what happens when a set or a font is absent. A notice gets the sink and the system,
 * loads its set, and asks the sink for its next state once it is over. Without work queues the
 * load is complete when the constructor returns; with them it needs a worker and a pump of the
 * main queue. Fonts must be added before the notice is built.
 */
#include "FrontEndFixture.h"

#include "Framework/Code/Common/Graphics/FontFixture.h"

#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputContext.h"
#include "Common/Input/InputHandler.h"
#include "Menus/FrontEndScreens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		// The notices' sets play for two seconds (20 frames at 10 a second);
		// the fonts "body_medium" and "header_drop" have lines 24 apart and
		// glyphs 12 wide, so the header box of 600 by 24 takes 50 characters.
		class FrontEndScreensTest : public test::FrontEndFixture
		{
		protected:
			void SetUp() override
			{
				FrontEndFixture::SetUp();
				// Only the font "body" is added here. The two that the notices ask for come with
				// UseFonts, so that a test can leave them out.
				root_.Write("Bundle/Fonts/body.fnt", test::TestFontBytes(' ', 'z'));
				RegisterFontAsset(cache_);
				UseLines("menu_gamepad_info\tUse a controller\nmenu_epilepsy_info_header\tWarning\n"
						 "menu_epilepsy_info_text\tFlashing lights\n");
				fonts_.AddFont("body", cache_);
				system_.fonts = &fonts_;
			}

			// Writes the files, starts the file handler again and only then adds the fonts. It has
			// to be called before a notice is built, because the notice reports a missing font
			// while it is being constructed.
			void UseFonts()
			{
				root_.Write("Bundle/Fonts/body_medium.fnt", test::TestFontBytes(' ', 'z'));
				root_.Write("Bundle/Fonts/header_drop.fnt", test::TestFontBytes(' ', 'z'));
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				fonts_.AddFont("body_medium", cache_);
				fonts_.AddFont("header_drop", cache_);
			}

			// Returns only the requests made during this run: those made earlier, for instance in
			// a constructor, are dropped first. Steps of 0.1 are one frame each at 10 frames a
			// second, so 1.9 seconds are 19 updates.
			template<class Screen>
			std::vector<Request> RunFor(Screen& screen, float seconds)
			{
				requests_.clear();
				Run(screen, seconds, 0.1f);
				return requests_;
			}

			FontSet fonts_;
		};

		TEST_F(FrontEndScreensTest, EachNoticeLastsItsAnimationThenAsksForItsNextStateAtEveryUpdate)
		{
			UseFonts();
			GamepadInfo gamepad(sink_, &system_);
			ASSERT_TRUE(gamepad.sprite);
			EXPECT_TRUE(RunFor(gamepad, 1.9f).empty());
			// The twentieth update reaches 2.0 seconds, the end of the 20 frames.
			EXPECT_EQ(RunFor(gamepad, 0.1f), (std::vector<Request>{{1, 2}})) << "ends with its 2 s";
			// Two updates give two requests, as the notice does not stop after its first.
			EXPECT_EQ(RunFor(gamepad, 0.2f), (std::vector<Request>{{1, 2}, {1, 2}}));
			EpilepsyInfo epilepsy(sink_, &system_);
			EXPECT_TRUE(RunFor(epilepsy, 1.9f).empty());
			EXPECT_EQ(RunFor(epilepsy, 0.1f), (std::vector<Request>{{1, 3}}));
			EXPECT_TRUE(log_.Problems().empty());
		}

		TEST_F(FrontEndScreensTest, APressWhileLoadingEndsTheNoticeAtTheFirstUpdateAfterTheLoad)
		{
			UseFonts();
			Thread::Init();
			// With the queues in place the load goes to a worker, which leaves a time in which the
			// notice has no sprite yet.
			WorkQueues::Create();
			{
				// The inner block destroys the notice before the queues are destroyed.
				GamepadInfo gamepad(sink_, &system_);
				UserInput none;
				EXPECT_FALSE(gamepad.HandleInput(none));
				UserInput press = Pressed({"menu_accept"});
				EXPECT_TRUE(gamepad.HandleInput(press));
				EXPECT_TRUE(RunFor(gamepad, 0.1f).empty()) << "nothing before the load";
				// The worker's load, then its completion on this thread.
				while (!gamepad.sprite && !gamepad.failed)
				{
					std::this_thread::yield();
					// The completion runs on this thread, so the loop would never end without this
					// call. The check of the failed flag ends it when the load goes wrong.
					WorkQueues::GetMainThreadQueue()->Pump();
				}
				// The remembered press ends the notice after one update instead of twenty.
				EXPECT_EQ(RunFor(gamepad, 0.1f), (std::vector<Request>{{1, 2}}));
			}
			WorkQueues::Destroy();
		}

		TEST_F(FrontEndScreensTest, ThePictureIsCentredOnTheFirstViewAndTheTextsFillTheirShapes)
		{
			UseFonts();
			SetView(1000, 600);
			GamepadInfo gamepad(sink_, &system_);
			ASSERT_TRUE(gamepad.sprite);
			// Half of the 1000 × 600 view. The text's left edge follows from it: 500 - 300 = 200.
			EXPECT_EQ(gamepad.sprite->position.x, 500.0f);
			EXPECT_EQ(gamepad.sprite->position.y, 300.0f);
			ASSERT_TRUE(gamepad.text);
			EXPECT_EQ(gamepad.text->text, "Use a controller");
			EXPECT_EQ(gamepad.text->rect.x, 200.0f) << "the shape's left edge, 300 left of the centre";

			EpilepsyInfo epilepsy(sink_, &system_);
			ASSERT_TRUE(epilepsy.headerLayout && epilepsy.textLayout);
			EXPECT_EQ(epilepsy.headerLayout->scale, 1.0f);
			EXPECT_EQ(epilepsy.textLayout->text, "Flashing lights");
		}

		TEST_F(FrontEndScreensTest, TextsThatDoNotFitWarnOnceAndTheHealthTextsShrinkToTheSmallestScale)
		{
			UseFonts();
			// One word is 120 × 12 = 1440 wide, against boxes of 600.
			const std::string wide(120, 'w');
			UseLines("menu_gamepad_info\t" + wide + " " + wide + " " + wide + "\nmenu_epilepsy_info_header\t" + wide +
				" " + wide + "\nmenu_epilepsy_info_text\tFine\n");
			log_.Sink().Clear();
			GamepadInfo gamepad(sink_, &system_);
			EpilepsyInfo epilepsy(sink_, &system_);
			// One warning for each text that does not fit, in the order the notices were built;
			// the short health text adds none.
			EXPECT_EQ(log_.Problems(), (std::vector<std::string>{"WARNING: Could not fit menu_gamepad_info\n",
				"WARNING: Could not fit menu_epilepsy_info_header\n"}));
			ASSERT_TRUE(epilepsy.headerLayout);
			// The header is still laid out, at the lowest scale allowed, although it does not fit
			// there either.
			EXPECT_FLOAT_EQ(epilepsy.headerLayout->scale, EpilepsyInfo::SmallestScale);
			EXPECT_EQ(epilepsy.textLayout->scale, 1.0f);
		}

		TEST_F(FrontEndScreensTest, AFailedLoadGoesOnAtOnceAndAMissingFontOnlyDropsItsText)
		{
			GamepadInfo gamepad(sink_, &system_);
			EXPECT_TRUE(log_.Contains("ERROR: Font body_medium is missing"));
			ASSERT_TRUE(gamepad.sprite);
			EXPECT_FALSE(gamepad.text);
			EXPECT_EQ(RunFor(gamepad, 2.2f).back(), (Request{1, 2})) << "it still runs and ends";

			// Without an asset handler the load fails in the constructor.
			system_.assetHandler = nullptr;
			requests_.clear();
			EpilepsyInfo epilepsy(sink_, &system_);
			EXPECT_TRUE(log_.Contains("ERROR: Could not load Menus/epilepsy_info"));
			// Looked at before RunFor, which would clear the request the constructor made.
			EXPECT_EQ(requests_, (std::vector<Request>{{1, 3}})) << "at once";
			EXPECT_EQ(RunFor(epilepsy, 0.1f), (std::vector<Request>{{1, 3}}));
		}

		// The key or the click that ends the health notice ends there: held
		// past the change of screens, its repeats, its release and the tap of
		// the pointer reach nothing after it, and the button's next press does.
		TEST_F(FrontEndScreensTest, ThePressThatEndsTheNoticeActsOnNothingAfterIt)
		{
			UseFonts();
			// The key tries the repeats and the release, the mouse button the pointer's tap as
			// well.
			const struct
			{
				ButtonEnum button;
				const char* action;
			} cases[] = {{Key_Return, "menu_accept"}, {Mouse_Left, "mouse_left"}};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.action);
				InputHandler handler;
				auto context = std::make_shared<InputContext>("menus", "menus.cfg");
				context->Bind("menu_accept", "Key.Return");
				context->Bind("mouse_left", "Mouse.Left");
				handler.AddContext(context);
				handler.PushContext("menus");
				system_.inputHandler = &handler;
				EpilepsyInfo notice(sink_, &system_);
				// What the screen after the notice is handed, update by update.
				std::vector<std::string> after;
				bool noticeShown = true;
				// Stands in for the change of screens. The input that ends the notice returns here
				// and is not recorded; from the next update on, everything goes to the record.
				const EventConnection forward = handler.GetInputEvent().Connect([&](UserInput& input) {
					if (noticeShown)
					{
						noticeShown = !notice.HandleInput(input);
						return;
					}
					if (InputHandler::WasActionPressed(input, c.action))
						after.push_back("pressed");
					if (InputHandler::WasActionRepeated(input, c.action))
						after.push_back("repeated");
					if (InputHandler::WasActionReleased(input, c.action))
						after.push_back("released");
					if (input.tap)
						after.push_back("tap");
				});
				handler.ButtonDown(c.button);
				handler.Update(0.1f);
				ASSERT_FALSE(noticeShown);
				// Half a second of holding, so that repeats would have time to show.
				for (int i = 0; i < 5; ++i)
				{
					handler.ButtonHeld(c.button);
					handler.Update(0.1f);
				}
				handler.ButtonUp(c.button);
				handler.Update(0.1f);
				EXPECT_TRUE(after.empty()) << ::testing::PrintToString(after);
				handler.ButtonDown(c.button);
				handler.Update(0.1f);
				// A fresh press counts as pressed and as repeated in the same update.
				EXPECT_EQ(after, std::vector<std::string>({"pressed", "repeated"}));
				// The handler ends with this round of the loop, but the system lives on.
				system_.inputHandler = nullptr;
			}
		}

		TEST_F(FrontEndScreensTest, ANoticeTheBundleLacksGoesOnAtOnce)
		{
			// Loading a set the bundle lacks would stop the program.
			std::filesystem::remove_all(root_.Path() / "Bundle" / "Menus" / "gamepad_info");
			std::filesystem::remove_all(root_.Path() / "Bundle" / "Menus" / "epilepsy_info");
			// Started again after the removal, so that the handler works from the folders as they
			// are now.
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			GamepadInfo gamepad(sink_, &system_);
			EXPECT_TRUE(log_.Contains("ERROR: Could not load Menus/gamepad_info, going on to state 2"));
			EXPECT_EQ(requests_, (std::vector<Request>{{1, 2}}));
			requests_.clear();
			EpilepsyInfo epilepsy(sink_, &system_);
			EXPECT_TRUE(log_.Contains("ERROR: Could not load Menus/epilepsy_info, going on to state 3"));
			EXPECT_EQ(requests_, (std::vector<Request>{{1, 3}}));
		}
	}
}
