#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs the sandstorms. Built with the collection and the world, which it keeps;
	// the calls that the collection and the game make are virtual and change nothing
	// until the simulation itself is written, so that tests can put recording stand-
	// ins in its place.
	class SandstormSimulator
	{
	public:
		SandstormSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~SandstormSimulator() = default;
		SandstormSimulator(const SandstormSimulator&) = delete;
		SandstormSimulator& operator=(const SandstormSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
