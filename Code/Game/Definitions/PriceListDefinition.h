#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a vendor's price list. So far it holds its name alone: its fields and their reader come
	// with the code that uses them.
	class PriceListDefinition : public DefinitionBase_AutoDecl<PriceListDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/pricelists.xml", load group 2.
	template<>
	DefinitionTable<PriceListDefinition>& DefinitionTable<PriceListDefinition>::Instance();
}
