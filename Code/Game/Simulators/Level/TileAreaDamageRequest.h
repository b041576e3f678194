#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/DamageParameters.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	// What an attack box or an explosion hands the level simulation: one damage
	// for a whole area, split by the front-ends into one tile request per solid
	// tile (damage copied, hit position and direction worked out per tile,
	// sourceId as source and owner, passFlag 0).
	struct TileAreaDamageRequest
	{
		DamageParameters damage;
		mapped_const_string_ref sourceName;
		// The attacker; 0 for none.
		EntityId sourceId = 0;
		// (0, 0): each tile works out its own direction.
		fpVector2 direction;
		// Rectangles only: stop after this many tiles were hit (0 and 1 both
		// stop after the first).
		int32_t maxTiles = 0;
		// Circles only: the damage falls off with distance from the centre.
		bool falloff = false;
	};
}
