#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Rect.h"

#include <cstdint>

namespace vek
{
	// The parameters of a cell component, read from its element ("Cell" or
	// "CellComponent") inside an entity definition. Besides the component's
	// cell filter it gives the rectangle and direction mode from which the
	// spawner derives an entity's bounds when no physics definition does.
	class CellComponentDefinition : public IDefinition
	{
	public:
		// Each child read only when present; "CollisionType" and
		// "DirectionMode" only when their text is not empty. A collision type
		// without a bit in COLL_CELL_ALL is a WARNING, and kept all the same.
		void Parse(pugi::xml_node element) override;

		// CollisionType bits; should lie within COLL_CELL_ALL.
		uint32_t filter = 0;
		// The entity's rectangle relative to its position: x and y offset,
		// width, height.
		fpRect bounds{};
		// A DirectionMode value: how that rectangle follows the direction.
		int32_t directionMode = 0;
	};
}
