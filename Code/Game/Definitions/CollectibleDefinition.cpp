/*
 * Reads a collectible's texts, icon and per-collector value tiers, and owns the table through
 * which such records are reached. The tiers are merged into the map already held, so an inherited
 * collector stays unless it is named again.
 */
#include "Game/Definitions/CollectibleDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void CollectibleDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "NameStringId", nameStringId);
		ReadChildName(element, "DescStringId", descStringId);
		ReadChildName(element, "FlavorStringId", flavorStringId);
		ReadChildName(element, "Icon", icon);
		ReadChildName(element, "RigidCharacter", rigidCharacter);
		ReadChildBool(element, "CountsAsSecret", countsAsSecret);

		const pugi::xml_node values = element.child("CollectorValues");
		for (pugi::xml_node value = values.child("Value"); value; value = value.next_sibling("Value"))
		{
			const mapped_const_string_ref collector =
				Xml::GetAttributeInterned(value, "Collector", mapped_const_string_ref());
			// A Value without a Tier is stored as tier 0, not skipped.
			const int32_t tier = Xml::GetAttributeInt(value, "Tier", 0);
			if (collector.empty())
				VEK_LOG_WARNING("Bad CollectorValue (no collector name) for Collectible " << name);
			else
				collectorValues[collector] = tier;
		}
	}

	template<>
	DefinitionTable<CollectibleDefinition>& DefinitionTable<CollectibleDefinition>::Instance()
	{
		// Built on the first call and shared by later ones; the value tables are read from the
		// same file under another element name.
		static DefinitionTable<CollectibleDefinition> table(
			"CollectibleDefinitions", "Collectible", "@Name", "Definitions/collectibles.xml", 3);
		return table;
	}
}
