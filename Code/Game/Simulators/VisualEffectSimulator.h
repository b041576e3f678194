#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	class GameWorld;
	class VisualEffectComponent;
	class SimulatorCollection;
	struct UpdateContext;

	// Fades the entities' visual effects. Built with the collection and the world,
	// which it keeps; the calls that the collection and the game make are virtual and
	// change nothing until the simulation itself is written, so that tests can put
	// recording stand-ins in its place.
	class VisualEffectSimulator
	{
	public:
		VisualEffectSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world)
		{}
		virtual ~VisualEffectSimulator() = default;
		VisualEffectSimulator(const VisualEffectSimulator&) = delete;
		VisualEffectSimulator& operator=(const VisualEffectSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// Gives the entity's picture an offset that glides back to 0; the
		// component, or null for an entity without one.
		virtual VisualEffectComponent* SetPosition(const fpVector2& /*offset*/, EntityId /*entity*/)
		{
			return nullptr;
		}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
