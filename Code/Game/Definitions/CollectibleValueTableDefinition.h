#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Data/DefinitionTable.h"

#include <cstdint>

namespace vek
{
	// What a collectible's value tier is worth to a collector; the collector
	// simulation uses the table named "default". Never reports anything.
	class CollectibleValueTableDefinition : public DefinitionBase_AutoDecl<CollectibleValueTableDefinition>
	{
	public:
		// Tier to value; a repeated tier keeps the later value.
		HashMapRH<int32_t, int32_t> values{1.0f, 11};

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/collectibles.xml", load group 3.
	template<>
	DefinitionTable<CollectibleValueTableDefinition>& DefinitionTable<CollectibleValueTableDefinition>::Instance();
}
