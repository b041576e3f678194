#pragma once

#include "Common/Input/InputFlavor.h"
#include "Common/Shared/Color.h"
#include "Common/System/Core/SystemHooks.h"
#include "Common/System/Core/SystemStates.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vek
{
	class SystemEvents;
	struct DrawContext;

	// The platform-independent core of the program: it brings the
	// program-wide services up and down in a fixed order, runs one fixed step
	// of everything per Update and draws the active screen with its fade per
	// view. The platform drives it:
	//   SetFatalErrorCallback, SetExitCallback, the hooks
	//   -> InitBase -> InitSettings -> Init -> Update / Draw ... -> Deinit
	//   -> DeinitBase.
	// A FatalError out of the start-up or a screen halts the system for good:
	// screens are no longer updated or drawn, while the clocks, the fade and
	// the notifications go on. Everything runs on the main thread.
	namespace System
	{
		// The text of "Version": the game's four numbers, "%1%.%2%.%3%.%4%".
		std::string FormatVersion(const std::array<std::int32_t, 4>& version);

		// Called with the message when the system halts; the platform's throws
		// the error that ends the program. Without one the system runs on,
		// halted.
		void SetFatalErrorCallback(std::function<void(const std::string& message)> callback);

		// Before Init (the game's before InitSettings, for "Version").
		void SetGameHooks(GameHooks hooks);
		void SetAudioHooks(AudioHooks hooks);
		void SetBatchHooks(BatchHooks hooks);
		// Until replaced, the widget library's built-in types and glyphs.
		void SetUserInterfaceHooks(UserInterfaceHooks hooks);
		// Where the vertex-buffer statistics go: the platform hands in the pool's
		// sink setter, which Init gives the last view's debug drawing and
		// DeinitSystems clears.
		using DebugTextSink = std::function<void(const std::string& line, Color32 colour)>;
		void SetDebugTextSinkHook(std::function<void(DebugTextSink sink)> setSink);

		// The log ("Log initialized."), the main thread ("CPU Count: "), the
		// date ("Date: ..., time: ...") and SystemEvents.
		void InitBase();
		// The settings, once: the built-in ones, the game's definitions, the
		// player's file, "Version" brought up to date. A second call does
		// nothing.
		void InitSettings();
		// Input forwarding, the state machine, the widget and asset types, the
		// game's types, the services and the game's start. A FatalError inside
		// halts the system and returns normally.
		void Init();
		// Init's fresh start: total time 0, not halted, the transition at its
		// start values, mouse and keyboard. Tests that drive the update without
		// the services call it alone.
		void Reset();
		// The services, in their order; called by Init.
		void InitSystems();

		// One fixed step of the given length in seconds.
		void Update(float step);
		// Fills the batches and applies the time controls to the frame time.
		void PrepareFrame(DrawContext& frame);
		// The active screen and its fade into one view, then the notifications.
		void Draw(DrawContext& frame);

		bool IsHalted();
		// Halts the system, then calls the fatal-error callback when set.
		void Fail(const std::string& message);
		SystemEvents& GetEvents();

		// Seconds of all steps since Init, after the time controls and clamp.
		double GetTotalTime();
		// The flavor of the latest input record (mouse and keyboard at start).
		InputFlavor GetInputFlavor();
		// Screens that wait for worker jobs set it; a single processor then
		// sleeps a frame instead of only yielding while the worker has work.
		void SetBackgroundLoading(bool loading);

		// The processor count the update's yield looks at (0: the one Thread
		// found) and how it sleeps (empty: Thread::Sleep). For tests.
		void SetProcessorCountOverride(std::uint32_t count);
		void SetSleepFunction(std::function<void(double seconds)> sleep);

		// The lines of "showAchievements", as the last update composed them.
		const std::vector<std::string>& GetAchievementLines();
		// How many button glyphs made by the indicator factory are tracked.
		std::size_t CountTrackedIndicators();

		// After the main loop: the queues, the screen, the components and
		// batches, DeinitSystems, the fonts and the asset cache.
		void Deinit();
		void DeinitSystems();
		// SystemEvents, the object pools' check and the log, last.
		void DeinitBase();
	}
}
