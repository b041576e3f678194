/*
 * Reads one switch from an attribute, with the held value as fallback.
 */
#include "Game/Definitions/CutsceneFreezeComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"

namespace vek
{
	void CutsceneFreezeComponentDefinition::Parse(pugi::xml_node element)
	{
		enable = Xml::GetAttributeBool(element, "Enable", enable);
	}
}
