#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Places the drop shadows. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class DropShadowSimulator
	{
	public:
		DropShadowSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~DropShadowSimulator() = default;
		DropShadowSimulator(const DropShadowSimulator&) = delete;
		DropShadowSimulator& operator=(const DropShadowSimulator&) = delete;

		virtual void Update() {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
