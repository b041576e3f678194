#pragma once

#include "Common/Shared/Vector2.h"

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Reacts to collisions between entities. Built with the collection and the world,
	// which it keeps; the calls that the collection and the game make are virtual and
	// change nothing until the simulation itself is written, so that tests can put
	// recording stand-ins in its place.
	class CollisionSimulator
	{
	public:
		CollisionSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~CollisionSimulator() = default;
		CollisionSimulator(const CollisionSimulator&) = delete;
		CollisionSimulator& operator=(const CollisionSimulator&) = delete;

		// Files the tile as touched when it is a solid sinkstone tile, which
		// then sinks; true for such a tile. No tile sinks until the collision
		// simulation is written.
		virtual bool TouchSinkstoneTile(const iVector2& /*tile*/) { return false; }

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
