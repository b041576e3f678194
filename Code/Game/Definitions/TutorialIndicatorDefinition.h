#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a tutorial's button indicators. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class TutorialIndicatorDefinition : public DefinitionBase_AutoDecl<TutorialIndicatorDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/tutorial_indicators.xml", load group 3.
	template<>
	DefinitionTable<TutorialIndicatorDefinition>& DefinitionTable<TutorialIndicatorDefinition>::Instance();
}
