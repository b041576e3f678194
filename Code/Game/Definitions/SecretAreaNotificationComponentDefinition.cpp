/*
 * Overlays the banner flag and sound name on the values already in the record.
 */
#include "Game/Definitions/SecretAreaNotificationComponentDefinition.h"

#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void SecretAreaNotificationComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildBool(element, "ShowBanner", showBanner);
		ReadChildName(element, "PlaySound", playSound);
	}
}
