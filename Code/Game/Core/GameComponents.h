#pragma once

#include "Common/UserInterface/MenuComponents.h"

namespace vek
{
	class GameSession;
	class GameWorld;
	class MenuDefinition;
	class SimulatorCollection;

	// The engine services every widget gets, plus what the game's
	// presentation, menus and popups reach: the world, the simulators and the
	// game session. The game object keeps it shared and hands it to each of
	// them; none of the pointers is owned.
	class GameComponents : public MenuComponents
	{
	public:
		// The menu services as the front end fills them, with the menu
		// sounds of the menu definition.
		GameComponents(const SystemComponents& system, const MenuDefinition& menuDefinition, GameWorld& world,
			SimulatorCollection& simulators);
		~GameComponents() override;

		GameWorld* world = nullptr;
		SimulatorCollection* simulators = nullptr;
		// Null until the system components carry a session.
		GameSession* gameSession = nullptr;
	};
}
