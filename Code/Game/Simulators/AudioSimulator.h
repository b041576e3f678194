#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Queues the entities' sounds. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class AudioSimulator
	{
	public:
		AudioSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~AudioSimulator() = default;
		AudioSimulator(const AudioSimulator&) = delete;
		AudioSimulator& operator=(const AudioSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
