#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Runs the collectors and the player's relations with them. Built with the
	// collection and the world, which it keeps; the calls that the collection and the
	// game make are virtual and change nothing until the simulation itself is written,
	// so that tests can put recording stand-ins in its place.
	class CollectorSimulator
	{
	public:
		CollectorSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~CollectorSimulator() = default;
		CollectorSimulator(const CollectorSimulator&) = delete;
		CollectorSimulator& operator=(const CollectorSimulator&) = delete;

		// Called only while the level has a definition.
		virtual void Update() {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
