/*
 * Runs play as a cycle of loading and playing around one Game object and the Persistent state that
 * outlives it. Requests for a level change, a new game, a snapshot, a reload or a revival do not
 * load at once: their handlers go through Reset, which sets reloadPending_, and then note what to
 * load. The next Update in the playing state calls StartLoading, which drops the old game and
 * queues LoadJob on a worker; LoadDone then sets loaded_ back on the main thread. loaded_ and
 * screenState_ together decide whether the game or the loading menu gets the updates and the
 * drawing. Saves and checkpoints go through events, with the level state stored before the save or
 * snapshot that is to contain it.
 */
#include "Game/Ingame.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/CellSystem.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/AssetSet.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/Timer.h"
#include "Common/System/Core/System.h"
#include "Common/System/SystemComponents.h"
#include "Common/System/SystemEvents.h"
#include "Common/Thread/WorkQueues.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/OutsetDefinition.h"
#include "Game/Game.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Snapshot.h"
#include "Game/State/Persistent.h"
#include "Game/UI/SaveNotification.h"
#include "Game/World/PatchHandler.h"
#include "Menus/LoadingMenu.h"
#include "Posix/Engine/FileHandler.h"

#include <cassert>
#include <exception>
#include <utility>

namespace vek
{
	namespace
	{
		// A checkpoint this soon after a snapshot restore keeps the restored one.
		constexpr float CheckpointAfterRestore = 0.5f;

		// Returns null for an empty name, so callers can pass an unset level or destination
		// straight in and need just one null test.
		const LevelDefinition* FindLevel(const mapped_const_string_ref& name)
		{
			if (name.empty())
				return nullptr;
			return DefinitionTable<LevelDefinition>::Instance().Find(name);
		}

		const Constants* CurrentConstants() { return Constants::Current; }

		// Only the first viewport counts, and without one the surface gets a default rectangle.
		iRect FirstViewRect()
		{
			const std::vector<Viewport>& views = GetViewports();
			if (views.empty())
				return iRect();
			return iRect{0, 0, views[0].pixelWidth, views[0].pixelHeight};
		}

		// The dirty test comes before the notification is pushed, so a start with unchanged
		// settings shows the player nothing.
		void SaveSettingsJob()
		{
			SettingsHandler* settings = SettingsHandler::Instance();
			if (!settings || !settings->IsDirty())
				return;
			const SaveNotificationPtr notice = MakeSettingsSaveNotification();
			Notifications::Push(notice);
			// A throwing write reports the failure too.
			SaveNotificationGuard outcome(notice);
			outcome.Report(settings->Save() ? SaveNotification::Done : SaveNotification::Failed);
		}
	}

	Ingame::Ingame(SystemRequestSink sink, SystemComponents* components, const std::function<void()>& postDefinitionLoad)
		: StateSurface(FirstViewRect()), sink_(std::move(sink)), components_(components)
	{
		// The handlers capture this, so the connections are kept in connections_, which the
		// destructor clears. Several handlers can be fired from inside the game's own update; for
		// that reason those that replace the level just record the request and leave game_ alive.
		connections_.push_back(
			GameEvents::LoadSnapshotEvent.Connect([this](const std::string& file) { OnLoadSnapshot(file); }));
		connections_.push_back(GameEvents::ChangeLevelRequestEvent.Connect(
			[this](const GameEvents::ChangeLevelRequestParameters& parameters) { OnChangeLevel(parameters); }));
		connections_.push_back(
			GameEvents::NewGameEvent.Connect([this](const mapped_const_string_ref& outset) { OnNewGame(outset); }));
		connections_.push_back(GameEvents::StoreLevelStateEvent.Connect([this] { OnStoreLevelState(); }));
		connections_.push_back(GameEvents::SaveGameEvent.Connect([this] { OnSaveGame(); }));
		connections_.push_back(GameEvents::CheckpointEvent.Connect([this] { OnCheckpoint(); }));
		connections_.push_back(GameEvents::ReloadLevelEvent.Connect([this] { OnReloadLevel(); }));
		connections_.push_back(GameEvents::DeathFinishedEvent.Connect([this] { OnPlayerDied(); }));
		connections_.push_back(GameEvents::QuitToMenuEvent.Connect([this] { OnQuitToMenu(); }));
		connections_.push_back(GameEvents::ImportantActionEvent.Connect([this] { OnImportantAction(); }));
		connections_.push_back(GameEvents::GameCompletedEvent.Connect([this] { OnGameCompleted(); }));

		// The fader drives the system's two music players as its decks.
		environmentFader_ = components_ ? std::make_unique<EnvironmentFader>(components_->musicPlayer.get(),
											  components_->secondMusicPlayer.get())
										: std::make_unique<EnvironmentFader>();
		// The menu and the fader have to exist before StartLoading below: Draw falls back to the
		// menu as long as loaded_ is false, and LoadJob passes the fader to the new Game.
		loadingMenu_ = std::make_shared<LoadingMenu>(components_);
		loadingMenu_->Init();

		WorkQueues::RunOnWorker(&SaveSettingsJob);
		if (components_ && components_->soundPlayer)
			WorkQueues::RunOnWorker(MakeLoadGroupJob(components_->soundPlayer, ""));
		if (postDefinitionLoad)
			postDefinitionLoad();
		AchievementSystem::ResetProfileCounters();
		StartLoading();

		if (SystemEvents* events = SystemEvents::Instance())
		{
			connections_.push_back(events->focusLost.Connect([this] { OnFocusLost(); }));
			connections_.push_back(events->focusGained.Connect([this] { OnFocusGained(); }));
		}
	}

