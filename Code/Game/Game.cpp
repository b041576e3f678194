/*
 * Builds one level of the game, runs it frame by frame and takes it apart again. The constructor
 * either restores a snapshot or calls StartLevel, and both ways go through CreateWorld, which
 * makes the simulators, the presentation, the menus and the HUD. After that, HandleInput, Update,
 * UpdateFrame and Draw work on those objects, so they need a finished construction. The persistent
 * profile is the state shared by all of this: StoreLevelState packs the level into it and
 * RestoreLevelState unpacks it in the same order. Debug keys and switches only set command bytes,
 * which the next Update carries out.
 */
#include "Game/Game.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputHandler.h"
#include "Common/System/SystemSwitches.h"
#include "Common/Script/ScriptGraphState.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/DebugSwitchRegistry.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/System/SystemComponents.h"
#include "Common/System/SystemEvents.h"
#include "Common/UserInterface/Menu.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/GameVersion.h"
#include "Game/Hud/MinimapUI.h"
#include "Game/Hud/PointerUI.h"
#include "Game/Hud/TalkBox.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/OutsetDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/LevelRuntimeState.h"
#include "Game/LightQuality.h"
#include "Game/Medializers/Audiolizer.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Medializers/Presentation/RumbleHandler.h"
#include "Game/Medializers/Presentation/AudiolizerImpl.h"
#include "Game/Medializers/Presentation/VisualizerImpl.h"
#include "Game/Medializers/Visualizer.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Menus/ScreenTutorial.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Menus/Screens/ScreenTutorialUI.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/RespawnSimulator.h"
#include "Game/Simulators/Debug/DebugSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/SimulatorOverrides.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Simulators/World/TimeEffectSimulator.h"
#include "Game/Snapshot.h"
#include "Game/State/Persistent.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/ObjectiveList.h"
#include "Game/UI/PointerHandler.h"
#include "Game/UI/StatusUI.h"
#include "Game/World/Level/EmbeddedGenerator.h"
#include "Game/World/Level/LevelGenerator.h"
#include "Game/World/LevelGraphHandler.h"
#include "Menus/PopupMenu.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>

namespace vek
{
	namespace
	{
		// A declaration builds the entry's key; in a build with the debug
		// tools the game's byte is registered under it while the game lives,
		// elsewhere the key is dropped and the byte keeps its default.
		void DeclareDebugEntries(Game::DebugCommands& debug, std::vector<std::shared_ptr<DebugSwitchRegistration>>& out)
		{
			using Commands = Game::DebugCommands;
			// The table holds member pointers instead of addresses, so one static table serves any
			// Game; debug.*entry.byte picks the byte of the game being built.
			static const struct
			{
				const char* group;
				const char* name;
				int32_t flag;
				uint8_t Commands::* byte;
			} entries[] = {
				{"game cheats", "levels", DebugSwitchKey::OneShot, &Commands::levels},
				{"game cheats", "outsets", DebugSwitchKey::OneShot, &Commands::outsets},
				{"game cheats", "stateSave", DebugSwitchKey::OneShot, &Commands::stateSave},
				{"game cheats", "stateLoad", DebugSwitchKey::OneShot, &Commands::stateLoad},
				{"game cheats", "resetLevels", DebugSwitchKey::OneShot, &Commands::resetLevels},
				{"game cheats", "resetSaveGame", DebugSwitchKey::OneShot, &Commands::resetSaveGame},
				{"game debug", "visualizeLevelGraphData", DebugSwitchKey::Toggle, &Commands::visualizeLevelGraphData},
				{"game debug", "pathfindToLevel", DebugSwitchKey::OneShot, &Commands::pathfindToLevel},
				{"game debug", "hideHud", DebugSwitchKey::Toggle, &Commands::hideHud},
			};
			for (const auto& entry : entries)
			{
				const DebugSwitchKey key(entry.flag, entry.name, entry.group);
				if (DebugToolsBuilt())
					out.push_back(std::make_shared<DebugSwitchRegistration>(key, debug.*entry.byte));
			}
		}

		// The entry's text before " - ", the level or outset name a debug list
		// shows first.
		std::string NameBeforeDash(const std::string& entry)
		{
			// "cave - Old Cave" gives "cave". The spaces belong to the separator, so "cave-2" is
			// returned whole, as is a plain name.
			const std::size_t dash = entry.find(" - ");
			return dash == std::string::npos ? entry : entry.substr(0, dash);
		}

		// The stateSave command writes this file and the stateLoad command asks for it, so both
		// have to use the one name.
		const char* const SnapshotFileName = "snapshot.arc";
		// The game's cheat keys beside the system's "cheat_quicksave".
		const char* const CheatQuickloadAction = "cheat_quickload";
		const char* const DebugSwitchesAction = "debug_switches";
	}

