#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Applies damage, armour and healing. Built with the collection and the world,
	// which it keeps; the calls that the collection and the game make are virtual and
	// change nothing until the simulation itself is written, so that tests can put
	// recording stand-ins in its place.
	class HealthSimulator
	{
	public:
		HealthSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~HealthSimulator() = default;
		HealthSimulator(const HealthSimulator&) = delete;
		HealthSimulator& operator=(const HealthSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
