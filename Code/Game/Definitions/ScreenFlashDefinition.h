#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"

namespace vek
{
	// A coloured flash of the whole screen, played by name as an up-and-down
	// fade. Every field is an optional child element; it never throws and logs
	// nothing.
	class ScreenFlashDefinition : public DefinitionBase_AutoDecl<ScreenFlashDefinition>
	{
	public:
		Color4 color{0.0f, 0.0f, 0.0f, 0.0f};
		// Seconds.
		float time = 0.0f;
		// Drawn over the user interface.
		bool afterUI = false;
		// Not played while the player has asked for no flashing.
		bool photosensitivityHazard = false;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/screen_flashes.xml", load group 3.
	template<>
	DefinitionTable<ScreenFlashDefinition>& DefinitionTable<ScreenFlashDefinition>::Instance();
}
