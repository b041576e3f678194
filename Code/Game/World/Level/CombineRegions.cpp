/*
 * Splits the gathered tiles of each combine group into connected regions by flood fill and works
 * out the area each region covers. CollectCombineTile fills the group map, BuildCombineRegions
 * starts a Fill from each tile not yet visited, and GetCombineRegionBounds measures a finished
 * region. They share no state but the entity definition table, where each looks up the combine
 * record by type name.
 */
#include "Game/World/Level/CombineRegions.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/World/Level/EntityPlacement.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vek
{
	namespace
	{
		const CombineComponentDefinition* CombineRecordOf(mapped_const_string_ref definitionName)
		{
			const EntityDefinition* definition = DefinitionTable<EntityDefinition>::Instance().Find(definitionName);
			return definition ? FirstComponentRecord<CombineComponent>(*definition) : nullptr;
		}

		bool SameDirection(const fpVector2& a, const fpVector2& b)
		{
			return std::fabs(a.x - b.x) < 0.00001f && std::fabs(a.y - b.y) < 0.00001f;
		}

		// Depth first from the start tile. A tile facing another way than the
		// region ends the fill at once; the tiles left on the stack seed
		// regions of their own later.
		void Fill(CombineRegion& region, const CombineGroup& group, const iVector2& start, bool verticalOnly,
			TileRegion::TileSet& visited, std::vector<iVector2>& stack)
		{
			// Also drops what a fill that ended early left on the stack.
			stack.assign(1, start);
			while (!stack.empty())
			{
				const iVector2 tile = stack.back();
				stack.pop_back();
				// Several neighbours can push the same tile before it is taken, so the check is
				// made on popping.
				if (visited.contains(tile))
					continue;
				const auto found = group.tiles.find(tile);
				if (found == group.tiles.end())
					continue;
				const CombineTileInfo& info = found->second;
				// A zero direction means none is set yet, so the first tile is accepted whichever
				// way it faces.
				if ((region.direction.x != 0.0f || region.direction.y != 0.0f) &&
					!SameDirection(info.direction, region.direction))
					return;
				TileRegion& tiles = region.region;
				tiles.min = {std::min(tiles.min.x, tile.x), std::min(tiles.min.y, tile.y)};
				tiles.max = {std::max(tiles.max.x, tile.x), std::max(tiles.max.y, tile.y)};
				tiles.tiles.Insert(tile);
				tiles.members.push_back(info.key);
				region.direction = info.direction;
				region.scale = info.scale;
				region.position = {static_cast<float>(tiles.min.x) * 120.0f, static_cast<float>(tiles.min.y) * 120.0f};
				// Marked only once accepted: a tile refused for its direction stays unvisited and
				// can start its own region.
				visited.Insert(tile);
				if (!verticalOnly)
				{
					stack.push_back({tile.x + 1, tile.y});
					stack.push_back({tile.x - 1, tile.y});
				}
				stack.push_back({tile.x, tile.y + 1});
				stack.push_back({tile.x, tile.y - 1});
			}
		}
	}

	CombineRegion::CombineRegion()
	{
		// Inverted bounds, so the first tile taken in sets both corners.
		region.min = {INT_MAX, INT_MAX};
		region.max = {INT_MIN, INT_MIN};
	}

	void CollectCombineTile(const iVector2& tile, const fpVector2& direction, const fpVector2& scale,
		CombineGroupMap& groups, mapped_const_string_ref definitionName, const TileRegion::MemberKey& key)
	{
		const CombineComponentDefinition* combine = CombineRecordOf(definitionName);
		if (!combine)
			return;
		CombineGroup& group = groups[combine->group];
		// The last type gathered decides the expand mode and the definition name for all regions
		// of the group.
		group.definitionName = definitionName;
		group.tiles[tile] = CombineTileInfo{direction, scale, key};
	}

	std::vector<CombineRegion> BuildCombineRegions(const CombineGroupMap& groups)
	{
		std::vector<CombineRegion> regions;
		TileRegion::TileSet visited{0.8f};
		std::vector<iVector2> stack;
		for (const auto& [name, group] : groups)
		{
			const CombineComponentDefinition* combine = CombineRecordOf(group.definitionName);
			const bool verticalOnly = combine && combine->expandMode == CombineComponentDefinition::ExpandModeType::Vertical;
			// Groups may hold the same coordinates, so visits must not carry over from one group
			// to the next.
			visited.clear();
			visited.Reserve(group.tiles.size());
			for (const auto& [tile, info] : group.tiles)
			{
				if (visited.contains(tile))
					continue;
				// The reference holds only until the next emplace_back, which may move the
				// regions.
				CombineRegion& region = regions.emplace_back();
				region.definitionName = group.definitionName;
				// The start tile is in the group and unvisited, so the region gets at least one
				// tile and its bounds become valid.
				Fill(region, group, tile, verticalOnly, visited, stack);
			}
		}
		return regions;
	}

	fpRect GetCombineRegionBounds(const CombineRegion& region)
	{
		const TileRegion& tiles = region.region;
		// Both ends are included, hence the 1: columns 2 to 4 are three tiles, 360 units.
		const float w = static_cast<float>(tiles.max.x - tiles.min.x + 1) * 120.0f;
		const float h = static_cast<float>(tiles.max.y - tiles.min.y + 1) * 120.0f;
		fpRect bounds{0.0f, 0.0f, w, h};
		const CombineComponentDefinition* combine = CombineRecordOf(region.definitionName);
		if (!combine)
			return bounds;
		const float fixed = combine->fixedWidth;
		const float thickness = combine->maxBoundsThickness;
		if (fixed > 0.0f)
		{
			bounds.width = fixed;
			// A region 360 wide with a fixed width of 120 starts at x 120.
			bounds.x = (w - fixed) * 0.5f;
		}
		if (thickness > 0.0f)
		{
			const fpVector2& d = region.direction;
			// x is tested before y, so a diagonal direction counts as horizontal. With height 240
			// and thickness 40, facing right keeps the bottom strip (y 200, height 40) and facing
			// left the top one (y 0).
			if (d.x > 0.0f)
			{
				bounds.height = std::min(bounds.height, thickness);
				bounds.y = h - bounds.height;
			}
			else if (d.x < 0.0f)
				bounds.height = std::min(bounds.height, thickness);
			else if (d.y > 0.0f)
				bounds.width = std::min(bounds.width, thickness);
			else if (d.y < 0.0f)
			{
				bounds.width = std::min(bounds.width, thickness);
				bounds.x = w - bounds.width + bounds.x;
			}
		}
		return bounds;
	}
}
