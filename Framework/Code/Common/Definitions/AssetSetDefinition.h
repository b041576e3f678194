#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	// A named list of assets loaded and kept together (everything a screen, a
	// cutscene or the loading screen needs). Element "AssetSet" of
	// "Definitions/assetsets.xml": the optional attribute "Persistence" (read by
	// ParseAssetPersistence; missing keeps what the record had), and one entry
	// per child element, appended after those already in the record (a base
	// record's come first): the element's name is the asset type, its text the
	// asset's name, and its attribute "Folder" (ParseBool, false when missing)
	// makes the name a folder whose assets of that type all belong to the set.
	// The asset set itself (Common/Engine/Data/AssetSet.h) applies the record.
	class AssetSetDefinition : public DefinitionBase_AutoDecl<AssetSetDefinition>
	{
	public:
		struct Entry
		{
			// A type name of the asset registry, or "Texture" for the texture cache.
			std::string type;
			// The asset's name, or a folder path when folder is set.
			std::string name;
			bool folder = false;
		};

		std::vector<Entry> entries;
		// The persistence level the set asset gets at each load.
		int32_t persistence = 0;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/assetsets.xml", load group 0.
	template<>
	DefinitionTable<AssetSetDefinition>& DefinitionTable<AssetSetDefinition>::Instance();
}
