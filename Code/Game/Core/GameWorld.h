#pragma once

#include "Common/Shared/Event.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/UI/GameUI.h"
#include "Game/World/Level/LevelState.h"

#include <memory>

namespace vek
{
	class AssetHandler;
	class EnvironmentFader;
	class Persistent;
	class Snapshot;
	class SystemComponents;

	// What every simulator, the presentation and the HUD share while a level
	// is played: the level's runtime state, the profile's persistent state,
	// the HUD, the in-game menus and the hook that lets simulators write out
	// their state before the level's state is stored. The game object creates
	// it first and deletes it last. Built on the load job's worker, used on
	// the main thread after; no lock but storeEvent's own.
	class GameWorld
	{
	public:
		// Also puts a new world particle handler into the level state.
		GameWorld(SystemComponents& systemComponents, EnvironmentFader& environmentFader);
		// The fields in reverse order.
		~GameWorld();
		GameWorld(const GameWorld&) = delete;
		GameWorld& operator=(const GameWorld&) = delete;

		// Fired by Game::StoreLevelState before the level's state is written.
		Event<> storeEvent;
		SystemComponents& systemComponents;
		LevelState levelState;
		// Set by the game object right after construction.
		std::shared_ptr<Persistent> persistent;
		// The system components'; null where the program (or a test) has none.
		AssetHandler* assetHandler = nullptr;
		GameUI hud;
		// Filled by Game::CreateWorld.
		MenuHandler menus;
		EnvironmentFader& environmentFader;
		// The level's last checkpoint; empty until one is made or restored.
		std::shared_ptr<Snapshot> checkpointSnapshot;
	};
}
