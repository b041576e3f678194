#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a banner shown across the screen. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class BannerDefinition : public DefinitionBase_AutoDecl<BannerDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/banners.xml", load group 3.
	template<>
	DefinitionTable<BannerDefinition>& DefinitionTable<BannerDefinition>::Instance();
}
