#include "Game/Definitions/ConversationDefinition.h"

namespace vek
{
	void ConversationDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<ConversationDefinition>& DefinitionTable<ConversationDefinition>::Instance()
	{
		static DefinitionTable<ConversationDefinition> table(
			"Conversations", "Conversation", "@Name", "Definitions/conversations.xml", 3);
		return table;
	}
}
