/*
 * Reads the records of inline text images, changing just the fields whose child elements are
 * present.
 */
#include "Common/Definitions/TextItemDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"

namespace vek
{
	void TextItemDefinition::Parse(pugi::xml_node element)
	{
		// An empty "Image" element still counts as present and replaces an inherited name with the
		// empty string.
		if (const pugi::xml_node child = element.child("Image"))
			Image = InternString(child.child_value());
		if (const pugi::xml_node child = element.child("CenterOffsetY"))
			CenterOffsetY = ParseInt(child.child_value());
		Scale = Xml::GetChildFloat(element, "Scale", Scale);
		if (const pugi::xml_node child = element.child("Tintable"))
			Tintable = ParseBool(child.child_value());
	}

	template<>
	DefinitionTable<TextItemDefinition>& DefinitionTable<TextItemDefinition>::Instance()
	{
		static DefinitionTable<TextItemDefinition> table(
			"TextItemDefinitions", "TextItem", "@Name", "Definitions/textitems.xml", 0);
		return table;
	}
}
