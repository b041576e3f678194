/*
 * Overlays the minimap settings of an entity with the values its XML element holds; a field whose
 * element is absent stays as it was.
 */
#include "Game/Definitions/MinimapComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void MinimapComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Texture", texture);
		ReadChildName(element, "TopTexture", topTexture);
		ReadChildName(element, "LevelDoneTexture", levelDoneTexture);
		ReadChildName(element, "CaveTexture", caveTexture);
		ReadChildName(element, "MapPing", mapPing);
		ReadChildName(element, "MapPingFow", mapPingFow);
		textureOffsetY = Xml::GetChildFloat(element, "TextureOffsetY", textureOffsetY);
		ReadChildBool(element, "AlwaysVisible", alwaysVisible);
		ReadChildBool(element, "BlockPath", blockPath);
		ReadChildBool(element, "NoFlip", noFlip);
		// ParseColor4 takes no fallback, so only an element that is there may touch fillColor.
		if (const pugi::xml_node child = element.child("FillColor"))
			fillColor = ParseColor4(child.child_value());
	}
}
