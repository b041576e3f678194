#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Game/Core/GameEvents.h"
#include "Game/Simulators/Combat/DamageRequest.h"

namespace vek
{
	class GameWorld;
	class HealthComponent;
	class SimulatorCollection;
	struct UpdateContext;

	// Applies damage, armour and healing. Built with the collection and the world,
	// which it keeps; the calls that the collection and the game make are virtual and
	// change nothing until the simulation itself is written, so that tests can put
	// recording stand-ins in its place. The three health setters already work on the
	// entity's HealthComponent, the only way other simulations change health.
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

		// Stores the value unchanged: no clamping, no reactions.
		virtual void SetHealth(EntityId entity, float health);
		// Adds the amount, not above the cap; false when nothing was healed.
		virtual bool Heal(EntityId entity, float amount, float cap);
		// Lowers the health to the maximum when it is above it.
		virtual void CapHealth(EntityId entity, float maximum);

		// A contact hit with default damage on the target by the attacker at
		// the point (a bounce on a spring or a bouncy enemy). Nothing so far.
		virtual void Poke(EntityId /*target*/, EntityId /*attacker*/, const fpVector2& /*point*/,
			const fpVector2& /*direction*/)
		{}
		// Each of the three on an entity without a HealthComponent logs WARNING
		// "<name>: Missing entity with id=<id>" and changes nothing.

		SimulatorCollection& collection;
		GameWorld& world;

	protected:
		HealthComponent* FindHealth(EntityId entity, const char* caller) const;
	};
}
