#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <vector>

namespace vek
{
	// The world map: where each level's area lies, its zoom, and fixed targets of
	// the selection's moves between teleporters. The game uses the entry
	// "default". Reading never fails and validates nothing.
	class WorldMapDefinition : public DefinitionBase_AutoDecl<WorldMapDefinition>
	{
	public:
		// A selection move from a teleporter in direction goes to toTeleporter,
		// when that one is shown; a teleporter's overrides are tried in order.
		struct NavigationOverride
		{
			iVector2 direction;
			mapped_const_string_ref toTeleporter;
		};

		// "LevelArea" elements add to or overwrite a template's areas; a
		// "TeleportNavigationOverrides" element replaces all its overrides.
		void Parse(pugi::xml_node element) override;

		// Each level's area in map tiles; a level without an entry is not on the
		// map.
		HashMapRH<mapped_const_string_ref, iVector2> levelAreas;
		float zoom = 1.0f;
		// By teleporter name.
		HashMapRH<mapped_const_string_ref, std::vector<NavigationOverride>> navigationOverrides;
	};

	// "Definitions/world_map.xml", load group 3.
	template<>
	DefinitionTable<WorldMapDefinition>& DefinitionTable<WorldMapDefinition>::Instance();
}
