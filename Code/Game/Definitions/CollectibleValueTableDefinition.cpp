/*
 * Fills the map from value tier to worth and owns the table of such maps.
 */
#include "Game/Definitions/CollectibleValueTableDefinition.h"

#include "Common/Shared/Data/Xml.h"

namespace vek
{
	void CollectibleValueTableDefinition::Parse(pugi::xml_node element)
	{
		// Entries are added to those already held, and a missing attribute reads 0: a ValueTier
		// with just Value="5" sets tier 0 to 5.
		for (pugi::xml_node tier = element.child("ValueTier"); tier; tier = tier.next_sibling("ValueTier"))
			values[Xml::GetAttributeInt(tier, "Tier", 0)] = Xml::GetAttributeInt(tier, "Value", 0);
	}

	template<>
	DefinitionTable<CollectibleValueTableDefinition>& DefinitionTable<CollectibleValueTableDefinition>::Instance()
	{
		static DefinitionTable<CollectibleValueTableDefinition> table(
			"CollectibleDefinitions", "CollectibleValueTable", "@Name", "Definitions/collectibles.xml", 3);
		return table;
	}
}
