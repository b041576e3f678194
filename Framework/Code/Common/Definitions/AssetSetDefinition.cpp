/*
 * Reads asset set records from XML, adding one entry for each child element to whatever the record
 * already holds.
 */
#include "Common/Definitions/AssetSetDefinition.h"

#include "Common/Engine/Asset.h"
#include "Common/Shared/Data/Xml.h"

namespace vek
{
	void AssetSetDefinition::Parse(pugi::xml_node element)
	{
		// A present attribute with an unknown text sets level 0 instead of keeping the inherited
		// level.
		if (const pugi::xml_attribute level = element.attribute("Persistence"))
			persistence = ParseAssetPersistence(level.value());
		for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
		{
			// Comments and stray text are no entries.
			if (child.type() != pugi::node_element)
				continue;
			// An element "Texture" with the text "ui" and Folder="true" becomes {"Texture", "ui",
			// true}.
			entries.push_back({child.name(), child.child_value(), Xml::GetAttributeBool(child, "Folder", false)});
		}
	}

	template<>
	DefinitionTable<AssetSetDefinition>& DefinitionTable<AssetSetDefinition>::Instance()
	{
		static DefinitionTable<AssetSetDefinition> table(
			"AssetSets", "AssetSet", "@Name", "Definitions/assetsets.xml", 0);
		return table;
	}
}