	Ingame::~Ingame()
	{
		// The game goes before the patches are cleared, the same order as in StartLoading.
		game_.reset();
		PatchHandler::Clear();
		connections_.clear();
	}

	bool Ingame::HandleInput(UserInput& input)
	{
		// Stricter than the tests for drawing: input is also refused once leaving has been
		// requested and while the window lacks focus, although the game may still be drawn and
		// stepped then.
		if (!game_ || quitting_ || focusLost_ || !loaded_ || screenState_ != Playing)
			return false;
		return game_->HandleInput(input);
	}

	void Ingame::FrameUpdate(DrawContext& frame)
	{
		if (loaded_ && screenState_ == Playing && game_)
			game_->UpdateFrame(frame.frameTime, frame.interpolation, frame.quadBatch);
	}

	void Ingame::Draw(DrawContext& context)
	{
		// loaded_ is tested first on purpose. While it is false the worker may be assigning game_,
		// and the short circuit keeps this thread from reading the pointer.
		if (!loaded_ || screenState_ != Playing || !game_)
			loadingMenu_->Draw(context);
		else
			game_->Draw(context);
	}

	// Moves the screen state on, then steps either the loading menu or the game. With a fresh
	// start, Playing and not loaded shows the menu and switches to LoadingScreen in the same call.
	// Once loaded_ is set, the menu gets ClosingTime, 0.15, on its timer, and the first update
	// that finds the timer at zero or below returns to Playing and steps the game at once.
	void Ingame::Update(UpdateContext& update)
	{
		fadeElapsed_ += update.timeStep;
		environmentFader_->Update(update);

		for (;;)
		{
			if (screenState_ == Playing)
			{
				if (loaded_)
					break;
				loadingMenu_->Show("", delayLoadingScreen_);
				screenState_ = LoadingScreen;
				// Goes round again so that a load that has already finished starts closing the
				// menu in this same update.
				continue;
			}
			// The fadingOut test makes this happen once per closing; without it the timer would be
			// set back to 0.15 at every update and the menu would never close.
			if (loaded_ && !loadingMenu_->fadingOut)
			{
				loadingMenu_->fadingOut = true;
				loadingMenu_->timer = ClosingTime;
			}
			else if (loadingMenu_->fadingOut && loadingMenu_->timer <= 0.0f)
			{
				screenState_ = Playing;
				fadeElapsed_ = 0.0f;
			}
			break;
		}

		if (screenState_ != Playing)
		{
			loadingMenu_->Update(update.timeStep);
			return;
		}

		// Handled before the game is stepped, so the old Game is destroyed outside its own calls.
		// The screen state is still Playing here, and the next update sees loaded_ false and
		// brings up the menu.
		if (reloadPending_)
		{
			reloadPending_ = false;
			StartLoading();
			return;
		}
		game_->paused = pausedForFocus_;
		// The step is a copy, so a pause zeroes the time for the game alone and leaves the
		// caller's context untouched. The game is still updated while paused, and the fader above
		// has already had the real time step.
		UpdateContext step = update;
		if (game_->paused)
			step.timeStep = 0.0f;
		game_->Update(step);
		SaveWhenSafe();
	}