	// A missing or empty snapshot is no error: the level is then started from the profile. When
	// the restore throws, the exception leaves the constructor with the profile put back as it
	// was.
	Game::Game(SystemComponents& systemComponents, EnvironmentFader& environmentFader,
		std::shared_ptr<Persistent> persistent, bool loadedFromSave, std::shared_ptr<Snapshot> snapshot)
		: loadedFromSave(loadedFromSave), systemComponents(systemComponents)
	{
		DeclareDebugEntries(debug, debugRegistrations);
		// The level's debug shapes and texts live exactly as long as the game.
		TextureHandler* textures = systemComponents.assetHandler
			? dynamic_cast<TextureHandler*>(systemComponents.assetHandler->GetTextureCache())
			: nullptr;
		CreateDebugDraw(textures, systemComponents.defaultFont);
		// Without an asset handler, or with a cache that is no TextureHandler, the cast leaves
		// null and no icons are loaded.
		if (textures != nullptr)
			LoadIcons(*textures);
		if (SystemEvents* events = SystemEvents::Instance())
			connections.push_back(events->debugDrawCleared.Connect([] { GetDebugDraw().Clear(); }));

		world = std::make_unique<GameWorld>(systemComponents, environmentFader);
		// The pointer is moved into the world, so from here on the profile is reached through
		// world->persistent; the parameter is empty.
		world->persistent = std::move(persistent);
		// The status display's tool slots follow the upgrades the player owns.
		connections.push_back(GameEvents::UpgradesChangedEvent.Connect([this] {
			// The destructor drops the world before it clears the connections, so an event fired
			// in between finds no world here.
			if (world)
				world->hud.GetStatusUI().RebuildToolSlots();
		}));
		Persistent& state = *world->persistent;

		// Taken before the level is built: StartLevel stores data for a level it generates, and a
		// restore overwrites the profile, so a later look could no longer tell whether the level
		// was new. A level without stored data counts as fresh.
		const PersistentLevelData* data = state.FindLevelData(state.level.ToStdString());
		const bool stillFresh = !data || data->isFresh;

		if (snapshot && snapshot->HasData())
		{
			VEK_LOG_INFO("Restoring game from snapshot");
			RestoreFromSnapshot(*snapshot);
			// OnLevelEntered reads this and then fires neither the entry save nor a challenge
			// cave's checkpoint.
			restoredFromSnapshot = true;
			// Snapshots of another kind restore the game as well, but do not become the world's
			// checkpoint.
			if (snapshot->kind == Snapshot::Checkpoint)
				world->checkpointSnapshot = snapshot;
		}
		else
		{
			StartLevel();
		}
		ApplyCameraToView();
		// Needs the current level that CreateWorld looks up, so it comes after both ways of
		// building the level.
		ShowAreaBanner(stillFresh);
		// Cleared last, so that everything built above still sees a new game as new.
		state.header.isNewGame = false;
	}

	void Game::LoadIcons(TextureHandler& textures)
	{
		// The set folds names shared between upgrade tiers and collectibles into one: three tiers
		// with the same icon make a single entry in icons. A hash set has no fixed order, so
		// nothing may depend on positions in that list.
		std::unordered_set<std::string> names;
		for (const UpgradeDefinition& upgrade : DefinitionTable<UpgradeDefinition>::Instance())
			for (const UpgradeDefinition::Tier& tier : upgrade.tiers)
				if (!tier.icon.empty())
					names.insert(tier.icon.ToStdString());
		for (const CollectibleDefinition& collectible : DefinitionTable<CollectibleDefinition>::Instance())
			if (!collectible.icon.empty())
				names.insert(collectible.icon.ToStdString());
		for (const std::string& name : names)
			icons.push_back(textures.LoadTexture(const_string_range(name)));
	}

	// The order matters. The presentation objects go in reverse of their making, then the
	// simulators, and only then the world that the simulators were built on.
	Game::~Game()
	{
		// The fader outlives the game: it must no longer refer to this level.
		world->environmentFader.Reset();
		rumble.reset();
		audiolizer.reset();
		visualizer.reset();
		simulators.reset();
		world.reset();
		// One of the connections calls GetDebugDraw, so they are cut before the debug drawing is
		// destroyed at the end.
		connections.clear();
		popup.reset();
		components.reset();
		DestroyDebugDraw();
	}

	// Builds the level from the profile. Where the profile has data for it, the persistent
	// entities and the tile table come from RestoreLevelState; otherwise they are created and
	// generated here. Both branches then share the steps for the other entities, the player and
	// the scripts.
	void Game::StartLevel()
	{
		CreateWorld();
		Persistent& state = *world->persistent;
		LevelState& level = world->levelState;
		BirthSimulator& birth = simulators->GetBirthSimulator();

		bool generated = false;
		if (state.FindLevelData(state.level.ToStdString()))
		{
			try
			{
				RestoreLevelState();
			}
			catch (const FatalError&)
			{
				// Handlers are tried in order, so a fatal error raised during the restore leaves
				// here unchanged and is not reported as corrupt save data.
				throw;
			}
			catch (const std::runtime_error& error)
			{
				// The message says the save is deleted, yet nothing here deletes
				// or writes it: a later build may still read what this one
				// cannot, and the player's progress stays on disk.
				VEK_LOG_FATAL("Failed to start game: "
					<< error.what() << "; save data is likely corrupt, deleting save game; please restart");
			}
		}
		else
		{
			// Persistent entities are created only for a level without stored data. With data they
			// are loaded from the blob, and creating them as well would duplicate them.
			birth.CreatePatchEntities(EntitySelection::PersistentOnly);
			TraceStep("generate embedded");
			EmbeddedGenerator::Generate(level.level, level.tileTable);
			// A scattered entry whose name became empty holds nothing.
			for (auto entry = level.tileTable.begin(); entry != level.tileTable.end();)
			{
				// erase returns the entry after the removed one, so the loop steps on only when
				// nothing was removed; an erased iterator may not be advanced.
				if (entry->second.empty())
					entry = level.tileTable.erase(entry);
				else
					++entry;
			}
			generated = true;
		}

		// The level blob holds only persistent entities, so the others are made anew at every
		// start, whichever branch ran.
		birth.CreatePatchEntities(EntitySelection::NonPersistentOnly);
		birth.StartAtTheStartWithoutTheEntrance();
		simulators->GetPhysicsSimulator().SettleAll();
		simulators->GetPlayerSimulator().SpawnPlayerAndBuddy();
		LevelSimulator& levelSimulator = simulators->GetLevelSimulator();
		levelSimulator.RegrowInitialTiles();
		simulators->GetScriptSimulator().OnLevelStart();
		// Set when RestoreLevelState found script data in the blob. The state is laid over scripts
		// that have already started, and is dropped after use so that it cannot be applied a
		// second time.
		if (storedScripts)
		{
			simulators->GetScriptSimulator().RestoreState(*storedScripts);
			storedScripts.reset();
		}
		simulators->GetRespawnSimulator().RespawnPass();
		levelSimulator.RegisterEmbeddedEntities();
		levelSimulator.RebuildTileDecals();

		// A newly started level does not inherit an override. RestoreFromSnapshot leaves the value
		// alone, so OnLevelEntered can still apply the one that came with the profile.
		state.environmentOverride = mapped_const_string_ref();
		if (generated)
		{
			// Stored at once, so that the next start of this level takes the restore branch and
			// finds the same embedded entries instead of newly generated ones. The save event
			// itself waits for OnLevelEntered; a level without a definition never asks for one.
			StoreLevelState();
			saveOnEnterPending = level.currentLevel && level.currentLevel->saveOnEnter;
		}
	}

