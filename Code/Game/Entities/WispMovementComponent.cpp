/*
 * Finds the wisp's partner components when it is bound, and writes and reads its snapshot fields.
 * SaveData and LoadData form one format: the reads must follow the writes field by field.
 */
#include "Game/Entities/WispMovementComponent.h"

#include "Game/Entities/LightComponent.h"
#include "Game/Entities/PhysicsComponent.h"

namespace vek
{
	namespace
	{
		// Limit for ReadEnum. A fifth state would have the value 4 and be refused on load until
		// this is raised to 5.
		constexpr int32_t WispStateCount = 4;
		constexpr int32_t ApproachModeCount = 2;
	}

	void WispMovementComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		physics = system.GetComponent<PhysicsComponent>(id);
		light = system.GetComponent<LightComponent>(id);
	}

	void WispMovementComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteSignedVarint(static_cast<int32_t>(state));
		out.WriteSignedVarint(approachMode);
		out.WriteRaw4(stateTime);
		out.WriteVarint(targetEntity);
		out.WriteRaw8(targetPoint);
		out.WriteVarint(lookAtEntity);
		out.WriteRaw8(errorIntegral);
	}

	void WispMovementComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadEnum(state, WispStateCount);
		in.ReadEnum(approachMode, ApproachModeCount);
		in.ReadRaw4(stateTime);
		targetEntity = in.ReadVarint();
		in.ReadRaw8(targetPoint);
		lookAtEntity = in.ReadVarint();
		in.ReadRaw8(errorIntegral);
	}
}
