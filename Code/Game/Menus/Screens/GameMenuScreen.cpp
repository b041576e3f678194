/*
 * Builds a game menu screen on a root sprite looked up by name; without a loaded sprite set, or
 * when the set creates no such sprite, the reference stays empty and the screen is constructed
 * without a sprite.
 */
#include "Game/Menus/Screens/GameMenuScreen.h"

#include "Common/Graphics/SpriteManager.h"
#include "Game/Core/GameComponents.h"

namespace vek
{
	SpriteRef LayoutSprite(SpriteManager* sprites, const std::string& name)
	{
		if (sprites == nullptr || !sprites->IsLoaded())
			return {};
		if (const boost::intrusive_ptr<Sprite> root = sprites->CreateSprite(name.c_str()))
			return SpriteRef(root);
		return {};
	}

	GameMenuScreen::GameMenuScreen(GameComponents& components, SpriteManager* sprites, GameMenusUI& menus,
		const std::string& spriteName)
		: MenuItem(components, nullptr, MenuProperties(), LayoutSprite(sprites, spriteName), 0),
		  gameComponents(&components), menus(&menus)
	{
		name = spriteName;
	}

	GameMenuScreen::~GameMenuScreen() = default;
}
