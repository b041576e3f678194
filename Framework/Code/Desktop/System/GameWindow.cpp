/*
 * Creates the window and its OpenGL context, keeps its size and mode in step with the settings,
 * and takes it all down again. The functions share one GameWindowState: ReadScreenSettings fills
 * in the desired values, ApplyFullscreen compares them with the current mode, and
 * HandleWindowResize carries the resulting size to the settings and view 0. CreateGameWindow has
 * to come first, as the mode, resize and grab functions do nothing without a window. Teardown runs
 * the other way round, from graphics objects to context to window.
 */
#include "Desktop/System/GameWindow.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/SharedByteArray.h"
#include "Common/System/SystemEvents.h"
#include "Desktop/System/MainError.h"
#include "OpenGL/Graphics/ColorTextureGamma.h"
#include "OpenGL/Graphics/RenderTarget.h"
#include "Posix/Engine/FileHandler.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace vek
{
	const std::string WindowTitle = "Quillmoor Marrow 2";

	namespace
	{
		SettingsHandler* Settings()
		{
			return SettingsHandler::Instance();
		}

		bool GetBool(const char* name)
		{
			SettingsHandler* settings = Settings();
			return settings && settings->GetBool(name);
		}

		std::int32_t GetInt(const char* name)
		{
			SettingsHandler* settings = Settings();
			return settings ? settings->GetInt(name) : 0;
		}

		void FireSystemEvent(Event<> SystemEvents::*event)
		{
			if (SystemEvents* events = SystemEvents::Instance())
				(events->*event).Fire();
		}

		// The icon comes from the bundle like every other file, so that a
		// package may carry it; without one SDL's default stays.
		void LoadWindowIcon(SDL_Window* window)
		{
			if (!FileHandler::GetDirectory())
				return;
			// The stream below reads straight from this memory, so the array has to outlive the
			// loading.
			SharedByteArray bytes;
			const int size = FileHandler::ReadFile("icon.bmp", bytes, FileHandler::RootPath::Bundle, false);
			if (size <= 0)
				return;
			SDL_RWops* stream = SDL_RWFromConstMem(bytes.get(), size);
			if (!stream)
				return;
			// The 1 makes SDL close the stream, even when loading fails. SDL keeps its own copy of
			// the icon, so the surface can be freed at once.
			if (SDL_Surface* icon = SDL_LoadBMP_RW(stream, 1))
			{
				SDL_SetWindowIcon(window, icon);
				SDL_FreeSurface(icon);
			}
		}

		// Returns the index after the last digit; a result equal to the start means there was no
		// digit. The value stops growing once it reaches 1000000, but the digits are still
		// consumed: "99999999" gives 9999999, which the caller's range check then rejects.
		std::size_t ReadDigits(const std::string& text, std::size_t at, std::int64_t& value)
		{
			std::size_t end = at;
			value = 0;
			while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
			{
				// Anything this long is no screen size; keep the number from overflowing.
				if (value < 1000000)
					value = value * 10 + (text[end] - '0');
				++end;
			}
			return end;
		}
	}

	iVector2 WindowSizeToOpen(const fpVector2& stored, const iVector2& display)
	{
		// Truncated before the comparison, so 15.9 counts as 15 and leads to the default size.
		const double width = std::trunc(stored.x);
		const double height = std::trunc(stored.y);
		// Written so that a side that is not a number fails it too.
		if (!(width >= SmallestStoredWindowSide && height >= SmallestStoredWindowSide))
		{
			VEK_LOG_WARNING("Stored screenSize was less than 16x16. " << ScreenSettings::WindowSize << " "
				<< stored.x << ";" << stored.y << ", using " << DefaultWindowSize.x << ";" << DefaultWindowSize.y);
			return DefaultWindowSize;
		}
		// Beyond the display the window cannot be shown, and SDL refuses sides
		// above 16384 whatever the display.
		const double widest = display.x > 0 ? display.x : LargestWindowSide;
		const double highest = display.y > 0 ? display.y : LargestWindowSide;
		// Each side is cut on its own, so the shape may change: 1920;600 on a 1366 by 768 display
		// becomes 1366;600.
		const iVector2 size{static_cast<std::int32_t>(std::min(width, widest)),
			static_cast<std::int32_t>(std::min(height, highest))};
		// Compared with the truncated sides, so a dropped fraction alone gives no warning.
		if (size.x < width || size.y < height)
			VEK_LOG_WARNING("Stored " << ScreenSettings::WindowSize << " " << stored.x << ";" << stored.y
				<< " is larger than the display (" << display.x << ";" << display.y << "), using " << size.x
				<< ";" << size.y);
		return size;
	}

	GameWindowState& GetGameWindow()
	{
		static GameWindowState state;
		return state;
	}

	void CreateGameWindow()
	{
		GameWindowState& state = GetGameWindow();
		if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) < 0)
			throw MainError(std::string("Could not initialized SDL 2, error: ") + SDL_GetError());
		// A static initialiser runs once, so SDL_Quit is registered a single time however often
		// this function is called.
		static const bool quitAtExit = std::atexit(&SDL_Quit) == 0;
		(void)quitAtExit;

		// SDL takes these attributes into account when it creates the window and context, so they
		// must be set before both.
		SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
		SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
		SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
		SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
		SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, 32);
		SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
		SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
		SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

		Uint32 flags = SDL_WINDOW_OPENGL;
		// A window without a border has no edge to drag, so it never resizes.
		if (GetBool(ScreenSettings::Borderless))
			flags |= SDL_WINDOW_BORDERLESS;
		else if (GetBool(ScreenSettings::WindowResizable))
			flags |= SDL_WINDOW_RESIZABLE;

		// The display count is negative on an error, hence the floor of 0. A stored display 2 with
		// two displays connected becomes 1.
		const int lastDisplay = std::max(SDL_GetNumVideoDisplays() - 1, 0);
		const int display = std::clamp(GetInt(ScreenSettings::Display), 0, lastDisplay);

		SDL_DisplayMode mode{};
		// Stays 0;0 when the mode cannot be read, which WindowSizeToOpen takes as an unknown
		// display size.
		iVector2 displaySize{0, 0};
		if (SDL_GetDesktopDisplayMode(display, &mode) == 0)
			displaySize = {mode.w, mode.h};
		SettingsHandler* settings = Settings();
		const fpVector2 stored = settings ? settings->GetVector2(ScreenSettings::WindowSize) : fpVector2{};
		const iVector2 size = WindowSizeToOpen(stored, displaySize);
		// Stored as used, so that the next start does not meet the same fault.
		const fpVector2 used{static_cast<float>(size.x), static_cast<float>(size.y)};
		// A lost fraction is not worth a write: 960.5;540 stays as stored, while 5;5 is replaced
		// by 960;540.
		if (settings && !(used == fpVector2{std::trunc(stored.x), std::trunc(stored.y)}))
			settings->Set(ScreenSettings::WindowSize, Variant(used));
		// Set before the window exists, so that a first resize call at this size does not store it
		// again.
		state.windowSize = size;

		state.window = SDL_CreateWindow(WindowTitle.c_str(), SDL_WINDOWPOS_UNDEFINED_DISPLAY(display),
			SDL_WINDOWPOS_UNDEFINED_DISPLAY(display), size.x, size.y, flags);
		if (!state.window)
			throw MainError(std::string("Could not create the game window, error: ") + SDL_GetError());
		SDL_SetWindowMinimumSize(state.window, MinimumWindowSize.x, MinimumWindowSize.y);

		int width = 0;
		int height = 0;
		SDL_GetWindowSize(state.window, &width, &height);
		VEK_LOG_INFO("Created window, actual res " << width << ";" << height << ", on display "
												   << SDL_GetWindowDisplayIndex(state.window));

		LoadWindowIcon(state.window);
		// A failure shows later: the OpenGL entry points cannot be loaded
		// without a context, and that check has its own message.
		state.context = SDL_GL_CreateContext(state.window);
	}

	void ReadScreenSettings()
	{
		SettingsHandler* settings = Settings();
		// Without a settings handler the state keeps the values it has.
		if (!settings)
			return;
		GameWindowState& state = GetGameWindow();
		state.desiredFullscreen = settings->GetBool(ScreenSettings::Fullscreen);
		state.swapInterval = settings->GetInt(ScreenSettings::VSync);
		state.brightness = settings->GetFloat(ScreenSettings::Brightness);
		state.postProcessDisabled = settings->GetBool(ScreenSettings::DisablePostProcess);
	}

	// Reads digits, skips one character and any white space, then needs digits up to the end.
	// "1920, 1080" passes; "1920 x 1080" fails, because the space is taken as the separator and
	// the x is no digit. The size is written only on success.
	bool ParseFullscreenSize(const std::string& text, iVector2& size)
	{
		std::int64_t width = 0;
		std::int64_t height = 0;
		std::size_t at = ReadDigits(text, 0, width);
		if (at == 0 || at >= text.size())
			return false;
		++at;  // the separator, whatever it is
		while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
			++at;
		const std::size_t end = ReadDigits(text, at, height);
		if (end == at || end != text.size())
			return false;
		if (width < 1 || height < 1 || width > 65535 || height > 65535)
			return false;
		size = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
		return true;
	}

	// Switches the window first and records the new mode afterwards, then tells the listeners,
	// takes in the new size and renews the mouse grab. Later calls return early until the desired
	// mode changes again.
	bool ApplyFullscreen()
	{
		GameWindowState& state = GetGameWindow();
		if (state.desiredFullscreen == state.currentFullscreen || !state.window)
			return false;
		if (state.desiredFullscreen)
		{
			// Has to be read while the window is still windowed; it is put back on leaving.
			SDL_GetWindowPosition(state.window, &state.savedPosition.x, &state.savedPosition.y);
			const std::string sizeText =
				Settings() ? Settings()->GetString(ScreenSettings::FullscreenSize) : std::string("desktop");
			Uint32 mode = SDL_WINDOW_FULLSCREEN_DESKTOP;
			iVector2 size;
			if (sizeText != "desktop" && ParseFullscreenSize(sizeText, size))
			{
				// In exclusive full-screen SDL picks the display mode from the window's size, so
				// the size is set before the switch.
				SDL_SetWindowSize(state.window, size.x, size.y);
				mode = SDL_WINDOW_FULLSCREEN;
			}
			SDL_SetWindowFullscreen(state.window, mode);
		}
		else
		{
			// Read before the switch, which clears the flag. The test below also matches the
			// desktop mode, whose value contains the SDL_WINDOW_FULLSCREEN bit.
			const Uint32 flags = SDL_GetWindowFlags(state.window);
			SDL_SetWindowFullscreen(state.window, 0);
			SDL_SetWindowSize(state.window, state.windowSize.x, state.windowSize.y);
			SDL_ShowCursor(SDL_ENABLE);
			if (flags & SDL_WINDOW_FULLSCREEN)
				SDL_SetWindowPosition(state.window, state.savedPosition.x, state.savedPosition.y);
		}
		// Must precede HandleWindowResize and UpdateMouseGrab, which both go by the current mode.
		// Otherwise the full-screen size would be stored as the windowed one.
		state.currentFullscreen = state.desiredFullscreen;
		FireSystemEvent(&SystemEvents::fullscreenChanged);
		HandleWindowResize();
		UpdateMouseGrab();
		return true;
	}

	void HandleWindowResize()
	{
		GameWindowState& state = GetGameWindow();
		if (!state.window)
			return;
		iVector2 size;
		SDL_GetWindowSize(state.window, &size.x, &size.y);
		// Keeps both sides at 1 or more, so that view 0 never gets an empty area.
		size.x = std::max(size.x, 1);
		size.y = std::max(size.y, 1);
		// Full-screen sizes are kept out of windowSize, since leaving full-screen returns to it.
		if (!state.currentFullscreen && size != state.windowSize)
		{
			state.windowSize = size;
			if (SettingsHandler* settings = Settings())
				settings->Set(ScreenSettings::WindowSize,
					Variant(fpVector2{static_cast<float>(size.x), static_cast<float>(size.y)}));
		}
		// Checked apart from windowSize, which a switch to full-screen leaves alone. It starts at
		// -1;-1, so the first call with a window sets up view 0 and fires the event.
		if (size != state.drawableSize)
		{
			state.drawableSize = size;
			std::vector<Viewport>& viewports = GetViewports();
			// An empty list has no view 0 to write to.
			if (viewports.empty())
				ResetViewports();
			Viewport& viewport = viewports[0];
			viewport.windowWidth = size.x;
			viewport.windowHeight = size.y;
			viewport.pixelX = 0;
			viewport.pixelY = 0;
			viewport.pixelWidth = size.x;
			viewport.pixelHeight = size.y;
			viewport.UpdateLayout();
			FireSystemEvent(&SystemEvents::screenSizeChanged);
		}
	}

	void UpdateMouseGrab()
	{
		GameWindowState& state = GetGameWindow();
		if (!state.window)
			return;
		const bool grab = GetBool(state.currentFullscreen ? ScreenSettings::KeepMouseInsideFullscreen
														   : ScreenSettings::KeepMouseInsideWindowed);
		SDL_SetWindowGrab(state.window, grab ? SDL_TRUE : SDL_FALSE);
	}

	void ReleaseGraphics()
	{
		GameWindowState& state = GetGameWindow();
		// The global pointer does not own the target and would dangle after the reset.
		if (CurrentRenderTarget == state.gammaTarget.get())
			CurrentRenderTarget = nullptr;
		state.gammaTarget.reset();
		state.gammaEffect.reset();
	}

	void DestroyWindowAndContext()
	{
		// The effect and target are OpenGL objects, so they go while their context still exists.
		// Clearing the pointers below lets a second call pass without deleting anything twice.
		ReleaseGraphics();
		GameWindowState& state = GetGameWindow();
		if (state.context)
		{
			SDL_GL_DeleteContext(state.context);
			state.context = nullptr;
		}
		if (state.window)
		{
			SDL_DestroyWindow(state.window);
			state.window = nullptr;
		}
	}
}
