#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Reacts to collisions between entities. Built with the collection and the world,
	// which it keeps; the calls that the collection and the game make are virtual and
	// change nothing until the simulation itself is written, so that tests can put
	// recording stand-ins in its place.
	class CollisionSimulator
	{
	public:
		CollisionSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~CollisionSimulator() = default;
		CollisionSimulator(const CollisionSimulator&) = delete;
		CollisionSimulator& operator=(const CollisionSimulator&) = delete;

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
