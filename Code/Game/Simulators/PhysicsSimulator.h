#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Steps the level's physical bodies. Built with the collection and the world,
	// which it keeps; the calls that the collection and the game make are virtual and
	// change nothing until the simulation itself is written, so that tests can put
	// recording stand-ins in its place.
	class PhysicsSimulator
	{
	public:
		PhysicsSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~PhysicsSimulator() = default;
		PhysicsSimulator(const PhysicsSimulator&) = delete;
		PhysicsSimulator& operator=(const PhysicsSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// The level start: settles every body of the fresh level.
		virtual void SettleAll() {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
