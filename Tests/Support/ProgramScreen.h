#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vek::test
{
	// A picture of the whole window as the running program drew it.
	struct Screenshot
	{
		int width = 0;
		int height = 0;
		// RGB bytes as OpenGL reads them: the bottom row first.
		std::vector<std::uint8_t> rgb;

		bool Empty() const { return width <= 0 || height <= 0; }
		// The colour at a window pixel, y from the top.
		std::array<std::uint8_t, 3> At(int x, int y) const;
		// The brightest channel there.
		int Brightness(int x, int y) const;
		// How many pixels of the window rectangle (right and bottom excluded,
		// clipped to the window) are not black.
		int LitPixels(int left, int top, int right, int bottom) const;
		// The PNG file of the picture, top row first.
		std::string EncodePng() const;
	};

	// The active screen drawn once more into the window's back buffer, which
	// the next frame clears, as the program's own frame capture draws it (view
	// 0, no time passing, no gamma pass), and read back. Main thread, between
	// frames.
	Screenshot ReadBackScreen();

	// A window rectangle in pixels, right and bottom excluded.
	struct WindowRect
	{
		int left = 0;
		int top = 0;
		int right = 0;
		int bottom = 0;

		int Area() const { return (right - left) * (bottom - top); }
	};

	// A canvas point or rectangle of view 0's margin layout, where menus and
	// the HUD are laid out, in window pixels.
	std::pair<int, int> CanvasToWindow(const fpVector2& at);
	WindowRect CanvasToWindow(const fpRect& rect);

	// A game pad of SDL's virtual joysticks, attached and opened for as long
	// as the object lives; SDL's joysticks must be up. Its buttons and axes
	// follow SDL's game-controller numbering.
	class VirtualPad
	{
	public:
		VirtualPad();
		~VirtualPad();
		VirtualPad(const VirtualPad&) = delete;
		VirtualPad& operator=(const VirtualPad&) = delete;

		// Null when SDL refused; Error says why.
		SDL_Joystick* Joystick() const { return joystick_; }
		const std::string& Error() const { return error_; }

		bool SetButton(SDL_GameControllerButton button, bool down);
		// How often the program set the pad's motors going (both off is not
		// counted), as SDL hands the pad's rumble on to its owner.
		int Rumbles() const { return rumbles_; }
		// Lets go of the pad without a call into SDL, for when SDL has already
		// shut down and closed it.
		void Abandon();

	private:
		static int OnRumble(void* pad, Uint16 low, Uint16 high);

		int index_ = -1;
		SDL_Joystick* joystick_ = nullptr;
		int rumbles_ = 0;  // the main thread's, which drives SDL's joysticks
		std::string error_;
	};
}
