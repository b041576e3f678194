/*
 * Finds the belt entity's region and sound when bound, and saves and restores its switch and ramp;
 * the pointers are not saved and come from Bind.
 */
#include "Game/Entities/ConveyorComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/CombineComponent.h"

namespace vek
{
	void ConveyorComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		combine = system.GetComponent<CombineComponent>(id);
		audio = system.GetComponent<AudioComponent>(id);
	}

	void ConveyorComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(on);
		out.WriteRaw4(strengthRamp);
	}

	void ConveyorComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		// A rejected byte throws here, before strengthRamp is touched.
		on = in.ReadBool();
		in.ReadRaw4(strengthRamp);
	}
}