	void Game::RestoreFromSnapshot(Snapshot& snapshot)
	{
		// A damaged snapshot is found only part-way through; the in-game
		// state then builds the level fresh over the profile, which must be
		// as it was before, not half overwritten. So the restore works on the
		// shared state and puts the copy back when any step throws.
		Persistent& state = *world->persistent;
		// A full copy, since RestorePersistent writes straight into the shared object.
		const Persistent before = state;
		try
		{
			// The profile has to come first: CreateWorld takes the level's name and the quest
			// state from it. RestoreLevel in turn needs the simulators that CreateWorld makes.
			snapshot.RestorePersistent(state);
			CreateWorld();
			storedScripts = snapshot.RestoreLevel(*simulators, world->levelState);
		}
		catch (...)
		{
			// Assigned into the shared object instead of swapping the pointer, so that every
			// holder of the profile sees the old contents again.
			state = before;
			throw;
		}
		LevelState& level = world->levelState;

		PlayerSimulator& player = simulators->GetPlayerSimulator();
		// Id 0 stands for no player. The game then goes on with a new player instead of giving up
		// the whole snapshot.
		if (level.playerId == 0)
		{
			VEK_LOG_WARNING("Snapshot failed to restore player, creating one at default location");
			player.SpawnPlayerAndBuddy();
		}
		// The level was built again with its entrance, which asks for the walk
		// out of an entry door; the player comes back where the snapshot had
		// it, not through the door (a walk under way is in the sequences).
		level.exitDoorRequest.pending = false;
		// A checkpoint puts the player back at rest.
		if (snapshot.kind == Snapshot::Checkpoint)
		{
			// Only the motion is reset; the restored position stays. Other kinds of snapshot keep
			// the velocity and acceleration they were taken with.
			if (PlayerComponent* component = level.GetPlayerComponent(); component && component->physics)
			{
				component->physics->motion.velocity = fpVector2{0.0f, 0.0f};
				component->physics->motion.acceleration = fpVector2{0.0f, 0.0f};
			}
		}

		// From here the steps follow the end of StartLevel in the same order, without its respawn
		// pass. A change to one sequence should be weighed for the other.
		LevelSimulator& levelSimulator = simulators->GetLevelSimulator();
		levelSimulator.RegrowInitialTiles();
		simulators->GetScriptSimulator().OnLevelStart();
		if (storedScripts)
		{
			simulators->GetScriptSimulator().RestoreState(*storedScripts);
			storedScripts.reset();
		}
		levelSimulator.RegisterEmbeddedEntities();
		levelSimulator.RebuildTileDecals();
	}