	// Carries out the save that OnImportantAction asked for. It runs after every game step and
	// keeps the request pending while a conversation is running or the level does not allow such
	// saves, so several important actions before a safe moment end in one save.
	void Ingame::SaveWhenSafe()
	{
		if (!saveWhenSafe_ || !game_)
			return;
		const LevelDefinition* level = FindLevel(persistent_->level);
		if (!level || !level->saveOnImportantActions ||
			game_->GetSimulators().GetConversationSimulator().IsConversationRunning())
			return;
		// Has to be set before the save is fired so that the flag is in the saved state;
		// OnSaveGame clears it again after writing. The level state is stored first because the
		// save writes persistent_ as it stands.
		persistent_->useSavedPosition = true;
		// The player's position and facing join the saved position once the
		// player entity carries them.
		GameEvents::StoreLevelStateEvent.Fire();
		GameEvents::SaveGameEvent.Fire();
		saveWhenSafe_ = false;
	}

	// Main-thread half of a load. loaded_ drops first, which turns input, frame updates and
	// drawing away from the game before it is destroyed and before the worker starts to build the
	// next one.
	void Ingame::StartLoading()
	{
		loaded_ = false;
		game_.reset();
		PatchHandler::Clear();
		// Kept across the load only for a next level of the same set; the
		// flush below then drops what it alone held.
		if (levelAssets_)
		{
			const LevelDefinition* next = nullptr;
			// Predicts the level LoadJob will enter: the requested destination, or the current
			// level on a plain reload. For a new game the level is not known until its outset is
			// applied, so next stays null and the set is released.
			if (persistent_ && newGameOutset_.empty())
				next = FindLevel(destinationLevel_.empty() ? persistent_->level
														   : InternString(destinationLevel_.c_str()));
			if (!next || next->assetSet != levelAssets_->GetName())
				levelAssets_.reset();
		}
		if (components_ && components_->assetHandler)
			components_->assetHandler->Flush(0);
		++loadCount_;
		System::SetBackgroundLoading(true);
		WorkQueues::RunOnWorker([this] {
			try
			{
				LoadJob();
			}
			catch (...)
			{
				// The worker reports the error to the system, which halts;
				// the screens no longer wait for this load.
				WorkQueues::RunOnMainThread([] { System::SetBackgroundLoading(false); });
				throw;
			}
			// Queued only when LoadJob has returned normally, so LoadDone finds a finished game;
			// after an exception loaded_ stays false.
			WorkQueues::RunOnMainThread([this] { LoadDone(); });
		});
	}

