/*
 * Starts, steps, draws and tears down the program's shared services, all through one Core object
 * that the free functions reach with GetCore. Hooks are set first; then come InitBase, Init, an
 * Update and Draw per frame, Deinit and DeinitBase. Init builds the services in dependency order
 * and hands them to the game as SystemComponents, and Deinit releases them in an order of its own.
 * A FatalError from start-up or from the active screen ends in Fail, which sets the halted flag:
 * from then on the screen gets no input, updates or drawing, while notifications go on.
 */
#include "Common/System/Core/System.h"

#include "Common/Audio/IMusicPlayer.h"
#include "Common/Audio/IRumblePlayer.h"
#include "Common/Audio/ISoundPlayer.h"
#include "Common/Definitions/AchievementDefinition.h"
#include "Common/Definitions/DefinitionTables.h"
#include "Common/Definitions/TextItemDefinition.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/AssetSet.h"
#include "Common/Engine/Data/LeaderboardSystem.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Engine/Overlay/PerfOverlay.h"
#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/IInputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/Timer.h"
#include "Common/System/Core/ErrorState.h"
#include "Common/System/Core/PlatformComponents.h"
#include "Common/System/SystemComponents.h"
#include "Common/System/SystemEvents.h"
#include "Common/System/SystemSwitches.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Common/UserInterface/Indicator.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuTools.h"
#include "Common/UserInterface/TextIndicator.h"
#include "Posix/Engine/FileHandler.h"
#include "Posix/System/LocalTime.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <utility>

namespace vek::System
{
	namespace
	{
		// The widget library's own types and glyphs; tests replace them.
		UserInterfaceHooks BuiltInUserInterfaceHooks()
		{
			UserInterfaceHooks hooks;
			hooks.registerWidgetFactories = &MenuTools::RegisterWidgetFactories;
			hooks.createIndicator = &CreateTextIndicator;
			// Indicators of another type than Indicator fail the cast and are left without an
			// update.
			hooks.updateIndicator = [](IIndicator& indicator, UpdateContext& update) {
				if (auto* glyphs = dynamic_cast<Indicator*>(&indicator))
					glyphs->Update(update.timeStep);
			};
			hooks.bindIndicatorComponents = &SetTextIndicatorComponents;
			return hooks;
		}

		// The state behind the functions of this namespace. Deinit leaves the hooks in place, so a
		// second Init works with the same ones.
		struct Core
		{
			std::function<void(const std::string&)> fatalErrorCallback;
			GameHooks game;
			AudioHooks audio;
			BatchHooks batches;
			UserInterfaceHooks userInterface = BuiltInUserInterfaceHooks();
			std::function<void(DebugTextSink)> setDebugTextSink;

			bool halted = false;
			double totalTime = 0.0;
			InputFlavor inputFlavor = InputFlavor_MouseAndKeyboard;
			bool backgroundLoading = false;
			// 0 means that the real processor count is asked for.
			std::uint32_t processorCountOverride = 0;
			std::function<void(double)> sleep;

			// The log is only the system's to delete when the system made it.
			std::unique_ptr<LogHandler> log;
			std::unique_ptr<SystemEvents> events;
			std::unique_ptr<SettingsHandler> settings;
			bool settingsInitialised = false;

			std::shared_ptr<PlatformComponents> platform;
			EventConnection inputConnection;
			std::shared_ptr<GameSession> gameSession;
			std::unique_ptr<AssetHandler> assets;
			std::shared_ptr<ISoundPlayer> soundPlayer;
			std::shared_ptr<IMusicPlayer> musicPlayer;
			std::shared_ptr<IMusicPlayer> secondMusicPlayer;
			std::unique_ptr<GenericBatch> quadBatch;
			std::unique_ptr<CommonPrimitiveBatch> primitiveBatch;
			std::unique_ptr<FontSet> fonts;
			std::unique_ptr<SystemComponents> components;
			std::unique_ptr<LocalizationHandler> localization;
			std::unique_ptr<Random> random;
			bool perfOverlayStarted = false;

