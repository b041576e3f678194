#pragma once

#include <string>

namespace vek
{
	class ObjectiveList;
	struct DrawContext;

	// The in-game menu screens (inventory, tools, map, system). Made by the
	// menu handler; its calls are virtual and neutral until the screens are
	// written, so that tests can put a recording stand-in in its place.
	class GameMenus
	{
	public:
		GameMenus() = default;
		virtual ~GameMenus() = default;
		GameMenus(const GameMenus&) = delete;
		GameMenus& operator=(const GameMenus&) = delete;

		// False pauses the game's time step while the menus are active.
		virtual bool LetsWorldRun() const { return true; }
		virtual bool IsShown() const { return false; }
		// A page that keeps the world visible is open...
		virtual bool HasWorldPage() const { return false; }
		// ...and its selected entry keeps the world undimmed.
		virtual bool WorldPageKeepsUndimmed() const { return false; }
		virtual void Draw(DrawContext& /*view*/) {}
		// Opens on the screen of the mode: 1 the tools screen on its upgrades
		// tab, 2 on its cogs tab, 3 the world map.
		virtual void Open(int /*mode*/) {}
		// The world map opens with the teleporter of that editor name chosen.
		virtual void PreselectTeleporter(const std::string& /*teleporter*/) {}
		// The menus' own list of the main quest, which the quest simulation
		// fills every update; none until the screens are written.
		virtual ObjectiveList* GetObjectiveList() { return nullptr; }
		// The map entry pulses: a pointer appeared or went.
		virtual void PulseMapEntry() {}
	};
}
