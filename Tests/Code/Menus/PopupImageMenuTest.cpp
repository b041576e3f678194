/*
 * Drives the popup that shows a picture with typed text, and checks its page turns, prompt bar and
 * answers. Make builds the menu directly on a popup record, RunUntil steps it to the state a test
 * waits for, and Press sends one action. Tests read typing progress from the menu's fields and the
 * answer from popup_. A run goes from picture to text to typing to prompt bar, and input counts
 * only once the text is up.
 */
#include "FrontEndFixture.h"

#include "Framework/Code/Common/Graphics/FontFixture.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Menus/ComplexLabel.h"
#include "Menus/IndicatorBar.h"
#include "Menus/PopupImageMenu.h"
#include "Menus/PopupMenu.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		// The image popup over the small front-end sets, with the font
		// "small" (advance 12, lines 24 apart: a description box of 600 by
		// 48 takes two lines of 50) and the two ellipsis lines. Without a
		// texture handler the picture is "loaded" at once, empty.
		class PopupImageMenuTest : public test::FrontEndFixture
		{
		protected:
			void SetUp() override
			{
				FrontEndFixture::SetUp();
				auto& factories = MenuTools::WidgetFactories();
				factories["complexlabel"] = MenuTools::MakeFactory<ComplexLabel>();
				factories["dynimage"] = MenuTools::MakeFactory<DynamicImage>();
				root_.Write("Bundle/Fonts/small.fnt", test::TestFontBytes(' ', 'z'));
				UseLines("ui_conversation_ellipsis_start\t<<\nui_conversation_ellipsis_end\t>>\ncontinue\tgo on\n");
				RegisterFontAsset(cache_);
				fonts_.AddFont("small", cache_);
				components_->fonts = &fonts_;
			}

			// Showing a popup also queues it. The queue is emptied because the menu is built by
			// hand on the record, and records would pile up when a test calls Make twice. popup_
			// holds the latest record only.
			std::shared_ptr<PopupImageMenu> Make(const std::string& title, const std::string& text)
			{
				popup_ = ShowImagePopup(title, text, "Textures/picture", -1.0f);
				GetPopups().clear();
				return std::make_shared<PopupImageMenu>(*components_, popup_);
			}

			// Steps of 0.01 s until the condition holds (at most the seconds).
			template<class Condition>
			static bool RunUntil(Menu& menu, Condition condition, float seconds = 3.0f)
			{
				// The condition is tested before each step and once after the last, so the menu
				// stops in the first state that meets it, with no time run past it.
				UpdateContext step{0.01f, 0.0};
				for (float t = 0.0f; t < seconds; t += 0.01f)
				{
					if (condition())
						return true;
					menu.Update(step);
				}
				return condition();
			}

			static void Press(Menu& menu, const char* action)
			{
				UserInput input = Pressed({action});
				menu.HandleInput(input);
			}

			FontSet fonts_;
			PopupPtr popup_;
		};

		// The first press only completes the typing, taking revealState from 0 to 2; the second
		// closes the popup. Accept and cancel both answer 0, so the result doesn't tell them
		// apart.
		TEST_F(PopupImageMenuTest, OneContinueFinishesTheTypingAndTheNextAnswers)
		{
			for (const char* action : {"menu_accept", "menu_cancel"})
			{
				const auto menu = Make("Title", "a short text that fits on one page");
				ASSERT_TRUE(RunUntil(*menu, [&] { return menu->textShown; })) << action;
				ASSERT_NE(menu->description, nullptr);
				EXPECT_EQ(menu->description->revealState, 0) << action;
				Press(*menu, action);
				EXPECT_EQ(menu->description->revealState, 2) << action;
				EXPECT_FALSE(popup_->closed) << action;
				Press(*menu, action);
				EXPECT_TRUE(popup_->closed) << action;
				EXPECT_EQ(popup_->result, 0) << action;
				EXPECT_TRUE(menu->closing);
				EXPECT_TRUE(menu->promptBar->hidden);
			}
		}

		TEST_F(PopupImageMenuTest, EveryPageNeedsAContinueAndBeginsWithTheEllipsis)
		{
			// Thirty-six words of six characters make 216, more than two pages of 100 characters
			// can hold, so a third page is needed.
			std::string text;
			for (int i = 0; i < 36; ++i)
				text += "word" + std::to_string(i % 10) + " ";
			const auto menu = Make("", text);
			ASSERT_TRUE(RunUntil(*menu, [&] { return menu->textShown; }));
			int continues = 0;
			std::vector<std::string> pages;
			while (!popup_->closed && continues < 10)
			{
				// Waiting for the typing to end makes the press turn the page. Sent earlier, it
				// would only finish the typing, and the count of continues would be too high.
				ASSERT_TRUE(RunUntil(*menu, [&] { return menu->description->revealState != 0; }));
				pages.push_back(menu->description->rawText);
				Press(*menu, "menu_accept");
				++continues;
			}
			EXPECT_EQ(continues, 3);
			ASSERT_EQ(pages.size(), 3u);
			EXPECT_EQ(pages[0].rfind("word0", 0), 0u);
			EXPECT_EQ(pages[1].rfind("<<", 0), 0u);
			EXPECT_EQ(pages[2].rfind("<<", 0), 0u);
		}

		// One update of 0.1 s is enough for the picture but not for the text. Presses in that gap
		// are dropped: they neither close the popup nor bring the text forward.
		TEST_F(PopupImageMenuTest, InputBeforeTheTextDoesNotAnswer)
		{
			const auto menu = Make("Title", "text");
			UpdateContext step{0.1f, 0.0};
			menu->Update(step);
			EXPECT_TRUE(menu->imageReady);
			EXPECT_FALSE(menu->textShown);
			Press(*menu, "menu_accept");
			Press(*menu, "menu_cancel");
			EXPECT_FALSE(popup_->closed);
			EXPECT_FALSE(menu->textShown);
		}

		TEST_F(PopupImageMenuTest, AnEmptyTitleLeavesTheHeaderAsItWas)
		{
			for (const std::string title : {"", "Found it"})
			{
				const auto menu = Make(title, "text");
				auto* header = dynamic_cast<Label*>(menu->FindChildPtr("label_header"));
				ASSERT_NE(header, nullptr);
				// The marker is set after construction but before the updates, so it shows whether
				// the menu writes the title later: an empty title leaves it, "Found it" replaces
				// it.
				header->SetText("as laid out");
				ASSERT_TRUE(RunUntil(*menu, [&] { return menu->textShown; }));
				EXPECT_EQ(header->GetDisplayText(), title.empty() ? "as laid out" : title);
			}
		}

		TEST_F(PopupImageMenuTest, TheBarFadesInOnceThePageIsTyped)
		{
			const auto menu = Make("Title", "short");
			ASSERT_TRUE(RunUntil(*menu, [&] { return !menu->promptBar->hidden; }));
			EXPECT_EQ(menu->description->revealState, 2);
			// The timer counts down from 1; the tolerance allows for one 0.01 s step already
			// taken.
			EXPECT_NEAR(menu->timer, 1.0f, 0.011f);
			const float start = menu->timer;
			UpdateContext step{0.5f, 0.0};
			menu->Update(step);
			// The alpha is 1 minus the cube of the time left: with 0.5 s left it is 1 - 0.125 =
			// 0.875. Two more steps run past the end, where it has to stay at 1.
			const float left = start - 0.5f;
			EXPECT_NEAR(menu->promptBar->sprite->color.a, 1.0f - left * left * left, 1e-5f);
			menu->Update(step);
			menu->Update(step);
			EXPECT_FLOAT_EQ(menu->promptBar->sprite->color.a, 1.0f);
			ASSERT_EQ(menu->promptBar->entries.size(), 1u);
			EXPECT_EQ(menu->promptBar->entries[0].textKey, "continue");
		}

		TEST_F(PopupImageMenuTest, NothingDrawsBeforeThePicture)
		{
			const auto menu = Make("Title", "text");
			test::RecordingTextureBatch batch;
			DrawContext context;
			context.quadBatch = &batch;
			batch.Begin();
			menu->Draw(context);
			batch.End();
			EXPECT_EQ(batch.DrawCount(), 0u);
			EXPECT_FALSE(menu->imageReady);
		}

		TEST_F(PopupImageMenuTest, TheHostShowsARecordWithAnImageAsTheImagePopup)
		{
			// The empty deleter leaves ownership with the fixture; a normal one would destroy the
			// components a second time.
			PopupMenu host(std::shared_ptr<MenuComponents>(components_.get(), [](MenuComponents*) {}));
			const PopupPtr popup = ShowImagePopup("Title", "text", "Textures/picture", -1.0f);
			UpdateContext step{0.01f, 0.0};
			host.Update(step);
			EXPECT_NE(dynamic_cast<PopupImageMenu*>(host.popupMenu.get()), nullptr);
		}
	}
}
