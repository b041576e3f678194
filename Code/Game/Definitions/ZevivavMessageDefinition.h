#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a scripted transmission message. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class ZevivavMessageDefinition : public DefinitionBase_AutoDecl<ZevivavMessageDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/zevivav_messages.xml", load group 3.
	template<>
	DefinitionTable<ZevivavMessageDefinition>& DefinitionTable<ZevivavMessageDefinition>::Instance();
}