			// Weak, so that tracking an indicator does not keep it alive after its text has let go
			// of it.
			std::vector<std::weak_ptr<IIndicator>> indicators;
			// Holding the textures here keeps them loaded; DeinitSystems clears the list before
			// Deinit deletes the asset handler.
			std::vector<Texture> preloadedTextures;
			std::vector<std::string> achievementLines;
		};

		// Made on first use, which lets the platform set hooks before InitBase has run.
		Core& GetCore()
		{
			static Core core;
			return core;
		}

		// The front end's services outlive the system: widgets that a static
		// keeps may still point at them, so they go when the process ends.
		std::unique_ptr<MenuComponents>& MenuComponentsOwner()
		{
			static std::unique_ptr<MenuComponents> owner;
			return owner;
		}

		// A FatalError was logged where it was thrown; here it only halts.
		template <class Operation>
		void Guarded(Operation&& operation)
		{
			try
			{
				// Other exception types, such as std::runtime_error, are not caught here and go on
				// to the caller.
				operation();
			}
			catch (const FatalError& error)
			{
				Fail(error.what());
			}
		}

		// Holds a write through a null address out of the optimiser's and the
		// sanitizers' sight, so that it reaches the fault handler as a real one.
		volatile std::uintptr_t crashAddress = 0;

		__attribute__((no_sanitize("undefined"))) void WriteThroughNull()
		{
			*reinterpret_cast<volatile int*>(crashAddress) = 0;
		}

		void ForwardInput(UserInput& input)
		{
			Core& core = GetCore();
			// Noted before the early return, so GetInputFlavor stays current even while halted or
			// without a screen.
			core.inputFlavor = input.flavor;
			StateSurface* screen = GetActiveScreen();
			if (core.halted || screen == nullptr)
				return;
			Guarded([&] { screen->HandleInput(input); });
		}

		// Gives up time when there is one processor and the worker has something to do. During
		// background loading that is 1/61 s, about 16 ms per update; otherwise the sleep is called
		// with 0 seconds.
		void YieldToWorker()
		{
			Core& core = GetCore();
			const std::uint32_t processors =
				core.processorCountOverride != 0 ? core.processorCountOverride : Thread::GetProcessorCount();
			const ThreadedWorkQueue* worker = WorkQueues::GetThreadedQueue();
			if (processors >= 2 || worker == nullptr || !worker->HasPendingWork())
				return;
			// One processor: the worker only runs when this thread lets it.
			const double seconds = core.backgroundLoading ? 1.0 / 61.0 : 0.0;
			if (core.sleep)
				core.sleep(seconds);
			else
				Thread::Sleep(seconds);
		}

		// The null result covers the time before CreateViewDebugDraws and after
		// DestroyViewDebugDraws, when there is no view to return a reference to.
		DebugDraw* FindLastViewDebugDraw()
		{
			return CountViewDebugDraws() != 0 ? &GetViewDebugDraw() : nullptr;
		}

		// Rebuilds the whole list, one line per achievement after the title. A locked one with
		// counter value 3 of 10 reads "* name [3/10]"; once unlocked with value 12 it reads "name
		// >GOT< [10/10]".
		void ComposeAchievementLines()
		{
			std::vector<std::string>& lines = GetCore().achievementLines;
			lines.clear();
			lines.push_back("-Achievements-");
			const AchievementSystem::AchievementStates& states = AchievementSystem::GetAchievementStates();
			for (const AchievementDefinition& achievement : DefinitionTable<AchievementDefinition>::Instance())
			{
				const auto state = states.find(achievement.name);
				// An achievement with no stored state counts as locked.
				const bool unlocked = state != states.end() && state->second.unlocked;
				std::ostringstream counters;
				bool progress = false;
				for (const AchievementDefinition::CounterTarget& counter : achievement.counters)
				{
					const std::int32_t value = AchievementSystem::GetCounterState(counter.counter.c_str()).value;
					progress = progress || value > 0;
					// The shown value is cut to the target, so 12 of 10 appears as 10/10.
					counters << " [" << std::min(value, counter.target) << "/" << counter.target << "]";
				}
				std::string line = progress && !unlocked ? "* " : "";
				line += achievement.name.c_str();
				if (unlocked)
					line += " >GOT<";
				lines.push_back(line + counters.str());
			}
		}

