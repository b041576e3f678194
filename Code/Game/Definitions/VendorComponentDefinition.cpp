/*
 * Fills the vendor's two interned names through ReadChildName, each from its own child element.
 */
#include "Game/Definitions/VendorComponentDefinition.h"

#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void VendorComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Pointer", pointer);
		ReadChildName(element, "TutorialIndicator", tutorialIndicator);
	}
}
