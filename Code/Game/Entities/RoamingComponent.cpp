/*
 * Links a wandering actor to its movement and body, and keeps its roaming state across snapshots.
 */
#include "Game/Entities/RoamingComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"

namespace vek
{
	void RoamingComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		// Looked up at each binding and not saved, since a pointer means nothing in another run.
		movement = system.GetComponent<MovementComponent>(id);
		physics = system.GetComponent<PhysicsComponent>(id);
	}

	void RoamingComponent::ApplyProperties(const PropertyMap& properties)
	{
		enableRoaming = properties.GetBool("EnableRoaming", enableRoaming);
	}

	void RoamingComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw4(roamOrigin);
		out.WriteRaw4(roamTimer);
		out.WriteBool(enableRoaming);
	}

	void RoamingComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		// Nothing marks which float is which: swapped, an origin of 600 and a timer of 2 would
		// load as 2 and 600.
		in.ReadRaw4(roamOrigin);
		in.ReadRaw4(roamTimer);
		enableRoaming = in.ReadBool();
	}
}
