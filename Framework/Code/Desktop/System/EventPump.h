#pragma once

namespace vek
{
	class SDLInput;

	// Drains SDL's event queue once per pass of the main loop: the window's
	// own events (moves, resizes, focus, quit, Alt+Enter, Alt+F4) are handled
	// here, everything else, window events included, goes to the input layer.
	// False when the program must quit; the events after the quit stay queued.
	bool PumpEvents(SDLInput& input);

	// True between losing the keyboard focus and gaining it again; the main
	// loop sleeps while it is set.
	bool IsWindowUnfocused();
}
