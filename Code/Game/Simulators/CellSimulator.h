#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Files moved entities in the level's cell grid. Built with the collection and the
	// world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class CellSimulator
	{
	public:
		CellSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~CellSimulator() = default;
		CellSimulator(const CellSimulator&) = delete;
		CellSimulator& operator=(const CellSimulator&) = delete;

		virtual void Update() {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