		// The crash, clear and reset switches are one-shot: each is turned off before its action,
		// so that one request acts once. The achievement and frame rate switches are states, read
		// again on each update.
		void RunSwitchActions()
		{
			if (Switches::crash)
			{
				Switches::crash = false;
				WriteThroughNull();
			}
			if (Switches::clearDebugDraw)
			{
				Switches::clearDebugDraw = false;
				if (DebugDraw* draw = FindLastViewDebugDraw())
					draw->Clear();
				if (SystemEvents* events = SystemEvents::Instance())
					events->debugDrawCleared.Fire();
			}
			if (Switches::resetAchievements)
			{
				Switches::resetAchievements = false;
				AchievementSystem::ResetAll();
			}
			// When the switch goes off the last composed lines stay as they are; nothing here
			// clears them.
			if (Switches::showAchievements)
				ComposeAchievementLines();
			PerfOverlay::Get().SetShown(Switches::showFps);
		}

		void UpdateIndicators(UpdateContext& update)
		{
			Core& core = GetCore();
			bool anyAlive = false;
			for (const std::weak_ptr<IIndicator>& entry : core.indicators)
			{
				// The lock holds the indicator for the length of its update, even if its last
				// other owner lets go meanwhile.
				if (std::shared_ptr<IIndicator> indicator = entry.lock())
				{
					anyAlive = true;
					if (core.userInterface.updateIndicator)
						core.userInterface.updateIndicator(*indicator, update);
				}
			}
			// Expired entries stay until every one has: the list is short and
			// emptied in one go.
			if (!anyAlive)
				core.indicators.clear();
		}

		// Installed as FontLayout::CreateIndicator by InitSystems. Without a hook, or when the
		// hook makes nothing, the result is null and nothing is tracked.
		std::shared_ptr<IIndicator> CreateTrackedIndicator(const std::string& name, std::int32_t height)
		{
			Core& core = GetCore();
			if (!core.userInterface.createIndicator)
				return nullptr;
			std::shared_ptr<IIndicator> indicator = core.userInterface.createIndicator(name, height);
			if (indicator)
				core.indicators.push_back(indicator);
			return indicator;
		}

		// Needs core.settings to exist and the game hooks to be set, since the version comes from
		// them. The defaults are typed: Variant(false) holds the integer 0 and Variant(0.64f) a
		// float.
		void RegisterSettings()
		{
			SettingsHandler& settings = *GetCore().settings;
			const std::string version = FormatVersion(GetCore().game.version);
			settings.Register("Version", "The version number of this build.", Variant(version),
				SettingsHandler::Permanent, SettingsHandler::Internal);
			const SettingsHandler::Range share{0.0, 1.0};
			settings.Register("MusicVolume", "Normalized music volume. Range[0,1]. Example: \"0.6\".", Variant(0.64f),
				SettingsHandler::Persistent, SettingsHandler::Public, share);
			settings.Register("SoundVolume", "Normalized sound volume. Range[0,1]. Example: \"0.8\".", Variant(1.0f),
				SettingsHandler::Persistent, SettingsHandler::Public, share);
			settings.Register("Audio.Disabled", "Start without sound and music. Example: \"true\".", Variant(false),
				SettingsHandler::Persistent, SettingsHandler::Public, share);
			settings.Register("Audio.OutputDevice", "The OpenAL device to open first; empty for the default.",
				Variant(std::string()), SettingsHandler::Persistent, SettingsHandler::Public);
			settings.Register("Menus.EndGame", "", Variant(0), SettingsHandler::Temporary, SettingsHandler::Internal);
			settings.Register("Menus.TriggerMenu", "", Variant(std::string()), SettingsHandler::Temporary,
				SettingsHandler::Internal);
		}

