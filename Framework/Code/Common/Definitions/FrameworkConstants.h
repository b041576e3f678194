#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of the engine-wide tuning values. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class FrameworkConstants : public DefinitionBase_AutoDecl<FrameworkConstants>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/framework_constants.xml", load group 0.
	template<>
	DefinitionTable<FrameworkConstants>& DefinitionTable<FrameworkConstants>::Instance();
}