	void Game::CreateWorld()
	{
		Persistent& state = *world->persistent;
		LevelState& level = world->levelState;
		// Null when the level has no definition, so code that uses currentLevel has to test it
		// first.
		level.currentLevel = DefinitionTable<LevelDefinition>::Instance().Find(state.level);
		TraceStep("generate level");
		LevelGenerator::Generate(world->assetHandler, level.level, state.level, state.questState);
		if (world->assetHandler)
			level.levelGraph = LevelGraphHandler::LoadLevelGraph(*world->assetHandler);

		// A second call replaces what the first made; the menus go before the
		// components they were built with.
		world->menus.Release();
		popup.reset();
		rumble.reset();
		audiolizer.reset();
		visualizer.reset();
		components.reset();
		simulators.reset();

		// Built from the bottom up: the simulators on the world, the components on both, and the
		// presentation, menus and popup on the components. Moving one of these above what it is
		// built with would hand it a null pointer or an object about to be replaced.
		simulators = std::make_unique<SimulatorCollection>(*world);
		components = std::make_shared<GameComponents>(systemComponents,
			DefinitionTable<MenuDefinition>::Instance().GetDefault(), *world, *simulators);

		const SimulatorOverrides* overrides = SimulatorOverrides::active;
		// Uses the override's factory when overrides are active and that factory is set, and the
		// normal construction otherwise. The fallback is a callable, so the normal object is not
		// built at all beside an override.
		const auto make = [&](const auto& factory, auto fallback) {
			return overrides && factory ? factory(components) : fallback();
		};
		// Gives table something to refer to when no overrides are active, so the uses below need
		// no null test. Its factories are empty, and it lives to the end of this method, as long
		// as the reference to it.
		const SimulatorOverrides none;
		const SimulatorOverrides& table = overrides ? *overrides : none;
		// The light buffer lives up here with the game's hooks; the visualizer
		// is handed the way to it.
		visualizer = make(table.visualizer, [&] {
			return std::make_unique<VisualizerImpl>(components, []() -> RenderTarget* { return &GetLightBuffer(); });
		});
		audiolizer = make(table.audiolizer, [&]() -> std::unique_ptr<Audiolizer> { return std::make_unique<AudiolizerImpl>(components); });
		rumble = make(table.rumbleHandler, [&] { return std::make_unique<RumbleHandler>(components); });

		std::shared_ptr<GameMenus> gameMenus = make(table.gameMenus, [&]() -> std::shared_ptr<GameMenus> {
			auto menusUI = std::make_shared<GameMenusUI>(*components);
			menusUI->versionText = RunningGameVersion();
			return menusUI;
		});
		std::shared_ptr<ScreenTutorial> screenTutorial = make(table.screenTutorial,
			[&]() -> std::shared_ptr<ScreenTutorial> { return std::make_shared<ScreenTutorialUI>(*components); });
		world->menus.Init(*components, std::move(gameMenus), std::move(screenTutorial));
		world->hud.Init(components);
		// The talk box reads the speakers' entities, so it is made here, above
		// the HUD's own library, for every new level.
		world->hud.talkUI.box = std::make_shared<TalkBox>(*components, *world);
		world->hud.pointerHandler = std::make_shared<PointerHandler>(world->levelState, world->menus, world->persistent,
			GameEvents::UpgradesChangedEvent);
		{
			auto pointerUI = std::make_shared<PointerUI>(*components, *world);
			world->hud.pointerUI = pointerUI;
			// The callbacks capture a raw pointer, and the widget is kept alive by hud.pointerUI.
			// Whoever replaces that pointer must replace the update and draw callbacks with it, or
			// they would call into a destroyed widget.
			PointerUI* widget = pointerUI.get();
			world->hud.updatePointerUI = [widget](float dt, float hudAlpha) {
				widget->alpha = hudAlpha;
				widget->Update(dt);
			};
			world->hud.drawPointerUI = [widget](DrawContext& context, uint32_t layers) { widget->Draw(context, layers); };
		}
		{
			auto minimap = std::make_shared<MinimapUI>(*components);
			world->hud.minimapUI = minimap;
			// The same rule as for the pointer widget: hud.minimapUI owns what these three
			// callbacks use.
			MinimapUI* frame = minimap.get();
			world->hud.updateMinimapUI = [frame](float dt, float hudAlpha) {
				frame->SetOpacity(hudAlpha);
				// The HUD hands over only a step length, so the context's second value is filled
				// with zero.
				UpdateContext step{dt, 0.0};
				frame->Update(step);
			};
			world->hud.drawMinimapUI = [frame](DrawContext& context) { frame->Draw(context); };
			world->hud.handleMinimapInput = [frame](UserInput& input) { return frame->HandleInput(input); };
		}
		StatusUI& status = world->hud.GetStatusUI();
		status.Init(components->soundPlayer.get(), world->persistent.get(), world->hud.letterbox.get(), components.get());
		// The quests present themselves on the status display's own list, a
		// part of its menu: the HUD's pointer shares the menu's life.
		const std::shared_ptr<Menu>& statusMenu = status.GetMenu();
		// Without a status menu, or when the child found is no ObjectiveList, the HUD gets a null
		// list.
		ObjectiveList* objectives =
			statusMenu ? dynamic_cast<ObjectiveList*>(statusMenu->FindChildPtr("objectivelist_main")) : nullptr;
		world->hud.objectiveList = objectives ? std::shared_ptr<ObjectiveList>(statusMenu, objectives) : nullptr;
		// Unlike the objects made above, this one has no fallback here: without an override, the
		// HUD's handler is left as it is.
		if (table.bannerHandler)
			world->hud.bannerHandler = table.bannerHandler(components);

		popup = make(table.popupMenu, [&] { return std::make_shared<PopupMenu>(components); });
		// The camera simulator has just been replaced along with the others, so the new one is
		// given the viewport.
		ApplyCameraToView();
	}

	// Hands the first viewport to the camera simulator; further viewports are ignored here. Update
	// calls this every time, so a changed viewport reaches the camera before the simulators run.
	// Before the simulators exist, or with no viewport, it does nothing.
	void Game::ApplyCameraToView()
	{
		if (!simulators || GetViewports().empty())
			return;
		simulators->GetCameraSimulator().SetViewport(GetViewports().front());
	}

