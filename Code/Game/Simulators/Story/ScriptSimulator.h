#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs the level's script graph. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class ScriptSimulator
	{
	public:
		ScriptSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~ScriptSimulator() = default;
		ScriptSimulator(const ScriptSimulator&) = delete;
		ScriptSimulator& operator=(const ScriptSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		virtual void OnLevelStart() {}

		// Fires with a signal's name when a script sends it.
		Event<const mapped_const_string_ref&> signalEvent;
		// A script froze the player's input (a cutscene while set).
		bool playerInputFrozen = false;
		// The freezing script asked for no letterbox bars.
		bool letterboxingProhibited = false;
		// Stored by the freezing script, cleared when it unfreezes.
		bool allowPlayerDamage = false;
		bool hideBanners = false;
		// A special interactive event ran; holds the player frozen for as long
		// as the simulator lives.
		bool specialEvent = false;
		// A wisp node aimed at the player's buddy holds it; the player code
		// leaves the buddy alone meanwhile.
		bool buddyScripted = false;

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
