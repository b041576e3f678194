/*
 * Finds the two components of the same entity that a teleport works with, and stores the
 * teleport's progress. The pointers are looked up by id in Bind and are not saved, so a load
 * leaves them alone.
 */
#include "Game/Entities/TeleportComponent.h"

#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/VisualEffectComponent.h"

namespace vek
{
	void TeleportComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		visualEffect = system.GetComponent<VisualEffectComponent>(id);
		physics = system.GetComponent<PhysicsComponent>(id);
	}

	void TeleportComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw4(elapsed);
		out.WriteRaw4(cooldownLeft);
		// The chosen tile is saved beside the teleporting flag, so a teleport caught midway keeps
		// its destination.
		out.WriteRaw4(targetTile.x);
		out.WriteRaw4(targetTile.y);
		out.WriteBool(teleporting);
		out.WriteBool(firedAlongAxis);
		out.WriteBool(disabled);
	}

	void TeleportComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw4(elapsed);
		in.ReadRaw4(cooldownLeft);
		in.ReadRaw4(targetTile.x);
		in.ReadRaw4(targetTile.y);
		teleporting = in.ReadBool();
		firedAlongAxis = in.ReadBool();
		disabled = in.ReadBool();
	}
}
