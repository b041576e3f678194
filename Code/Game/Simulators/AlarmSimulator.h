#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Raises and ends the level's alarm. Built with the collection and the world,
	// which it keeps; the calls that the collection and the game make are virtual and
	// change nothing until the simulation itself is written, so that tests can put
	// recording stand-ins in its place.
	class AlarmSimulator
	{
	public:
		AlarmSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~AlarmSimulator() = default;
		AlarmSimulator(const AlarmSimulator&) = delete;
		AlarmSimulator& operator=(const AlarmSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
