#pragma once

namespace vek
{
	// What the program learned of its OpenGL context when it made it, for
	// code that must not ask OpenGL itself (the game, tests without a
	// context). The desktop shell fills it once the entry points are loaded;
	// tests set it by hand. Main thread only.
	struct GraphicsContextInfo
	{
		// The context offers OpenGL 3.0 or later, as the extension loader
		// reports it: its version flag, not the version text, whose form
		// differs between driver profiles.
		bool openGL30 = false;
		// A context is current and its entry points are loaded. Code that makes
		// OpenGL objects on its own (not through a loader that already checks)
		// leaves them out without it, as the game does in tests with no window.
		bool available = false;
	};

	GraphicsContextInfo& GetGraphicsContextInfo();
}
