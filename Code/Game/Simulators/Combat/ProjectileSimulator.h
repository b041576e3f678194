#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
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
	class SpreadComponent;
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
		// Connects to the "added" event of the projectile components.
		ProjectileSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~ProjectileSimulator();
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

		// A weapon, another projectile or the player's armour sends the
		// projectile back along the (unit) direction from the impact point,
		// marked as sent by the player when byPlayer: it is replaced by its
		// deflect spawn, or flies on along the direction, without its owner
		// unless it keeps it.
		virtual void Deflect(ProjectileComponent& projectile, const fpVector2& direction, const fpVector2& position,
			bool byPlayer);

		// The projectile ends at the position, against the target (0 for
		// none); whether it is removed follows its definition.
		virtual void Impact(ProjectileComponent& projectile, const fpVector2& position, EntityId target);
		// Its age or its distance ran out.
		void Expire(ProjectileComponent& projectile);

		// Grows an entity of the type onto one free solid tile beside the tile
		// (or on the tile itself, inPlace), chosen at random among those that
		// qualify. A source with no spreads left spreads nothing; the copy of
		// a source has one spread less. WARNING for a type that is missing or
		// has no physics.
		virtual void SpreadEntity(const iVector2& tile, mapped_const_string_ref type, SpreadComponent* source,
			bool inPlace = false);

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
		// The entry's entity at the position; a projectile among them is
		// launched for the same owner and sticks to the target when sticky.
		void SpawnFromEntry(
			ProjectileComponent& projectile, const fpVector2& position, const ProjectileSpawn& entry, EntityId target);
		// A new projectile spawns what its definition spawns on creation.
		void OnProjectileAdded(ProjectileComponent& projectile);
		// cause 2 destroyed, 1 quietly (replaced).
		void Remove(Entity& entity, int32_t cause = 2);

	private:
		// The area damage of an exploding projectile.
		void Explode(ProjectileComponent& projectile, const fpVector2& position);
		// A sticky projectile hurts what it sits in: the entity, or the tile
		// in front of it.
		void DamageWhereStuck(ProjectileComponent& projectile, const fpVector2& position);
		// The player's armour turns the projectile back; false when it does not.
		bool TryArmorDeflect(ProjectileComponent& projectile, Entity& player, const Contact& contact);
		// The tile-map rules: "no_climb" faces, attaching to a cell and direct
		// tile damage; true when the hit was resisted.
		bool HitTileMap(ProjectileComponent& projectile, PhysicalObject& other, Contact& contact);

		// The bodies of the "no_climb" query, kept between contacts.
		std::vector<PhysicsComponent*> scratch_;
		std::vector<EventConnection> connections_;
	};
}