	void Game::ShowAreaBanner(bool stillFresh)
	{
		Persistent& state = *world->persistent;
		const LevelDefinition* current = world->levelState.currentLevel;
		if (!current)
			return;
		const LevelDefinition* previous = DefinitionTable<LevelDefinition>::Instance().Find(state.lastBannerLevel);
		// The display names are compared, not the levels: two caves in a row with the same display
		// name give a banner for the first and none for the second. Without a known previous level
		// the banner is wanted, and the later test still drops it when the current name is empty.
		bool wanted = !previous ||
			(previous->displayNameStringId != current->displayNameStringId && !current->displayNameStringId.empty());
		// A level may keep its name to itself until the player has left it once.
		if (wanted && stillFresh && current->hideNameInitially)
			wanted = false;
		if (wanted && !current->displayNameStringId.empty())
		{
			assert(world->hud.bannerHandler);
			world->hud.bannerHandler->ShowBanner(InternString("banner_area"), current->displayNameStringId, "", "", "");
		}
		// Recorded even when no banner was shown, so the next comparison is with the level the
		// player really comes from. Going from a named level through an unnamed one and back
		// therefore shows the name again.
		state.lastBannerLevel = current->name;
	}

	void Game::OnLevelEntered()
	{
		simulators->OnLevelEntered();
		visualizer->EnterLevel();

		Persistent& state = *world->persistent;
		EnvironmentFader& fader = world->environmentFader;
		if (!state.environmentOverride.empty())
		{
			fader.SetPendingEnvironment(state.environmentOverride, true, -1.0f, false);
			fader.SetPaused(true);
		}
		fader.resetMark = false;
		const LevelDefinition* level = world->levelState.currentLevel;
		// Set without a definition too, then as empty cues: the fader outlives the game and would
		// otherwise keep the cues of an earlier level.
		fader.SetMusicCue(level ? level->musicCue : mapped_const_string_ref());
		fader.SetNoLightCue(level ? level->musicNoLightCue : mapped_const_string_ref());
		fader.SetAlarmCue(level ? level->musicAlarmCue : mapped_const_string_ref());

		// A game made right after loading a save counts its time since the
		// save from here, whether or not the level has a definition.
		const bool enteredFromSave = loadedFromSave;
		if (level)
		{
			// This covers a level whose data was already in the profile; right after a load it is
			// not saved again. A freshly generated level comes through saveOnEnterPending instead,
			// which counts even after a load.
			const bool saveOnEnter =
				!restoredFromSnapshot && !loadedFromSave && !state.skipEntrySave && level->saveOnEnter;
			// The first level of a new game is freshly generated, yet writes no
			// save: the start outset's skip holds for the generated level too.
			if ((saveOnEnterPending && !state.skipEntrySave) || saveOnEnter)
				GameEvents::SaveGameEvent.Fire();
			// These marks hold for one entry and are cleared only after the save decision has read
			// them. enteredFromSave keeps the old value of loadedFromSave for the test at the end.
			loadedFromSave = false;
			saveOnEnterPending = false;
			state.skipEntrySave = false;
			if (!restoredFromSnapshot && level->isChallengeCave)
				GameEvents::CheckpointEvent.Fire();
		}
		if (enteredFromSave)
			state.timeSinceSave = 0.0f;
	}

	void Game::Update(const UpdateContext& time)
	{
		ApplyCameraToView();
		ProcessDebugCommands();
		// Two clocks run side by side. The popup, the menus and the HUD get the real step, so they
		// keep working while the world stands still; the visualizer and audiolizer get the scaled
		// one, and the simulators get both. With a step of 0.016 and a time scale of 0.5, the
		// world moves by 0.008 and the menus by 0.016.
		UpdateContext scaled = time;
		scaled.timeStep = ScaleTimeStep(time.timeStep);

		simulators->GetDebugSimulator().Update(time);
		simulators->Update(scaled, time);
		visualizer->Update(scaled);
		audiolizer->Update(scaled);
		rumble->Update();

		popup->Update(time);
		TraceStep("update menu handler", time.timeStep);
		world->menus.Update(time);
		// The HUD's flags are copied after the simulators and menus have updated and before the
		// HUD does, so it works with this update's state and not the previous one's.
		world->hud.menusOpen = world->menus.IsOpen();
		world->hud.playerFrozen = simulators->IsPlayerFrozen();
		world->hud.playerInputFrozen = simulators->GetScriptSimulator().playerInputFrozen;
		world->hud.hideBanners = simulators->GetScriptSimulator().hideBanners;
		world->hud.gameMenuOpen = world->menus.activeMenu && world->menus.activeMenu->IsShown();
		StatusUI& status = world->hud.GetStatusUI();
		status.conversationRunning = !simulators->GetConversationSimulator().FindRunningConversation().empty();
		// Emptied every time, so that the display does not keep an old position once there is no
		// player.
		status.playerScreenCentre.reset();
		if (const PlayerComponent* player = world->levelState.GetPlayerComponent(); player && player->owner)
			status.playerScreenCentre =
				world->levelState.camera.WorldToOutput(player->owner->position + player->owner->bounds.Center());
		TraceStep("update hud", time.timeStep);
		world->hud.Update(time);
		// The menus learn of the inventory row's full warning while it runs.
		if (status.IsInventoryFlashing())
		{
			// Repeated on every update while the row flashes, which holds the timer at zero until
			// the flashing ends. The menus have already been updated by now, so they see it next
			// time.
			world->menus.inventoryFull = true;
			world->menus.inventoryFullTimer = 0.0f;
		}

		Persistent& state = *world->persistent;
		// Counted in scaled time: a pause or a menu that halts the world adds nothing, and ten
		// seconds at half speed add five.
		state.timeInLevel += scaled.timeStep;
		state.timeSinceSave += scaled.timeStep;
		state.header.playTime += scaled.timeStep;

		GetDebugDraw().Update(time.timeStep);
	}

