#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs the characters that play a death. Built with the collection and the world,
	// which it keeps; the calls that the collection and the game make are virtual and
	// change nothing until the simulation itself is written, so that tests can put
	// recording stand-ins in its place.
	class DeathCharacterSimulator
	{
	public:
		DeathCharacterSimulator(SimulatorCollection& collection, GameWorld& world)
			: collection(collection), world(world)
		{}
		virtual ~DeathCharacterSimulator() = default;
		DeathCharacterSimulator(const DeathCharacterSimulator&) = delete;
		DeathCharacterSimulator& operator=(const DeathCharacterSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
