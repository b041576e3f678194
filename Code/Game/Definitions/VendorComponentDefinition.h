#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// What is shown at a vendor: its pointer and its tutorial indicator. Read
	// from the "VendorComponent" element inside an entity definition; an
	// absent field keeps what the template gave. It never throws.
	class VendorComponentDefinition : public IDefinition
	{
	public:
		mapped_const_string_ref pointer;
		mapped_const_string_ref tutorialIndicator;

		void Parse(pugi::xml_node element) override;
	};
}
