/*
 * Builds a menu's buttons in code and keeps their position and opacity up to date. AddButton
 * registers each button both as a child, for input and drawing, and in buttons, which sets the
 * order of the column and the indices used for selection. Update and Draw each place the buttons
 * and apply the opacity before the base class runs, so it works with current values.
 */
#include "Menus/DynamicMenu.h"

#include "Common/Definitions/TextSettingsDefinition.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuProperties.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	DynamicMenu::DynamicMenu(MenuComponents& components, const std::string& layoutName, const std::string& menuName)
		: Menu(components, layoutName, menuName), layoutName_(layoutName)
	{
	}

	DynamicMenu::~DynamicMenu() = default;

	std::shared_ptr<Button> DynamicMenu::AddButton(const std::string& textKey, std::function<void()> callback)
	{
		// Stays empty when the sprite set is absent or not loaded; the button is still made,
		// without that look.
		SpriteRef look;
		if (components->assetHandler != nullptr)
		{
			if (const auto manager = components->assetHandler->Get<SpriteManager>(InternStdString(layoutName_)))
			{
				if (manager->IsLoaded())
				{
					if (const boost::intrusive_ptr<Sprite> root = manager->CreateSprite(ButtonSprite))
						look = SpriteRef(root);
				}
			}
		}
		auto button = std::make_shared<Button>(*components, this, MenuProperties(), look);
		button->SetTextKey(textKey);
		button->onActivate = std::move(callback);
		if (const TextSettingsDefinition* settings =
				DefinitionTable<TextSettingsDefinition>::Instance().Find(InternString(ButtonTextSettings)))
			button->ApplyTextSettings(*settings);
		AddChild(button);
		buttons.push_back(button);
		return button;
	}

	std::int32_t DynamicMenu::GetSelectedIndex() const
	{
		const std::shared_ptr<MenuItem> selected = selection ? selection->GetSelected() : nullptr;
		if (!selected)
			return -1;
		for (std::size_t i = 0; i < buttons.size(); ++i)
		{
			if (buttons[i] == selected)
				return static_cast<std::int32_t>(i);
		}
		return -1;
	}

	void DynamicMenu::SetSelectedIndex(std::int32_t index)
	{
		if (index < 0 || index >= static_cast<std::int32_t>(buttons.size()) || !selection)
			return;
		selection->Select(buttons[static_cast<std::size_t>(index)]);
	}

	void DynamicMenu::LayoutButtons()
	{
		if (buttons.empty())
			return;
		fpRect bounds = screenRect;
		fpRect shape;
		if (sprite && sprite->GetShapeBounds(BoundsShape, shape))
			bounds = shape;
		// Half the index range, so offsets are symmetric. Three buttons 60 high with spacing 25 in
		// bounds 300 high get offsets -85, 0 and 85 and tops at 35, 120 and 205.
		const float centre = (static_cast<float>(buttons.size()) - 1.0f) * 0.5f;
		for (std::size_t i = 0; i < buttons.size(); ++i)
		{
			Button& button = *buttons[i];
			const float w = button.screenRect.width;
			const float h = button.screenRect.height;
			const float x = bounds.x + (bounds.width - w) * 0.5f;
			// The step uses the button's own height, so even gaps rely on equal heights.
			const float y = bounds.y + (static_cast<float>(spacing) + h) * (static_cast<float>(i) - centre) +
				(bounds.height - h) * 0.5f;
			button.SetScreenRect(fpRect{x, y, w, h});
		}
	}

	void DynamicMenu::ApplyAlpha()
	{
		for (const std::shared_ptr<Button>& button : buttons)
		{
			// Written only on a change, so an unchanged sprite is not marked dirty every frame.
			if (button->sprite && button->sprite->color.a != alpha)
			{
				button->sprite->color.a = alpha;
				button->sprite->dirty = true;
			}
		}
	}

	void DynamicMenu::Update(UpdateContext& context)
	{
		LayoutButtons();
		// Without a running fade, alpha keeps the value its owner set. With a duration of 0.5 s,
		// 0.1 s gives 0.2; the clamp ends it at exactly 1. Fading again needs fadeElapsed back at
		// 0.
		if (fadeDuration > 0.0f && fadeIn)
		{
			fadeElapsed = std::min(fadeElapsed + context.timeStep, fadeDuration);
			alpha = fadeElapsed / fadeDuration;
		}
		ApplyAlpha();
		Menu::Update(context);
	}

	void DynamicMenu::Draw(DrawContext& context)
	{
		// Repeated here for buttons added or values changed since the last Update.
		LayoutButtons();
		ApplyAlpha();
		Menu::Draw(context);
	}
}
