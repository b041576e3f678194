#include "Game/Entities/SpawnerComponent.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/MathTools.h"

#include <cmath>

namespace vek
{
	void SpawnerComponent::ApplyProperties(const PropertyMap& properties)
	{
		active = properties.GetBool("StartOn", definition ? definition->startActive : active);
		alwaysUpdate = properties.GetBool("AlwaysUpdate", alwaysUpdate);
		phase = properties.GetFloat("Phase", phase);
		entityOverride = properties.GetInternedString("Entity", entityOverride);
		intervalOverride = properties.GetFloat("Interval", intervalOverride);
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
		if (maxCount <= 0)
			return -1;
		if (livingSpawns.size() < static_cast<std::size_t>(maxCount))
			livingSpawns.resize(static_cast<std::size_t>(maxCount), 0);
		for (std::size_t i = 0; i < livingSpawns.size(); ++i)
		{
			const EntityId id = livingSpawns[i];
			EntitySystem* system = owner ? owner->system : nullptr;
			if (id == 0 || !system || !system->GetComponent<Entity>(id))
				return static_cast<int32_t>(i);
		}
		return -1;
	}
}
