#pragma once

#include "Common/System/Core/SystemStates.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vek
{
	class AssetHandler;
	class CommonPrimitiveBatch;
	class IIndicator;
	class IMusicPlayer;
	class MenuComponents;
	class GameSession;
	class GenericBatch;
	class ISoundPlayer;
	class SystemComponents;
	struct UpdateContext;
	struct Viewport;

	// What the game adds to the system. The framework never sees the game's
	// code: the game (or the program that links it) fills these before
	// System::Init. An empty hook does nothing. The game's settings come
	// through SettingsHandler::SetDefinitionsHook instead.
	struct GameHooks
	{
		// The build's four numbers, the "Version" setting's text.
		std::array<std::int32_t, 4> version{};
		// Declares the game's debug switches, after the system's.
		std::function<void()> declareGameDebugSwitches;
		// Adds the game's definition tables, before the framework's.
		std::function<void()> registerGameDefinitionTables;
		// The game's widget kinds, asset kinds and screen factories
		// (System::RegisterScreenFactory), before the services start.
		std::function<void()> registerGameTypes;
		// The game's asset kinds, once the cache exists and holds the
		// framework's.
		std::function<void(AssetHandler& assets)> registerGameAssetTypes;
		// The profile and save-game manager, the first service made; null
		// when the game has none.
		std::function<std::shared_ptr<GameSession>()> createGameSession;
		// Once the services run: the sink to keep for requests, and the
		// services.
		std::function<void(SystemRequestSink sink, SystemComponents& components)> startGame;
		// First in every update that is not halted.
		std::function<void()> updateGame;
		// Frees the game's services at shutdown.
		std::function<void()> releaseGame;
	};

	// The sound set-up. Without hooks there is no sound player and no music
	// player: whatever plays sounds or music finds none and stays silent.
	struct AudioHooks
	{
		// Loads the sound cues, makes the sound player (returned) and fills
		// the two music-player slots.
		std::function<std::shared_ptr<ISoundPlayer>(
			std::shared_ptr<IMusicPlayer>& musicPlayer, std::shared_ptr<IMusicPlayer>& secondMusicPlayer)>
			initAudio;
		// Every update that is not halted: the player, then the music.
		std::function<void(UpdateContext& update)> updateAudio;
		// After the system let go of the players.
		std::function<void()> shutdownAudio;
	};

	// The user interface's part of the start-up: the widget kinds by name,
	// and the button glyphs that text markup places inline. The system wraps
	// createIndicator as the text layout's indicator factory, keeps what it
	// makes by weak reference and updates the live ones every step.
	struct UserInterfaceHooks
	{
		std::function<void()> registerWidgetFactories;
		// The glyph of a name, at most the height tall (no limit at 0 or less).
		std::function<std::shared_ptr<IIndicator>(const std::string& name, std::int32_t height)> createIndicator;
		std::function<void(IIndicator& indicator, UpdateContext& update)> updateIndicator;
		// The services the glyphs are made with; null at shutdown.
		std::function<void(MenuComponents* components)> bindIndicatorComponents;
	};

	// The batches every view is drawn with. Common code knows them only by
	// their common halves; the platform makes the real ones (a quad batch of
	// 8192 quads and a primitive batch) and sets their projection for a view
	// (orthographic over the view's rectangle, depth -1024 to 1024, y down).
	// Tests hand in recording batches.
	struct BatchHooks
	{
		std::function<std::unique_ptr<GenericBatch>()> createQuadBatch;
		std::function<std::unique_ptr<CommonPrimitiveBatch>()> createPrimitiveBatch;
		std::function<void(GenericBatch& quads, CommonPrimitiveBatch& primitives, const Viewport& viewport)>
			setProjection;
	};
}
