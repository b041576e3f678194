#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/World/Grid/TileRegion.h"

#include <vector>

namespace vek
{
	// The combining of patch entities of one combine group that stand on
	// neighbouring tiles into one entity per connected region of one
	// direction. The level's patch-entity code gathers them tile by tile
	// (CollectCombineTile), then builds the regions (BuildCombineRegions) and
	// creates one entity per region with GetCombineRegionBounds as its area.

	// One gathered patch entity.
	struct CombineTileInfo
	{
		fpVector2 direction{0.0f, 0.0f};
		// The placement's "Scale".
		fpVector2 scale{0.0f, 0.0f};
		TileRegion::MemberKey key;
	};

	// The gathered entities of one group.
	struct CombineGroup
	{
		// The entity type last gathered for the group.
		mapped_const_string_ref definitionName;
		HashMapRH<iVector2, CombineTileInfo, TileHash> tiles{0.9f};
	};

	// By the group's name.
	using CombineGroupMap = HashMapRH<mapped_const_string_ref, CombineGroup, MappedStringHash>;

	// One region to become one entity.
	struct CombineRegion
	{
		mapped_const_string_ref definitionName;
		// World units: min × 120.
		fpVector2 position{0.0f, 0.0f};
		fpVector2 direction{0.0f, 0.0f};
		fpVector2 scale{0.0f, 0.0f};
		TileRegion region;

		CombineRegion();
	};

	// Files the entity of the type on the tile, in the entry of its combine
	// record's "Group"; a second entity on a tile of one group replaces the
	// first. A type that is unknown or has no combine record is left out.
	void CollectCombineTile(const iVector2& tile, const fpVector2& direction, const fpVector2& scale,
		CombineGroupMap& groups, mapped_const_string_ref definitionName, const TileRegion::MemberKey& key);

	// The regions of every group: tiles joined through their sides (only
	// vertically for "ExpandMode" vertical) whose directions agree to within
	// 0.00001. The order follows the maps' iteration order.
	std::vector<CombineRegion> BuildCombineRegions(const CombineGroupMap& groups);

	// The combined entity's bounds relative to its position: the region's
	// size, narrowed to "FixedWidth" about its middle and cut to
	// "MaxBoundsThickness" on the side the direction names.
	fpRect GetCombineRegionBounds(const CombineRegion& region);
}
