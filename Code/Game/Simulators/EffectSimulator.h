#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Plays the entities' particle effects and hit feedback. Built with the collection
	// and the world, which it keeps; the calls that the collection and the game make
	// are virtual and change nothing until the simulation itself is written, so that
	// tests can put recording stand-ins in its place.
	class EffectSimulator
	{
	public:
		EffectSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~EffectSimulator() = default;
		EffectSimulator(const EffectSimulator&) = delete;
		EffectSimulator& operator=(const EffectSimulator&) = delete;

		virtual void Update() {}
		virtual void UpdateFrame(float /*frameTime*/, float /*interpolation*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
