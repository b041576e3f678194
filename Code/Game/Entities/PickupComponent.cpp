#include "Game/Entities/PickupComponent.h"

namespace vek
{
	void PickupComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		if (definition != nullptr)
		{
			scatterTime = definition->scatterTime;
			orbitTime = definition->orbitTime;
			timeUntilPull = definition->timeUntilVelocityPull;
			accelerationTime = definition->maxAccelerationTime;
		}
	}

	void PickupComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw4(scatterTime);
		out.WriteRaw4(orbitTime);
		out.WriteRaw4(timeUntilPull);
		out.WriteRaw4(randomTurn);
		out.WritePooledString(editorPickup);
		out.WriteBool(extraOrb);
		out.WriteRaw4(bobTime);
	}

	void PickupComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw4(scatterTime);
		in.ReadRaw4(orbitTime);
		in.ReadRaw4(timeUntilPull);
		in.ReadRaw4(randomTurn);
		in.ReadPooledString(editorPickup);
		extraOrb = in.ReadBool();
		in.ReadRaw4(bobTime);
	}
}
