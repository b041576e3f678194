#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Burns the fuses down. Built with the collection and the world, which it keeps;
	// the calls that the collection and the game make are virtual and change nothing
	// until the simulation itself is written, so that tests can put recording stand-
	// ins in its place.
	class FuseSimulator
	{
	public:
		FuseSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~FuseSimulator() = default;
		FuseSimulator(const FuseSimulator&) = delete;
		FuseSimulator& operator=(const FuseSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
