/*
 * Links a flying creature to its physics component and saves its movement state. The pointer stays
 * out of the snapshot, as Bind looks it up.
 */
#include "Game/Entities/FlyMovementComponent.h"

#include "Game/Entities/PhysicsComponent.h"

namespace vek
{
	void FlyMovementComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		physics = system.GetComponent<PhysicsComponent>(id);
	}

	void FlyMovementComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		// 8 + 4 + 8 + 4 + 4 bytes, without field marks, so LoadData must keep this order.
		out.WriteRaw8(flyInput);
		out.WriteRaw4(fixedSpeed);
		out.WriteRaw8(knockbackVelocity);
		out.WriteRaw4(knockbackTime);
		out.WriteRaw4(bounceTime);
	}

	void FlyMovementComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw8(flyInput);
		in.ReadRaw4(fixedSpeed);
		in.ReadRaw8(knockbackVelocity);
		in.ReadRaw4(knockbackTime);
		in.ReadRaw4(bounceTime);
	}
}
