/*
 * Overlays a flash's colour, duration and flags on the record, and holds the table of flashes.
 */
#include "Game/Definitions/ScreenFlashDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void ScreenFlashDefinition::Parse(pugi::xml_node element)
	{
		// The colour parser is given no fallback, so it is called only when the element exists;
		// otherwise the inherited colour would be overwritten.
		if (const pugi::xml_node child = element.child("Color"))
			color = ParseColor4(child.child_value());
		time = Xml::GetChildFloat(element, "Time", time);
		ReadChildBool(element, "AfterUI", afterUI);
		ReadChildBool(element, "PhotosensitivityHazard", photosensitivityHazard);
	}

	template<>
	DefinitionTable<ScreenFlashDefinition>& DefinitionTable<ScreenFlashDefinition>::Instance()
	{
		static DefinitionTable<ScreenFlashDefinition> table(
			"ScreenFlashes", "ScreenFlash", "@Name", "Definitions/screen_flashes.xml", 3);
		return table;
	}
}
