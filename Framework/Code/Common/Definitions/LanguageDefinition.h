#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <string>

namespace vek
{
	// A language the game offers, named by the text of its File child element:
	// the base name of its files in the language folder ("en" reads "en.csv"
	// and "en_*.csv"), which is also what "Language.Custom" holds. Fields are
	// read from child elements, never attributes, with exact names.
	class LanguageDefinition : public DefinitionBase_AutoDecl<LanguageDefinition>
	{
	public:
		std::string File;
		// Localisation keys of the name and the description the options show.
		mapped_const_string_ref LocalizedNameId;
		mapped_const_string_ref LocalizedDescriptionId;
		std::string FlagImage;

		// File and FlagImage change only when their element has text, so an
		// empty element keeps what a template gave; the two keys change whenever
		// their element is there, so an empty one clears the key.
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/languages.xml", load group 0.
	template<>
	DefinitionTable<LanguageDefinition>& DefinitionTable<LanguageDefinition>::Instance();
}
