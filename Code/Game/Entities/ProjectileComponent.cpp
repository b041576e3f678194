/*
 * Resets a projectile's record when it is bound to an entity, answers whether its flight has met
 * something, and carries part of the record through snapshots. Saving and loading walk the same
 * fields in the same order, since nothing in the data names them.
 */
#include "Game/Entities/ProjectileComponent.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/PhysicsComponent.h"

namespace vek
{
	void ProjectileComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		physics = system.GetComponent<PhysicsComponent>(id);
		ownerId = 0;
		rootOwner = 0;
		age = 0.0f;
		distance = 0.0f;
	}

	bool ProjectileComponent::HasContactOrValidCell() const
	{
		if (stuck || stuckTo != 0)
			return true;
		// Both coordinates must be 0 or more: cell (0, 3) counts as attached, (-1, 3) does not.
		// Without a body the answer is false.
		return physics && physics->attachedCell.x >= 0 && physics->attachedCell.y >= 0;
	}

	void ProjectileComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteVarint(ownerId);
		out.WritePooledString(ownerDefinitionName);
		out.WritePooledString(weaponName);
		out.WriteRaw4(age);
		out.WriteRaw4(distance);
		out.WriteRaw4(selfTime);
		out.WriteRaw4(impactTimer);
		out.WriteRaw8(lastPosition);
		out.WriteRaw4(damageScale);
		out.WriteRaw4(penetrationLeft);
		out.WriteVarint(rootOwner);
	}

	void ProjectileComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		ownerId = in.ReadVarint();
		in.ReadPooledString(ownerDefinitionName);
		in.ReadPooledString(weaponName);
		in.ReadRaw4(age);
		in.ReadRaw4(distance);
		in.ReadRaw4(selfTime);
		in.ReadRaw4(impactTimer);
		in.ReadRaw8(lastPosition);
		in.ReadRaw4(damageScale);
		in.ReadRaw4(penetrationLeft);
		rootOwner = in.ReadVarint();
	}
}
