#pragma once

#include "Common/System/Core/SystemHooks.h"
#include "Common/System/Core/SystemStates.h"

#include <array>
#include <cstdint>

namespace vek
{
	class SettingsHandler;
	class SystemComponents;

	// The game's system states, by number.
	enum GameSystemState : std::int32_t
	{
		StateLogos = 0,
		StateGamepadInfo = 1,
		StateEpilepsyInfo = 2,
		StateMenus = 3,
		StateIngame = 4,
	};

	// What the hooks keep for the whole run. Main thread, except that the
	// settings listeners run where a setting changes.
	struct GameHookState
	{
		// The screen layout: "Screen.SafeAreaScale" and "Screen.Blackbars".
		float safeAreaScale = 0.0f;
		bool blackBars = false;
		// One-shot requests polled by GameHookUpdate, in its order: reload the
		// state, the game, the menus, the menus after the end of the game.
		std::array<bool, 4> debugFlags{};
		// "Visualizer.ParticleEffectQualityLevel".
		std::int32_t particleEffectQualityLevel = 0;
		// The high-quality light: an OpenGL 3.0 context and
		// "Visualizer.HiQualityLight" not 0.
		bool hiQualityLight = false;
		// Whether the context is OpenGL 3.0 or later: the program's system-ready
		// hook copies it from the graphics context info before the hook runs;
		// tests of the hook itself set it by hand.
		bool openGL30 = false;
		// The kind-and-state requests of the game go here.
		SystemRequestSink requestSink;
		SystemComponents* components = nullptr;
		// Whether the definition groups have been loaded this run.
		bool menuDefinitionsLoaded = false;
		bool gameDefinitionsLoaded = false;
	};
	GameHookState& GetGameHookState();

	// The hooks, in the order the system calls them.
	// The system states 0 to 4 (where still free) and the screen layout with
	// its listeners.
	void GameHookRegisterTypes();
	// The triggers "menu", "restart", "game" and "endCutscene" of "state", and
	// the toggle "demo" of "game cheats".
	void GameHookRegisterDebugSwitches();
	// "Definitions/settings.xml", then "Definitions/settings_platform.xml".
	void GameHookLoadSettingDefinitions(SettingsHandler& settings);
	// Keeps the request sink and the components, follows the particle quality
	// and sets up the light quality.
	void GameHookSystemReady(SystemRequestSink sink, SystemComponents& components);
	// Acts on the first debug flag set, clearing it; one per step.
	void GameHookUpdate();
	// Lets go of what the hooks made for the run.
	void GameHookShutdown();

	// The virtual screen of the first view (1920 x 1080, letterboxed with the
	// black bars, its margin the safe area) and of a second one, recomputed.
	void ApplyScreenLayout();

	// The definition groups of the front-end menus (1) and of the game (2 to
	// 4), each loaded the first time only; jobs of the worker thread.
	void LoadMenuDefinitions();
	void LoadGameDefinitions();
	// What the in-game screen loads first that no game changes: the game's
	// definitions and the sounds of the in-game group. The menus' hook: from
	// the main thread's next pump (after the menus have queued their own
	// loading) a job of the worker, so that "new game" finds both ready; the
	// in-game screen asks for them again, which then costs a look at what
	// is loaded. Without a worker thread (a test driving a screen) nothing:
	// the in-game screen loads them when it starts.
	void PreloadGameWhileTheMenusShow();

	// The hooks as the system takes them, the game's session maker among them.
	GameHooks MakeGameHooks();
	// MakeGameHooks into the system and the settings definitions hook; before
	// the system starts.
	void InstallGameHooks();
}
