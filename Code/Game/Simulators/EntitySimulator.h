#pragma once

#include "Common/Shared/Vector2.h"

namespace vek
{
	class Entity;
	class GameWorld;
	class SimulatorCollection;

	// Rebuilds the level's update list at the start of every fixed step. Built with
	// the collection and the world, which it keeps; the calls that the collection and
	// the game make are virtual and change nothing until the simulation itself is
	// written, so that tests can put recording stand-ins in its place.
	class EntitySimulator
	{
	public:
		EntitySimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~EntitySimulator() = default;
		EntitySimulator(const EntitySimulator&) = delete;
		EntitySimulator& operator=(const EntitySimulator&) = delete;

		// Step 0b of every fixed step: rebuilds the level's update list.
		virtual void Update() {}
		// Moves the entity, its body with it. Defined with the simulators.
		virtual void SetPosition(Entity& entity, const fpVector2& position);
		virtual void SetDirection(Entity& entity, const fpVector2& direction);
		// Keeps the entity in the next step's update list.
		virtual void ForceUpdate(Entity& /*entity*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
