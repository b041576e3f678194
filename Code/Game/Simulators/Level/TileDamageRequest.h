#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/DamageParameters.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	// One hit on a tile, as attacks, projectiles, crushers, moving bodies and
	// scripts hand it to the level simulation. A plain value.
	struct TileDamageRequest
	{
		DamageParameters damage;
		// World units; the hit's sounds play here.
		fpVector2 hitPosition;
		// Not necessarily of unit length.
		fpVector2 direction;
		// Carried along, not read by the tile damage.
		mapped_const_string_ref sourceName;
		// The attacker; 0 for none.
		EntityId sourceId = 0;
		EntityId ownerId = 0;
		uint8_t passFlag = 0;
	};

	// What a hit did to the tile.
	enum class TileDamageResult : int32_t
	{
		NoTile = 0,
		Blocked = 1,
		Damaged = 2,
		Destroyed = 3,
	};
}
