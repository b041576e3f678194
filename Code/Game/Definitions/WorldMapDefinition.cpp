/*
 * Fills the map record from its XML element. Areas merge into those already held, while the
 * navigation overrides are replaced as a block once their element appears.
 */
#include "Game/Definitions/WorldMapDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"

namespace vek
{
	void WorldMapDefinition::Parse(pugi::xml_node element)
	{
		for (pugi::xml_node area = element.child("LevelArea"); area; area = area.next_sibling("LevelArea"))
		{
			const pugi::xml_node tile = area.child("TilePosition");
			// Areas are keyed by name, so a repeated name keeps the last position. Without
			// "TilePosition" the area still gets an entry, with a default position.
			levelAreas[InternString(area.attribute("Name").value())] =
				tile ? ParseIVector2(tile.child_value()) : iVector2{};
		}

		zoom = Xml::GetChildFloat(element, "Zoom", zoom);

		if (const pugi::xml_node overrides = element.child("TeleportNavigationOverrides"))
		{
			// Even an empty element clears the inherited overrides.
			navigationOverrides.clear();
			for (pugi::xml_node teleporter = overrides.child("Teleporter"); teleporter;
				 teleporter = teleporter.next_sibling("Teleporter"))
			{
				const char* teleporterName = teleporter.attribute("Name").value();
				if (teleporterName[0] == '\0')
					continue;
				// Two "Teleporter" elements with one name share this list, the second appending
				// its moves after the first's.
				std::vector<NavigationOverride>& moves = navigationOverrides[InternString(teleporterName)];
				for (pugi::xml_node move = teleporter.child("Override"); move; move = move.next_sibling("Override"))
				{
					const pugi::xml_attribute direction = move.attribute("Direction");
					moves.push_back({direction ? ParseIVector2(direction.value()) : iVector2{},
						Xml::GetAttributeInterned(move, "ToTeleporter", {})});
				}
			}
		}
	}

	template<>
	DefinitionTable<WorldMapDefinition>& DefinitionTable<WorldMapDefinition>::Instance()
	{
		static DefinitionTable<WorldMapDefinition> table(
			"WorldMapDefinitions", "WorldMap", "@Name", "Definitions/world_map.xml", 3);
		return table;
	}
}
