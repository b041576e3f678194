/*
 * Reads the font and scale-fitting settings of labels, layering the values present over those the
 * record already has.
 */
#include "Common/Definitions/TextSettingsDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"

namespace vek
{
	void TextSettingsDefinition::Parse(pugi::xml_node element)
	{
		// An empty "Font" element clears an inherited font name, which leaves the label with its
		// own font.
		if (const pugi::xml_node child = element.child("Font"))
			Font = InternString(child.child_value());
		BaseScale = Xml::GetChildFloat(element, "BaseScale", BaseScale);
		DynamicScaleMin = Xml::GetChildFloat(element, "DynamicScaleMin", DynamicScaleMin);
		if (const pugi::xml_node child = element.child("DynamicScaleAttempts"))
			DynamicScaleAttempts = ParseInt(child.child_value());
	}

	template<>
	DefinitionTable<TextSettingsDefinition>& DefinitionTable<TextSettingsDefinition>::Instance()
	{
		static DefinitionTable<TextSettingsDefinition> table(
			"TextSettingsDefinitions", "TextSettings", "@Name", "Definitions/textsettings.xml", 0);
		return table;
	}
}
