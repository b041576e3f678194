#pragma once

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/World/Level/EntityPlacement.h"

#include <algorithm>
#include <cstdint>

// The bits and small tile helpers the level simulation's files share.
namespace vek::level_tiles
{
	constexpr uint8_t FlagSolid = 0x01;
	constexpr uint8_t FlagRevealed = 0x02;
	constexpr uint8_t FlagHiddenFow = 0x04;
	constexpr uint8_t FlagHiddenEnter = 0x08;
	constexpr uint8_t FlagBedrock = 0x40;
	constexpr uint8_t FlagEmbedded = 0x80;
	constexpr uint16_t CellIndexMask = 0x03FF;
	constexpr uint16_t CellEmbedded = 0x0400;
	constexpr uint16_t CellMirrorX = 0x0800;
	constexpr uint16_t CellMirrorY = 0x1000;
	constexpr uint16_t CellHiddenFow = 0x2000;
	constexpr uint16_t CellHiddenEnter = 0x4000;
	constexpr uint16_t CellDamaged = 0x8000;
	// An entity's removal cause: it left without dying.
	constexpr int32_t RemovedWithoutDying = 1;
	constexpr float TileSize = 120.0f;

	inline fpVector2 TileCentre(const iVector2& tile)
	{
		return {TileSize * static_cast<float>(tile.x) + 60.0f, TileSize * static_cast<float>(tile.y) + 60.0f};
	}

	// The tile's square in world units.
	inline fpRect TileSquare(const iVector2& tile)
	{
		return {TileSize * static_cast<float>(tile.x), TileSize * static_cast<float>(tile.y), TileSize, TileSize};
	}

	inline bool Contains(const iRect& rect, const iVector2& tile)
	{
		return tile.x >= rect.x && tile.x < rect.x + rect.width && tile.y >= rect.y && tile.y < rect.y + rect.height;
	}

	// Grows the rectangle to cover the tile; an empty one becomes the tile.
	inline void GrowToInclude(iRect& rect, const iVector2& tile)
	{
		if (rect.width <= 0 || rect.height <= 0)
		{
			rect = iRect{tile.x, tile.y, 1, 1};
			return;
		}
		const int32_t right = std::max(rect.x + rect.width, tile.x + 1);
		const int32_t bottom = std::max(rect.y + rect.height, tile.y + 1);
		rect.x = std::min(rect.x, tile.x);
		rect.y = std::min(rect.y, tile.y);
		rect.width = right - rect.x;
		rect.height = bottom - rect.y;
	}

	inline const EntityDefinition* FindEntityType(mapped_const_string_ref name)
	{
		if (name.empty())
			return nullptr;
		return DefinitionTable<EntityDefinition>::Instance().Find(name);
	}

	// The component's definition record in the named entity type; null when
	// the type or the record is missing.
	template<class Component>
	const typename Component::DefinitionType* FindTypeRecord(mapped_const_string_ref type)
	{
		const EntityDefinition* definition = FindEntityType(type);
		return definition ? FirstComponentRecord<Component>(*definition) : nullptr;
	}
}
