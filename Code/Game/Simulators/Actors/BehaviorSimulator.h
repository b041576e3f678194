#pragma once

#include "Common/EntitySystem/IEntityComponent.h"

#include <cstdint>

namespace vek
{
	class BehaviorComponent;
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs the entities' behaviour programs. Built with the collection and the world,
	// which it keeps; the calls that the collection and the game make are virtual and
	// change nothing until the simulation itself is written, so that tests can put
	// recording stand-ins in its place.
	class BehaviorSimulator
	{
	public:
		BehaviorSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~BehaviorSimulator() = default;
		BehaviorSimulator(const BehaviorSimulator&) = delete;
		BehaviorSimulator& operator=(const BehaviorSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// Runs the component's program once, at once.
		virtual void RunEntity(BehaviorComponent& /*component*/, int32_t /*start*/) {}
		// Adds event bits (1 "collide_wall", 16 "at_edge") for the entity's
		// program to read at its next run.
		virtual void RaiseEvents(EntityId /*entity*/, uint32_t /*events*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
