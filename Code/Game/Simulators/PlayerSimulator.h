#pragma once

#include <cstdint>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;
	struct UserInput;

	// Runs the player: its input, gauges, death and spawn. Built with the collection
	// and the world, which it keeps; the calls that the collection and the game make
	// are virtual and change nothing until the simulation itself is written, so that
	// tests can put recording stand-ins in its place.
	class PlayerSimulator
	{
	public:
		PlayerSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~PlayerSimulator() = default;
		PlayerSimulator(const PlayerSimulator&) = delete;
		PlayerSimulator& operator=(const PlayerSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		virtual void UpdateFrame(float /*interpolation*/) {}
		virtual bool HandleInput(UserInput& /*input*/) { return false; }
		// Spawns the player and its buddy at the level's player start, or where the
		// persistent state saved the player.
		virtual void SpawnPlayer() {}
		// True while the player may not act (a sequence, a script, a message).
		virtual bool IsInputBlocked() const { return false; }

		// Whether and how the player is shown a message: 2 and above is a
		// cutscene; anything but 0 keeps the system menu shut.
		int32_t messageState = 0;
		SimulatorCollection& collection;
		GameWorld& world;
	};
}
