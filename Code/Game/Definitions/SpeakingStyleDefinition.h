#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of the speaking style of a character. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class SpeakingStyleDefinition : public DefinitionBase_AutoDecl<SpeakingStyleDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/speaking_styles.xml", load group 3.
	template<>
	DefinitionTable<SpeakingStyleDefinition>& DefinitionTable<SpeakingStyleDefinition>::Instance();
}
