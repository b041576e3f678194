/*
 * Drives the desktop window code against a real SDL window: the size it opens with, its style
 * flags, resizing, fullscreen, and the reading of the screen settings. Most fixture tests put
 * values into settings_, call CreateGameWindow or ReadScreenSettings, and then look at the shared
 * GetGameWindow() state, the stored setting and what SDL itself reports. Tests that resize or
 * switch fullscreen must let SDL settle first and then call HandleWindowResize by hand, since no
 * event loop runs here. The parsing and size-limiting rules are plain functions and are tested
 * without a window.
 */
#include "Common/Graphics/Viewport.h"
#include "Desktop/System/GameWindow.h"

#include "DesktopTestSupport.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <limits>

namespace vek
{
	namespace
	{
		using GameWindowTest = test::DesktopTest;

		TEST(FullscreenSizeTest, TwoNumbersWithOneSeparatorParseAndNothingElse)
		{
			// The separator is one of "x", ", " or "*", and both numbers must be above zero. Text
			// left over at either end, even one space, fails the whole string.
			struct Case
			{
				const char* text;
				bool parses;
				iVector2 size;
			} cases[] = {
				{"1920x1080", true, {1920, 1080}},
				{"1920, 1080", true, {1920, 1080}},
				{"1280*720", true, {1280, 720}},
				{" 1920x1080", false, {}},
				{"1920x1080 ", false, {}},
				{"1920", false, {}},
				{"1920x", false, {}},
				{"1920xx1080", false, {}},
				{"x1080", false, {}},
				{"desktop", false, {}},
				{"0x720", false, {}},
				{"", false, {}},
			};
			for (const Case& c : cases)
			{
				// Starts at a value that no row expects, so a parser that reports success without
				// writing the size is caught. After a failed parse the size is not looked at.
				iVector2 size{-1, -1};
				EXPECT_EQ(ParseFullscreenSize(c.text, size), c.parses) << '"' << c.text << '"';
				if (c.parses)
				{
					EXPECT_EQ(size, c.size) << c.text;
				}
			}
		}

		TEST_F(GameWindowTest, ATooSmallStoredSizeOpensTheDefaultSizeWithOneWarning)
		{
			// Only the width is below 16, yet both numbers are replaced: 8;600 opens as 960;540,
			// not as 960;600.
			settings_.Set(ScreenSettings::WindowSize, Variant(fpVector2{8.0f, 600.0f}));
			CreateGameWindow();
			ASSERT_NE(GetGameWindow().window, nullptr);
			EXPECT_NE(GetGameWindow().context, nullptr);
			EXPECT_EQ(WindowSize(), DefaultWindowSize);
			EXPECT_EQ(GetGameWindow().windowSize, DefaultWindowSize);
			EXPECT_EQ(log_.CountContaining("Stored screenSize was less than 16x16."), 1u);
			EXPECT_TRUE(log_.Contains("Created window, actual res 960;540, on display 0"));
			// Stored as used, so that the next start opens it without a word.
			EXPECT_EQ(StoredWindowSize(), (fpVector2{960.0f, 540.0f}));
		}

		TEST(WindowSizeToOpenTest, AStoredSizeIsHeldToTheDisplayAndToSixteenPixels)
		{
			const float nan = std::numeric_limits<float>::quiet_NaN();
			struct Case
			{
				fpVector2 stored;
				iVector2 display;
				iVector2 opened;
				const char* warning; // null: none
			};
			// The lower bound replaces the whole size with the default, while the upper bound cuts
			// each axis by itself: 16385;720 on a 1280;1024 display becomes 1280;720. Fractions
			// are dropped, so 1280.9 opens as 1280. A display of 0;0 sets no limit of its own, and
			// 16384 holds instead. NaN compares false with everything, so the check for too small
			// a size must be written to catch it as well.
			const Case cases[] = {
				{{1280.0f, 720.0f}, {1280, 1024}, {1280, 720}, nullptr},
				{{1280.9f, 720.5f}, {1280, 1024}, {1280, 720}, nullptr},
				{{16.0f, 16.0f}, {1280, 1024}, {16, 16}, nullptr},
				{{16385.0f, 720.0f}, {1280, 1024}, {1280, 720},
					"WARNING: Stored Screen.WindowSize 16385;720 is larger than the display (1280;1024), using 1280;720"},
				{{1920.0f, 1080.0f}, {1280, 1024}, {1280, 1024}, "is larger than the display"},
				{{1e30f, 720.0f}, {0, 0}, {16384, 720}, "is larger than the display"},
				{{8.0f, 600.0f}, {1280, 1024}, {960, 540},
					"WARNING: Stored screenSize was less than 16x16. Screen.WindowSize 8;600, using 960;540"},
				{{15.9f, 600.0f}, {1280, 1024}, {960, 540}, "Stored screenSize was less than 16x16"},
				{{-1280.0f, 720.0f}, {1280, 1024}, {960, 540}, "Stored screenSize was less than 16x16"},
				{{nan, 720.0f}, {1280, 1024}, {960, 540}, "Stored screenSize was less than 16x16"},
			};
			for (const Case& c : cases)
			{
				// A fresh capture for each row, so that the count below sees only this row's
				// warning.
				test::LogCapture log;
				EXPECT_EQ(WindowSizeToOpen(c.stored, c.display), c.opened) << c.stored.x << ";" << c.stored.y;
				EXPECT_EQ(log.CountContaining("WARNING"), c.warning ? 1u : 0u) << ::testing::PrintToString(log.Lines());
				if (c.warning)
				{
					EXPECT_TRUE(log.Contains(c.warning)) << ::testing::PrintToString(log.Lines());
				}
			}
		}

