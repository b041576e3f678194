#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Collects the pickups the player touches. Built with the collection and the
	// world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class PickupSimulator
	{
	public:
		PickupSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~PickupSimulator() = default;
		PickupSimulator(const PickupSimulator&) = delete;
		PickupSimulator& operator=(const PickupSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
