#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	// The world map's icons, its selection crosshair and the name tag of a
	// selected teleporter. The game uses the entry "default". Anchors are
	// fractions of the icon's size.
	class WorldMapItemsDefinition : public DefinitionBase_AutoDecl<WorldMapItemsDefinition>
	{
	public:
		struct MapItem
		{
			// File names by texture variant ("default", "cave", "done").
			HashMapRH<mapped_const_string_ref, mapped_const_string_ref> textures;
			fpVector2 origin{0.5f, 0.5f};
			// (0, 0) for an item read without "Hover".
			fpVector2 hoverOrigin;
			float hoverScale = 1.0f;
		};

		struct Crosshair
		{
			mapped_const_string_ref cornerTexture;
			mapped_const_string_ref arrowTexture;
			float size = 0.0f;
			fpVector2 moveOrigin;
			// While it rests on an item.
			fpVector2 hoverOrigin;
			float hoverScaleAmount = 0.0f;
			// Played when it comes to rest on an item.
			mapped_const_string_ref hoverCue;
		};

		struct NameTag
		{
			mapped_const_string_ref frameTexture;
			// Of the text inside the frame.
			fpRect inset;
			Color4 textColor;
		};

		// Each "MapItem" is built from scratch and replaces the item of its name
		// whole, a template's too. A missing "Crosshair" or "TeleporterNameTag"
		// logs a WARNING and keeps what the record held.
		void Parse(pugi::xml_node element) override;

		// The file of that texture of that item; when there is none, WARNING
		// "Could not find world map item texture for item '<item>', texture
		// '<texture>'" and the empty name.
		mapped_const_string_ref GetItemTexture(const char* item, const char* texture) const;

		HashMapRH<mapped_const_string_ref, MapItem> items;
		Crosshair crosshair;
		NameTag teleporterNameTag;
	};

	// "Definitions/world_map.xml", load group 3.
	template<>
	DefinitionTable<WorldMapItemsDefinition>& DefinitionTable<WorldMapItemsDefinition>::Instance();
}
