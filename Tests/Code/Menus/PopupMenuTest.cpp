/*
 * Checks the host that takes popups from the shared queue and shows them one by one as cards. A
 * Show call only queues a record; the host picks it up in its next Update, so tests call Step
 * before they touch the card. Answers arrive through the record's resultChosen event, which Listen
 * collects into answers_. A card outlives its answer by its outro, and by its minimum time if one
 * is set.
 */
#include "FrontEndFixture.h"

#include "Common/Shared/Event.h"
#include "Menus/PopupMenu.h"
#include "Menus/PopupMenuMessage.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		class PopupMenuTest : public test::FrontEndFixture
		{
		protected:
			void SetUp() override
			{
				FrontEndFixture::SetUp();
				shared_ = std::make_shared<MenuComponents>(system_, MenuSounds{});
				host_ = std::make_unique<PopupMenu>(shared_);
			}

			void Step(float seconds = 0.05f)
			{
				UpdateContext step{seconds, 0.0};
				host_->Update(step);
			}

			// Valid only after a Step has let the host take a popup, and only until that card is
			// gone, since the host owns it.
			PopupMenuMessage& Card()
			{
				auto* card = dynamic_cast<PopupMenuMessage*>(host_->popupMenu.get());
				EXPECT_NE(card, nullptr);
				return *card;
			}

			// Records every answer of the popup.
			void Listen(const PopupPtr& popup)
			{
				connections_.push_back(popup->resultChosen.Connect([this](std::int32_t r) { answers_.push_back(r); }));
			}

			std::shared_ptr<MenuComponents> shared_;
			std::unique_ptr<PopupMenu> host_;
			std::vector<EventConnection> connections_;
			std::vector<std::int32_t> answers_;
		};

		TEST_F(PopupMenuTest, PopupsShowOneAtATimeInTheOrderOfTheCalls)
		{
			const PopupPtr first = ShowOkPopup("first", "", -1.0f);
			const PopupPtr second = ShowOkPopup("second", "", -1.0f);
			Step();
			EXPECT_EQ(host_->popup, first);
			Card().buttonMenu->okButton->Activate();
			Step();
			// The card plays its outro before the next popup is taken.
			EXPECT_EQ(host_->popup, nullptr);
			EXPECT_TRUE(host_->IsOpen());
			for (int i = 0; i < 10 && host_->popup == nullptr; ++i)
				Step();
			EXPECT_EQ(host_->popup, second);
		}

		TEST_F(PopupMenuTest, ButtonsAndBackingOutAnswerAsTheCallSays)
		{
			struct Case
			{
				const char* name;
				// A function and not a ready popup, because creating the record already queues it;
				// each case must queue its own when its turn comes.
				PopupPtr (*show)();
				const char* press;  // a button, or "" to back out
				std::int32_t answer;
			};
			// Yes answers 0 and no answers 1. Backing out gives the same answer as "no" on a
			// yes-or-no popup, 0 on an ok popup, and -1 on the difficulty question.
			const Case cases[] = {
				{"yes", [] { return ShowYesNoPopup("", "", -1.0f); }, "yes", 0},
				{"no", [] { return ShowYesNoPopup("", "", -1.0f); }, "no", 1},
				{"back from yes or no", [] { return ShowYesNoPopup("", "", -1.0f); }, "", 1},
				{"back from ok", [] { return ShowOkPopup("", "", -1.0f); }, "", 0},
				{"back from the difficulty",
					[] { return ShowTwoButtonPopup("", "", "difficulty_normal", "difficulty_easy", 0, -1, -1.0f); }, "",
					-1},
			};
			for (const Case& c : cases)
			{
				// A new host and an empty queue keep the last case's card, still in its outro,
				// from delaying this one.
				GetPopups().clear();
				host_ = std::make_unique<PopupMenu>(shared_);
				answers_.clear();
				const PopupPtr popup = c.show();
				Listen(popup);
				Step();
				PopupMenuMessageSub& buttons = *Card().buttonMenu;
				const std::string press = c.press;
				if (press == "yes")
					buttons.yesButton->Activate();
				else if (press == "no")
					buttons.noButton->Activate();
				else
				{
					UserInput back = Pressed({"menu_cancel"});
					EXPECT_TRUE(host_->HandleInput(back)) << c.name;
				}
				EXPECT_EQ(answers_, std::vector<std::int32_t>{c.answer}) << c.name;
			}
		}

		TEST_F(PopupMenuTest, ACountdownHoldsTheFirstButtonAndShowsTheSecondsLeft)
		{
			// The seconds left are rounded up. In steps of 0.5 s the values 2.5, 2.0, 1.5, 1.0 and
			// 0.5 show as 3, 2, 2, 1 and 1, so three different texts remain once repeats are
			// skipped. At 0 the button thaws and gets its plain text back.
			const PopupPtr popup = ShowYesNoPopup("", "", 2.5f);
			Listen(popup);
			Step(0.0f);
			Button& yes = *Card().buttonMenu->yesButton;
			std::vector<std::string> shown;
			for (int i = 0; i < 6; ++i)
			{
				if (!yes.frozen)
					break;
				if (shown.empty() || shown.back() != yes.GetDisplayText())
					shown.push_back(yes.GetDisplayText());
				// Pressing on every round proves that a frozen button gives no answer: answers_ is
				// still empty after the loop.
				yes.Activate();
				Step(0.5f);
			}
			// Without a language the key's line is the invalid-line text.
			ASSERT_EQ(shown.size(), 3u) << ::testing::PrintToString(shown);
			EXPECT_TRUE(shown[0].ends_with(" (3)")) << shown[0];
			EXPECT_TRUE(shown[1].ends_with(" (2)")) << shown[1];
			EXPECT_TRUE(shown[2].ends_with(" (1)")) << shown[2];
			EXPECT_TRUE(answers_.empty());
			EXPECT_FALSE(yes.frozen);
			EXPECT_EQ(yes.textKey, "yes");
			yes.Activate();
			EXPECT_EQ(answers_, std::vector<std::int32_t>{0});
		}

		TEST_F(PopupMenuTest, AShownPopupTakesAllInputAndItsOwnerCanCloseIt)
		{
			const PopupPtr popup = ShowYesNoPopup("", "", -1.0f);
			Listen(popup);
			// A queued popup doesn't count as open until the host has updated, so input before
			// that passes through.
			EXPECT_FALSE(host_->IsOpen());
			UserInput before = Pressed({"menu_down"});
			EXPECT_FALSE(host_->HandleInput(before));
			Step();
			UserInput any = Pressed({"menu_left"});
			EXPECT_TRUE(host_->HandleInput(any));

			popup->minimumTime = 0.2f;
			popup->closeRequested = true;
			Step();
			// The owner closes the record without choosing a result, so listeners get -1. They get
			// it at once, while the card is still on screen.
			popup->Close();
			EXPECT_EQ(answers_, std::vector<std::int32_t>{-1});
			// Kept up for its minimum time, then its outro, during which input passes.
			EXPECT_EQ(host_->popup, popup);
			Step(0.1f);
			Step(0.1f);
			Step();
			EXPECT_EQ(host_->popup, nullptr);
			EXPECT_TRUE(GetPopups().empty());
			UserInput after = Pressed({"menu_down"});
			EXPECT_FALSE(host_->HandleInput(after));
		}

		TEST_F(PopupMenuTest, TheDimRisesTenTimesASecond)
		{
			ShowOkPopup("", "", -1.0f);
			// A step of zero length brings up the card without moving the dim. After that 0.05 s
			// adds 0.5, and 0.1 s would add a full 1.0, but the value stops at 1.
			Step(0.0f);
			EXPECT_FLOAT_EQ(Card().dim, 0.0f);
			Step(0.05f);
			EXPECT_FLOAT_EQ(Card().dim, 0.5f);
			Step(0.1f);
			EXPECT_FLOAT_EQ(Card().dim, 1.0f);
		}
	}
}
