#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Scales the game's time step (slow motion). Built with the collection and the
	// world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class TimeEffectSimulator
	{
	public:
		TimeEffectSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~TimeEffectSimulator() = default;
		TimeEffectSimulator(const TimeEffectSimulator&) = delete;
		TimeEffectSimulator& operator=(const TimeEffectSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}

		// The factor of the game's time step; the game treats a factor below 0.1
		// as 0 and stores that back.
		float timeScale = 1.0f;

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
