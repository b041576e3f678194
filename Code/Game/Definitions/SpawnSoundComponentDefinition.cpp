/*
 * Overlays the spawn sound's attributes on the record; Cue is tested for presence, so an empty one
 * can clear an inherited cue.
 */
#include "Game/Definitions/SpawnSoundComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"

namespace vek
{
	void SpawnSoundComponentDefinition::Parse(pugi::xml_node element)
	{
		if (const pugi::xml_attribute attribute = element.attribute("Cue"))
			cue = InternString(attribute.value());
		volume = Xml::GetAttributeFloat(element, "Volume", volume);
		pitch = Xml::GetAttributeFloat(element, "Pitch", pitch);
	}
}
