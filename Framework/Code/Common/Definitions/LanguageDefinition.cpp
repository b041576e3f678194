/*
 * Reads language records with two helpers that differ in how they treat an empty element, so the
 * choice of helper decides whether an inherited value is kept or cleared.
 */
#include "Common/Definitions/LanguageDefinition.h"

namespace vek
{
	namespace
	{
		void ReadTextIfGiven(pugi::xml_node element, const char* name, std::string& field)
		{
			// A missing child gives a null node, whose child_value() is "" and not a null pointer,
			// so reading the first character below is valid.
			const char* text = element.child(name).child_value();
			if (*text != '\0')
				field = text;
		}

		void ReadKeyIfPresent(pugi::xml_node element, const char* name, mapped_const_string_ref& field)
		{
			if (const pugi::xml_node child = element.child(name))
				field = InternString(child.child_value());
		}
	}

	void LanguageDefinition::Parse(pugi::xml_node element)
	{
		ReadTextIfGiven(element, "File", File);
		ReadKeyIfPresent(element, "LocalizedNameId", LocalizedNameId);
		ReadKeyIfPresent(element, "LocalizedDescriptionId", LocalizedDescriptionId);
		ReadTextIfGiven(element, "FlagImage", FlagImage);
	}

	template<>
	DefinitionTable<LanguageDefinition>& DefinitionTable<LanguageDefinition>::Instance()
	{
		static DefinitionTable<LanguageDefinition> table(
			"LanguageDefinitions", "Language", "File", "Definitions/languages.xml", 0);
		return table;
	}
}
