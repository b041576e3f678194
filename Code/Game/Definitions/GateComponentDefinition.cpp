/*
 * Reads the two gate sounds from the Cue attributes of the OnOpening and OnClosing child elements,
 * each falling back to the cue already held.
 */
#include "Game/Definitions/GateComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"

namespace vek
{
	void GateComponentDefinition::Parse(pugi::xml_node element)
	{
		onOpeningCue = Xml::GetAttributeInterned(element.child("OnOpening"), "Cue", onOpeningCue);
		onClosingCue = Xml::GetAttributeInterned(element.child("OnClosing"), "Cue", onClosingCue);
	}
}
