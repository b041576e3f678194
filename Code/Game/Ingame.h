#pragma once

#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Common/System/Core/SystemStates.h"
#include "Game/Core/GameEvents.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Asset;
	class EnvironmentFader;
	class Game;
	class LoadingMenu;
	class Persistent;
	class Snapshot;
	class SystemComponents;

	// The system state that plays the game. It keeps the persistent state
	// from level to level, builds a new game object on the worker thread for
	// every level entry while the loading menu covers the screen, forwards
	// input, steps and drawing to the game object while a level is played,
	// and handles the game-wide requests (level changes, saves, checkpoints,
	// snapshot reloads, new games, revival, leaving).
	//
	// Everything but the load job runs on the main thread. While the job runs
	// the main thread touches neither the game object nor the persistent
	// state: the game is not loaded, so only the loading menu is updated and
	// drawn. A load job that fails clears the level-loading flag and hands its
	// error to the worker's report, which the system turns into its fatal
	// error; the loading screen never stays for good.
	class Ingame : public StateSurface
	{
	public:
		enum ScreenState : std::int32_t
		{
			Playing = 0,
			LoadingScreen = 2,
		};
		// The loading menu's closing time and the game's fade-in from black.
		static constexpr float ClosingTime = 0.15f;
		static constexpr float FadeTime = 0.25f;

		// postDefinitionLoad queues the loading of the game's definitions; it
		// runs before the first load job is queued.
		Ingame(SystemRequestSink sink, SystemComponents* components, const std::function<void()>& postDefinitionLoad);
		~Ingame() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& update) override;
		void FrameUpdate(DrawContext& frame) override;
		void Draw(DrawContext& context) override;

		const SystemRequestSink& GetSink() const { return sink_; }
		SystemComponents* GetComponents() const { return components_; }
		// Null while a level loads.
		Game* GetGame() const { return game_.get(); }
		const std::shared_ptr<Persistent>& GetPersistent() const { return persistent_; }
		LoadingMenu& GetLoadingMenu() const { return *loadingMenu_; }
		EnvironmentFader& GetEnvironmentFader() const { return *environmentFader_; }
		bool IsLoaded() const { return loaded_; }
		std::int32_t GetScreenState() const { return screenState_; }
		bool IsQuitting() const { return quitting_; }
		bool IsReloadPending() const { return reloadPending_; }
		bool IsSaveWhenSafe() const { return saveWhenSafe_; }
		bool IsFocusLost() const { return focusLost_; }
		bool IsPausedForFocus() const { return pausedForFocus_; }
		const std::string& GetDestinationLevel() const { return destinationLevel_; }
		bool GetDelayLoadingScreen() const { return delayLoadingScreen_; }
		std::int32_t GetEntryReason() const { return entryReason_; }
		// Seconds since the game's fade-in from black began.
		float GetFadeElapsed() const { return fadeElapsed_; }
		// How many loads have started.
		std::int32_t GetLoadCount() const { return loadCount_; }

	private:
		void StartLoading();
		// The worker's part of a load.
		void LoadJob();
		void LoadDone();
		void Reset();
		// No save game and no checkpoint is made of a dead player: not during
		// the death sequence, whose penalty is still to come, nor after it
		// until the revival has loaded a level.
		bool IsPlayerDead() const;

		void OnChangeLevel(const GameEvents::ChangeLevelRequestParameters& parameters);
		void OnLoadSnapshot(const std::string& fileName);
		void OnNewGame(const mapped_const_string_ref& outset);
		void OnStoreLevelState();
		void OnSaveGame();
		void OnCheckpoint();
		void OnReloadLevel();
		void OnPlayerDied();
		void OnQuitToMenu();
		void OnImportantAction();
		void OnGameCompleted();
		void OnFocusLost();
		void OnFocusGained();
		void SaveWhenSafe();
		void ChangeLevel(mapped_const_string_ref level, mapped_const_string_ref entity, std::int32_t reason);

		SystemRequestSink sink_;
		SystemComponents* components_;
		std::vector<EventConnection> connections_;
		bool focusLost_ = false;
		bool pausedForFocus_ = false;
		std::unique_ptr<EnvironmentFader> environmentFader_;
		std::unique_ptr<Game> game_;
		std::shared_ptr<Persistent> persistent_;
		std::shared_ptr<LoadingMenu> loadingMenu_;
		// The current level's asset set ("AssetSet" of its definition):
		// holding it keeps the pictures its entities look up as they come,
		// which are never loaded on their own.
		std::shared_ptr<Asset> levelAssets_;
		float fadeElapsed_ = 0.0f;
		bool reloadPending_ = false;
		std::shared_ptr<Snapshot> snapshotToRestore_;
		std::string destinationLevel_;
		std::string destinationEntity_;
		bool delayLoadingScreen_ = false;
		std::int32_t entryReason_ = 0;
		mapped_const_string_ref newGameOutset_;
		bool saveWhenSafe_ = false;
		bool loaded_ = false;
		std::int32_t screenState_ = Playing;
		bool quitting_ = false;
		std::int32_t loadCount_ = 0;
	};
}
