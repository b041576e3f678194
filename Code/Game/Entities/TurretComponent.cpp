/*
 * Links a turret to the components it works with and handles its switch, which level properties or
 * a snapshot can change from its initial value. A load leaves the target and the aim angle
 * untouched.
 */
#include "Game/Entities/TurretComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"

namespace vek
{
	void TurretComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		actor = system.GetComponent<ActorComponent>(id);
		attack = system.GetComponent<AttackComponent>(id);
		rigidCharacter = system.GetComponent<RigidCharacterComponent>(id);
	}

	void TurretComponent::ApplyProperties(const PropertyMap& properties)
	{
		// The property wins over the definition; the current value counts only when both are
		// missing.
		active = properties.GetBool("TurretStartsActive", definition ? definition->startActive : active);
	}

	void TurretComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(active);
	}

	void TurretComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		active = in.ReadBool();
	}
}
