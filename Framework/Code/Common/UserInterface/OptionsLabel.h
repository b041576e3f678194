#pragma once

#include "Common/UserInterface/OptionsMenuItem.h"

#include <string>

namespace vek
{
	// A row that only shows a text: the sprite "options_label" with its child
	// "label_text". Never selectable.
	class OptionsLabel : public OptionsMenuItem
	{
	public:
		// The text is literal; a non-empty font name replaces the label's font.
		OptionsLabel(SpriteManager& spriteManager, MenuComponents& components, const std::string& headerTextKey,
			const std::string& descriptionKey, const std::string& text, const std::string& fontName);
		~OptionsLabel() override;

		void RefreshFromSetting() override {}

		// Not owned.
		Label* text = nullptr;
	};
}
