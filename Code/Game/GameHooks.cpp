/*
 * Connects the game to the engine's system. MakeGameHooks gathers the functions below into one
 * record and InstallGameHooks hands it over before the system starts. They share the single
 * GameHookState: the settings listeners write the layout and quality values into it,
 * ApplyScreenLayout turns the layout values into viewports, and the screen factories and Request
 * read the components and the sink that GameHookSystemReady stored. Definition loading goes
 * through a worker where there is one and is guarded by a lock, so that the menus, the preload and
 * the in-game screen may ask for the same groups. GameHookShutdown undoes what GameHookSystemReady
 * set up, GL objects first.
 */
#include "Game/GameHooks.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/Graphics/GraphicsContextInfo.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Variant.h"
#include "Common/System/Core/System.h"
#include "Common/System/SystemComponents.h"
#include "Common/Thread/WorkQueues.h"
#include "Common/UserInterface/MenuTools.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/CutscenePlayer/CutscenePlayer.h"
#include "Game/Definitions/GameDefinitionTables.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Entities/LightComponent.h"
#include "Game/GameVersion.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Script/ScriptNodesGame.h"
#include "Game/Simulators/Presentation/TextureRef.h"
#include "Game/Ingame.h"
#include "Game/LightQuality.h"
#include "Game/Hud/MiniMapRenderer.h"
#include "Game/Hud/WorldMapRenderer.h"
#include "Game/UI/AbilityBarUI.h"
#include "Game/UI/AttributeBarUI.h"
#include "Game/UI/HealthBarUI.h"
#include "Game/UI/IndicatorMenuItem.h"
#include "Game/UI/InventoryIndicator.h"
#include "Game/UI/LightIndicatorUI.h"
#include "Game/UI/ObjectiveList.h"
#include "Game/UI/PulseGlow.h"
#include "Game/UI/XPBarUI.h"
#include "Game/World/WorldAssetTypes.h"
#include "Menus/ComplexLabel.h"
#include "Menus/FrontEndScreens.h"
#include "Menus/IndicatorBar.h"
#include "Menus/Logos.h"
#include "Menus/Menus.h"
#include "Menus/ProfileScrollArea.h"
#include "OpenGL/PostProcess/PostProcessor.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr const char* SafeAreaSetting = "Screen.SafeAreaScale";
		constexpr const char* BlackBarsSetting = "Screen.Blackbars";
		constexpr const char* ParticleQualitySetting = "Visualizer.ParticleEffectQualityLevel";
		constexpr const char* EndGameSetting = "Menus.EndGame";

		// The listeners live for the run; dropped at shutdown.
		std::vector<EventConnection>& Connections()
		{
			// A function-local static is built on first use, so a caller does not depend on the
			// order in which the program's globals are constructed.
			static std::vector<EventConnection> connections;
			return connections;
		}

		// One lock for both loaders: menu and game groups are not read at the same time, and a
		// caller that arrives during a load waits for its end instead of going on with half-filled
		// tables.
		std::mutex& DefinitionLoadLock()
		{
			static std::mutex lock;
			return lock;
		}

		// Without a sink the request is dropped silently. That is the case until
		// GameHookSystemReady has stored one and again after GameHookShutdown.
		void Request(std::int32_t kind, std::int32_t state)
		{
			const SystemRequestSink& sink = GetGameHookState().requestSink;
			if (sink)
				sink({kind, state});
		}

		// Without a worker queue the job runs at once on the calling thread, so its work is done
		// when this returns; with one it is merely queued.
		void PostToWorker(void (*job)())
		{
			if (ThreadedWorkQueue* worker = WorkQueues::GetThreadedQueue())
				worker->Enqueue(job);
			else
				job();
		}

		// Registers the factory of one screen class under a state number. The extra arguments are
		// copied into the factory, which may be called more than once, and are handed to each
		// screen it makes.
		template<class Screen, class... Extra>
		void RegisterState(std::int32_t id, Extra... extra)
		{
			// An earlier registration wins, so repeating GameHookRegisterTypes keeps the factories
			// already there.
			if (System::HasScreenFactory(id))
				return;
			// The components are looked up when the screen is made, not here: at registration the
			// pointer may still be null, as GameHookSystemReady sets it.
			System::RegisterScreenFactory(id, [extra...](SystemRequestSink sink) -> std::unique_ptr<StateSurface> {
				return std::make_unique<Screen>(std::move(sink), GetGameHookState().components, extra...);
			});
		}
	}

	GameHookState& GetGameHookState()
	{
		static GameHookState state;
		return state;
	}

	// Reads the kept values rather than the settings, so a listener must store its new value
	// before calling this.
	void ApplyScreenLayout()
	{
		const GameHookState& state = GetGameHookState();
		std::vector<Viewport>& views = GetViewports();
		// A setting can be changed, or the types registered, while there is no view yet; there is
		// nothing to lay out then.
		if (views.empty())
			return;
		Viewport& first = views[0];
		first.virtualSize = fpVector2{1920.0f, 1080.0f};
		first.scalingMode = state.blackBars ? Viewport::Letterbox : Viewport::FitWidthCropHeight;
		// The setting is the share taken away: 0.05 gives a factor of 0.95, and the starting value
		// 0 gives 1.0, no margin.
		first.marginFactor = 1.0f - state.safeAreaScale;
		first.UpdateLayout();
		if (views.size() > 1)
		{
			Viewport& second = views[1];
			second.virtualSize = fpVector2{1920.0f, 1080.0f};
			second.scalingMode = Viewport::FitHeight;
			second.marginFactor = 1.5f;
			second.UpdateLayout();
		}
	}

	void GameHookRegisterTypes()
	{
		// Handed to the menus screen. The menu definitions are posted first and the preload puts
		// its work behind them; without a worker the definitions load right here and the preload
		// does nothing.
		const std::function<void()> postMenus = [] {
			PostToWorker(&LoadMenuDefinitions);
			PreloadGameWhileTheMenusShow();
		};
		const std::function<void()> postGame = [] { PostToWorker(&LoadGameDefinitions); };
		RegisterState<Logos>(StateLogos);
		RegisterState<GamepadInfo>(StateGamepadInfo);
		RegisterState<EpilepsyInfo>(StateEpilepsyInfo);
		RegisterState<Menus>(StateMenus, postMenus, std::function<std::string()>(&RunningGameVersion));
		RegisterState<Ingame>(StateIngame, postGame);
		// The front end plays its cutscenes through this player.
		CutscenePlayer::factory = &CutscenePlayer::MakeDefault;

		// The component types, numbered once per run before any entity
		// definition is read.
		if (ECComponentType::GetTypeCount() == 0)
		{
			// Guarded by the count because a second run of this hook must not number the types
			// again. The registration is finalized after the game has added its types.
			RegisterGameComponentTypes();
			ECComponentType::FinalizeRegistration();
		}

		// The node kinds that level scripts name, before any level is built.
		RegisterFrameworkScriptNodes();
		RegisterGameScriptNodes();

		// The node kinds that behaviour trees name, before any behaviour
		// definition is compiled on the loading worker.
		RegisterBehaviorNodes();

		// The menus' own switch.
		DebugSwitchKey(DebugSwitchKey::Toggle, "skipMainMenu", "system");

		// Plain assignment replaces a factory already under the name, so running this twice leaves
		// the same table; RegisterState, in contrast, keeps the earlier entry.
		auto& widgets = MenuTools::WidgetFactories();
		widgets["indicatorbar"] = MenuTools::MakeFactory<IndicatorBar>();
		widgets["complexlabel"] = MenuTools::MakeFactory<ComplexLabel>();
		widgets["mapui"] = MenuTools::MakeFactory<MiniMapRenderer>();
		widgets["mapcanvas"] = MenuTools::MakeFactory<WorldMapRenderer>();
		widgets["objectivelist"] = MenuTools::MakeFactory<ObjectiveList>();
		widgets["healthbar"] = MenuTools::MakeFactory<HudWidgets::HealthBarUI>();
		widgets["abilitybar"] = MenuTools::MakeFactory<HudWidgets::AbilityBarUI>();
		widgets["attributebar"] = MenuTools::MakeFactory<HudWidgets::AttributeBarUI>();
		widgets["lightindicator"] = MenuTools::MakeFactory<HudWidgets::LightIndicatorUI>();
		widgets["xpbar"] = MenuTools::MakeFactory<HudWidgets::XPBarUI>();
		widgets["pulseglow"] = MenuTools::MakeFactory<PulseGlow>();
		widgets["indicator"] = MenuTools::MakeFactory<HudWidgets::IndicatorMenuItem>();
		widgets["profilescrollarea"] = MenuTools::MakeFactory<ProfileScrollArea>();
		widgets["inventoryindicator"] = MenuTools::MakeFactory<HudWidgets::InventoryIndicator>();

		GameHookState& state = GetGameHookState();
		if (SettingsHandler* settings = SettingsHandler::Instance())
		{
			// A value that does not convert to a number counts as 0, which means no margin. The
			// layout is recomputed at once, so the change shows without a restart.
			Connections().push_back(settings->GetChangeEvent(SafeAreaSetting).Connect([](const Variant& value) {
				GetGameHookState().safeAreaScale = value.ToFloat().value_or(0.0f);
				ApplyScreenLayout();
			}));
			Connections().push_back(settings->GetChangeEvent(BlackBarsSetting).Connect([](const Variant& value) {
				GetGameHookState().blackBars = PropertyValueToBool(value);
				ApplyScreenLayout();
			}));
			// The starting values are read after connecting and without waiting for a change
			// event.
			state.safeAreaScale = settings->GetFloat(SafeAreaSetting);
			state.blackBars = settings->GetBool(BlackBarsSetting);
		}
		// Runs without settings too; the defaults then give no margin and no black bars.
		ApplyScreenLayout();
	}

	void GameHookRegisterDebugSwitches()
	{
		for (const char* name : {"menu", "restart", "game", "endCutscene"})
			DebugSwitchKey(DebugSwitchKey::OneShot, name, "state");
		DebugSwitchKey(DebugSwitchKey::Toggle, "demo", "game cheats");
	}

	void GameHookLoadSettingDefinitions(SettingsHandler& settings)
	{
		settings.LoadDefinitions(SettingsHandler::DefinitionFile);
		settings.LoadDefinitions(SettingsHandler::PlatformDefinitionFile);
	}

	// Needs openGL30 in the hook state to be set already, as the light quality depends on it; the
	// startGame hook does that just before calling this.
	void GameHookSystemReady(SystemRequestSink sink, SystemComponents& components)
	{
		GameHookState& state = GetGameHookState();
		state.requestSink = std::move(sink);
		state.components = &components;
		if (SettingsHandler* settings = SettingsHandler::Instance())
		{
			// This event reports every setting, so the listener picks its own by name. Of the two
			// values passed it uses the last one.
			Connections().push_back(settings->OnSettingChanged.Connect(
				[](const std::string& name, const Variant&, const Variant& value) {
					if (name == ParticleQualitySetting)
					{
						// The level is kept twice, in the hook state and in the particle code, and
						// both must be set together, here and for the starting value below.
						GetGameHookState().particleEffectQualityLevel = value.ToInt();
						SetParticleQualityLevel(value.ToInt());
					}
				}));
			state.particleEffectQualityLevel = settings->GetInt(ParticleQualitySetting);
			SetParticleQualityLevel(state.particleEffectQualityLevel);
		}
		InitLightQuality();
		// The world, the cutscene and the menus draw through it; it makes GL
		// objects, so only with a context.
		if (GetGraphicsContextInfo().available)
			PostProcessor::Create(components);
		// Lights find their textures among the loaded ones; the lookup locks
		// and never loads, so a level built on the worker may use it.
		TextureHandler* textures = components.assetHandler
			? dynamic_cast<TextureHandler*>(components.assetHandler->GetTextureCache())
			: nullptr;
		// Null when there is no asset handler or its cache is of another class; the two lookups
		// are then emptied rather than left as they were. Otherwise they hold a plain pointer to
		// the handler, which is why GameHookShutdown must clear them before the components go.
		if (textures)
			LightComponent::ResolveTexture = [textures](const_string_range name) { return textures->GetTexture(name); };
		else
			LightComponent::ResolveTexture = nullptr;
		// Entity pictures load on demand, from whichever thread spawns them.
		if (textures)
			TextureRef::LoadTexture = [textures](const_string_range name) { return textures->LoadTexture(name); };
		else
			TextureRef::LoadTexture = nullptr;
	}

	// The chain of else branches lets one flag act per step. With flags 0 and 2 both set, this
	// step reloads the state and the next one asks for the menus.
	void GameHookUpdate()
	{
		std::array<bool, 4>& flags = GetGameHookState().debugFlags;
		if (flags[0])
		{
			// Cleared before the request goes out, so one press gives one request.
			flags[0] = false;
			Request(SystemRequest::SYSTEM_RELOAD_STATE, 0);
		}
		else if (flags[1])
		{
			flags[1] = false;
			Request(SystemRequest::SYSTEM_SET_STATE, StateIngame);
		}
		else if (flags[2])
		{
			flags[2] = false;
			Request(SystemRequest::SYSTEM_SET_STATE, StateMenus);
		}
		else if (flags[3])
		{
			flags[3] = false;
			// Written before the request, so the setting is in place by the time the menus are
			// asked for.
			if (SettingsHandler* settings = SettingsHandler::Instance())
				settings->Set(EndGameSetting, Variant(std::int32_t(1)));
			Request(SystemRequest::SYSTEM_SET_STATE, StateMenus);
		}
	}

	void GameHookShutdown()
	{
		// While the context still lives.
		PostProcessor::Destroy();
		ReleaseLightQuality();
		LightComponent::ResolveTexture = nullptr;
		TextureRef::LoadTexture = nullptr;
		// Dropped before the state below is emptied, so no settings listener is left running on
		// behalf of a finished game. The loaded flags stay set, as the definitions are loaded once
		// per run.
		Connections().clear();
		GameHookState& state = GetGameHookState();
		state.requestSink = nullptr;
		state.components = nullptr;
	}

	void LoadMenuDefinitions()
	{
		std::lock_guard<std::mutex> hold(DefinitionLoadLock());
		GameHookState& state = GetGameHookState();
		if (state.menuDefinitionsLoaded)
			return;
		// Set before the loading, yet no other caller sees it early: the lock is held until
		// LoadAll has returned.
		state.menuDefinitionsLoaded = true;
		DefinitionTableBase::LoadAll(1);
	}

	void LoadGameDefinitions()
	{
		std::lock_guard<std::mutex> hold(DefinitionLoadLock());
		GameHookState& state = GetGameHookState();
		if (state.gameDefinitionsLoaded)
			return;
		state.gameDefinitionsLoaded = true;
		// Groups 2, 3 and 4, in that order and under one hold of the lock.
		for (std::int32_t group = 2; group <= 4; ++group)
			DefinitionTableBase::LoadAll(group);
	}

	void PreloadGameWhileTheMenusShow()
	{
		if (WorkQueues::GetThreadedQueue() == nullptr)
			return;
		// Read now, on the calling thread; the jobs below carry just the finished sound job and do
		// not touch the hook state for it.
		const SystemComponents* components = GetGameHookState().components;
		// Stays empty without a sound player, which the worker job tests before calling it.
		std::function<void()> sounds;
		if (components != nullptr && components->soundPlayer)
			sounds = MakeLoadGroupJob(components->soundPlayer, "");
		// From the main thread's next pump: the menus queue their own
		// loading after this hook returns, and the worker keeps the order.
		WorkQueues::RunOnMainThread([sounds] {
			// The second hop. Queued straight from the hook, this work would stand in front of the
			// menus' own loading and delay them.
			WorkQueues::RunOnWorker([sounds] {
				LoadGameDefinitions();
				if (sounds)
					sounds();
			});
		});
	}

	GameHooks MakeGameHooks()
	{
		GameHooks hooks;
		hooks.version = {1, 0, 0, 0};
		hooks.declareGameDebugSwitches = &GameHookRegisterDebugSwitches;
		hooks.registerGameDefinitionTables = &RegisterGameDefinitionTables;
		hooks.registerGameTypes = &GameHookRegisterTypes;
		hooks.registerGameAssetTypes = [](AssetHandler& assets) { RegisterWorldAssetTypes(assets); };
		hooks.createGameSession = [] { return std::make_shared<GameSession>(); };
		hooks.startGame = [](SystemRequestSink sink, SystemComponents& components) {
			// The context exists by now; the hook state keeps its own copy, which
			// tests of the hooks set by hand.
			GetGameHookState().openGL30 = GetGraphicsContextInfo().openGL30;
			GameHookSystemReady(std::move(sink), components);
		};
		hooks.updateGame = &GameHookUpdate;
		hooks.releaseGame = &GameHookShutdown;
		return hooks;
	}

	void InstallGameHooks()
	{
		System::SetGameHooks(MakeGameHooks());
		// Set apart from the others because it belongs to SettingsHandler and is no member of the
		// GameHooks record.
		SettingsHandler::SetDefinitionsHook(&GameHookLoadSettingDefinitions);
	}
}