		// Has to run before the fonts and definition tables load, as those loads come after it in
		// InitSystems and the fonts go through this handler.
		void RegisterFrameworkAssetTypes(AssetHandler& assets)
		{
			assets.RegisterAssetType<AssetSet>("AssetSet");
			RegisterFontAsset(assets);
			RegisterSpriteManagerAssetType(assets);
			RegisterRigidCharacterAssetType(assets);
			RegisterParticleDefinitionTableAssetType(assets);
		}
	}

	std::string FormatVersion(const std::array<std::int32_t, 4>& version)
	{
		Format format("%1%.%2%.%3%.%4%");
		format % version[0] % version[1] % version[2] % version[3];
		return format.str();
	}

	void SetFatalErrorCallback(std::function<void(const std::string& message)> callback)
	{
		GetCore().fatalErrorCallback = std::move(callback);
	}

	// Set these before Init: the start-up hooks are called during it and are not called again for
	// a later change.
	void SetGameHooks(GameHooks hooks) { GetCore().game = std::move(hooks); }
	void SetAudioHooks(AudioHooks hooks) { GetCore().audio = std::move(hooks); }
	void SetBatchHooks(BatchHooks hooks) { GetCore().batches = std::move(hooks); }
	// Replaces the built-in set as a whole. A hook left empty is not filled from the built-in
	// ones; its call is skipped.
	void SetUserInterfaceHooks(UserInterfaceHooks hooks) { GetCore().userInterface = std::move(hooks); }

	void SetDebugTextSinkHook(std::function<void(DebugTextSink sink)> setSink)
	{
		GetCore().setDebugTextSink = std::move(setSink);
	}

	// The first step of start-up. The log comes before the rest because the following lines
	// already write to it, and the events must exist before GetEvents is called.
	void InitBase()
	{
		Core& core = GetCore();
		// A log that the platform (or a test) started first is kept.
		if (LogHandler::Instance() == nullptr)
		{
			core.log = std::make_unique<LogHandler>();
			LogHandler::SetInstance(core.log.get());
		}
		VEK_LOG_INFO("Log initialized.");
		Thread::Init();
		const FileTime now = GetSystemTimeAsFileTime();
		VEK_LOG_INFO("Date: " << FileHandler::FormatDate(now) << ", time: " << FileHandler::FormatTime(now));
		core.events = std::make_unique<SystemEvents>();
		SystemEvents::SetInstance(core.events.get());
	}

	// May be called ahead of InitSystems, which calls it again; the flag makes the second call do
	// nothing. The game's version must be set by then, because it is registered and compared here.
	void InitSettings()
	{
		Core& core = GetCore();
		if (core.settingsInitialised)
			return;
		core.settings = std::make_unique<SettingsHandler>();
		SettingsHandler::SetInstance(core.settings.get());
		RegisterSettings();
		// Runs after RegisterSettings and before Load, so the stored values are read when both the
		// built-in and the loaded definitions are there.
		core.settings->LoadSettingDefinitions();
		core.settings->Load();
		const std::string stored = core.settings->GetString("Version");
		const std::string current = FormatVersion(core.game.version);
		if (stored != current)
		{
			VEK_LOG_INFO("Settings files had old version " << stored << ", updating to " << current << ".");
			core.settings->Set("Version", Variant(current));
		}
		// Set last: if loading throws, the next call starts over with a new handler.
		core.settingsInitialised = true;
	}

