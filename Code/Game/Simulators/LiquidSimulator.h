#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Flows the level's liquids. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class LiquidSimulator
	{
	public:
		LiquidSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~LiquidSimulator() = default;
		LiquidSimulator(const LiquidSimulator&) = delete;
		LiquidSimulator& operator=(const LiquidSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
