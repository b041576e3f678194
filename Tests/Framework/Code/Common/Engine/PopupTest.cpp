/*
 * Shows popups, answers them as a host would, and checks what the shared list and the resultChosen
 * event hold afterwards. Each Show call adds its popup at the back of the list and returns a
 * pointer to it. An answer is written to result and Close passes that value to the listeners, so
 * result must be set before Close. The fixture records the reported values.
 */
#include "Common/Engine/Popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The popup list is the process's: each test leaves it empty.
		class PopupTest : public ::testing::Test
		{
		protected:
			// Runs even when an ASSERT ends the test early, so leftovers cannot reach the next
			// test.
			void TearDown() override { GetPopups().clear(); }

			// What a popup reports, one entry per firing.
			void Listen(const PopupPtr& popup)
			{
				connections_.push_back(popup->resultChosen.Connect([this](std::int32_t r) { reported_.push_back(r); }));
			}

			std::vector<EventConnection> connections_;
			std::vector<std::int32_t> reported_;
		};

		TEST_F(PopupTest, AYesNoPopupStoresItsKeysLastFirstAndBackingOutAnswersNo)
		{
			const PopupPtr popup = ShowYesNoPopup("Title", "Text", -1.0f);
			// The labels are stored from last to first, but answers count from the first: yes is 0
			// and no is 1, so backResult 1 means no.
			EXPECT_EQ(popup->buttonLabels, (std::vector<std::string>{"no", "yes"}));
			EXPECT_EQ(popup->focusIndex, 0);
			EXPECT_EQ(popup->backResult, 1);
			EXPECT_EQ(popup->result, -1);
			EXPECT_FALSE(popup->closed);

			// As the host answers: the chosen index, or backResult.
			struct Case
			{
				const char* choice;
				bool backOut;
				std::int32_t index;
				std::int32_t reported;
			} cases[] = {{"yes", false, 0, 0}, {"no", false, 1, 1}, {"back", true, 0, 1}};
			for (const Case& c : cases)
			{
				reported_.clear();
				const PopupPtr asked = ShowYesNoPopup("Title", "Text", -1.0f);
				Listen(asked);
				asked->result = c.backOut ? asked->backResult : c.index;
				asked->Close();
				// Comparing the whole list also catches a popup that reports twice.
				EXPECT_EQ(reported_, std::vector<std::int32_t>{c.reported}) << c.choice;
			}

			const PopupPtr two = ShowTwoButtonPopup("T", "X", "first", "second", 1, 0, 3.0f);
			EXPECT_EQ(two->buttonLabels, (std::vector<std::string>{"second", "first"}));
			EXPECT_EQ(two->focusIndex, 1);
			EXPECT_EQ(two->countdown, 3.0f);
			EXPECT_EQ(ShowOkPopup("T", "X", -1.0f)->buttonLabels, std::vector<std::string>{"ok"});
			EXPECT_TRUE(ShowPopup("T", "X", -1.0f)->buttonLabels.empty());
			EXPECT_EQ(ShowImagePopup("T", "X", "Textures/map", -1.0f)->image, "Textures/map");
		}

		TEST_F(PopupTest, TheNewestPopupIsPresentedFirstAndTheOlderOneAfterItsRemoval)
		{
			const PopupPtr older = ShowOkPopup("older", "", -1.0f);
			const PopupPtr newer = ShowOkPopup("newer", "", -1.0f);
			ASSERT_EQ(GetPopups().size(), 2u);
			EXPECT_EQ(GetPopups().back(), newer);
			RemovePopup(newer);
			EXPECT_EQ(GetPopups().back(), older);
			RemovePopup(newer);
			EXPECT_EQ(GetPopups().size(), 1u) << "a popup not listed changes nothing";
		}

		TEST_F(PopupTest, ThePopupReportsOnceAndMinusOneWithoutAChoice)
		{
			const PopupPtr popup = ShowOkPopup("T", "X", -1.0f);
			Listen(popup);
			// A listener that closes the popup again from inside its call.
			connections_.push_back(popup->resultChosen.Connect([&popup](std::int32_t) { popup->Close(); }));
			// Close runs again inside the listener and once more below, yet a single entry is
			// reported.
			popup->Close();
			popup->Close();
			EXPECT_EQ(reported_, std::vector<std::int32_t>{-1});
			EXPECT_TRUE(popup->closed);
		}

		TEST_F(PopupTest, RemovingADuplicateRemovesOnlyTheFirstEntry)
		{
			const PopupPtr a = ShowPopup("a", "", -1.0f);
			const PopupPtr b = ShowPopup("b", "", -1.0f);
			// Listed twice on purpose: the list becomes a, b, a, c, and removing a takes the front
			// entry and leaves b, a, c.
			GetPopups().push_back(a);
			const PopupPtr c = ShowPopup("c", "", -1.0f);
			RemovePopup(a);
			const std::vector<boost::shared_ptr<AbstractPopup>> expected{b, a, c};
			EXPECT_EQ(GetPopups(), expected);
		}
	}
}
