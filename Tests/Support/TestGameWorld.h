#pragma once

#include "Common/System/SystemComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Game.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Snapshot.h"
#include "Game/State/Persistent.h"
#include "Support/SimulatorFakes.h"

#include <memory>
#include <string>

namespace vek::test
{
	// A game world and simulator collection, or a whole game object, built
	// with the recording stand-ins over a small level, for the tests of the
	// game and of the simulators.
	//
	// The test levels, read into the program's level table once per process
	// (LoadTestLevels), each with its display name:
	//   "tg_plain"  "area_plain"; no save on entry
	//   "tg_twin"   "area_plain" as well; no save on entry
	//   "tg_hidden" "area_hidden", kept to itself on a first visit; no save
	//   "tg_saving" "area_saving"; saves on entry
	//   "tg_cave"   "area_cave", a challenge cave; no save on entry
	// the menu table's "default" record and the quest "tg_quest" (a persistent
	// state needs one). The level "tg_nowhere" has no definition.
	//
	// The component types must be registered and final (the suite derives
	// from GameComponentTypesFixture). While it lives there is a debug draw,
	// one 1280 x 720 view and the game constants' record.
	class TestGameWorld
	{
	public:
		static void LoadTestLevels();

		// The persistent state names "tg_plain" as its level.
		TestGameWorld();
		// The game first, then the collection, then the world.
		~TestGameWorld();
		TestGameWorld(const TestGameWorld&) = delete;
		TestGameWorld& operator=(const TestGameWorld&) = delete;

		// A world over the persistent state and a collection over it, without
		// a game object.
		void BuildWorld();
		// A game object entering the persistent state's level (a fresh start,
		// or a restore when the snapshot holds data).
		Game& MakeGame(bool loadedFromSave = false, std::shared_ptr<Snapshot> snapshot = nullptr);
		void EnterLevel(const std::string& level) { persistent->level = InternString(level.c_str()); }

		CallRecorder calls;
		SimulatorFakes fakes{calls};
		Constants constants;
		SystemComponents system;
		RecordingEnvironmentFader fader{calls};
		std::shared_ptr<Persistent> persistent;
		std::unique_ptr<GameWorld> world;
		std::unique_ptr<SimulatorCollection> collection;
		std::unique_ptr<Game> game;
	};
}