	// Connects input, resets the clock and halted flag, registers types and screens, then builds
	// the services and starts the game. The registrations come first so that startGame finds the
	// widget and screen factories in place.
	void Init()
	{
		Core& core = GetCore();
		core.platform = PlatformComponents::Current;
		if (core.platform && core.platform->inputHandler)
			core.inputConnection = core.platform->inputHandler->GetInputEvent().Connect(&ForwardInput);

		// Must come before the guarded part below: run after it, it would wipe out the halted flag
		// of a failed start.
		Reset();

		if (core.userInterface.registerWidgetFactories)
			core.userInterface.registerWidgetFactories();
		if (core.game.registerGameTypes)
			core.game.registerGameTypes();
		// Only when the game made nothing of its own for the error state.
		if (!HasScreenFactory(SystemTransition::ErrorStateId))
			RegisterScreenFactory(SystemTransition::ErrorStateId,
				[](SystemRequestSink sink) { return std::make_unique<ErrorState>(std::move(sink)); });

		// A FatalError in InitSystems skips startGame as well and leaves the system halted, with
		// the services built so far still held until Deinit.
		Guarded([&] {
			InitSystems();
			if (core.game.startGame)
				core.game.startGame(MakeRequestSink(), *core.components);
		});
	}

	// Puts back the clock, the halted flag, the transition and the input flavor; services and
	// hooks are left alone.
	void Reset()
	{
		Core& core = GetCore();
		core.totalTime = 0.0;
		core.halted = false;
		ResetTransition();
		core.inputFlavor = InputFlavor_MouseAndKeyboard;
	}

