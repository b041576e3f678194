#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	// A liquid the level places in front of the tile map: the entity spawned
	// for it and the direction of its flow.
	class ForegroundLiquidDefinition : public DefinitionBase_AutoDecl<ForegroundLiquidDefinition>
	{
	public:
		// The direction, read or kept, is made a unit vector; one of no length
		// (or not a number) becomes (0, 0).
		void Parse(pugi::xml_node element) override;

		mapped_const_string_ref entity;
		fpVector2 direction{0.0f, 0.0f};
	};

	// "Definitions/foreground_liquids.xml", load group 3.
	template<>
	DefinitionTable<ForegroundLiquidDefinition>& DefinitionTable<ForegroundLiquidDefinition>::Instance();
}
