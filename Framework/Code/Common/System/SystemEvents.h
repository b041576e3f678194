#pragma once

#include "Common/Shared/AbstractSingleton.h"
#include "Common/Shared/Event.h"

namespace vek
{
	// The program-wide events without arguments that screens and widgets
	// listen to. One instance, made and published by the system at start-up
	// (SetInstance) and deleted at shutdown; code that connects asks Instance()
	// and connects nothing while there is none.
	class SystemEvents : public AbstractSingleton<SystemEvents>
	{
	public:
		SystemEvents() = default;

		// The window lost or gained the keyboard focus; the game and the music
		// pause and resume.
		Event<> focusLost;
		Event<> focusGained;
		// The work queues have stopped and the graphics are still there.
		Event<> shutdown;
		// The window's drawable size changed, after view 0 was laid out for
		// it; menus and HUD screens lay themselves out again.
		Event<> screenSizeChanged;
		// A game controller was opened, or the active one removed.
		Event<> controllerAttached;
		Event<> controllerDetached;
		// The window entered or left full-screen mode.
		Event<> fullscreenChanged;
		// The key bindings shown on screen changed; button glyphs refresh.
		Event<> controlsChanged;
		// The system cleared the debug drawing; the game clears its own.
		Event<> debugDrawCleared;
	};
}
