#pragma once

#include <functional>

namespace vek::System
{
	// The system's debug switches, named as in their keys. Each starts off;
	// the system update turns the one-shot ones it acts on ("step", "crash",
	// "clearDebugDraw", "resetAchievements") off again as it acts. "hideLog",
	// "instCounts", "menuLayout", "captureMode", "captureModeKey" and
	// "memoryProbe" are declared for the tools that would read them.
	namespace Switches
	{
		extern bool slowMo;
		extern bool speedUp;
		extern bool still;
		extern bool step;
		extern bool crash;
		extern bool clearDebugDraw;
		extern bool hideLog;
		extern bool showFps;
		extern bool instCounts;
		extern bool resetAchievements;
		extern bool showAchievements;
		extern bool menuLayout;
		extern bool captureMode;
		extern bool captureModeKey;
		extern bool memoryProbe;

		// Flags without a key. Super speed raises the speed factor; reload
		// assets (one-shot) flushes the asset cache at level 0 so that what
		// nothing else holds loads again when next asked for.
		extern bool superSpeed;
		extern bool reloadAssets;

		// Everything off again, for a fresh start and for tests.
		void ResetAll();
	}

	// The input-action names of the cheat keys; no context of the system
	// binds them.
	inline constexpr const char* CheatSpeedUpAction = "cheat_speed_up";
	inline constexpr const char* CheatSuperSpeedAction = "cheat_super_speed";
	inline constexpr const char* CheatCaptureModeAction = "cheat_capture_mode";
	inline constexpr const char* CaptureAction = "capture";
	inline constexpr const char* CaptureOneAction = "capture one";
	inline constexpr const char* CheatCaptureAction = "cheat_capture";
	inline constexpr const char* CheatQuicksaveAction = "cheat_quicksave";

	// Builds the key of every system switch, in the order of the list above,
	// then runs the game's declarations (empty: none).
	void DeclareDebugSwitches(const std::function<void()>& declareGameDebugSwitches);

	// 4, or 40 with super speed.
	float GetSpeedFactor();
	// The length after slow motion (divided by the factor), speed-up
	// (multiplied; the two together cancel) and "still" (0), in that order.
	// The drawn frame time takes exactly this; the update adds "step" and
	// its clamp.
	float ApplyTimeControls(float length);
	// The update's step: ApplyTimeControls, then, when "step" is on, the
	// unscaled length once, with "step" turned off and "still" turned on.
	// Not clamped.
	float ApplyStepTimeControls(float step);
}
