#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/SpawnerComponentDefinition.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class PropertyMap;

	// A spawner's per-instance settings and running state; the birth
	// simulator runs it, the interactable simulator switches it. A spawner
	// made by the spawn interface keeps the construction defaults; one from a
	// level reads its properties.
	//
	// Snapshot data, the same at every save level and without a version of
	// its own: active and inActivePeriod as bool bytes, timer and spawnTimer
	// as 4 raw bytes, alwaysUpdate, phase, livingSpawns as a varint count and
	// a varint per id, entityOverride as a pooled string, intervalOverride,
	// maxCount as 4 raw bytes (signed), forceGlobalTimer and
	// forceUpdateSpawned; 27 bytes without slots or override. pendingSpawns
	// and delay are not saved. Short data (a slot count the bytes left cannot
	// hold included), a bool byte above 1, an overlong varint or a bad pooled
	// string throws InputArchive::CorruptData.
	class SpawnerComponent : public EntityComponent<SpawnerComponent, SpawnerComponentDefinition>
	{
	public:
		bool active = true;
		// Local timing is in its active period.
		bool inActivePeriod = false;
		// The spawner entity joins the always-update list when added.
		bool alwaysUpdate = false;
		// Triggers still to fire in this period.
		int32_t pendingSpawns = 0;
		// Seconds left in the current period (local timing).
		float timer = 0.0f;
		// Seconds left until a triggered spawn happens.
		float delay = 0.0f;
		// Seconds until the next pending trigger may fire.
		float spawnTimer = 0.0f;
		// Fraction of a global period by which this spawner is shifted.
		float phase = 0.0f;
		// Replaces the definition's choice of entity when not empty.
		mapped_const_string_ref entityOverride;
		// Seconds; 0 means the definition's interval.
		float intervalOverride = 0.0f;
		// At most this many living spawns; 0 or less means no limit.
		int32_t maxCount = -1;
		bool forceGlobalTimer = false;
		// Spawned entities join the always-update list.
		bool forceUpdateSpawned = false;
		// The ids of the living spawns, maxCount slots long once limited; 0
		// for a free slot.
		std::vector<EntityId> livingSpawns;

		// "StartOn" (default "StartActive"), "AlwaysUpdate", "Phase", "Entity",
		// "Interval", "MaxCount" (default "MaximumLivingSpawns"),
		// "ForceGlobalTimer" and "ForceUpdateSpawnedEntity".
		void ApplyProperties(const PropertyMap& properties) override;

		// The first of the first maxCount slots that is free or whose entity
		// is gone, after growing the list to maxCount slots; -1 when all are
		// taken or without a limit. Slots a load brought beyond maxCount are
		// kept but never searched.
		int32_t FindFreeSlot();

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
