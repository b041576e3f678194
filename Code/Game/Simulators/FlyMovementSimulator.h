#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Moves the flying creatures. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class FlyMovementSimulator
	{
	public:
		FlyMovementSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world)
		{}
		virtual ~FlyMovementSimulator() = default;
		FlyMovementSimulator(const FlyMovementSimulator&) = delete;
		FlyMovementSimulator& operator=(const FlyMovementSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// Step 23, after the movement's second step.
		virtual void LimitSpeed() {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