	// Builds the services so that each finds what it uses: settings, asset handler and its types,
	// audio, batches, definition tables, fonts, then the components that refer to them. Moving a
	// step up can hand a later one a null pointer, as the components copy the pointers at that
	// moment.
	void InitSystems()
	{
		Core& core = GetCore();
		WorkQueues::Create();
		DeclareDebugSwitches(core.game.declareGameDebugSwitches);
		InitSettings();
		if (core.game.createGameSession)
			core.gameSession = core.game.createGameSession();

		core.assets = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
		RegisterFrameworkAssetTypes(*core.assets);
		if (core.game.registerGameAssetTypes)
			core.game.registerGameAssetTypes(*core.assets);

		// The sound player comes back as the result, while the two music players are passed in as
		// arguments. Without the hook the sound player keeps its null.
		if (core.audio.initAudio)
			core.soundPlayer = core.audio.initAudio(core.musicPlayer, core.secondMusicPlayer);
		Sprite::SetSoundPlayer(core.soundPlayer);

		if (core.batches.createQuadBatch)
			core.quadBatch = core.batches.createQuadBatch();
		if (core.batches.createPrimitiveBatch)
			core.primitiveBatch = core.batches.createPrimitiveBatch();

		{
			// The inner block ends the timer after the tables, so that the font loading is not
			// counted.
			ProfileTimer timer("Loading system definitions");
			// Within a group the game's tables load before the framework's.
			if (core.game.registerGameDefinitionTables)
				core.game.registerGameDefinitionTables();
			RegisterFrameworkDefinitionTables();
			DefinitionTableBase::LoadAll(0);
		}

		core.fonts = std::make_unique<FontSet>();
		core.fonts->Load("Fonts", *core.assets);

		// Fonts, session and asset handler are plain pointers to objects that Core owns; the audio
		// players are shared. Without a platform the input and rumble fields keep their defaults.
		core.components = std::make_unique<SystemComponents>();
		SystemComponents& components = *core.components;
		components.fonts = core.fonts.get();
		components.gameSession = core.gameSession.get();
		components.soundPlayer = core.soundPlayer;
		components.musicPlayer = core.musicPlayer;
		components.secondMusicPlayer = core.secondMusicPlayer;
		components.assetHandler = core.assets.get();
		if (core.platform)
		{
			components.inputHandler = core.platform->inputHandler;
			// The platform's own pointer owns the player; this one only refers.
			components.rumblePlayer = std::shared_ptr<IRumblePlayer>(std::shared_ptr<void>(), core.platform->rumblePlayer);
		}
		components.defaultFont = core.fonts->GetFont("debug_small");
		// After an earlier run the owner still holds the old services; they are destroyed here,
		// once the new ones have been made.
		MenuComponentsOwner() = std::make_unique<MenuComponents>(components, MenuSounds{});
		components.menuComponents = MenuComponentsOwner().get();

		Notifications::Initialize(components);
		TextureHandler* textures = MenuComponentsOwner()->GetTextureHandler();
		CreateViewDebugDraws(textures, components.defaultFont);
		if (core.setDebugTextSink)
		{
			// The sink looks the view up for each line and keeps no pointer, so a line that
			// arrives while there are no views is dropped.
			core.setDebugTextSink([](const std::string& line, Color32 colour) {
				// The lines of one frame stack in a box at the view's corner and
				// go with the next update.
				if (DebugDraw* draw = FindLastViewDebugDraw())
					draw->AddGroupText(0, fpRect{10.0f, 10.0f, 400.0f, 400.0f}, line, 0.0f, colour);
			});
		}

		core.localization = std::make_unique<LocalizationHandler>();
		LocalizationHandler::SetInstance(core.localization.get());
		// The folder has to be set before SelectLanguage is called.
		core.localization->folder = "Language";
		core.localization->SelectLanguage();

		PerfOverlay::Get().Initialize(components);
		// Tells DeinitSystems to shut the overlay down; a start that failed earlier leaves it
		// false.
		core.perfOverlayStarted = true;

		const std::int32_t seed = MakeRandomSeedFromSystemTime();
		// Logged so that a run's random sequence can be made again from the same seed.
		VEK_LOG_INFO("Randomizer seed: " << seed);
		core.random = std::make_unique<Random>(static_cast<std::uint32_t>(seed));
		SetGlobalRandom(core.random.get());

		AchievementSystem::Init();
		LeaderboardSystem::LoadDefinitions();

		FontLayout::CreateIndicator = &CreateTrackedIndicator;
		// Captures the plain FontSet pointer, so the function must be cleared before the fonts are
		// deleted; DeinitSystems does this before Deinit drops them.
		FontLayout::ResolveFont = [fonts = core.fonts.get()](const std::string& name) -> const Font* {
			return fonts->GetFont(name);
		};
		if (core.userInterface.bindIndicatorComponents)
			core.userInterface.bindIndicatorComponents(MenuComponentsOwner().get());

		VEK_LOG_INFO("All base systems initialized.");

		// The pictures that text names inline stay cached for the whole run.
		if (textures != nullptr)
		{
			for (const TextItemDefinition& item : DefinitionTable<TextItemDefinition>::Instance())
			{
				// Text items without a picture have an empty name and are skipped.
				if (item.Image.c_str()[0] != '\0')
					core.preloadedTextures.push_back(textures->LoadTexture(item.Image.c_str()));
			}
		}
	}

