#pragma once

#include "Common/UserInterface/MenuItem.h"

#include <memory>
#include <vector>

// A namespace of their own keeps these apart from the status display's
// stand-ins of the same names (Game/UI/StatusUI.h), which the simulations
// drive until the HUD builds its widgets from the menus.
namespace vek::HudWidgets
{
	// The HUD's widget kinds, built by name from the menus' sprites. So far
	// each is a plain widget: it lays itself out and draws its sprite and
	// children like any other, and gains its own behaviour with the HUD.
	class GameWidget : public MenuItem
	{
	public:
		GameWidget(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite)
			: MenuItem(components, parent, properties, sprite, 0)
		{
		}
	};

	class MiniMapRenderer : public GameWidget
	{
		using GameWidget::GameWidget;
	};
	class WorldMapRenderer : public GameWidget
	{
		using GameWidget::GameWidget;
	};
	class HealthBarUI : public GameWidget
	{
		using GameWidget::GameWidget;
	};
	class AttributeBarUI : public GameWidget
	{
		using GameWidget::GameWidget;
	};
	class LightIndicatorUI : public GameWidget
	{
		using GameWidget::GameWidget;
	};
	class XPBarUI : public GameWidget
	{
		using GameWidget::GameWidget;
	};
	class IndicatorMenuItem : public GameWidget
	{
		using GameWidget::GameWidget;
	};
	class InventoryIndicator : public GameWidget
	{
		using GameWidget::GameWidget;
	};

	// The bar of the player's abilities: it keeps the widget it was built
	// under and starts without icons.
	class AbilityBarUI : public GameWidget
	{
	public:
		AbilityBarUI(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite)
			: GameWidget(components, parent, properties, sprite), owner(parent)
		{
		}

		MenuItem* owner;
		std::vector<std::shared_ptr<MenuItem>> abilityIcons;
	};
}