	// Gives the step by which the world moves, which is zero during a pause or under a menu that
	// does not let the world run. Update and UpdateFrame both use it, so the simulation and the
	// per-frame motion halt together.
	float Game::ScaleTimeStep(float step)
	{
		if (paused)
			return 0.0f;
		const MenuHandler& menus = world->menus;
		if (menus.gameMenus && menus.activeMenu && !menus.activeMenu->LetsWorldRun())
			return 0.0f;
		// A reference, because the limit below is written back into the simulator: a scale of 0.09
		// becomes 0 there as well, while 0.1 stays. Negative values also become 0, so time cannot
		// run backwards. The early returns above leave the scale untouched, and it applies again
		// once the pause ends.
		TimeEffectSimulator& timeEffects = simulators->GetTimeEffectSimulator();
		// Below a tenth the world stands still rather than crawl.
		if (timeEffects.timeScale < 0.1f)
			timeEffects.timeScale = 0.0f;
		return step * timeEffects.timeScale;
	}

	bool Game::GameMenusActive() const
	{
		const MenuHandler& menus = world->menus;
		// The first test is needed because activeMenu and gameMenus may both be null; they would
		// compare equal and count as open game menus.
		return menus.gameMenus && menus.activeMenu == menus.gameMenus;
	}

	bool Game::MenusCoverWorld() const
	{
		// Without loaded constants the world is not kept shown. UpdateFrame and Draw both ask this
		// method, so that a world left unprepared is not drawn either.
		const bool keepWorldShown = Constants::Current && Constants::Current->drawGameUnderGameMenus;
		return GameMenusActive() && !world->menus.gameMenus->HasWorldPage() && !keepWorldShown;
	}

	void Game::UpdateFrame(float frameTime, float interpolation, GenericBatch* frameBatch)
	{
		const GameMenus* menus = world->menus.gameMenus.get();
		// The game menus dim the world unless they have a world page that asks to keep it
		// undimmed.
		const bool dim = GameMenusActive() && !(menus->HasWorldPage() && menus->WorldPageKeepsUndimmed());
		const float target = dim ? 1.0f : 0.0f;
		float& fade = world->levelState.menuFade;
		const float direction = target > fade ? 1.0f : (target < fade ? -1.0f : 0.0f);
		// A full fade takes a tenth of a second. At a frame time of 0.016 the value moves by 0.16,
		// so it reaches 0.96 after six frames and is clamped to 1 on the seventh. The targets are
		// 0 and 1, so the clamp also stops any overshoot. The frame time is unscaled, since the
		// fade has to run while the menus halt the world.
		fade = std::clamp(fade + direction * frameTime * 10.0f, 0.0f, 1.0f);

		// The fade has already moved on by this point, so it keeps its pace even while the world
		// is hidden.
		if (MenusCoverWorld())
			return;
		const float scaledFrameTime = ScaleTimeStep(frameTime);
		simulators->UpdateFrame(scaledFrameTime, interpolation);
		visualizer->Prepare(scaledFrameTime, interpolation, frameBatch);
	}

	// Lays black over the view's whole margin rectangle: alpha 1 hides what is below, smaller
	// values darken it. Without a primitive batch nothing is drawn.
	void Game::Cover(DrawContext& view, float alpha)
	{
		if (!view.primitiveBatch)
			return;
		view.primitiveBatch->Begin(1, fpMatrix4::Identity());
		view.primitiveBatch->AddRect(view.GetViewport().marginRect,
			Color4{0.0f, 0.0f, 0.0f, alpha}.ToPremultipliedColor32());
		view.primitiveBatch->End();
	}

	// The calls go from the bottom layer to the top: world, dimming, HUD, menus, tutorial, the
	// HUD's parts above the menus, popup, debug menu and debug shapes. Moving a call changes what
	// covers what.
	void Game::Draw(DrawContext& view)
	{
		if (MenusCoverWorld())
		{
			Cover(view, 1.0f);
		}
		else
		{
			TraceStep("draw world");
			visualizer->Draw(view);
			const float fade = world->levelState.menuFade;
			// A full fade gives alpha 0.5, so the world stays visible below the menus; a fade of
			// 0.4 gives 0.2.
			if (view.viewIndex == 0 && fade > 0.0f)
				Cover(view, fade * 0.5f);
		}

		PlayerSimulator& player = simulators->GetPlayerSimulator();
		const MenuHandler& menus = world->menus;
		// Blocked input or a running sequence asks for the cinematic look. A shown menu, a
		// script's ban on letterboxing or a message state other than 0 each overrules it.
		const bool cinematic = (player.IsInputBlocked() || !world->levelState.activeSequences.empty()) &&
			!(menus.activeMenu && menus.activeMenu->IsShown()) &&
			!simulators->GetScriptSimulator().letterboxingProhibited && player.messageState == 0;

		TraceStep("draw hud", cinematic ? 1.0f : 0.0f);
		world->hud.Draw(view, cinematic);
		if (!debug.hideHud && menus.gameMenus)
		{
			TraceStep("draw menus");
			menus.gameMenus->Draw(view);
			if (menus.screenTutorial)
			{
				TraceStep("draw tutorial");
				menus.screenTutorial->Draw(view);
			}
		}
		TraceStep("draw over menus");
		world->hud.DrawOverMenus(view);
		if (!debug.hideHud && popup->IsOpen())
			popup->Draw(view);
		// What the HUD and menus left open goes out now, below the debug menu.
		TraceStep("flush");
		if (view.quadBatch && view.quadBatch->IsOpen())
			view.quadBatch->End();

		DebugSimulator& debugSimulator = simulators->GetDebugSimulator();
		// The menu is drawn once, in the last view: with two viewports that is view index 1.
		if (debugSimulator.HasOpenMenu() && view.viewIndex + 1 == static_cast<int32_t>(GetViewports().size()))
			debugSimulator.DrawMenu(view);
		if (view.viewIndex == 0)
			GetDebugDraw().Draw(view);
	}

