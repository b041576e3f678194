#pragma once

#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/ScrollArea.h"
#include "Common/Shared/StringPool.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	// A scroll area whose buttons code adds at run time, each made from the
	// template sprite "buttontemplate" of the list's own sprite set and
	// stacked in a column centred on the list, first button on top, with
	// "buttonpadding" between them. Each button's label takes the text
	// settings "buttontextsettings" ("menu_button" unless given) when they
	// exist. Main thread only.
	class DynamicButtonList : public ScrollArea
	{
	public:
		DynamicButtonList(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~DynamicButtonList() override;

		// Lays the buttons out, then draws as a scroll area.
		void Draw(DrawContext& context) override;

		// A new button showing the key's text, appended to the column; the list
		// scrolls back to its start.
		std::shared_ptr<Button> AddButton(const std::string& textKey, std::function<void()> onActivate);
		std::shared_ptr<Button> AddButton(const std::string& textKey, std::function<void()> onActivate,
			std::function<void()> onSelect);
		// Removes every button; the scroll target stays, clamped to what is left.
		void Clear();
		// Centres the column on the list; a button already in place within
		// 1e-5 is not laid out again.
		void LayoutButtons();

		mapped_const_string_ref buttonTemplate;
		mapped_const_string_ref buttonTextSettings;
		float buttonPadding = 0.0f;
		// In the order they were added; each is also a child of the list.
		std::vector<std::shared_ptr<Button>> buttons;
	};
}
