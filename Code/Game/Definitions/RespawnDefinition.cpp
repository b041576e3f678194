/*
 * Appends the spawn entries of an element to the list a template may already have filled, and
 * holds the table of these definitions.
 */
#include "Game/Definitions/RespawnDefinition.h"

#include "Common/Shared/Data/Xml.h"

namespace vek
{
	void RespawnDefinition::Parse(pugi::xml_node element)
	{
		for (const pugi::xml_node& entryElement : element.child("Entries").children("Entry"))
		{
			// The entry is appended first and filled in place, so its defaults are the fallbacks:
			// one with just a Name keeps density 0, no ceiling and tileHeight 1.
			Entry& entry = entries.emplace_back();
			entry.name = Xml::GetAttributeText(entryElement, "Name", entry.name.c_str());
			entry.alias = Xml::GetAttributeText(entryElement, "Alias", entry.alias.c_str());
			entry.density = Xml::GetAttributeFloat(entryElement, "Density", entry.density);
			entry.ceiling = Xml::GetAttributeBool(entryElement, "Ceiling", entry.ceiling);
			entry.tileHeight = Xml::GetAttributeInt(entryElement, "TileHeight", entry.tileHeight);
		}
	}

	template<>
	DefinitionTable<RespawnDefinition>& DefinitionTable<RespawnDefinition>::Instance()
	{
		static DefinitionTable<RespawnDefinition> table(
			"RespawnDefinitions", "Respawn", "@Name", "Definitions/respawn.xml", 3);
		return table;
	}
}