	// Offers the input to one consumer after another, and the first that takes it ends the round.
	// The return value tells whether anyone did. The order is the priority: a consumer moved up
	// takes input away from those now below it.
	bool Game::HandleInput(UserInput& input)
	{
		DebugSimulator& debugSimulator = simulators->GetDebugSimulator();
		// An open debug menu takes all input, even what it has no use for, so nothing behind it
		// reacts.
		if (debugSimulator.HasOpenMenu())
		{
			debugSimulator.HandleMenuInput(input);
			return true;
		}
		HandleDebugKeys(input);
		TraceStep("input buttons");
		if (world->hud.HandleButtonsInput(input))
			return true;
		// An open popup that does not take the input lets it pass on to the menus.
		if (popup->IsOpen() && popup->HandleInput(input))
			return true;
		TraceStep("input menu handler");
		if (world->menus.HandleInput(input))
			return true;
		TraceStep("input hud");
		if (world->hud.HandleInput(input))
			return true;
		if (visualizer->HandleInput(input))
			return true;
		// No result is looked at here, so the same input also reaches the system menu and the
		// simulators.
		simulators->GetConversationSimulator().HandleInput(input);
		if (TryOpenSystemMenu(input))
			return true;
		return simulators->HandleInput(input);
	}

	// The quick save and quick load keys only set their command bytes. The work is done in
	// ProcessDebugCommands, so a key and a debug switch follow the same path.
	void Game::HandleDebugKeys(UserInput& input)
	{
		// Before every other consumer: the keys serve under a popup too (a
		// quick save of the death popup's wait), and only the debug context
		// binds them, so nothing else would take them.
		if (InputHandler::WasActionPressed(input, System::CheatQuicksaveAction))
			debug.stateSave = 1;
		if (InputHandler::WasActionPressed(input, CheatQuickloadAction))
			debug.stateLoad = 1;
		if (InputHandler::WasActionPressed(input, DebugSwitchesAction))
			simulators->GetDebugSimulator().OpenDebugListMenu("Debug Switches", DebugSwitchRegistry::ListNames(),
				[](const std::string& entry) {
					DebugSwitchRegistry::Trigger(entry);
					return true;
				});
	}

	bool Game::CanOpenSystemMenu()
	{
		PlayerSimulator& player = simulators->GetPlayerSimulator();
		return !player.IsInputBlocked() && !simulators->IsInCutscene() && player.messageState == 0;
	}

	bool Game::TryOpenSystemMenu(UserInput& input)
	{
		// A press at a time when the menu may not open reports false, so HandleInput still passes
		// the input to the simulators.
		if (!CanOpenSystemMenu() || !InputHandler::WasActionPressed(input, "menu_pause"))
			return false;
		TraceStep("toggle game menus");
		world->menus.ToggleGameMenus();
		return true;
	}

	void Game::StoreLevelState()
	{
		TraceStep("store level state");
		// Fired before anything is read, so that what listeners write in response still gets into
		// the stored data.
		world->storeEvent.Fire();
		Persistent& state = *world->persistent;
		LevelState& level = world->levelState;
		PersistentLevelData& data = state.GetLevelData(state.level.ToStdString());

		const ByteGrid& flags = level.tileFlags;
		data.exploredMask.Resize({flags.GetWidth(), flags.GetHeight()});
		// An empty grid may have no cell memory, and memcpy must not be given a null pointer even
		// for zero bytes. A cell is one byte, so the cell count is also the size.
		if (flags.GetCellCount() > 0)
			std::memcpy(data.exploredMask.GetCells(), flags.GetCells(), flags.GetCellCount());

		OutputArchive out(1024);
		// Tag, tile table, spawn zones, persistent entities, script state: RestoreLevelState reads
		// them back in this order, so a change here needs the same change there.
		out.WriteTag("PLDT", 0);
		WriteEmbeddedTileMap(out, level.tileTable);
		WriteSpawnZoneMap(level.spawnZones, out);
		simulators->GetBirthSimulator().SaveEntities(out, EntitySelection::PersistentOnly, 0);
		WriteScriptGraphState(world->levelState.scriptGraph.get(), out);
		data.blobSize = out.GetSize();
		data.blob = out.ShareBytes();
		// The entry may have held a compressed blob before, so the flag is set along with the
		// plain bytes.
		data.isCompressed = false;
	}

