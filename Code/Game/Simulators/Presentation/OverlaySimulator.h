#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs the screen overlays. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class OverlaySimulator
	{
	public:
		OverlaySimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~OverlaySimulator() = default;
		OverlaySimulator(const OverlaySimulator&) = delete;
		OverlaySimulator& operator=(const OverlaySimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
