#pragma once

#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Drops loot from killed entities. Built with the collection and the world, which
	// it keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class DropSimulator
	{
	public:
		DropSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~DropSimulator() = default;
		DropSimulator(const DropSimulator&) = delete;
		DropSimulator& operator=(const DropSimulator&) = delete;

		// Scatters that many health, water and diesel orbs from the position.
		virtual void SpawnOrbs(int32_t /*health*/, int32_t /*water*/, int32_t /*diesel*/, const fpVector2& /*position*/)
		{}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
