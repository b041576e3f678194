#pragma once

#include "Common/Shared/Rect.h"
#include "Game/Simulators/DamageRequest.h"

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
		// Hits every body of the source's query mask overlapping the area;
		// true when any hit landed. Nothing is hit until the health
		// simulation is written.
		virtual bool DamageArea(const fpRect& /*area*/, const AreaDamageSource& /*source*/) { return false; }

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
