#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// What a secret-area marker does when the fog over it lifts, read from its
	// element inside an entity definition: the "ShowBanner" and "PlaySound"
	// children, by their text (the first child of each name; attributes are
	// not read). A missing child keeps the value (the default or the
	// template's); a child without text gives false or the empty name. Nothing
	// is reported.
	class SecretAreaNotificationComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		// Show the secret-area banner.
		bool showBanner = false;
		// The audio cue to play; empty for none.
		mapped_const_string_ref playSound;
	};
}
