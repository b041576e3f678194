/*
 * Builds a main menu directly, without the front end around it, and checks its button column,
 * selection, fade-in and outro. Button 0 is selected from the start, which is how a refused index
 * shows: the selection stays 0. The logo is declared before the menu that gets its address, so it
 * is destroyed after it.
 */
#include "FrontEndFixture.h"

#include "Menus/LogoFade.h"
#include "Menus/MainMenu.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		class MainMenuTest : public test::FrontEndFixture
		{};

		TEST_F(MainMenuTest, TheColumnIsCentredInTheMenuWithoutBounds)
		{
			for (const bool exitButton : {true, false})
			{
				MenuDefaults().mainMenuExit = exitButton;
				LogoFade logo;
				MainMenu menu(*components_, &logo);
				const std::size_t count = exitButton ? 4u : 3u;
				ASSERT_EQ(menu.buttons.size(), count);
				// Offsets count from the middle of the column: four buttons give 1.5 and tops at
				// 242.5, 307.5, 372.5 and 437.5; three give 1 and tops at 275, 340 and 405.
				const float centre = (static_cast<float>(count) - 1.0f) * 0.5f;
				for (std::size_t i = 0; i < count; ++i)
				{
					const fpRect& r = menu.buttons[i]->screenRect;
					EXPECT_FLOAT_EQ(r.width, 100.0f);
					EXPECT_FLOAT_EQ(r.x, 640.0f - 50.0f);
					EXPECT_FLOAT_EQ(r.y, 360.0f - 20.0f + 65.0f * (static_cast<float>(i) - centre)) << i;
				}
				EXPECT_EQ(menu.GetSelectedIndex(), 0);
			}
		}

		TEST_F(MainMenuTest, OnlyAButtonsIndexSelects)
		{
			LogoFade logo;
			MainMenu menu(*components_, &logo);
			for (const std::int32_t index : {-1, 4, 9})
			{
				menu.SetSelectedIndex(index);
				EXPECT_EQ(menu.GetSelectedIndex(), 0) << index;
			}
			menu.SetSelectedIndex(3);
			EXPECT_EQ(menu.GetSelectedIndex(), 3);
			// Deselecting is what yields -1; passing -1 to SetSelectedIndex is refused above.
			menu.selection->Deselect();
			EXPECT_EQ(menu.GetSelectedIndex(), -1);
		}

		TEST_F(MainMenuTest, TheButtonsFadeInOverAFifthOfASecond)
		{
			LogoFade logo;
			MainMenu menu(*components_, &logo);
			EXPECT_FLOAT_EQ(menu.buttons[0]->sprite->color.a, 0.0f);
			Run(menu, 0.1f);
			EXPECT_NEAR(menu.buttons[0]->sprite->color.a, 0.5f, 1e-4f);
			// With the 0.1 s before, this makes 0.25 s, past the 0.2 s fade, so alpha must stop at
			// 1.
			Run(menu, 0.15f);
			EXPECT_FLOAT_EQ(menu.buttons[0]->sprite->color.a, 1.0f);
		}

		TEST_F(MainMenuTest, PressesDuringTheOutroDoNothing)
		{
			LogoFade logo;
			MainMenu menu(*components_, &logo);
			int started = 0;
			menu.onStart = [&started] { ++started; };
			menu.PlayOutro();
			UserInput accept = Pressed({"menu_accept"});
			// The press counts as handled although the start callback does not run.
			EXPECT_TRUE(menu.HandleInput(accept));
			EXPECT_EQ(started, 0);
		}
	}
}