	// Runs one step: queued main-thread work, worker errors, time controls and switches, then
	// notifications, game, transition, audio, rumble, screen and indicators. A halted system stops
	// after the notifications.
	void Update(float step)
	{
		Core& core = GetCore();
		ProfileTimer scope("System::Update");
		if (PumpedWorkQueue* mainQueue = WorkQueues::GetMainThreadQueue())
		{
			ProfileTimer pump("MainThreadQueue::Pump");
			mainQueue->Pump();
		}
		YieldToWorker();

		std::string workerError;
		// Fail does not leave the function; the clocks and notifications below still take this
		// step before the halted test returns.
		if (WorkQueues::TakeWorkerError(workerError))
			Fail(WorkQueues::WorkerErrorPrefix + workerError);

		float effective = ApplyStepTimeControls(step);
		RunSwitchActions();
		// Caps the step after the time controls, so a stall of 0.5 s or a speed-up to that length
		// moves the program by 0.1 s.
		effective = std::min(effective, 0.1f);

		// Both clocks take the capped step, and they go on while the system is halted.
		core.totalTime += effective;
		RunningTime += effective;

		if (Switches::reloadAssets)
		{
			// Cleared first, so one request flushes once, and it is used up even when there is no
			// asset handler.
			Switches::reloadAssets = false;
			if (core.assets)
				core.assets->Flush(0);
		}

		Notifications::Update(effective);
		UpdateContext update{effective, core.totalTime};
		if (core.halted)
			return;

		if (core.game.updateGame)
			core.game.updateGame();
		if (GetTransition().phase != SystemTransition::Idle)
			UpdateTransition(effective);

		PerfOverlay& overlay = PerfOverlay::Get();
		// Uses the raw step, so the overlay shows the real rate whatever the time controls do:
		// 0.02 s gives 50. A step of 0 is reported as 0 instead of being divided by.
		overlay.AddUpdateRate(step != 0.0f ? 1.0f / step : 0.0f);
		overlay.Update(effective);

		if (core.audio.updateAudio)
			core.audio.updateAudio(update);
		if (core.platform && core.platform->rumblePlayer)
			core.platform->rumblePlayer->Update(update);

		// Fetched after the transition has moved on, so the update goes to the screen that is
		// active now.
		if (StateSurface* screen = GetActiveScreen())
			Guarded([&] { screen->Update(update); });
		UpdateIndicators(update);
	}

	// Lends the frame the batches, which Core keeps owning; they are null when their hooks made
	// none. Draw calls this itself, and a second call on the same frame would apply the time
	// controls to frameTime twice.
	void PrepareFrame(DrawContext& frame)
	{
		Core& core = GetCore();
		frame.quadBatch = core.quadBatch.get();
		frame.primitiveBatch = core.primitiveBatch.get();
		frame.frameTime = ApplyTimeControls(frame.frameTime);
	}

	void Draw(DrawContext& frame)
	{
		Core& core = GetCore();
		PrepareFrame(frame);
		const Viewport viewport = frame.GetViewport();
		// The projection needs both batches, as the hook takes them by reference.
		if (core.batches.setProjection && frame.quadBatch && frame.primitiveBatch)
			core.batches.setProjection(*frame.quadBatch, *frame.primitiveBatch, viewport);

		if (!core.halted)
		{
			if (StateSurface* screen = GetActiveScreen())
				Guarded([&] { screen->Draw(frame); });
		}

		// Black over the screen for a transition, drawn even while halted. A fade of 0.5 gives
		// 127.5, cut to alpha 127; the clamp keeps a fade above 1 from overflowing the byte.
		const float fade = GetTransition().fade;
		if (fade > 0.0f && frame.primitiveBatch)
		{
			const float alpha = std::clamp(fade * 255.0f, 0.0f, 255.0f);
			frame.primitiveBatch->Begin(1, fpMatrix4::Identity());
			frame.primitiveBatch->AddRect(viewport.marginRect, Color32{0, 0, 0, static_cast<std::uint8_t>(alpha)});
			frame.primitiveBatch->End();
		}
		// Drawn last, so notifications stay visible over the fade and after a failure.
		Notifications::Draw(frame);
	}

	bool IsHalted() { return GetCore().halted; }

	// The flag is set before the callback runs, so the callback already sees IsHalted() as true.
	// Repeated failures call it again with their own message; Reset is what clears the flag.
	void Fail(const std::string& message)
	{
		Core& core = GetCore();
		core.halted = true;
		if (core.fatalErrorCallback)
			core.fatalErrorCallback(message);
	}

	// Valid between InitBase and DeinitBase; outside that span there is no object to refer to.
	SystemEvents& GetEvents() { return *GetCore().events; }

