#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Refills the level's spawn zones at each fresh level start: the
	// rectangle shapes named "respawn_" + a respawn definition's name. It
	// counts what each zone still has (its own earlier spawns wherever they
	// are, hand-placed creatures inside it), keeps spots away from doors,
	// crushers, spawners' lines of fire and combined tile regions, and
	// creates the missing creatures on free floor (or ceiling) tiles chosen
	// at random. Nothing survives the pass but the creatures, each carrying
	// its zone's key. Main thread only.
	class RespawnSimulator
	{
	public:
		RespawnSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~RespawnSimulator() = default;
		RespawnSimulator(const RespawnSimulator&) = delete;
		RespawnSimulator& operator=(const RespawnSimulator&) = delete;

		// The whole pass; the game runs it once per fresh level start, after
		// the level's entities are built.
		virtual void RespawnPass();

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
