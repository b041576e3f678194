#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// A conveyor belt and what it carries. Read from its element inside an
	// entity definition; an absent child keeps the template's value.
	class ConveyorComponentDefinition : public IDefinition
	{
	public:
		// A start-stop time of exactly 0 becomes 1 s: the belt would otherwise
		// divide by it when it speeds up.
		void Parse(pugi::xml_node element) override;

		float speed = 0.0f;
		// Seconds to reach full speed or to stop.
		float startStopTime = 0.5f;
		uint32_t conveyedObjectsMask = 0;
		bool throwObjects = false;
		mapped_const_string_ref endPiece;
		float endPieceNormalSpeed = 100.0f;
	};
}
