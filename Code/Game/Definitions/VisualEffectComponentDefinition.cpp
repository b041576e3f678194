/*
 * Reads the fade time over its present value; 0 or less is logged but still stored.
 */
#include "Game/Definitions/VisualEffectComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"

namespace vek
{
	void VisualEffectComponentDefinition::Parse(pugi::xml_node element)
	{
		fadeTime = Xml::GetChildFloat(element, "FadeTime", fadeTime);
		if (fadeTime <= 0.0f)
			VEK_LOG_WARNING("Invalid VisualEffectComponent FadeTime: " << fadeTime);
	}
}