	double GetTotalTime() { return GetCore().totalTime; }
	InputFlavor GetInputFlavor() { return GetCore().inputFlavor; }
	void SetBackgroundLoading(bool loading) { GetCore().backgroundLoading = loading; }
	void SetProcessorCountOverride(std::uint32_t count) { GetCore().processorCountOverride = count; }
	void SetSleepFunction(std::function<void(double seconds)> sleep) { GetCore().sleep = std::move(sleep); }
	const std::vector<std::string>& GetAchievementLines() { return GetCore().achievementLines; }
	// Counts expired indicators too, until UpdateIndicators finds none alive and empties the list.
	std::size_t CountTrackedIndicators() { return GetCore().indicators.size(); }

	// The work queues and the active screen go first, while the services from InitSystems still
	// exist. Fonts go before the asset handler they were loaded through, and the input connection
	// before the platform holder it came from.
	void Deinit()
	{
		Core& core = GetCore();
		WorkQueues::Destroy();
		DeleteActiveScreen();
		Notifications::Shutdown();
		core.components.reset();
		core.quadBatch.reset();
		core.primitiveBatch.reset();
		core.gameSession.reset();
		DeinitSystems();
		core.fonts.reset();
		core.assets.reset();
		core.inputConnection.reset();
		core.platform.reset();
	}

	// Undoes InitSystems apart from what Deinit itself releases. Global pointers to the settings,
	// the localization and the random generator are set to null before their objects are deleted,
	// so that a lookup in between does not find a dead one.
	void DeinitSystems()
	{
		Core& core = GetCore();
		core.preloadedTextures.clear();
		VEK_LOG_INFO("Deinitializing systems.");
		// Called while settings, audio and localization are still up, although Deinit has already
		// released the components and its hold on the session.
		if (core.game.releaseGame)
			core.game.releaseGame();
		Sprite::SetSoundPlayer(nullptr);
		core.soundPlayer.reset();
		core.musicPlayer.reset();
		core.secondMusicPlayer.reset();
		// The front end's services outlive the system, but not its hold on the
		// sound player: the audio shutdown closes OpenAL only once the player
		// is gone.
		if (MenuComponentsOwner())
			MenuComponentsOwner()->soundPlayer.reset();
		if (core.audio.shutdownAudio)
			core.audio.shutdownAudio();
		SettingsHandler::SetInstance(nullptr);
		core.settings.reset();
		// Lets the next InitSettings build a new handler.
		core.settingsInitialised = false;
		LocalizationHandler::SetInstance(nullptr);
		core.localization.reset();
		if (core.perfOverlayStarted)
		{
			PerfOverlay::Get().Shutdown();
			core.perfOverlayStarted = false;
		}
		SetGlobalRandom(nullptr);
		core.random.reset();
		// The text sink is taken away before the debug draws it writes to.
		if (core.setDebugTextSink)
			core.setDebugTextSink(nullptr);
		DestroyViewDebugDraws();
		core.indicators.clear();
		if (core.userInterface.bindIndicatorComponents)
			core.userInterface.bindIndicatorComponents(nullptr);
		FontLayout::CreateIndicator = nullptr;
		FontLayout::ResolveFont = nullptr;
	}

	// The counterpart of InitBase, to be called after Deinit, which still writes to the log. The
	// log goes last for the same reason.
	void DeinitBase()
	{
		Core& core = GetCore();
		VEK_LOG_INFO("Deinitializing base systems.");
		SystemEvents::SetInstance(nullptr);
		core.events.reset();
		PooledObjectThreadSafe::ShutdownCheck();
		VEK_LOG_INFO("Deinitializing log.");
		// A log started elsewhere stays installed as the instance, since core.log is then empty.
		if (core.log)
		{
			LogHandler::SetInstance(nullptr);
			core.log.reset();
		}
	}
}
