/*
 * Starts an entity's health and armor from its definition and stores its hit state in snapshots.
 * Both archive methods return at once for save kind 0; the two tests must stay alike, or a load
 * would read bytes that were never written.
 */
#include "Game/Entities/HealthComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/PhysicsComponent.h"

namespace vek
{
	void HealthComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		physics = system.GetComponent<PhysicsComponent>(id);
		// Without a definition both fields keep what they held. The hit record and the timers are
		// not reset here.
		if (definition != nullptr)
		{
			health = definition->health;
			armor = definition->armor;
		}
	}

	void HealthComponent::SaveData(OutputArchive& out, uint8_t saveKind) const
	{
		if (saveKind == 0)
			return;
		out.WriteRaw4(health);
		out.WriteRaw4(invulnerableTime);
		out.WriteVarint(lastAttacker);
		out.WriteRaw8(lastHitDirection);
		out.WriteBool(lastHitPoke);
		out.WriteRaw4(hitCount);
		out.WriteRaw4(lastHitElement);
		out.WritePooledString(lastDamageType);
		out.WritePooledString(armor);
		out.WritePooledString(lastHitMaterialType);
	}

	void HealthComponent::LoadData(InputArchive& in, uint32_t, uint8_t saveKind)
	{
		// At this kind the component keeps its current values, since nothing was stored to replace
		// them.
		if (saveKind == 0)
			return;
		in.ReadRaw4(health);
		in.ReadRaw4(invulnerableTime);
		lastAttacker = in.ReadVarint();
		in.ReadRaw8(lastHitDirection);
		lastHitPoke = in.ReadBool();
		in.ReadRaw4(hitCount);
		in.ReadRaw4(lastHitElement);
		in.ReadPooledString(lastDamageType);
		in.ReadPooledString(armor);
		in.ReadPooledString(lastHitMaterialType);
	}
}
