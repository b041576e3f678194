#pragma once

namespace vek
{
	class GameWorld;
	class ScreenParticleEffectComponent;
	class SimulatorCollection;

	// Switches the screen-space particle effects. Built with the collection and the
	// world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class ScreenParticleEffectSimulator
	{
	public:
		ScreenParticleEffectSimulator(SimulatorCollection& collection, GameWorld& world)
			: collection(collection), world(world)
		{}
		virtual ~ScreenParticleEffectSimulator() = default;
		ScreenParticleEffectSimulator(const ScreenParticleEffectSimulator&) = delete;
		ScreenParticleEffectSimulator& operator=(const ScreenParticleEffectSimulator&) = delete;

		virtual void Update() {}
		virtual void SetActive(ScreenParticleEffectComponent& /*component*/, bool /*active*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
