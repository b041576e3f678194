/*
 * Starts a pickup's timers from its definition, then lets placement properties and save data
 * change what they cover. A load replaces three of the four timers Bind sets, so binding again
 * after a load would start them over.
 */
#include "Game/Entities/PickupComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Game/Entities/PhysicsComponent.h"

namespace vek
{
	void PickupComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		physics = system.GetComponent<PhysicsComponent>(id);
		// Without a definition the timers keep the values they had.
		if (definition != nullptr)
		{
			scatterTime = definition->scatterTime;
			orbitTime = definition->orbitTime;
			timeUntilPull = definition->timeUntilVelocityPull;
			accelerationTime = definition->maxAccelerationTime;
		}
	}

	void PickupComponent::ApplyProperties(const PropertyMap& properties)
	{
		editorPickup = properties.GetInternedString("EditorPickup", editorPickup);
	}

	bool PickupComponent::HasRefill() const
	{
		if (definition == nullptr)
			return false;
		const PickupComponentDefinition& d = *definition;
		// The test is for not equal to 0, so a negative amount counts as a refill too, and one
		// such field among the eight is enough.
		return d.healAmount != 0.0f || d.healPercentage != 0.0f || d.lightRefillAmount != 0.0f ||
			d.lightRefillPercentage != 0.0f || d.waterRefillAmount != 0.0f || d.waterRefillPercentage != 0.0f ||
			d.dieselRefillAmount != 0.0f || d.dieselRefillPercentage != 0.0f;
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

	// There are no field tags, so this order must mirror SaveData; swapping two timers would go
	// unnoticed, since each is 4 raw bytes.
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
