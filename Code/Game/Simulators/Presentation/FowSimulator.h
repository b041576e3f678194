#pragma once

#include <cstdint>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Keeps the map's fog of war. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class FowSimulator
	{
	public:
		FowSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~FowSimulator() = default;
		FowSimulator(const FowSimulator&) = delete;
		FowSimulator& operator=(const FowSimulator&) = delete;

		virtual void Update() {}
		virtual void OnLevelEntered() {}
		// Reveals the tile when a neighbour is revealed.
		virtual void RevealDugTile(int32_t /*x*/, int32_t /*y*/) {}
		// Marks the area around the tile as explored (a level's "explored_fow"
		// markers).
		virtual void Reveal(int32_t /*x*/, int32_t /*y*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
