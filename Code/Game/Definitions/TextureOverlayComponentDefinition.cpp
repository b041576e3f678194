/*
 * Reads an overlay's texture, order, size and space over the record's current values; without a
 * template, an absent "Scale" leaves 0.
 */
#include "Game/Definitions/TextureOverlayComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void TextureOverlayComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Texture", texture);
		ReadChildInt(element, "RenderingPriority", renderingPriority);
		depth = Xml::GetChildFloat(element, "Depth", depth);
		scale = Xml::GetChildFloat(element, "Scale", scale);
		ReadChildBool(element, "Worldspace", worldspace);
	}
}
