#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a set of assets loaded together. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class AssetSetDefinition : public DefinitionBase_AutoDecl<AssetSetDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/assetsets.xml", load group 0.
	template<>
	DefinitionTable<AssetSetDefinition>& DefinitionTable<AssetSetDefinition>::Instance();
}
