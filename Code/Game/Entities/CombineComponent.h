#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/CombineComponentDefinition.h"

#include <cstdint>
#include <vector>

namespace vek
{
	// The tile region an entity of a combine group covers. The combine code
	// fills the cells and their outline; a liquid builds its body from them.
	// Its snapshot data comes with that code.
	class CombineComponent : public EntityComponent<CombineComponent, CombineComponentDefinition>
	{
	public:
		// The combined tile cells (column, row).
		std::vector<iVector2> cells;
		// The region's outline in world units, one point per corner.
		std::vector<fpVector2> outline;
		// A liquid over the region takes the rectangle of its entity's bounds
		// rather than the outline; lights of the entity ignore hidden tiles.
		bool rectangleForm = false;

		// Its snapshot data has a second layout; the reader takes both.
		static constexpr uint32_t DataVersion = 1;
	};
}