		TEST_F(GameWindowTest, ASizeLargerThanTheDisplayOpensAtTheDisplaysSizeAndIsStoredSo)
		{
			settings_.Set(ScreenSettings::WindowSize, Variant(fpVector2{16385.0f, 720.0f}));
			ASSERT_NO_THROW(CreateGameWindow());
			ASSERT_NE(GetGameWindow().window, nullptr);
			// The expected width is asked of the display the test runs on, so the test fixes no
			// screen width. The height is expected to stay 720, which needs a display at least
			// that tall.
			SDL_DisplayMode mode{};
			ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
			EXPECT_EQ(GetGameWindow().windowSize, (iVector2{mode.w, 720}));
			EXPECT_EQ(StoredWindowSize(), (fpVector2{static_cast<float>(mode.w), 720.0f}));
		}

		TEST_F(GameWindowTest, BorderlessWindowsAreNeverResizable)
		{
			struct Case
			{
				bool borderless;
				bool resizable;
				Uint32 expected;
			} cases[] = {
				{false, false, 0},
				{false, true, SDL_WINDOW_RESIZABLE},
				{true, false, SDL_WINDOW_BORDERLESS},
				{true, true, SDL_WINDOW_BORDERLESS},
			};
			// When both settings are on, borderless wins and the resizable flag must be absent.
			// Masking with both flags checks the unwanted one too.
			for (const Case& c : cases)
			{
				settings_.Set(ScreenSettings::Borderless, Variant(c.borderless));
				settings_.Set(ScreenSettings::WindowResizable, Variant(c.resizable));
				CreateGameWindow();
				const Uint32 flags = SDL_GetWindowFlags(GetGameWindow().window);
				EXPECT_EQ(flags & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE), c.expected)
					<< c.borderless << c.resizable;
				EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
				// The next row needs a window created from its own settings, so this one goes
				// first.
				DestroyWindowAndContext();
			}
		}

		TEST_F(GameWindowTest, ResizingTakesTheSizeIntoViewZeroAndTheStoredSize)
		{
			CreateGameWindow();
			ReadScreenSettings();
			// Takes in the size the window was created with before the counter is connected, so
			// that only the change to 640x400 is counted.
			HandleWindowResize();
			int screenSizeChanges = 0;
			const auto connection = events_.screenSizeChanged.Connect([&] { ++screenSizeChanges; });
			SDL_SetWindowSize(GetGameWindow().window, 640, 400);
			// Pumps SDL's events and throws them away, so the resize reaches the program's state
			// only through the direct call that follows.
			SettleWindow();
			HandleWindowResize();
			EXPECT_EQ(StoredWindowSize(), (fpVector2{640.0f, 400.0f}));
			const Viewport& view = GetViewports().at(0);
			EXPECT_EQ(view.windowWidth, 640);
			EXPECT_EQ(view.windowHeight, 400);
			EXPECT_EQ(view.pixelWidth, 640);
			EXPECT_EQ(view.pixelHeight, 400);
			EXPECT_EQ(screenSizeChanges, 1);
			// The same size again changes nothing.
			HandleWindowResize();
			EXPECT_EQ(screenSizeChanges, 1);
		}

