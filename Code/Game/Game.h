#pragma once

#include "Common/Shared/Event.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class Audiolizer;
	class DebugSwitchRegistration;
	class EnvironmentFader;
	class GenericBatch;
	class GameComponents;
	class GameWorld;
	class Persistent;
	class PopupMenu;
	class RumbleHandler;
	class SimulatorCollection;
	class Snapshot;
	struct ScriptGraphState;
	class TextureHandler;
	class SystemComponents;
	class Visualizer;
	struct DrawContext;
	struct UpdateContext;
	struct UserInput;

	// Plays one level: owns the game world, the simulators and the
	// presentation (visualizer, audiolizer, rumble), the components handed to
	// them and the in-game popup host. The in-game state makes one for every
	// level entry and deletes it when the level is left.
	//
	// The constructor (with the level's start or restore) runs on the load
	// job's worker thread and makes no OpenGL call; everything else runs on
	// the main thread. No locks of its own.
	class Game
	{
	public:
		// The game's debug commands and switches (groups "game cheats" and
		// "game debug"). Plain bytes, registered under their keys while the
		// game lives in a build with the debug tools (else each stays as code
		// sets it); a command is cleared when acted on.
		struct DebugCommands
		{
			uint8_t levels = 0;
			uint8_t outsets = 0;
			uint8_t stateSave = 0;
			uint8_t stateLoad = 0;
			uint8_t resetLevels = 0;
			uint8_t resetSaveGame = 0;
			// Acts every update while on.
			uint8_t visualizeLevelGraphData = 0;
			uint8_t pathfindToLevel = 0;
			// While on, the game menus and the popup are not drawn.
			uint8_t hideHud = 0;
		};

		// Builds the world and starts the level, or restores it from the
		// snapshot when that holds data. A corrupt stored state of the level
		// is fatal (FatalError) and nothing of the level is entered.
		Game(SystemComponents& systemComponents, EnvironmentFader& environmentFader,
			std::shared_ptr<Persistent> persistent, bool loadedFromSave, std::shared_ptr<Snapshot> snapshot);
		// Resets the fader, then deletes the presentation, the simulators and
		// the world, drops the connections, the popup and the components.
		~Game();
		Game(const Game&) = delete;
		Game& operator=(const Game&) = delete;

		// Once, when the in-game state has entered the level.
		void OnLevelEntered();
		// True when some part took the input.
		bool HandleInput(UserInput& input);
		// One fixed step, as the game receives it.
		void Update(const UpdateContext& time);
		// Once per drawn frame, with the frame's quad batch for the
		// visualizer's off-screen passes (null: they are not drawn).
		void UpdateFrame(float frameTime, float interpolation, GenericBatch* frameBatch = nullptr);
		// Once per view drawn.
		void Draw(DrawContext& view);

		// Fires the world's storeEvent, then stores the level's state into the
		// persistent state's data of the current level.
		void StoreLevelState();
		// Reads the level's stored state back; a corrupt one throws
		// InputArchive::CorruptData. What the level's script kept is held
		// until the level start has built the graph again.
		void RestoreLevelState();

		// The step as the game runs: 0 while paused or while the active menu
		// stops the game, else scaled by the time effects. A scale below 0.1
		// is stored back as 0.
		float ScaleTimeStep(float step);
		bool CanOpenSystemMenu();

		GameWorld& GetWorld() { return *world; }
		SimulatorCollection& GetSimulators() { return *simulators; }
		// The in-game popup host, whose menu shows the popup in front.
		const PopupMenu* GetPopupHost() const { return popup.get(); }

		DebugCommands debug;
		// Copied from the in-game state before every update.
		bool paused = false;
		bool restoredFromSnapshot = false;
		bool loadedFromSave = false;
		bool saveOnEnterPending = false;

	private:
		void StartLevel();
		// Loads every icon the upgrades and collectibles name into icons.
		void LoadIcons(TextureHandler& textures);
		void RestoreFromSnapshot(Snapshot& snapshot);
		void CreateWorld();
		void ApplyCameraToView();
		void ShowAreaBanner(bool stillFresh);
		void ProcessDebugCommands();
		bool TryOpenSystemMenu(UserInput& input);
		// The testers' keys of "debug_controls.cfg": the quick save, the quick
		// load and the list of every registered switch. Unbound without the
		// debug tools.
		void HandleDebugKeys(UserInput& input);
		// The game menus are the active menu.
		bool GameMenusActive() const;
		// The game menus cover the world: it is neither stepped per frame nor
		// drawn.
		bool MenusCoverWorld() const;
		void Cover(DrawContext& view, float alpha);

		SystemComponents& systemComponents;
		std::shared_ptr<GameComponents> components;
		std::shared_ptr<PopupMenu> popup;
		std::vector<EventConnection> connections;
		std::vector<std::shared_ptr<DebugSwitchRegistration>> debugRegistrations;
		std::unique_ptr<GameWorld> world;
		std::unique_ptr<SimulatorCollection> simulators;
		std::unique_ptr<Visualizer> visualizer;
		std::unique_ptr<Audiolizer> audiolizer;
		std::unique_ptr<RumbleHandler> rumble;
		// The script state RestoreLevelState read, for the graph to come.
		std::unique_ptr<ScriptGraphState> storedScripts;
		// The icons of the upgrades, cogs and collectibles, held for the
		// game's life: the HUD and the game menus show them by name and take
		// only textures that are loaded.
		std::vector<Texture> icons;
	};
}
