#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/ActorComponentDefinition.h"

#include <cstdint>

namespace vek
{
	// An acting character. So far it keeps what a snapshot must carry: the
	// spawn zone for which the respawn simulation spawned it, so that the
	// actors alive per zone can be counted again after a load.
	//
	// Snapshot data: a version varint (0), the patch as a pooled string and
	// the id as a varint; 3 bytes for an actor of no zone. A newer version,
	// a bad name or data ending early throws InputArchive::CorruptData.
	class ActorComponent : public EntityComponent<ActorComponent, ActorComponentDefinition>
	{
	public:
		// The level patch that holds the zone's editor shape.
		mapped_const_string_ref spawnZonePatch;
		// The id of that shape in its patch; 0 when the actor belongs to no
		// spawn zone.
		uint32_t spawnZoneId = 0;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
