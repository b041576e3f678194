#pragma once

#include "Common/UserInterface/MenuItem.h"

// A namespace of their own keeps the HUD's widgets apart from the status
// display's records of the same names (Game/UI/StatusUI.h), which the
// simulations write and the display hands on to these.
namespace vek::HudWidgets
{
	// The HUD's widget kinds still without behaviour of their own, built by
	// name from the menus' sprites: each lays itself out and draws its sprite
	// and children like any other. The others have files of their own.
	class GameWidget : public MenuItem
	{
	public:
		GameWidget(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite)
			: MenuItem(components, parent, properties, sprite, 0)
		{
		}
	};

	class WorldMapRenderer : public GameWidget
	{
		using GameWidget::GameWidget;
	};
}
