#pragma once

#include "Common/Input/InputFlavor.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <string>
#include <vector>

namespace vek
{
	// One button prompt: an input action shown with a text, optionally only
	// while the player owns the upgrade named as its tool.
	struct TutorialIndicator
	{
		std::string action;
		// A localisation key; "{tool}" in its text stands for the tool's name.
		std::string text;
		mapped_const_string_ref tool;
		// Read and kept; the tutorial simulator passes its own durations.
		float life = 0.0f;
		// Its set's.
		InputFlavor inputFlavor = InputFlavor_None;
	};

	// The prompts for one device family; InputFlavor_None when the file names none.
	struct TutorialIndicatorSet
	{
		InputFlavor inputFlavor = InputFlavor_None;
		std::vector<TutorialIndicator> indicators;
	};

	// The button prompts of one tutorial, a set per device family. An
	// "Indicator" without "Action" or "Text" throws the XML layer's "Missing
	// attribute: " error out of Parse; a flavor name that is no flavor logs
	// WARNING "Invalid InputFlavor: <text>" and reads as none.
	class TutorialIndicatorDefinition : public DefinitionBase_AutoDecl<TutorialIndicatorDefinition>
	{
	public:
		// A template's sets come first, the element's own after them.
		void Parse(pugi::xml_node element) override;

		// The prompts for the player's current device family: none without a
		// set; the only set's whatever its flavor; else the first set of that
		// flavor, or the first set when none has it. Valid while the record is.
		const std::vector<TutorialIndicator>& SelectIndicators(InputFlavor flavor) const;

		std::vector<TutorialIndicatorSet> sets;
	};

	// "Definitions/tutorial_indicators.xml", load group 3.
	template<>
	DefinitionTable<TutorialIndicatorDefinition>& DefinitionTable<TutorialIndicatorDefinition>::Instance();
}
