/*
 * Button lists are filled and cleared in code, and the tests check where the buttons land, which
 * callbacks they keep and what happens to the scroll position. The fixture makes every list from
 * the same small sprite set, so the expected positions follow from the list's 200 by 200 bounds,
 * the 100 by 40 template and the padding of 10.
 */
#include "WidgetTestSupport.h"

#include "Common/UserInterface/DynamicButtonList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// A list 200 by 200 at the origin and the 100 by 40 button template.
		constexpr const char* ListSet = R"(
			<Definition Name="list" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 200 0 200 200 0 200</Points></Shape>
			</Definition>
			<Definition Name="listbutton" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 100 0 100 40 0 40</Points></Shape>
			</Definition>)";

		class DynamicButtonListTest : public test::WidgetFixture
		{
		protected:
			void SetUp() override
			{
				WidgetFixture::SetUp();
				manager_ = Manager(ListSet);
			}

			std::shared_ptr<DynamicButtonList> Make()
			{
				return std::make_shared<DynamicButtonList>(*components_, nullptr,
					Properties({{"buttontemplate", "listbutton"}, {"buttonpadding", "10"}}),
					SpriteRef(manager_->CreateSprite("list")));
			}
		};

		TEST_F(DynamicButtonListTest, TheButtonsStackInAColumnCentredOnTheList)
		{
			struct Case
			{
				int count;
				// Three buttons take 3 * 40 + 2 * 10 = 140, which leaves (200 - 140) / 2 = 30
				// above the first; the next ones follow every 50. A single one starts at (200 -
				// 40) / 2 = 80. Across, (200 - 100) / 2 gives the x of 50.
				std::vector<float> tops;
			} cases[] = {{1, {80.0f}}, {3, {30.0f, 80.0f, 130.0f}}};
			for (const Case& c : cases)
			{
				const auto list = Make();
				// The properties name no text settings, so this is the default.
				EXPECT_EQ(list->buttonTextSettings.c_str(), std::string("menu_button"));
				// Starts at -1 so that a call for button 0 can be told from no call.
				int activated = -1;
				for (int i = 0; i < c.count; ++i)
					list->AddButton("plain", [&activated, i] { activated = i; });
				ASSERT_EQ(list->buttons.size(), static_cast<std::size_t>(c.count));
				for (int i = 0; i < c.count; ++i)
				{
					const Button& button = *list->buttons[static_cast<std::size_t>(i)];
					EXPECT_EQ(button.screenRect, (fpRect{50.0f, c.tops[static_cast<std::size_t>(i)], 100.0f, 40.0f}))
						<< c.count << " " << i;
					EXPECT_EQ(button.parent, list.get());
					EXPECT_EQ(list->children[static_cast<std::size_t>(i)].get(), &button);
					EXPECT_EQ(button.GetDisplayText(), "no placeholders");
				}
				list->buttons.back()->onActivate();
				EXPECT_EQ(activated, c.count - 1);
			}

			// The second form keeps the select callback as well.
			const auto list = Make();
			bool selected = false;
			list->AddButton("plain", nullptr, [&selected] { selected = true; })->onSelect();
			EXPECT_TRUE(selected);
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}

		TEST_F(DynamicButtonListTest, AddingScrollsBackToTheTopAndClearingKeepsTheClampedTarget)
		{
			const auto list = Make();
			// Seven buttons are 7 * 40 + 6 * 10 = 340 high in a list of 200, so a scroll of 60 is
			// within reach before the eighth is added.
			for (int i = 0; i < 7; ++i)
				list->AddButton("plain", nullptr);
			list->target = list->position = fpVector2{0.0f, 60.0f};
			list->manualScroll = true;
			list->AddButton("plain", nullptr);
			EXPECT_EQ(list->target, fpVector2{});
			EXPECT_EQ(list->position, fpVector2{});
			EXPECT_FALSE(list->manualScroll);

			// Content of its own: the target stays where it was.
			list->fixedContent = true;
			list->contentRect = fpRect{0.0f, 0.0f, 200.0f, 1000.0f};
			list->target = fpVector2{0.0f, 300.0f};
			// Held here so that the button outlives Clear and its parent pointer can be checked: a
			// button still in use elsewhere must not point back to the list.
			const std::shared_ptr<Button> first = list->buttons.front();
			list->Clear();
			EXPECT_TRUE(list->buttons.empty());
			EXPECT_TRUE(list->children.empty());
			EXPECT_EQ(first->parent, nullptr);
			// Content 1000 high in a list of 200 scrolls as far as 800, so clamping leaves 300
			// alone.
			EXPECT_EQ(list->target, (fpVector2{0.0f, 300.0f}));
			EXPECT_EQ(list->position, list->target);

			// Without, the empty list clamps it to its start.
			list->AddButton("plain", nullptr);
			list->fixedContent = false;
			list->target = fpVector2{0.0f, 300.0f};
			list->Clear();
			EXPECT_EQ(list->target, fpVector2{});
		}
	}
}
