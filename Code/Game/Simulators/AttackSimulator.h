#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Resolves attacks and weapons. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class AttackSimulator
	{
	public:
		AttackSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~AttackSimulator() = default;
		AttackSimulator(const AttackSimulator&) = delete;
		AttackSimulator& operator=(const AttackSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
