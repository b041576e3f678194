/*
 * Builds a centred column of buttons at run time inside a scroll area. AddButton creates a button,
 * registers it both as a child and in buttons, styles it, lays out the column and resets the
 * scroll. Clear must undo both registrations. Draw repeats the layout, so changes in the list's or
 * a button's size are picked up without a call.
 */
#include "Common/UserInterface/DynamicButtonList.h"

#include "Common/Definitions/TextSettingsDefinition.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/VectorTools.h"

#include <cmath>

namespace vek
{
	namespace
	{
		bool Near(const fpRect& a, const fpRect& b)
		{
			// Absorbs rounding, so that a recomputed but unchanged rectangle does not trigger
			// another layout.
			constexpr float Epsilon = 1e-5f;
			return std::fabs(a.x - b.x) < Epsilon && std::fabs(a.y - b.y) < Epsilon &&
				   std::fabs(a.width - b.width) < Epsilon && std::fabs(a.height - b.height) < Epsilon;
		}
	}

	DynamicButtonList::DynamicButtonList(MenuComponents& menuComponents, MenuItem* newParent,
		const MenuProperties& properties, const SpriteRef& spriteRef)
		: ScrollArea(menuComponents, newParent, properties, spriteRef)
	{
		buttonTemplate = properties.GetInternedString("buttontemplate", mapped_const_string_ref());
		buttonPadding = properties.GetFloat("buttonpadding", 0.0f);
		const std::string settings = properties.GetString("buttontextsettings");
		buttonTextSettings = InternStdString(settings.empty() ? std::string("menu_button") : settings);
	}

	DynamicButtonList::~DynamicButtonList() = default;

	std::shared_ptr<Button> DynamicButtonList::AddButton(const std::string& textKey,
		std::function<void()> onActivate)
	{
		// Stays empty when the list has no sprite or manager; the button is then made without a
		// sprite.
		SpriteRef buttonSprite;
		if (sprite && sprite->manager != nullptr)
			buttonSprite = SpriteRef(sprite->manager->CreateSprite(buttonTemplate.c_str()));
		auto button = std::make_shared<Button>(*components, nullptr, MenuProperties(), buttonSprite);
		button->SetTextKey(textKey);
		button->onActivate = std::move(onActivate);
		// The button was built without a parent, so this is what attaches it to the list. It comes
		// before the layout, which positions the button relative to the list.
		AddChild(button);
		buttons.push_back(button);

		if (!buttonTextSettings.empty())
		{
			// A name without settings is skipped quietly.
			if (const TextSettingsDefinition* settings =
					DefinitionTable<TextSettingsDefinition>::Instance().Find(buttonTextSettings))
				button->ApplyTextSettings(*settings);
		}
		LayoutButtons();
		target = fpVector2{};
		JumpToTarget();
		return button;
	}

	std::shared_ptr<Button> DynamicButtonList::AddButton(const std::string& textKey,
		std::function<void()> onActivate, std::function<void()> onSelect)
	{
		std::shared_ptr<Button> button = AddButton(textKey, std::move(onActivate));
		button->onSelect = std::move(onSelect);
		return button;
	}

	void DynamicButtonList::Clear()
	{
		for (const std::shared_ptr<Button>& button : buttons)
		{
			// The entry in buttons still holds a reference, so the button outlives its removal
			// from children and can be detached below.
			RemoveSharedPtrFromVector(children, button.get());
			if (button->parent != nullptr)
			{
				// A caller may keep the shared pointer AddButton returned, so the button must not
				// go on pointing at this list.
				button->parent = nullptr;
				button->UpdateLayout();
			}
		}
		buttons.clear();
		JumpToTarget();
	}

	void DynamicButtonList::LayoutButtons()
	{
		const float n = static_cast<float>(buttons.size());
		const float width = screenRect.width;
		const float height = screenRect.height;
		for (std::size_t i = 0; i < buttons.size(); ++i)
		{
			Button& button = *buttons[i];
			const float w = button.localRect.width;
			const float h = button.localRect.height;
			// Rows are offset from the middle of the column. Three buttons of height 40 with
			// padding 10 in a list of height 200 get y = -50 + 80 = 30, then 80, then 130.
			const fpRect rect{(width - w) / 2.0f,
				(static_cast<float>(i) - (n - 1.0f) / 2.0f) * (h + buttonPadding) + (height - h) / 2.0f, w, h};
			// Draw comes through here each time, so buttons already in place skip the cost of
			// UpdateLayout.
			if (Near(button.localRect, rect))
				continue;
			button.designRect = button.localRect = rect;
			button.UpdateLayout();
		}
	}

	void DynamicButtonList::Draw(DrawContext& context)
	{
		LayoutButtons();
		ScrollArea::Draw(context);
	}
}
