/*
 * Checks a debug menu that shows a scrolling list of text entries under a title with a close
 * button. A helper builds the menu and updates it once, after which the tests feed it wheel,
 * pointer and key input and update it again where movement or selection has to take effect.
 * Results are read from the item rectangles, the selection and the menu's callbacks.
 */
#include "DebugMenuTestSupport.h"

#include "Common/Engine/Debug/DebugListMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// On the fixture's 1280 × 720 view the margin is 128: the list spans
		// (128, 178, 1024, 414), the title (128, 128, 974, 50) and the close
		// button (1102, 128, 50, 50).
		class DebugListMenuTest : public test::DebugMenuFixture
		{
		protected:
			// The single update places the items, so the tests can read their screen rectangles
			// straight away.
			std::unique_ptr<DebugListMenu> Make(const std::vector<std::string>& entries)
			{
				auto menu = std::make_unique<DebugListMenu>(*components_, entries, "Pick one");
				menu->Update(step_);
				return menu;
			}

			// These three helpers rely on the order of the menu's children: the list, then the
			// title, then the close button. The casts are unchecked, so a change in that order
			// must be made here too.
			static MenuItem& List(DebugListMenu& menu) { return *menu.children.at(0); }
			static DebugMenu::DebugLabel& Title(DebugListMenu& menu)
			{
				return static_cast<DebugMenu::DebugLabel&>(*menu.children.at(1));
			}
			static DebugMenu::DebugButton& Close(DebugListMenu& menu)
			{
				return static_cast<DebugMenu::DebugButton&>(*menu.children.at(2));
			}

			UpdateContext step_ = Step(1.0f / 60.0f);
		};

		TEST_F(DebugListMenuTest, AnEmptyListStillHasItsTitleAndCloseButton)
		{
			const auto menu = Make({});
			ASSERT_EQ(menu->children.size(), 3u);
			EXPECT_TRUE(List(*menu).children.empty());
			EXPECT_TRUE(menu->entryButtons.empty());
			// The height is 720 less the lower margin of 128 and the list's top at 178, which
			// gives 414. The title is 50 narrower than the list to leave room for the close
			// button.
			EXPECT_EQ(List(*menu).screenRect, (fpRect{128.0f, 178.0f, 1024.0f, 414.0f}));
			EXPECT_EQ(Title(*menu).screenRect, (fpRect{128.0f, 128.0f, 974.0f, 50.0f}));
			EXPECT_EQ(Title(*menu).GetDisplayText(), "Pick one");
			EXPECT_EQ(Close(*menu).screenRect, (fpRect{1102.0f, 128.0f, 50.0f, 50.0f}));
			EXPECT_EQ(Close(*menu).GetDisplayText(), "X");

			DrawContext context = Batches();
			menu->Draw(context);
			for (const auto& pass : primitives_.Passes())
				EXPECT_TRUE(pass.ended);
		}

		TEST_F(DebugListMenuTest, ManyEntriesScrollWhileTheTitleAndCloseButtonStay)
		{
			std::vector<std::string> entries;
			for (int i = 0; i < 30; ++i)
				entries.push_back("level_" + std::to_string(i));
			const auto menu = Make(entries);
			ASSERT_EQ(menu->entryButtons.size(), 30u);
			const DebugMenu::DebugButton& first = *menu->entryButtons.front();
			// Index 9 counts from zero, so this entry's top is at 178 + 9 * 50 = 628, past the
			// list's bottom.
			const DebugMenu::DebugButton& ninth = *menu->entryButtons[9];
			EXPECT_EQ(first.screenRect, (fpRect{128.0f, 178.0f, 1024.0f, 50.0f}));
			EXPECT_EQ(first.borderColour, (Color4{0.0f, 0.0f, 0.0f, 0.0f}));
			EXPECT_EQ(first.textAlignment, 7);
			EXPECT_FALSE(first.clipped);
			EXPECT_TRUE(ninth.clipped) << "below the list's bottom at 592";
			const fpRect title = Title(*menu).screenRect;
			const fpRect close = Close(*menu).screenRect;

			UserInput wheel;
			wheel.pointer = fpVector2{600.0f, 400.0f};
			wheel.hover = true;
			wheel.wheel = -1.0f;
			menu->HandleInput(wheel);
			// The scroll is spread over later updates; 240 steps of a sixtieth give it four
			// seconds to run.
			for (int i = 0; i < 240; ++i)
				menu->Update(step_);
			// The first entry has moved up by more than its own height of 50, so it lies wholly
			// above the list's top and must be clipped.
			EXPECT_LT(first.screenRect.y, 178.0f - 50.0f);
			// Scrolling moves the entries together, so the distance between them is unchanged.
			EXPECT_EQ(ninth.screenRect.y - first.screenRect.y, 9.0f * 50.0f);
			EXPECT_TRUE(first.clipped);
			EXPECT_FALSE(ninth.clipped);
			EXPECT_EQ(Title(*menu).screenRect, title);
			EXPECT_EQ(Close(*menu).screenRect, close);
		}

		TEST_F(DebugListMenuTest, TheSelectionSkipsTheCloseButtonAndCancelCloses)
		{
			const auto menu = Make({"a", "b"});
			EXPECT_FALSE(Close(*menu).IsSelectable());
			bool closed = false;
			menu->onClosed = [&closed] { closed = true; };
			// Whatever the direction, the list stays the menu's selected child, so accept cannot
			// land on the close button by way of the keys.
			for (const char* move : {"menu_right", "menu_up", "menu_down", "menu_left", "menu_up"})
			{
				UserInput input = Pressed({move});
				menu->HandleInput(input);
				menu->Update(step_);
				EXPECT_FALSE(Close(*menu).selected) << move;
				EXPECT_EQ(menu->selection->GetSelected().get(), &List(*menu)) << move;
			}
			EXPECT_FALSE(closed);

			UserInput cancel = Pressed({"menu_cancel"});
			EXPECT_TRUE(menu->HandleInput(cancel));
			EXPECT_TRUE(closed);
		}

		TEST_F(DebugListMenuTest, ThePointerClosesThroughTheCloseButton)
		{
			const auto menu = Make({"a"});
			UserInput press;
			// This point lies inside the close button, which spans x 1102 to 1152 and y 128 to
			// 178. The press and the release are sent as separate inputs at the same place to make
			// a click.
			press.pointer = fpVector2{1120.0f, 150.0f};
			press.hover = press.leftDown = press.leftPressed = true;
			menu->HandleInput(press);
			UserInput release;
			release.pointer = press.pointer;
			release.hover = release.leftReleased = true;
			menu->HandleInput(release);
			EXPECT_TRUE(menu->closed);
		}

		TEST_F(DebugListMenuTest, AnActivatedEntryReportsItsTextThenItsIndex)
		{
			const auto menu = Make({"alpha", "beta", "gamma"});
			// Nothing set: an activation does nothing, and the menu stays open.
			menu->entryButtons[1]->Activate();
			EXPECT_FALSE(menu->closed);

			std::vector<std::string> calls;
			menu->onSelect = [&calls](const std::string& entry) { calls.push_back("text " + entry); };
			menu->onSelectIndex = [&calls](std::int32_t index) { calls.push_back("index " + std::to_string(index)); };
			menu->entryButtons[2]->Activate();
			// The order is part of the check: the text callback runs before the index callback.
			EXPECT_EQ(calls, (std::vector<std::string>{"text gamma", "index 2"}));

			// By the selection: down to the second entry, then accept.
			calls.clear();
			// The first entry is selected to begin with, so one step down reaches index 1. The
			// update after each input lets the move take effect before accept arrives.
			for (const char* action : {"menu_down", "menu_accept"})
			{
				UserInput input = Pressed({action});
				menu->HandleInput(input);
				menu->Update(step_);
			}
			EXPECT_EQ(calls, (std::vector<std::string>{"text beta", "index 1"}));
			EXPECT_FALSE(menu->closed);

			// The two callbacks are independent: with the text one unset, the index is still
			// reported.
			menu->onSelect = nullptr;
			calls.clear();
			menu->entryButtons[0]->Activate();
			EXPECT_EQ(calls, (std::vector<std::string>{"index 0"}));
		}
	}
}
