/*
 * Checks that a menu makes the right widget class for each instance in its sprite, chosen by the
 * part of the instance name before the underscore. The factories sit in a table shared by all
 * menus, so they have to be registered before a menu is made. Entries can be replaced later, and
 * registering again restores the built-in ones.
 */
#include "WidgetTestSupport.h"

#include "Common/UserInterface/Animation.h"
#include "Common/UserInterface/Bar.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/CircularBar.h"
#include "Common/UserInterface/DynamicButtonList.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/FrameMenuItem.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/Primitive.h"
#include "Common/UserInterface/ScrollArea.h"
#include "Common/UserInterface/Slider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vek
{
	namespace
	{
		using WidgetFactoriesTest = test::WidgetFixture;

		// All instances use the same box, so nothing but the name can decide the class:
		// "button_ok" looks up "button" and "buttonlist_items" looks up "buttonlist".
		const std::string BuiltInSet = std::string(test::BoxDefinition) + R"(
			<Definition Name="menu" FrameCount="1">
				<Instance Name="label_title" Definition="box"><Keyframe/></Instance>
				<Instance Name="button_ok" Definition="box"><Keyframe/></Instance>
				<Instance Name="bar_health" Definition="box"><Keyframe/></Instance>
				<Instance Name="circularbar_timer" Definition="box"><Keyframe/></Instance>
				<Instance Name="animation_spin" Definition="box"><Keyframe/></Instance>
				<Instance Name="scrollarea_list" Definition="box"><Keyframe/></Instance>
				<Instance Name="primitive_back" Definition="box"><Keyframe/></Instance>
				<Instance Name="slider_volume" Definition="box"><Keyframe/></Instance>
				<Instance Name="frame_border" Definition="box"><Keyframe/></Instance>
				<Instance Name="buttonlist_items" Definition="box"><Keyframe/></Instance>
				<Instance Name="dynimage_portrait" Definition="box"><Keyframe/></Instance>
			</Definition>)";

		// The cast also accepts classes derived from T, and a null item gives false.
		template <class T>
		bool Is(const MenuItem* item)
		{
			return dynamic_cast<const T*>(item) != nullptr;
		}

		TEST_F(WidgetFactoriesTest, EveryBuiltInTypeNameMakesItsWidget)
		{
			MenuTools::RegisterWidgetFactories();
			const std::shared_ptr<Menu> menu = MakeMenu(BuiltInSet);
			struct Case
			{
				const char* name;
				std::function<bool(const MenuItem*)> is;
				std::int32_t creationFlags;
			} cases[] = {
				{"label_title", Is<Label>, MenuItem::NeverSelectable},
				{"button_ok", Is<Button>, 0},
				{"bar_health", Is<Bar>, MenuItem::NeverSelectable},
				{"circularbar_timer", Is<CircularBar>, -1},
				{"animation_spin", Is<Animation>, -1},
				{"scrollarea_list", Is<ScrollArea>, -1},
				{"primitive_back", Is<Primitive>, MenuItem::NeverSelectable},
				{"slider_volume", Is<Slider>, -1},
				{"frame_border", Is<FrameMenuItem>, -1},
				{"buttonlist_items", Is<DynamicButtonList>, -1},
				{"dynimage_portrait", Is<DynamicImage>, -1},
			};
			// The menu must hold one child for each of the eleven rows, so an instance that made
			// no widget, or more than one, is noticed here.
			ASSERT_EQ(menu->children.size(), std::size(cases));
			for (const Case& c : cases)
			{
				const MenuItem* item = menu->FindChildPtr(c.name);
				// Ends the test at a missing child, because the checks below read through the
				// pointer.
				ASSERT_NE(item, nullptr) << c.name;
				EXPECT_TRUE(c.is(item)) << c.name;
				// -1: whatever the class itself chooses.
				if (c.creationFlags >= 0)
				{
					EXPECT_EQ(item->creationFlags, c.creationFlags) << c.name;
				}
			}
			EXPECT_FALSE(menu->FindChildPtr("label_title")->IsSelectable());
		}

		TEST_F(WidgetFactoriesTest, ATypeEnteredLaterUnderABuiltInNameReplacesIt)
		{
			MenuTools::RegisterWidgetFactories();
			// Assigning through the index replaces the entry that is already there. It affects
			// menus made from now on.
			MenuTools::WidgetFactories()["button"] = MenuTools::MakeFactory<test::TestButton>();
			const std::shared_ptr<Menu> menu = MakeMenu(BuiltInSet);
			EXPECT_TRUE(Is<test::TestButton>(menu->FindChildPtr("button_ok")));
			// The others stay built in.
			EXPECT_TRUE(Is<DynamicButtonList>(menu->FindChildPtr("buttonlist_items")));

			// Registering again puts the built-in type back.
			MenuTools::RegisterWidgetFactories();
			// This takes a newly made menu, since the earlier one keeps the widgets it was built
			// with. The temporary menu lives until the check has read the child.
			EXPECT_TRUE(Is<Button>(MakeMenu(BuiltInSet)->FindChildPtr("button_ok")));
		}
	}
}
