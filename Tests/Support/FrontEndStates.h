#pragma once

#include <string>

namespace vek
{
	class Ingame;
	class MainMenu;
	class Menus;
	class PopupMenuMessage;
	class ProfileMenu;
}

namespace vek::test
{
	// Where the running program's front end stands, read on the main thread
	// from the active screen. Each is null until its screen takes input: made,
	// loaded, faded in and no change of screens under way.
	Menus* ActiveMenus();
	MainMenu* ShownMainMenu();
	// The profile menu with a slot selected.
	ProfileMenu* ShownProfileMenu();
	// The card of the menus' popup once it fully dims what lies under it.
	const PopupMenuMessage* ShownPopupCard();
	// The in-game screen with its game loaded and being played.
	Ingame* PlayingGame();
	// The same, playing the level of that name.
	bool PlayingIn(const std::string& level);
	// The movie behind the menus, before any menu, its first picture up in
	// OpenGL.
	bool CutsceneShows();
}
