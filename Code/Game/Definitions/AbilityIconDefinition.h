#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// One icon of the ability bar, which orders its icons by their place in
	// the table (file order). Absent elements keep the record's value.
	class AbilityIconDefinition : public DefinitionBase_AutoDecl<AbilityIconDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;

		// The sprite the icon widget is built from.
		mapped_const_string_ref sprite;
		// Shown in the icon's parts "dynimage_bar" and "dynimage_bg".
		mapped_const_string_ref image;
	};

	// "Definitions/ability_icons.xml", load group 3.
	template<>
	DefinitionTable<AbilityIconDefinition>& DefinitionTable<AbilityIconDefinition>::Instance();
}