		// Sizes that parse ask for real fullscreen at that mode. Text that does not parse,
		// including "1280x720 " with its trailing space, falls back to desktop fullscreen instead
		// of failing.
		TEST_F(GameWindowTest, FullscreenFormsThatWorkAndThoseThatFallBackToTheDesktop)
		{
			struct Case
			{
				const char* size;
				Uint32 expected;
			} cases[] = {
				{"desktop", SDL_WINDOW_FULLSCREEN_DESKTOP},
				{"1280x720", SDL_WINDOW_FULLSCREEN},
				{"1280, 720", SDL_WINDOW_FULLSCREEN},
				{"big", SDL_WINDOW_FULLSCREEN_DESKTOP},
				{"1280x720 ", SDL_WINDOW_FULLSCREEN_DESKTOP},
			};
			for (const Case& c : cases)
			{
				settings_.Set(ScreenSettings::FullscreenSize, Variant(c.size));
				CreateGameWindow();
				ReadScreenSettings();
				// Must follow ReadScreenSettings, which writes the Fullscreen setting into this
				// same field and would undo the request.
				GetGameWindow().desiredFullscreen = true;
				EXPECT_TRUE(ApplyFullscreen()) << c.size;
				EXPECT_FALSE(ApplyFullscreen()) << "nothing left to apply";
				const Uint32 flags = SDL_GetWindowFlags(GetGameWindow().window);
				// SDL's desktop flag contains the plain fullscreen bit plus one more, so masking
				// with it tells the two modes apart.
				EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, c.expected) << c.size;
				EXPECT_TRUE(GetGameWindow().currentFullscreen);
				DestroyWindowAndContext();
				// Puts the whole state back to its defaults, so that no row starts with the
				// fullscreen flags of the row before.
				GetGameWindow() = GameWindowState();
			}
		}

		TEST_F(GameWindowTest, LeavingFullscreenRestoresSizeAndPositionAndKeepsTheStoredSize)
		{
			settings_.Set(ScreenSettings::WindowSize, Variant(fpVector2{640.0f, 360.0f}));
			CreateGameWindow();
			ReadScreenSettings();
			HandleWindowResize();
			SDL_Window* window = GetGameWindow().window;
			SDL_SetWindowPosition(window, 40, 30);
			SettleWindow();
			int x = 0;
			int y = 0;
			// The position is read back rather than taken as 40;30, because a window manager may
			// place the window elsewhere. The restored position is compared with this one.
			SDL_GetWindowPosition(window, &x, &y);

			int changes = 0;
			const auto connection = events_.fullscreenChanged.Connect([&] { ++changes; });
			GetGameWindow().desiredFullscreen = true;
			ASSERT_TRUE(ApplyFullscreen());
			SettleWindow();
			HandleWindowResize();
			EXPECT_EQ(StoredWindowSize(), (fpVector2{640.0f, 360.0f})) << "the full-screen size is not stored";

			GetGameWindow().desiredFullscreen = false;
			ASSERT_TRUE(ApplyFullscreen());
			SettleWindow();
			HandleWindowResize();
			// One signal for entering and one for leaving.
			EXPECT_EQ(changes, 2);
			EXPECT_EQ(WindowSize(), (iVector2{640, 360}));
			int restoredX = 0;
			int restoredY = 0;
			SDL_GetWindowPosition(window, &restoredX, &restoredY);
			EXPECT_EQ(restoredX, x);
			EXPECT_EQ(restoredY, y);
			EXPECT_EQ(StoredWindowSize(), (fpVector2{640.0f, 360.0f}));
			EXPECT_EQ(GetViewports().at(0).windowWidth, 640);
		}

		// Needs no window: reading the settings only fills in the state.
		TEST_F(GameWindowTest, ScreenSettingsAreReadIntoTheWindowState)
		{
			settings_.Set(ScreenSettings::Fullscreen, Variant(true));
			settings_.Set(ScreenSettings::VSync, Variant(0));
			settings_.Set(ScreenSettings::Brightness, Variant(0.25f));
			settings_.Set(ScreenSettings::DisablePostProcess, Variant(true));
			ReadScreenSettings();
			const GameWindowState& state = GetGameWindow();
			EXPECT_TRUE(state.desiredFullscreen);
			EXPECT_FALSE(state.currentFullscreen) << "applied by the next frame, not here";
			EXPECT_EQ(state.swapInterval, 0);
			EXPECT_FLOAT_EQ(state.brightness, 0.25f);
			EXPECT_TRUE(state.postProcessDisabled);
		}

		TEST_F(GameWindowTest, DestroyingTwiceIsHarmless)
		{
			CreateGameWindow();
			DestroyWindowAndContext();
			// The fixture's destructor makes this call once more after each test, so tests that
			// destroy their own window depend on repeated calls doing nothing.
			DestroyWindowAndContext();
			EXPECT_EQ(GetGameWindow().window, nullptr);
			EXPECT_EQ(GetGameWindow().context, nullptr);
		}
	}
}
