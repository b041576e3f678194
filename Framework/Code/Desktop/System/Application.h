#pragma once

#include <memory>

namespace vek
{
	class InputHandler;
	class PlatformComponents;
	class SimpleRumblePlayer;

	// True when an argument after the program's name is exactly the flag
	// (case-sensitive, nothing appended).
	bool HasCommandLineFlag(int argc, const char* const* argv, const char* flag);

	// "-glinfo": a small hidden window with an OpenGL context, the information
	// text (or why there is none) in a box titled "OpenGL Info", and the
	// process ends with 0 before anything else starts.
	[[noreturn]] void ShowOpenGLInfo();

	// What the start-up makes for the rest of the program's life.
	struct ApplicationState
	{
		// Set by the system's exit request; the main loop ends on it.
		bool quit = false;
		std::shared_ptr<InputHandler> inputHandler;
		std::shared_ptr<SimpleRumblePlayer> rumblePlayer;
		std::shared_ptr<PlatformComponents> platformComponents;
	};

	ApplicationState& GetApplication();

	// Every program-wide service brought up in order: the log, the files with
	// the bundle "Bundle" and the save folder, "log.txt", the settings, the
	// window and its OpenGL context with their checks, the input handler and
	// the rumble player, the system, the screen settings, the vertex-buffer
	// pools, the gamma effect and the debug switches. Throws MainError.
	void InitApplication();

	// The orderly end after the main loop: the settings saved first, the
	// queues stopped, the graphics released while the context exists, the
	// system, the window, and the log last.
	void ShutdownApplication();

	// The whole life of the program after the "-glinfo" check: start-up, the
	// command line, SDL input, the main loop and the shutdown, with every
	// failure turned into one error box. 0 after a normal run, -1 after an
	// error (the window closed first, the settings not saved).
	int RunApplication(int argc, const char* const* argv);
}
