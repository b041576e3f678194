#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	class GameWorld;
	class PlayerComponent;
	class PlayerMovementComponent;
	class SimulatorCollection;
	struct UpdateContext;

	// Moves characters: walking, jumping, climbing, gliding. Built with the collection
	// and the world, which it keeps; the calls that the collection and the game make
	// are virtual and change nothing until the simulation itself is written, so that
	// tests can put recording stand-ins in its place.
	class MovementSimulator
	{
	public:
		MovementSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~MovementSimulator() = default;
		MovementSimulator(const MovementSimulator&) = delete;
		MovementSimulator& operator=(const MovementSimulator&) = delete;

		// Steps 14 and 22 of the fixed step, before and after the physics.
		virtual void UpdateFirst(const UpdateContext& /*time*/) {}
		virtual void UpdateSecond(const UpdateContext& /*time*/) {}
		virtual void ApplyKnockback(EntityId /*entity*/, const fpVector2& /*velocity*/, float /*time*/,
			float /*further*/)
		{}
		// True when the player is on a ladder.
		virtual bool PlaceOnLadder(PlayerComponent& /*player*/, const iVector2& /*direction*/,
			const fpRect& /*rectangle*/, bool /*force*/)
		{
			return false;
		}

		// Whether the player's hook holds on the entity; 0 asks for any entity.
		virtual bool IsHookAttached(const PlayerMovementComponent& /*player*/, EntityId /*entity*/) const
		{
			return false;
		}
		virtual void ReleaseHook(PlayerMovementComponent& /*player*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
