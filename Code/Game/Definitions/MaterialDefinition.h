#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a tile material. So far it holds its name alone: its fields and their reader come with
	// the code that uses them.
	class MaterialDefinition : public DefinitionBase_AutoDecl<MaterialDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/materials.xml", load group 3.
	template<>
	DefinitionTable<MaterialDefinition>& DefinitionTable<MaterialDefinition>::Instance();
}
