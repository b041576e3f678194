#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a conversation with a character. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class ConversationDefinition : public DefinitionBase_AutoDecl<ConversationDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/conversations.xml", load group 3.
	template<>
	DefinitionTable<ConversationDefinition>& DefinitionTable<ConversationDefinition>::Instance();
}
