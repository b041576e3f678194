/*
 * Links a gate to the physics and animation components of its own entity and carries its one piece
 * of state, open, through level properties and snapshots. Applying properties or loading changes
 * only the flag; neither touches the body or the animation here.
 */
#include "Game/Entities/GateComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/PhysicsComponent.h"

namespace vek
{
	void GateComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		physics = system.GetComponent<PhysicsComponent>(id);
		animation = system.GetComponent<AnimationComponent>(id);
	}

	void GateComponent::ApplyProperties(const PropertyMap& properties)
	{
		open = properties.GetBool("Open", open);
	}

	void GateComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(open);
	}

	void GateComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		open = in.ReadBool();
	}
}
