#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// A named bundle of font and fitting parameters that labels apply before
	// they fit their text: the scales tried run from BaseScale down to
	// DynamicScaleMin in DynamicScaleAttempts steps.
	class TextSettingsDefinition : public DefinitionBase_AutoDecl<TextSettingsDefinition>
	{
	public:
		// Looked up in the font set; empty keeps the label's font.
		mapped_const_string_ref Font;
		float BaseScale = 1.0f;
		float DynamicScaleMin = 1.0f;
		int32_t DynamicScaleAttempts = 3;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/textsettings.xml", load group 0.
	template<>
	DefinitionTable<TextSettingsDefinition>& DefinitionTable<TextSettingsDefinition>::Instance();
}