	// Expects that the profile has data for the level, which StartLevel checks, and that
	// CreateWorld has generated the level, whose tile flags are merged with the stored ones.
	void Game::RestoreLevelState()
	{
		Persistent& state = *world->persistent;
		LevelState& level = world->levelState;
		const PersistentLevelData& data = state.GetLevelData(state.level.ToStdString());

		// The stored flags win only where the player changed them: what was
		// dug, revealed or hidden. The generator's own bits (5 and 7, and in a
		// challenge cave, which is laid out anew, also the solid and bedrock
		// bits) stay fresh.
		ByteGrid& flags = level.tileFlags;
		// With another size the cells would no longer correspond, so the stored mask is ignored
		// and the generated flags stay.
		if (data.exploredMask.GetWidth() == flags.GetWidth() && data.exploredMask.GetHeight() == flags.GetHeight())
		{
			const bool challengeCave = level.currentLevel && level.currentLevel->isChallengeCave;
			// 95 is binary 01011111, so bits 0 to 4 and bit 6 come from the stored mask. 30 is
			// 00011110, which leaves bits 0 and 6 to the generator as well.
			flags.MergeMasked(data.exploredMask, challengeCave ? 30 : 95);
		}

		SharedByteArray bytes;
		uint32_t size = 0;
		data.GetUncompressed(bytes, size);
		InputArchive in(bytes, size);
		in.ExpectTag("PLDT");
		in.ReadVersion(0);
		ReadEmbeddedTileMap(in, level.tileTable);
		ReadSpawnZoneMap(level.spawnZones, in);
		simulators->GetBirthSimulator().LoadEntities(in, EntitySelection::PersistentOnly);
		// States stored before scripts were kept end here.
		storedScripts.reset();
		// Only read here; StartLevel applies it once the scripts have started.
		if (in.GetRemaining() > 0)
			storedScripts = std::make_unique<ScriptGraphState>(ReadScriptGraphState(in));
	}

	void Game::ProcessDebugCommands()
	{
		DebugSimulator& debugSimulator = simulators->GetDebugSimulator();
		Persistent& state = *world->persistent;
		// Clears the byte before the command runs, so one press acts once, and a command set again
		// while it runs is kept for the next update.
		const auto consume = [](uint8_t& command) {
			const bool pending = command != 0;
			command = 0;
			return pending;
		};

		if (consume(debug.levels))
		{
			// The same command closes the list again. Any open debug menu is closed this way,
			// whichever command opened it.
			if (debugSimulator.HasOpenMenu())
			{
				debugSimulator.CloseMenu();
			}
			else
			{
				std::vector<std::string> entries;
				for (const LevelDefinition& level : DefinitionTable<LevelDefinition>::Instance())
					entries.push_back(level.name.ToStdString());
				debugSimulator.OpenDebugListMenu("Set Level", entries, [](const std::string& entry) {
					GameEvents::ChangeLevelRequestParameters parameters;
					parameters.level = InternString(NameBeforeDash(entry).c_str());
					parameters.reason = int32_t(LevelEntryReason::Debug);
					GameEvents::ChangeLevelRequestEvent.Fire(parameters);
					return true;
				});
			}
		}
		if (consume(debug.outsets))
		{
			if (debugSimulator.HasOpenMenu())
			{
				debugSimulator.CloseMenu();
			}
			else
			{
				std::vector<std::string> entries;
				for (const OutsetDefinition& outset : DefinitionTable<OutsetDefinition>::Instance())
					entries.push_back(outset.name.ToStdString());
				debugSimulator.OpenDebugListMenu("Load Outset", entries, [](const std::string& entry) {
					GameEvents::NewGameEvent.Fire(InternString(NameBeforeDash(entry).c_str()));
					return true;
				});
			}
		}
		if (consume(debug.stateSave))
		{
			if (!simulators->GetConversationSimulator().FindRunningConversation().empty())
			{
				VEK_LOG_ERROR("Can't quicksave while a conversation is active");
			}
			else
			{
				// Fired before the snapshot is taken, so that a listener can first bring the
				// stored level data up to date.
				GameEvents::StoreLevelStateEvent.Fire();
				Snapshot snapshot;
				snapshot.TakeQuickSave(*world, *simulators);
				snapshot.WriteToFile(SnapshotFileName);
			}
		}
		if (consume(debug.stateLoad))
			GameEvents::LoadSnapshotEvent.Fire(SnapshotFileName);
		if (consume(debug.resetSaveGame))
		{
			// The current slot's save and its backup go first: a new game over
			// them would otherwise continue the old one at the next load.
			if (GameSession* session = systemComponents.gameSession)
				session->DeleteProfile(session->GetCurrentProfile());
			// The start outset comes from the constants; without them the profile is deleted but
			// no new game begins.
			if (Constants::Current)
				GameEvents::NewGameEvent.Fire(Constants::Current->startOutset);
		}
		// The running level stays as it is. A level started later without stored data is generated
		// anew.
		if (consume(debug.resetLevels))
			state.levelData.clear();
		if (consume(debug.pathfindToLevel))
		{
			std::vector<std::string> entries;
			for (const LevelDefinition& level : DefinitionTable<LevelDefinition>::Instance())
				entries.push_back(level.name.ToStdString());
			LevelState& level = world->levelState;
			debugSimulator.OpenDebugListMenu("Pathfind To Level", entries, [&level, &state](const std::string& entry) {
				LevelGraphHandler::Path path;
				LevelGraphHandler::FindPath(level.levelGraph, state.level, InternString(NameBeforeDash(entry).c_str()),
					path);
				return true;
			});
		}
	}
}
