#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Holds the actors' shared state. Built with the collection and the world, which
	// it keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class ActorSimulator
	{
	public:
		ActorSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~ActorSimulator() = default;
		ActorSimulator(const ActorSimulator&) = delete;
		ActorSimulator& operator=(const ActorSimulator&) = delete;

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
