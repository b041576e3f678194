/*
 * Reads a texture's file, placement and draw order over the values already in the record, so
 * without a template an absent "Origin" leaves 0.5 on both axes.
 */
#include "Game/Definitions/TextureComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void TextureComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "File", file);
		origin = Xml::GetChildVector2(element, "Origin", origin);
		scale = Xml::GetChildVector2(element, "Scale", scale);
		ReadChildInt(element, "Priority", priority);
		ReadChildBool(element, "SortVertically", sortVertically);
		depth = Xml::GetChildFloat(element, "Depth", depth);
	}
}