	// Settles the persistent state first, then the level and its assets, then builds the Game. The
	// state comes from the first source that applies: a requested outset, the state already in
	// memory, the valid save of the current profile, or the start outset.
	void Ingame::LoadJob()
	{
		assert(components_);
		GameSession* session = components_ ? components_->gameSession : nullptr;
		SaveSlotSummary summary;
		std::int32_t profile = 0;
		if (session)
		{
			if (!session->AreProfilesScanned())
				session->ScanProfiles();
			profile = session->GetCurrentProfile();
			summary = session->GetSlotSummary(profile);
		}
		// A zero here counts as unset and is replaced by a random number, or by 1 when there is no
		// generator. This happens before the header is copied into a new persistent state below.
		if (summary.header.headerWordB == 0)
		{
			Random* random = GetGlobalRandom();
			summary.header.headerWordB = static_cast<std::int32_t>(random ? random->Next() : 1u);
		}

		const Constants* constants = CurrentConstants();
		const auto startNewGame = [&](const mapped_const_string_ref& outset) {
			persistent_ = std::make_shared<Persistent>();
			persistent_->header = summary.header;
			// The slot is read back further down only when its header has isNewGame false, so a
			// game that has begun must not carry the flag into its save.
			persistent_->header.isNewGame = false;
			// Looked up before anything is applied: a name without a record
			// leaves the fresh state as it is rather than half an outset.
			if (const OutsetDefinition* definition = DefinitionTable<OutsetDefinition>::Instance().Find(outset))
				persistent_->ApplyOutset(*definition);
			else
				VEK_LOG_ERROR("Unknown outset '" << outset << "': the new game starts without its content");
			// The start outset's first entry never writes a save.
			if (constants && outset == constants->startOutset)
				persistent_->skipEntrySave = true;
		};

		bool newGame = false;
		bool readSave = false;
		if (!newGameOutset_.empty())
		{
			startNewGame(newGameOutset_);
			// Used up here, otherwise the following load would start the new game again instead of
			// keeping persistent_.
			newGameOutset_ = mapped_const_string_ref();
			newGame = true;
		}
		else if (persistent_)
			persistent_->CompressLevelData();
		else if (!summary.header.isNewGame && summary.state == SaveSlotState::Valid && session)
		{
			persistent_ = std::make_shared<Persistent>();
			persistent_->header = summary.header;
			if (!session->LoadProfile(profile, *persistent_))
			{
				persistent_.reset();
				VEK_LOG_FATAL("Could not load save game " << summary.fileName
					<< ". Please restart your game and try again. If the problem persists, contact support.");
			}
			readSave = true;
		}
		else
		{
			startNewGame(constants ? constants->startOutset : mapped_const_string_ref());
			newGame = true;
		}

		// Overrides the level of whichever state was chosen above. The names are cleared after
		// use, so a later load without a new destination stays in persistent_->level.
		if (!destinationLevel_.empty())
		{
			persistent_->level = InternString(destinationLevel_.c_str());
			persistent_->entrance = InternString(destinationEntity_.c_str());
			destinationLevel_.clear();
			destinationEntity_.clear();
		}
		// Fetched before the Game is built, so the set is already held when the level's entities
		// look for their pictures. If StartLoading kept the same set, the old reference is held
		// until the new one replaces it.
		if (const LevelDefinition* level = FindLevel(persistent_->level);
			level && !level->assetSet.empty() && components_ && components_->assetHandler)
			levelAssets_ = components_->assetHandler->Get<AssetSet>(level->assetSet);

		std::shared_ptr<Snapshot> snapshot = snapshotToRestore_ && snapshotToRestore_->HasData() ? snapshotToRestore_
																							   : nullptr;
		if (snapshot)
		{
			// Only corrupt snapshot data is recovered from. The exception leaves game_ null, so
			// the ordinary construction below takes over, and clearing snapshot makes the entry
			// count as an ordinary one further down. Other exceptions travel on to the handler in
			// StartLoading.
			try
			{
				game_ = std::make_unique<Game>(*components_, *environmentFader_, persistent_, false, snapshot);
			}
			catch (const InputArchive::CorruptData&)
			{
				// The restore reads into a scratch state first, so the level is
				// built fresh from what the profile holds.
				VEK_LOG_ERROR("Failed to load snapshot");
				snapshot.reset();
				snapshotToRestore_.reset();
			}
		}
		if (!game_)
			game_ = std::make_unique<Game>(*components_, *environmentFader_, persistent_, readSave, nullptr);
		// On this worker, not in the frames: room in the component tables,
		// the cells and the object pools for the entities the level spawns as it
		// plays.
		LevelState& levelState = game_->GetWorld().levelState;
		levelState.entitySystem.ReserveRoom();
		if (levelState.cellSystem)
			levelState.cellSystem->ReserveRoom();
		PooledObjectThreadSafe::ReserveRoom();
		// A restored snapshot outranks the rest: after a death with a checkpoint the entry is
		// LoadCheckpoint. A new game or a save just read gives LoadSavegame, and a change between
		// levels passes on the reason noted by OnChangeLevel.
		std::int32_t& entryKind = game_->GetWorld().levelState.entryKind;
		if (snapshot)
			entryKind = std::int32_t(LevelEntryReason::LoadCheckpoint);
		else if (newGame || readSave)
			entryKind = std::int32_t(LevelEntryReason::LoadSavegame);
		else
			entryKind = entryReason_;
	}

	// Runs on the main thread after the worker has finished with game_ and persistent_. Setting
	// timeInLevel to zero starts the period that OnCheckpoint compares with
	// CheckpointAfterRestore.
	void Ingame::LoadDone()
	{
		System::SetBackgroundLoading(false);
		loaded_ = true;
		game_->OnLevelEntered();
		persistent_->timeInLevel = 0.0f;
		fadeElapsed_ = 0.0f;
	}

	// Schedules a load and wipes what earlier requests had noted, so of two requests before the
	// next update the later one wins. Callers must set their own destination, outset or snapshot
	// after this call, or it would be erased. With nothing set afterwards it means a reload of the
	// current level.
	void Ingame::Reset()
	{
		reloadPending_ = true;
		snapshotToRestore_.reset();
		delayLoadingScreen_ = false;
		destinationLevel_.clear();
		destinationEntity_.clear();
		newGameOutset_ = mapped_const_string_ref();
		// A plain reload keeps the way the level was first entered; OnChangeLevel overwrites this
		// with its own reason.
		if (game_)
			entryReason_ = game_->GetWorld().levelState.entryKind;
	}

