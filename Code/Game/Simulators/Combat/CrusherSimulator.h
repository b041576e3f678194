#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Moves the crushers. Built with the collection and the world, which it keeps; the
	// calls that the collection and the game make are virtual and change nothing until
	// the simulation itself is written, so that tests can put recording stand-ins in
	// its place.
	class CrusherSimulator
	{
	public:
		CrusherSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~CrusherSimulator() = default;
		CrusherSimulator(const CrusherSimulator&) = delete;
		CrusherSimulator& operator=(const CrusherSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		virtual void UpdateFrame() {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
