/*
 * The demo menu is loaded from the built bundle and then run in the order a player meets it. First
 * come the children and the starting selection, then the intro until the idle animation takes
 * over, and last a step down in the selection.
 */
#include "MenuTestSupport.h"

#include "Common/UserInterface/Panel.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using BundleMenusTest = test::MenuFixture;

		// The demo menu of the bundle the build assembles: its widgets, its
		// selection and its intro.
		TEST_F(BundleMenusTest, TheDemoMenuBuildsSelectsAndPlaysItsIntro)
		{
			FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, root_.String() + "/Save");
			log_.Sink().Clear();
			const auto menu = std::make_shared<Menu>(*components_, "Menus/Demo", "menu_demo");
			ASSERT_TRUE(menu->sprite);
			ASSERT_EQ(menu->children.size(), 4u);
			EXPECT_EQ(menu->children[0]->name, "title");
			EXPECT_NE(dynamic_cast<const Panel*>(menu->children[0].get()), nullptr);
			EXPECT_EQ(menu->children[0]->resizeFlags, MenuItem::ResizeLeft | MenuItem::ResizeRight);
			const char* const buttons[] = {"button_start", "button_options", "button_quit"};
			// The title is child 0, so button i is child i + 1.
			for (int i = 0; i < 3; ++i)
			{
				EXPECT_EQ(menu->children[i + 1]->name, buttons[i]);
				EXPECT_NE(dynamic_cast<const test::TestButton*>(menu->children[i + 1].get()), nullptr) << buttons[i];
			}
			EXPECT_EQ(menu->GetAnimationName(), "intro");
			EXPECT_EQ(menu->selection->GetSelected(), menu->children[1]);

			UpdateContext step{1.0f / 30.0f, 0.0};
			// Twelve steps of 1/30 make 0.4 seconds, within which the intro must end and hand over
			// to idle. The button position below holds only after that.
			for (int i = 0; i < 12; ++i)
				menu->Update(step);
			EXPECT_EQ(menu->GetAnimationName(), "idle");
			// The buttons have slid into their column, centred on x 640.
			EXPECT_FLOAT_EQ(menu->children[1]->screenRect.x, 640.0f - 96.0f);

			UserInput down = Pressed({"menu_down"});
			EXPECT_TRUE(menu->HandleInput(down));
			EXPECT_EQ(menu->selection->GetSelected(), menu->children[2]);
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}
	}
}
