/*
 * Reads the map's item textures, its crosshair and the teleporter name tag, and looks up textures
 * by item and name. Items are replaced whole, whereas crosshair and name tag are updated field by
 * field.
 */
#include "Game/Definitions/WorldMapItemsDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	namespace
	{
		// Starts from a default item, so nothing of an earlier item with the same name survives.
		WorldMapItemsDefinition::MapItem ReadMapItem(const pugi::xml_node& element)
		{
			WorldMapItemsDefinition::MapItem item;
			for (pugi::xml_node texture = element.child("Texture"); texture; texture = texture.next_sibling("Texture"))
				item.textures[Xml::GetAttributeInterned(texture, "Name", {})] =
					Xml::GetAttributeInterned(texture, "File", {});
			item.origin = Xml::GetChildVector2(element, "Origin", item.origin);
			if (const pugi::xml_node hover = element.child("Hover"))
			{
				// A "Hover" element without "Origin" sets the centre, 0.5 on both axes, and not
				// the item's own default.
				item.hoverOrigin = Xml::GetAttributeVector2(hover, "Origin", {0.5f, 0.5f});
				item.hoverScale = Xml::GetAttributeFloat(hover, "Scale", item.hoverScale);
			}
			return item;
		}
	}

	void WorldMapItemsDefinition::Parse(pugi::xml_node element)
	{
		// If a template's item has two textures and this record names the item with one, only that
		// one remains.
		for (pugi::xml_node node = element.child("MapItem"); node; node = node.next_sibling("MapItem"))
			items[Xml::GetAttributeInterned(node, "Name", {})] = ReadMapItem(node);

		// Only this element is looked at, so the warning also comes for a record that inherited
		// its crosshair from a template.
		if (const pugi::xml_node node = element.child("Crosshair"))
		{
			ReadChildName(node, "CornerTexture", crosshair.cornerTexture);
			ReadChildName(node, "ArrowTexture", crosshair.arrowTexture);
			crosshair.size = Xml::GetChildFloat(node, "Size", crosshair.size);
			crosshair.moveOrigin = Xml::GetAttributeVector2(node.child("Move"), "Origin", crosshair.moveOrigin);
			const pugi::xml_node hover = node.child("Hover");
			crosshair.hoverOrigin = Xml::GetAttributeVector2(hover, "Origin", crosshair.hoverOrigin);
			crosshair.hoverScaleAmount = Xml::GetAttributeFloat(hover, "ScaleAmount", crosshair.hoverScaleAmount);
			crosshair.hoverCue = Xml::GetAttributeInterned(hover, "Cue", crosshair.hoverCue);
		}
		else
			VEK_LOG_WARNING("Crosshair definition for worldmap is missing!");

		if (const pugi::xml_node node = element.child("TeleporterNameTag"))
		{
			ReadChildName(node, "FrameTexture", teleporterNameTag.frameTexture);
			// Tested first, so that an absent child isn't parsed as empty text over the present
			// value.
			if (const pugi::xml_node inset = node.child("Inset"))
				teleporterNameTag.inset = ParseFpRect(inset.child_value());
			if (const pugi::xml_node color = node.child("TextColor"))
				teleporterNameTag.textColor = ParseColor4(color.child_value());
		}
		else
			VEK_LOG_WARNING("Teleporter name tag definition for worldmap is missing!");
	}

	// Looks up the item, then the texture within it. A miss at either step ends in the same
	// warning and an empty reference.
	mapped_const_string_ref WorldMapItemsDefinition::GetItemTexture(const char* item, const char* texture) const
	{
		const auto found = items.find(InternString(item));
		if (found != items.end())
		{
			const auto file = found->second.textures.find(InternString(texture));
			if (file != found->second.textures.end())
				return file->second;
		}
		VEK_LOG_WARNING("Could not find world map item texture for item '" << item << "', texture '" << texture
																			<< "'");
		return {};
	}

	// Shares its file and root element name with the WorldMapDefinition table; the item element
	// "WorldMapItems" tells them apart.
	template<>
	DefinitionTable<WorldMapItemsDefinition>& DefinitionTable<WorldMapItemsDefinition>::Instance()
	{
		static DefinitionTable<WorldMapItemsDefinition> table(
			"WorldMapDefinitions", "WorldMapItems", "@Name", "Definitions/world_map.xml", 3);
		return table;
	}
}
