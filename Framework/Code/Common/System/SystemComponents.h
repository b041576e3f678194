#pragma once

#include <memory>

namespace vek
{
	class AssetHandler;
	class Font;
	class FontSet;
	class GameSession;
	class IInputHandler;
	class IMusicPlayer;
	class IRumblePlayer;
	class ISoundPlayer;
	class MenuComponents;
	class SpriteSet;

	// The program-wide services that the system hands to screens, menus and
	// overlays once it has built them. Every member is owned elsewhere (the
	// players are shared with their other holders); the system fills the
	// record at start-up and deletes it at shutdown, after everything that
	// kept a pointer to it. Members stay null where a program (or a test)
	// has no such service.
	class SystemComponents
	{
	public:
		SystemComponents() = default;
		SystemComponents(const SystemComponents&) = default;
		SystemComponents& operator=(const SystemComponents&) = default;
		virtual ~SystemComponents() = default;

		// The fonts by name (text layout, labels).
		FontSet* fonts = nullptr;
		// The game's profiles and save games; the framework only hands it on.
		GameSession* gameSession = nullptr;
		IInputHandler* inputHandler = nullptr;
		// The sprite set shared by the screens, when the program has one.
		SpriteSet* spriteSet = nullptr;
		std::shared_ptr<ISoundPlayer> soundPlayer;
		// The music and the second, independent music player (for a piece
		// over the first, as a cutscene's).
		std::shared_ptr<IMusicPlayer> musicPlayer;
		std::shared_ptr<IMusicPlayer> secondMusicPlayer;
		// Only held and handed on to the game's screens.
		std::shared_ptr<IRumblePlayer> rumblePlayer;
		// The asset cache; its texture cache is what text layout draws from.
		AssetHandler* assetHandler = nullptr;
		// The system's own services for widgets (its notifications and overlays).
		MenuComponents* menuComponents = nullptr;
		// The font "debug_small" of the font set, which must exist.
		Font* defaultFont = nullptr;
	};
}
