#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Plays the screen flashes. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class FlashSimulator
	{
	public:
		FlashSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~FlashSimulator() = default;
		FlashSimulator(const FlashSimulator&) = delete;
		FlashSimulator& operator=(const FlashSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		virtual void OnLevelEntered() {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
