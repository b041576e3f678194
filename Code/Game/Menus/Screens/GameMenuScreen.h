#pragma once

#include "Common/UserInterface/MenuItem.h"

#include <string>

namespace vek
{
	class GameComponents;
	class GameMenusUI;
	class SpriteManager;
	struct SpriteRef;

	// A root sprite of the set by instance name; none without a loaded set
	// or for a name the set lacks. Screens build their rows and items from it.
	SpriteRef LayoutSprite(SpriteManager* sprites, const std::string& name);

	// One of the five screens the game menus show in their screen area, built
	// from the instance of that name in the game menus' sprite set (a set
	// without it gives a screen without a sprite). A screen refreshes itself
	// in OnShow, when it becomes the visible screen of open menus, and tidies
	// up in OnHide.
	class GameMenuScreen : public MenuItem
	{
	public:
		GameMenuScreen(GameComponents& components, SpriteManager* sprites, GameMenusUI& menus,
			const std::string& spriteName);
		~GameMenuScreen() override;

		virtual void OnShow() {}
		virtual void OnHide() {}

		// The visible screen of open menus.
		bool active = false;
		GameComponents* gameComponents;
		GameMenusUI* menus;
	};
}
