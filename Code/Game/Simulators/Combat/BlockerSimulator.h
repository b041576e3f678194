#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Opens and closes blockers. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class BlockerSimulator
	{
	public:
		BlockerSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~BlockerSimulator() = default;
		BlockerSimulator(const BlockerSimulator&) = delete;
		BlockerSimulator& operator=(const BlockerSimulator&) = delete;

		virtual void Update() {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
