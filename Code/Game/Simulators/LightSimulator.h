#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Places the level's lights. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class LightSimulator
	{
	public:
		LightSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~LightSimulator() = default;
		LightSimulator(const LightSimulator&) = delete;
		LightSimulator& operator=(const LightSimulator&) = delete;

		virtual void Update() {}
		virtual void UpdateFrame(float /*frameTime*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
