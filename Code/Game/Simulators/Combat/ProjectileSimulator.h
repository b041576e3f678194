#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <vector>

namespace vek
{
	class Entity;
	class GameWorld;
	class PhysicsComponent;
	class PhysicalObject;
	class ProjectileComponent;
	class SimulatorCollection;
	struct Contact;
	struct ProjectileSpawn;
	struct UpdateContext;

	// Fires, moves and expires projectiles, and resolves the contacts the
	// collision handling hands over. Built with the collection and the world,
	// which it keeps; the calls the collection, the game and the contacts make
	// are virtual so that tests can put recording stand-ins in its place.
	class ProjectileSimulator
	{
	public:
		ProjectileSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~ProjectileSimulator() = default;
		ProjectileSimulator(const ProjectileSimulator&) = delete;
		ProjectileSimulator& operator=(const ProjectileSimulator&) = delete;

		// Every projectile in entity-table order: distance, age, timed
		// impacts, expiry, seeking, steering and spin.
		virtual void Update(const UpdateContext& time);
		// Once per projectile: it is done (returning) and its body stops.
		virtual void ReturnHook(ProjectileComponent& projectile);
		// Spawns the projectile entity of the type for the owner, heading
		// along the direction, and launches it; the weapon name may be empty.
		// Null (with ERROR) when the owner or the type is missing, or the
		// spawned entity is no projectile (that entity stays).
		virtual ProjectileComponent* Fire(mapped_const_string_ref type, EntityId owner,
			mapped_const_string_ref weapon, const fpVector2& position, const fpVector2& direction);

		// A weapon sends the projectile back along the direction from the
		// position, marked as sent by the player when byPlayer. Nothing yet.
		virtual void Deflect(ProjectileComponent& /*projectile*/, const fpVector2& /*direction*/,
			const fpVector2& /*position*/, bool /*byPlayer*/)
		{}

		// The projectile ends at the position, against the target (0 for
		// none); whether it is removed follows its definition.
		virtual void Impact(ProjectileComponent& projectile, const fpVector2& position, EntityId target);
		// Its age or its distance ran out.
		void Expire(ProjectileComponent& projectile);

		// Contacts from the physics step. They may mark the contact ignored
		// and queue removals, never remove at once.
		virtual void OnTileImpact(ProjectileComponent& projectile, PhysicalObject& other, Contact& contact);
		virtual void OnEntityImpact(ProjectileComponent& projectile, PhysicsComponent& other, Contact& contact);

		SimulatorCollection& collection;
		GameWorld& world;

	protected:
		// Owner, faction, target, launch speed and spin of a fired or spawned
		// projectile.
		void Launch(ProjectileComponent& projectile, EntityId owner, mapped_const_string_ref weapon, EntityId rootOwner);
		void ImpactAt(ProjectileComponent& projectile, const fpVector2& position, EntityId target, bool forced);
		void SpawnFromEntry(ProjectileComponent& projectile, const fpVector2& position, const ProjectileSpawn& entry);
		void Remove(Entity& entity);
	};
}