	bool Ingame::IsPlayerDead() const
	{
		return game_ && game_->GetSimulators().GetPlayerSimulator().IsPlayerDead();
	}

	void Ingame::OnChangeLevel(const GameEvents::ChangeLevelRequestParameters& parameters)
	{
		// persistent_->level still names the level being left, since LoadJob puts the destination
		// in later. The refill and the isFresh mark below therefore apply to the old level.
		const LevelDefinition* current = persistent_ ? FindLevel(persistent_->level) : nullptr;
		if (current && current->isSafeZone && game_)
		{
			game_->GetSimulators().GetPlayerSimulator().RefillWater();
			game_->GetSimulators().GetPlayerSimulator().RefillHealth();
		}
		if (persistent_)
			if (PersistentLevelData* data = persistent_->FindLevelData(persistent_->level.ToStdString()))
				data->isFresh = false;
		Reset();
		destinationLevel_ = parameters.level.ToStdString();
		destinationEntity_ = parameters.entity.ToStdString();
		delayLoadingScreen_ = parameters.delayLoadingScreen;
		entryReason_ = parameters.reason;

		if (const LevelDefinition* destination = FindLevel(parameters.level))
		{
			environmentFader_->SetMusicCue(destination->musicCue);
			environmentFader_->SetNoLightCue(destination->musicNoLightCue);
			environmentFader_->SetAlarm(false);
			// The no-light state survives only a move from one dark level to another; if either
			// side is not dark or the current level is unknown, it is switched off.
			if (!(destination->isDark && current && current->isDark))
				environmentFader_->SetNoLight(false);
			environmentFader_->Reset();
		}
	}

	// The file is checked and read before Reset, so a missing or unreadable snapshot leaves the
	// running game and any pending request as they were.
	void Ingame::OnLoadSnapshot(const std::string& fileName)
	{
		VEK_LOG_INFO("Received request to reload from snapshot");
		if (!FileHandler::FileExists(FileHandler::RootPath::SaveData, fileName))
		{
			VEK_LOG_ERROR("Snapshot does not exist");
			return;
		}
		auto snapshot = std::make_shared<Snapshot>();
		if (!snapshot->ReadFromFile(fileName))
		{
			VEK_LOG_ERROR("Failed to load snapshot");
			return;
		}
		Reset();
		snapshotToRestore_ = snapshot;
	}

	void Ingame::OnNewGame(const mapped_const_string_ref& outset)
	{
		Reset();
		newGameOutset_ = outset;
	}

	void Ingame::OnStoreLevelState()
	{
		if (game_)
			game_->StoreLevelState();
	}

	void Ingame::OnSaveGame()
	{
		if (!persistent_)
			return;
		// Returning here also leaves useSavedPosition and timeSinceSave alone, as nothing was
		// written.
		if (IsPlayerDead())
		{
			VEK_LOG_INFO("Skipped creating savegame; player is dead.");
			return;
		}
		PersistentHeader& header = persistent_->header;
		header.secretsTotal = persistent_->GetTotalSecretsFound();
		// Goods still held and lifetimeMoney are added: a stock worth 300 and a lifetimeMoney of
		// 1200 give a netWorth of 1500. The header is filled in before the save so that the slot's
		// summary matches the state written with it.
		header.netWorth = persistent_->resourceInventory.GetTotalValue() + persistent_->lifetimeMoney;
		header.money = persistent_->money;
		header.cogs = persistent_->cogs;
		header.collectibleCount = static_cast<std::int32_t>(persistent_->collectibles.entries.size());
		if (GameSession* session = components_ ? components_->gameSession : nullptr)
			if (session->Save(session->GetCurrentProfile(), *persistent_))
				persistent_->timeSinceSave = 0.0f;
		// Cleared whether or not the save succeeded, so the position applies to this one save and
		// a later ordinary save does not inherit it.
		persistent_->useSavedPosition = false;
	}

