/*
 * Reads a spawner's level settings, finds slots for its living spawns and carries its state
 * through snapshots. The parts meet in maxCount: properties set it and FindFreeSlot grows
 * livingSpawns to it, while a snapshot stores list and limit separately, so their lengths may
 * differ after a load. FindFreeSlot reserves nothing; a slot stays free until its caller stores an
 * id there.
 */
#include "Game/Entities/SpawnerComponent.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/MathTools.h"

#include <cmath>

namespace vek
{
	void SpawnerComponent::ApplyProperties(const PropertyMap& properties)
	{
		// An absent property keeps the field's current value, except that the switch and the limit
		// look to the definition first.
		active = properties.GetBool("StartOn", definition ? definition->startActive : active);
		alwaysUpdate = properties.GetBool("AlwaysUpdate", alwaysUpdate);
		phase = properties.GetFloat("Phase", phase);
		entityOverride = properties.GetInternedString("Entity", entityOverride);
		intervalOverride = properties.GetFloat("Interval", intervalOverride);
		// A NaN or infinite value leaves maxCount as it was, without taking the definition's
		// limit.
		const float limit = properties.GetFloat(
			"MaxCount", static_cast<float>(definition ? definition->maximumLivingSpawns : maxCount));
		// A level's text may hold anything: the count saturates.
		if (std::isfinite(limit))
			maxCount = MathTools::TruncateToInt(limit);
		forceGlobalTimer = properties.GetBool("ForceGlobalTimer", forceGlobalTimer);
		forceUpdateSpawned = properties.GetBool("ForceUpdateSpawnedEntity", forceUpdateSpawned);
	}

	int32_t SpawnerComponent::FindFreeSlot()
	{
		// This also guards the casts below: a negative limit turned into std::size_t would ask for
		// a huge list.
		if (maxCount <= 0)
			return -1;
		if (livingSpawns.size() < static_cast<std::size_t>(maxCount))
			livingSpawns.resize(static_cast<std::size_t>(maxCount), 0);
		EntitySystem* system = owner ? owner->system : nullptr;
		for (int32_t i = 0; i < maxCount; ++i)
		{
			const EntityId id = livingSpawns[static_cast<std::size_t>(i)];
			// With maxCount 3 and slots 7, 0, 9 the answer is 1 while entity 7 lives and 0 once it
			// is gone. Without an owner or a system no id can be looked up, so slot 0 counts as
			// free.
			if (id == 0 || !system || !system->GetComponent<Entity>(id))
				return i;
		}
		return -1;
	}

	void SpawnerComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(active);
		out.WriteBool(inActivePeriod);
		out.WriteRaw4(timer);
		out.WriteRaw4(spawnTimer);
		out.WriteBool(alwaysUpdate);
		out.WriteRaw4(phase);
		out.WriteVarint(static_cast<uint32_t>(livingSpawns.size()));
		for (const EntityId id : livingSpawns)
			out.WriteVarint(id);
		out.WritePooledString(entityOverride);
		out.WriteRaw4(intervalOverride);
		out.WriteRaw4(maxCount);
		out.WriteBool(forceGlobalTimer);
		out.WriteBool(forceUpdateSpawned);
	}

	void SpawnerComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		active = in.ReadBool();
		inActivePeriod = in.ReadBool();
		in.ReadRaw4(timer);
		in.ReadRaw4(spawnTimer);
		alwaysUpdate = in.ReadBool();
		in.ReadRaw4(phase);
		// Checked against the bytes left before the list grows: a huge count
		// in a short record fails as the short record it is.
		livingSpawns.resize(in.ReadCount(1), 0);
		for (EntityId& id : livingSpawns)
			id = in.ReadVarint();
		in.ReadPooledString(entityOverride);
		in.ReadRaw4(intervalOverride);
		in.ReadRaw4(maxCount);
		forceGlobalTimer = in.ReadBool();
		forceUpdateSpawned = in.ReadBool();
	}
}
