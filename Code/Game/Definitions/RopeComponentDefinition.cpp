/*
 * Overlays a rope's drawing settings on the record, passing present values as fallbacks so that
 * absent children change nothing.
 */
#include "Game/Definitions/RopeComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void RopeComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Texture", texture);
		ReadChildInt(element, "RenderingPriority", renderingPriority);
		trimFrontLength = Xml::GetChildFloat(element, "TrimFrontLength", trimFrontLength);
	}
}
