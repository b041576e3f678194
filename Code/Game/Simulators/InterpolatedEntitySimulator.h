#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Records the positions frames interpolate between. Built with the collection and
	// the world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class InterpolatedEntitySimulator
	{
	public:
		InterpolatedEntitySimulator(SimulatorCollection& collection, GameWorld& world)
			: collection(collection), world(world)
		{}
		virtual ~InterpolatedEntitySimulator() = default;
		InterpolatedEntitySimulator(const InterpolatedEntitySimulator&) = delete;
		InterpolatedEntitySimulator& operator=(const InterpolatedEntitySimulator&) = delete;

		virtual void Update() {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
