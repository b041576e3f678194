#pragma once

#include "Common/Containers/HashSetRH.h"
#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/World/Grid/TileRegion.h"

#include <cstdint>

namespace vek
{
	class PhysicsComponent;

	// The flight record of a fired entity: who fired it and with which
	// weapon, how long and how far it has flown, and whether it is stuck,
	// fixed to an entity, deflected or returning. The projectile simulation
	// launches, moves and expires it; the player's hook is one too.
	//
	// Snapshot data, the same at every save kind: ownerId (varint),
	// ownerDefinitionName and weaponName (pooled strings), age, distance,
	// selfTime and impactTimer (4 raw bytes each), lastPosition (8 raw
	// bytes), damageScale and penetrationLeft (4 raw bytes each), rootOwner
	// (varint). Every other field keeps its value over a load. A bad name or
	// varint, or data ending early, throws InputArchive::CorruptData.
	class ProjectileComponent : public EntityComponent<ProjectileComponent, ProjectileComponentDefinition>
	{
	public:
		// The same entity's body.
		PhysicsComponent* physics = nullptr;
		// The entity that fired it and the name of that entity's definition,
		// taken at launch; both cleared when a deflection does not keep the
		// owner. (The base's owner is the projectile's own entity.)
		EntityId ownerId = 0;
		mapped_const_string_ref ownerDefinitionName;
		// The owner's faction at launch; not saved, taken from the owner again.
		mapped_const_string_ref faction;
		// Empty when fired without a weapon.
		mapped_const_string_ref weaponName;
		// Seconds since launch, and the distance flown while not attached.
		float age = 0.0f;
		float distance = 0.0f;
		// Seconds counted while the definition ignores the owner; 0 again
		// when the projectile touches its owner.
		float selfTime = 0.0f;
		// Radians per second turned off the entity's direction.
		float spin = 0.0f;
		// Seconds toward the definition's "ImpactTimer".
		float impactTimer = 0.0f;
		// The entity's position at the previous update.
		fpVector2 lastPosition{0.0f, 0.0f};
		// What a seeking projectile flies at.
		EntityId seekTarget = 0;
		// The entity it sticks in; 0 for none.
		EntityId stuckTo = 0;
		// From stuckTo's position, x mirrored by that entity's facing.
		fpVector2 stuckOffset{0.0f, 0.0f};
		// The point a seeking projectile steers toward, and its velocity while
		// it is drawn toward the target.
		fpVector2 seekPosition{0.0f, 0.0f};
		fpVector2 seekVelocity{0.0f, 0.0f};
		// The projectile has hit something.
		bool stuck = false;
		// Done: it returns (a hook) or waits for removal; a dead projectile
		// holds nothing.
		bool returning = false;
		bool deflected = false;
		// The flag the deflection was given.
		bool deflectFlag = false;
		// Seconds since returning was set.
		float returnTime = 0.0f;
		// The factor on its impacts' damage and knockback (a weapon's charge).
		float damageScale = 1.0f;
		// What a penetrating shot has left to spend on the entities it hits.
		float penetrationLeft = 0.0f;
		// The first source of a chain of projectiles.
		EntityId rootOwner = 0;
		// What a penetrating projectile has damaged already.
		HashSetRH<iVector2, TileHash> hitTiles{0.9f};
		HashSetRH<EntityId> hitEntities{0.9f};

		// The common binding and the body; the owners, the age and the
		// distance start at 0, also when added again under the id.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		// It hit something, sticks in an entity, or its body is attached to a tile.
		bool HasContactOrValidCell() const;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
