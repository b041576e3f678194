/*
 * Reads a liquid's entity and flow direction, and registers the table these records load into.
 */
#include "Game/Definitions/ForegroundLiquidDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void ForegroundLiquidDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Entity", entity);
		direction = Xml::GetChildVector2(element, "Direction", direction);
		// Normalized after the read so that an inherited direction is covered too: (3, 4) has
		// length 5 and becomes (0.6, 0.8). The test for length above 0 avoids a division by zero.
		const float length = direction.Length();
		direction = length > 0.0f ? fpVector2{direction.x / length, direction.y / length} : fpVector2{0.0f, 0.0f};
	}

	template<>
	DefinitionTable<ForegroundLiquidDefinition>& DefinitionTable<ForegroundLiquidDefinition>::Instance()
	{
		static DefinitionTable<ForegroundLiquidDefinition> table(
			"ForegroundLiquids", "ForegroundLiquid", "@Name", "Definitions/foreground_liquids.xml", 3);
		return table;
	}
}
