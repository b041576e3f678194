#pragma once

#include <string>

namespace vek
{
	class ObjectiveList;
	struct DrawContext;
	struct UpdateContext;
	struct UserInput;

	// The in-game menus (map, inventory, tools, collectibles, system) as the
	// menu handler and the simulators see them. The game makes the real
	// menus; the calls here are neutral, so that tests can put a recording
	// stand-in in their place.
	class GameMenus
	{
	public:
		// The modes of Open, as the interactables and the quests pass them.
		enum OpenMode : int
		{
			Normal = 0,
			WorkbenchTools = 1,
			WorkbenchCogs = 2,
			Teleporter = 3,
			QuestMap = 4,
			Gift = 5,
		};
		// The screens, by tab position; NoScreen is the screen of menus never opened.
		enum ScreenType : int
		{
			Map = 0,
			Inventory = 1,
			Tools = 2,
			Collectibles = 3,
			System = 4,
			NoScreen = 5,
		};

		GameMenus() = default;
		virtual ~GameMenus() = default;
		GameMenus(const GameMenus&) = delete;
		GameMenus& operator=(const GameMenus&) = delete;

		// False pauses the game's time step while the menus are active.
		virtual bool LetsWorldRun() const { return true; }
		// Open: between an Open and the next Close.
		virtual bool IsShown() const { return false; }
		// A page that keeps the world visible is open...
		virtual bool HasWorldPage() const { return false; }
		// ...and its selected entry keeps the world undimmed.
		virtual bool WorldPageKeepsUndimmed() const { return false; }
		virtual void Draw(DrawContext& /*view*/) {}
		// Opens on the screen of the mode (OpenMode).
		virtual void Open(int /*mode*/) {}
		// Deactivates the screen; reports the upgrades changed since the last
		// closing, then asks for an autosave.
		virtual void Close() {}
		virtual void Update(UpdateContext& /*context*/) {}
		virtual bool HandleInput(UserInput& /*input*/) { return false; }
		// The world map opens with the teleporter of that editor name chosen.
		virtual void PreselectTeleporter(const std::string& /*teleporter*/) {}
		// The menus' own list of the main quest, which the quest simulation
		// fills every update; none until the screens are written.
		virtual ObjectiveList* GetObjectiveList() { return nullptr; }
		// The map entry pulses: a pointer appeared or went.
		virtual void PulseMapEntry() {}
		// The map screen refuses to let the menus close (a teleport under way).
		virtual bool MapRefusesClose() const { return false; }
		// The map screen's request to close the menus, taken and cleared.
		virtual bool TakeMapCloseRequest() { return false; }
	};
}
