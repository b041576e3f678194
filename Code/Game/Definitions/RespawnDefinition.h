#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	// Which creatures a spawn zone keeps alive: per entity type, how densely it
	// fills the zone and whether it hangs from ceilings or stands on floors.
	// Read from a "Respawn" element; its entries follow those of its template.
	// Reading never fails: absent attributes keep an entry's values below.
	class RespawnDefinition : public DefinitionBase_AutoDecl<RespawnDefinition>
	{
	public:
		struct Entry
		{
			// The entity type to spawn.
			std::string name;
			// Instances of this type in the zone count as instances of this entry.
			std::string alias;
			// Entities wanted per tile of the zone.
			float density = 0.0f;
			// Hangs from ceilings instead of standing on floors.
			bool ceiling = false;
			// The free space, in tiles, a spawn place needs.
			int32_t tileHeight = 1;
		};

		std::vector<Entry> entries;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/respawn.xml", load group 3.
	template<>
	DefinitionTable<RespawnDefinition>& DefinitionTable<RespawnDefinition>::Instance();
}
