/*
 * Builds a text-only options row: the base constructor makes the sprite and header, then the child
 * label gets its optional font and its literal text. Without that child the row stays inert and
 * `text` stays null.
 */
#include "Common/UserInterface/OptionsLabel.h"

#include "Common/Graphics/FontSet.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuComponents.h"

namespace vek
{
	OptionsLabel::OptionsLabel(SpriteManager& spriteManager, MenuComponents& menuComponents,
		const std::string& headerTextKey, const std::string& newDescriptionKey, const std::string& newText,
		const std::string& fontName)
		: OptionsMenuItem(menuComponents, "options_label", headerTextKey, newDescriptionKey, spriteManager)
	{
		unselectable = true;
		const std::shared_ptr<Label> label = RequireChild<Label>("label_text");
		if (!label)
			return;
		item = label;
		text = label.get();
		if (!fontName.empty() && menuComponents.fonts != nullptr)
		{
			// The font is assigned straight to the field, so the dirty flag has to be raised by
			// hand here.
			text->font = menuComponents.fonts->GetFont(fontName);
			text->textDirty = true;
		}
		text->SetText(newText);
	}

	OptionsLabel::~OptionsLabel() = default;
}
