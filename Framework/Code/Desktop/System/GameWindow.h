#pragma once

#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace vek
{
	class ColorTextureGamma;
	struct RenderTarget;

	// The program's title: the caption of its window and the name of its save
	// folder.
	extern const std::string WindowTitle;

	// The "Screen." settings that the window code reads and writes.
	namespace ScreenSettings
	{
		inline constexpr const char* Fullscreen = "Screen.Fullscreen";
		inline constexpr const char* FullscreenSize = "Screen.FullscreenSize";
		inline constexpr const char* Display = "Screen.Display";
		inline constexpr const char* WindowSize = "Screen.WindowSize";
		inline constexpr const char* Borderless = "Screen.Borderless";
		inline constexpr const char* WindowResizable = "Screen.WindowResizable";
		inline constexpr const char* VSync = "Screen.VSync";
		inline constexpr const char* Brightness = "Screen.Brightness";
		inline constexpr const char* DisablePostProcess = "Screen.DisablePostProcess";
		inline constexpr const char* KeepMouseInsideFullscreen = "Screen.KeepMouseInsideFullscreen";
		inline constexpr const char* KeepMouseInsideWindowed = "Screen.KeepMouseInsideWindowed";
	}

	// The one game window, its OpenGL context and what the frames are drawn
	// through. Main thread only.
	struct GameWindowState
	{
		SDL_Window* window = nullptr;
		void* context = nullptr;  // SDL_GLContext
		// "Screen.Fullscreen" as last read, and the mode the window is in: it is
		// always created windowed, and the first frame applies the setting.
		bool desiredFullscreen = false;
		bool currentFullscreen = false;
		// "Screen.VSync", "Screen.Brightness" and "Screen.DisablePostProcess" as
		// last read; the frame loop uses the first two every frame.
		std::int32_t swapInterval = 0;
		float brightness = 0.0f;
		bool postProcessDisabled = false;
		// The last windowed client size (the one "Screen.WindowSize" holds), the
		// last size handed to view 0 and the position to go back to when
		// full-screen ends.
		iVector2 windowSize{-1, -1};
		iVector2 drawableSize{-1, -1};
		iVector2 savedPosition{-1, -1};
		// The gamma and brightness pass and its off-screen picture; none while
		// "Screen.DisablePostProcess" was set at start-up.
		std::unique_ptr<ColorTextureGamma> gammaEffect;
		std::unique_ptr<RenderTarget> gammaTarget;
	};

	GameWindowState& GetGameWindow();

	// Smallest size the window can be dragged to, and the size used when the
	// stored one is too small to be a window.
	inline constexpr iVector2 MinimumWindowSize{256, 128};
	inline constexpr iVector2 DefaultWindowSize{960, 540};
	inline constexpr std::int32_t SmallestStoredWindowSide = 16;
	// The largest side SDL makes a window with.
	inline constexpr std::int32_t LargestWindowSide = 16384;

	// The size to open the window at for a stored "Screen.WindowSize" on a
	// display of the size given (a side of 0 or less: not known): the stored
	// size truncated to whole pixels; DefaultWindowSize when a side is below
	// SmallestStoredWindowSide (or not a number); a side larger than the
	// display's cut to it. Either fault is a WARNING naming the key and the
	// stored value.
	iVector2 WindowSizeToOpen(const fpVector2& stored, const iVector2& display);

	// Starts SDL (timer, video, haptic, controllers) and creates the window from
	// the "Screen." settings with its OpenGL context, windowed; a stored size
	// that WindowSizeToOpen puts right is stored as put right. Throws MainError
	// when SDL or the window cannot be made.
	void CreateGameWindow();

	// "Screen.Fullscreen", "Screen.VSync", "Screen.Brightness" and
	// "Screen.DisablePostProcess" into the window state, in that order.
	void ReadScreenSettings();

	// A size text of "Screen.FullscreenSize": two decimal numbers with one
	// separator character between them ("1920x1080", "1920, 1080"), white space
	// only after the separator, nothing after the second number, both at least 1.
	bool ParseFullscreenSize(const std::string& text, iVector2& size);

	// Brings the window into the desired mode when it is not in it; true when
	// the mode changed. Entering full-screen uses "Screen.FullscreenSize":
	// "desktop" or a text that is no size gives the desktop's own mode, a size
	// an exclusive mode of that size. Leaving it restores the windowed size and
	// position.
	bool ApplyFullscreen();

	// Takes the window's present client size (at least 1 by 1) into the
	// remembered sizes, "Screen.WindowSize" while windowed, and view 0.
	void HandleWindowResize();

	// Confines the mouse to the window or frees it, as the setting of the
	// current mode says.
	void UpdateMouseGrab();

	// Deletes the gamma pass's effect and picture.
	void ReleaseGraphics();

	// ReleaseGraphics, then the context and the window; safe when they are gone.
	void DestroyWindowAndContext();
}
