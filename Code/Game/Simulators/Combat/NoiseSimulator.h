#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Holds the level's noise sources. Built with the collection and the world, which
	// it keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class NoiseSimulator
	{
	public:
		NoiseSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~NoiseSimulator() = default;
		NoiseSimulator(const NoiseSimulator&) = delete;
		NoiseSimulator& operator=(const NoiseSimulator&) = delete;

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
