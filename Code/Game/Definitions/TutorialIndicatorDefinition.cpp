/*
 * Reads a tutorial's button prompts into sets, picks the set that suits the player's device, and
 * holds the table of tutorials. Parse appends sets in document order, and SelectIndicators relies
 * on that order for its first match and its fallback.
 */
#include "Game/Definitions/TutorialIndicatorDefinition.h"

#include "Common/Shared/Data/Xml.h"

namespace vek
{
	void TutorialIndicatorDefinition::Parse(pugi::xml_node element)
	{
		for (pugi::xml_node list = element.child("Indicators"); list; list = list.next_sibling("Indicators"))
		{
			TutorialIndicatorSet set;
			// An empty attribute is the same as none, without a warning.
			const char* flavor = Xml::GetAttributeText(list, "InputFlavor", "");
			if (*flavor != '\0')
				set.inputFlavor = ParseInputFlavor(flavor);
			for (pugi::xml_node item = list.child("Indicator"); item; item = item.next_sibling("Indicator"))
			{
				TutorialIndicator indicator;
				// A throw here drops the whole set being built, while sets already appended stay
				// in the record.
				indicator.action = Xml::GetRequiredAttributeText(item, "Action");
				indicator.text = Xml::GetRequiredAttributeText(item, "Text");
				indicator.tool = InternStdString(Xml::GetAttributeString(item, "Tool", std::string()));
				indicator.life = Xml::GetAttributeFloat(item, "Life", indicator.life);
				indicator.inputFlavor = set.inputFlavor;
				set.indicators.push_back(std::move(indicator));
			}
			sets.push_back(std::move(set));
		}
	}

	const std::vector<TutorialIndicator>& TutorialIndicatorDefinition::SelectIndicators(InputFlavor flavor) const
	{
		// Static, so that the returned reference stays valid when there is no set to refer to.
		static const std::vector<TutorialIndicator> none;
		if (sets.empty())
			return none;
		// With one set the search is skipped, as a match and the fallback would both give the
		// front one.
		if (sets.size() > 1)
			for (const TutorialIndicatorSet& set : sets)
				if (set.inputFlavor == flavor)
					return set.indicators;
		return sets.front().indicators;
	}

	template<>
	DefinitionTable<TutorialIndicatorDefinition>& DefinitionTable<TutorialIndicatorDefinition>::Instance()
	{
		static DefinitionTable<TutorialIndicatorDefinition> table("TutorialIndicators", "Tutorial", "@Name",
			"Definitions/tutorial_indicators.xml", 3);
		return table;
	}
}