	void Ingame::OnCheckpoint()
	{
		if (!game_)
			return;
		// With the limit of 0.5, a checkpoint at 0.3 seconds after a restore is skipped and one at
		// exactly 0.5 is made. Levels entered without a snapshot have no such wait.
		if (game_->restoredFromSnapshot && persistent_->timeInLevel < CheckpointAfterRestore)
		{
			VEK_LOG_INFO("Skipped creating checkpoint");
			return;
		}
		if (IsPlayerDead())
		{
			VEK_LOG_INFO("Skipped creating checkpoint; player is dead.");
			return;
		}
		const Timer timer;
		GameEvents::StoreLevelStateEvent.Fire();
		GameWorld& world = game_->GetWorld();
		// A new object is made each time instead of refilling the old one, so a snapshot that
		// snapshotToRestore_ still shares is not changed.
		world.checkpointSnapshot = std::make_shared<Snapshot>();
		world.checkpointSnapshot->TakeCheckpoint(world, game_->GetSimulators());
		VEK_LOG_INFO("Saved checkpoint in " << timer);
	}

	// Stores the level first because the reload builds the new Game from persistent_, and progress
	// not stored there would be lost with the old one.
	void Ingame::OnReloadLevel()
	{
		if (game_)
			game_->StoreLevelState();
		Reset();
	}

	void Ingame::ChangeLevel(mapped_const_string_ref level, mapped_const_string_ref entity, std::int32_t reason)
	{
		// Must come before the request: OnChangeLevel marks the data of the level being left as no
		// longer fresh, and that data should be up to date by then.
		GameEvents::StoreLevelStateEvent.Fire();
		GameEvents::ChangeLevelRequestParameters parameters;
		parameters.level = level;
		parameters.entity = entity;
		parameters.delayLoadingScreen = false;
		parameters.reason = reason;
		GameEvents::ChangeLevelRequestEvent.Fire(parameters);
	}

	// Counts the death, then picks the first way back that exists: the level's own teleport
	// target, the checkpoint of this world, or restartLevel. A level with a teleport target
	// therefore ignores its checkpoint.
	void Ingame::OnPlayerDied()
	{
		if (!persistent_)
			return;
		++persistent_->header.deaths;
		const LevelDefinition* level = FindLevel(persistent_->level);
		if (level && !level->onDeathTeleportLevel.empty())
		{
			ChangeLevel(level->onDeathTeleportLevel, level->onDeathTeleportEntity,
				std::int32_t(LevelEntryReason::DeathRevive));
			return;
		}
		if (game_ && game_->GetWorld().checkpointSnapshot && game_->GetWorld().checkpointSnapshot->HasData())
		{
			// The snapshot belongs to the world that StartLoading will destroy, so a shared
			// reference is taken to keep it alive until LoadJob restores it. Unlike the two level
			// changes, this path does not store the level state.
			const std::shared_ptr<Snapshot> checkpoint = game_->GetWorld().checkpointSnapshot;
			Reset();
			snapshotToRestore_ = checkpoint;
			return;
		}
		ChangeLevel(persistent_->restartLevel, mapped_const_string_ref(), std::int32_t(LevelEntryReason::DeathRevive));
	}

	void Ingame::OnQuitToMenu()
	{
		// Stays set from here on, so HandleInput passes nothing more to the game while the state
		// change is under way.
		quitting_ = true;
		if (sink_)
			sink_({SystemRequest::SYSTEM_SET_STATE, 3});
	}

	// Notes the wish only; SaveWhenSafe writes the save after a game step.
	void Ingame::OnImportantAction()
	{
		const LevelDefinition* level = persistent_ ? FindLevel(persistent_->level) : nullptr;
		if (level && level->saveOnImportantActions)
			saveWhenSafe_ = true;
	}

	void Ingame::OnGameCompleted()
	{
		quitting_ = true;
		if (SettingsHandler* settings = SettingsHandler::Instance())
			settings->Set("Menus.EndGame", Variant(std::int32_t(1)));
		if (sink_)
			sink_({SystemRequest::SYSTEM_SET_STATE, 3});
	}

	// Losing focus blocks input in every case, but the game pauses only if both the framework
	// constants and the player's setting allow it. A missing definition or settings handler means
	// no pause.
	void Ingame::OnFocusLost()
	{
		focusLost_ = true;
		const FrameworkConstants* constants =
			DefinitionTable<FrameworkConstants>::Instance().Find(InternString("default"));
		const SettingsHandler* settings = SettingsHandler::Instance();
		pausedForFocus_ =
			constants && constants->allowLostFocusPause && settings && settings->GetBool("Game.LostFocusPause");
	}

	void Ingame::OnFocusGained()
	{
		focusLost_ = false;
		pausedForFocus_ = false;
	}
}
