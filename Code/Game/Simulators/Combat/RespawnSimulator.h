#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Respawns entities in the level's spawn zones. Built with the collection and the
	// world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class RespawnSimulator
	{
	public:
		RespawnSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~RespawnSimulator() = default;
		RespawnSimulator(const RespawnSimulator&) = delete;
		RespawnSimulator& operator=(const RespawnSimulator&) = delete;

		// The level start of a fresh start: fills the spawn zones.
		virtual void OnLevelStart() {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
