#pragma once

#include "Common/Definitions/DefinitionTables.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Popup.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/System/SystemComponents.h"
#include "Common/Shared/Random.h"
#include "Common/Thread/Thread.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuTools.h"
#include "Common/Thread/WorkQueues.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/GameDefinitionTables.h"
#include "Game/Definitions/OutsetDefinition.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BossSentinelComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/SpeakerComponent.h"
#include "Game/Game.h"
#include "Game/Hud/TalkBox.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Script/ScriptNodesGame.h"
#include "Game/Ingame.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/UI/GameUI.h"
#include "Menus/ComplexLabel.h"
#include "Menus/IndicatorBar.h"
#include "Game/State/Persistent.h"
#include "Game/State/QuestState.h"
#include "Game/World/WorldAssetTypes.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingMusicPlayer.h"
#include "Support/RecordingSoundPlayer.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// A new game over the bundle the build assembles, played through the
	// in-game state as the program plays it, without a window: the
	// component types, the script nodes and every definition table loaded
	// once for the executable, the settings the bundle declares, the world's
	// asset types and a save folder of each test's own.
	class BundleGameFixture : public ::testing::Test
	{
	protected:
		static constexpr float Frame = 1.0f / 60.0f;

		// The English lines, loaded as start-up loads them, for the texts the
		// game floats up; they stay while the handler lives.
		static std::unique_ptr<LocalizationHandler> English()
		{
			auto localization = std::make_unique<LocalizationHandler>();
			localization->folder = "Language";
			PumpedWorkQueue results;
			EXPECT_TRUE(localization->LoadLanguage("en", {}, results));
			results.Pump();
			return localization;
		}

		// Once for the executable, whichever of its suites runs first: the
		// tables are program-wide, and loading them again would only warn of
		// duplicates.
		static void SetUpTestSuite()
		{
			static const bool loaded = [] {
				// As the program's start-up: this is the main thread.
				Thread::Init();
				static test::TempFolder save;
				FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, save.String());
				ECComponentType::ResetRegistration();
				RegisterGameComponentTypes();
				ECComponentType::FinalizeRegistration();
				RegisterFrameworkScriptNodes();
				RegisterGameScriptNodes();
				// Before the behaviour trees compile: without their kinds every
				// leaf would compile and run as one that fails at once.
				RegisterBehaviorNodes();
				DefinitionTableBase::ClearRegistrations();
				RegisterGameDefinitionTables();
				RegisterFrameworkDefinitionTables();
				test::LogCapture log;
				for (int32_t group = 0; group <= 4; ++group)
					DefinitionTableBase::LoadAll(group);
				LoadProblems() = log.Problems();
				return true;
			}();
			(void)loaded;
		}

		// What loading the tables logged at WARNING or worse.
		static std::vector<std::string>& LoadProblems()
		{
			static std::vector<std::string> problems;
			return problems;
		}

		BundleGameFixture()
		{
			// Each test starts from a save folder of its own: a game one test
			// saved would be the next one's to continue.
			FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, saves_.String());
			settings_.LoadSettingDefinitions();
			SettingsHandler::SetInstance(&settings_);
			RegisterWorldAssetTypes(assets_);
			// As the program's start-up does: entities' characters and
			// effects load through them.
			RegisterRigidCharacterAssetType(assets_);
			RegisterParticleDefinitionTableAssetType(assets_);
			ResetViewports();
			Viewport& view = GetViewports().front();
			view.marginRect = fpRect{0.0f, 0.0f, 1280.0f, 720.0f};
			view.fillRect = view.marginRect;
			components_.assetHandler = &assets_;
			components_.gameSession = &session_;
			// The system's generator, which the program installs at start-up:
			// walkers spread their ledge checks with it.
			previousRandom_ = GetGlobalRandom();
			SetGlobalRandom(&random_);
			log_.Sink().Clear();
			// As the program's start-up: the counters and achievements the
			// game reports to, each test's from its own empty progress.
			AchievementSystem::Init();
		}
		~BundleGameFixture() override
		{
			// The popup list is the program's one: a popup a test leaves open
			// would hold the next test's popups back.
			GetPopups().clear();
			SetGlobalRandom(previousRandom_);
			SettingsHandler::SetInstance(nullptr);
		}

		std::unique_ptr<Ingame> Start()
		{
			auto ingame = std::make_unique<Ingame>(
				[](const SystemRequest&) { return 0; }, &components_, nullptr);
			Step(*ingame, 3);
			return ingame;
		}

		// The frames of a fixed step, on a clock that runs on as the system's.
		static void Step(Ingame& ingame, int frames)
		{
			for (int i = 0; i < frames; ++i)
			{
				clock_ += Frame;
				UpdateContext update;
				update.timeStep = Frame;
				update.totalTime = clock_;
				ingame.Update(update);
			}
		}

		// A fixed step and the drawn frame's update after it, which poses
		// the characters in view, as the program's loop runs them.
		static void StepAndPose(Ingame& ingame, int frames)
		{
			for (int i = 0; i < frames; ++i)
			{
				Step(ingame, 1);
				ingame.GetGame()->GetSimulators().UpdateFrame(Frame, 1.0f);
			}
		}

		// Steps until a level other than the one loaded has loaded and
		// plays; at most the frames given.
		static bool StepUntilLoaded(Ingame& ingame, int frames)
		{
			const int32_t loads = ingame.GetLoadCount();
			for (int i = 0; i < frames; ++i)
			{
				Step(ingame, 1);
				if (ingame.GetLoadCount() > loads && ingame.IsLoaded() && ingame.GetGame())
					return true;
			}
			return false;
		}

		static LevelState& Level(Ingame& ingame) { return ingame.GetGame()->GetWorld().levelState; }

		// The entity that carries the editor name in the current level.
		static Entity* Named(Ingame& ingame, const std::string& name)
		{
			const ComponentListHandle editors = Level(ingame).entitySystem.GetAll<EditorComponent>();
			for (const ComponentList::Entry& entry : *editors)
			{
				const EditorComponent& editor = entry.Get<EditorComponent>();
				if (editor.name == name)
					return editor.owner;
			}
			return nullptr;
		}

		// The player's body set down with its feet there.
		static void PlacePlayer(Ingame& ingame, const fpVector2& feet)
		{
			PlayerComponent* body = Level(ingame).GetPlayerComponent();
			ASSERT_TRUE(body && body->physics && body->physics->physicalObject);
			body->physics->physicalObject->SetPosition(feet);
		}

		// The first entity of the definition in the current level.
		static Entity* OfKind(Ingame& ingame, const char* definition)
		{
			const ComponentListHandle all = Level(ingame).entitySystem.GetAll<Entity>();
			for (const ComponentList::Entry& entry : *all)
			{
				Entity& entity = entry.Get<Entity>();
				if (entity.definition && entity.definition->name == InternString(definition))
					return &entity;
			}
			return nullptr;
		}

		// How many entities of the definition the current level holds.
		static std::size_t CountOfKind(Ingame& ingame, const char* definition)
		{
			std::size_t count = 0;
			const ComponentListHandle all = Level(ingame).entitySystem.GetAll<Entity>();
			for (const ComponentList::Entry& entry : *all)
			{
				const Entity& entity = entry.Get<Entity>();
				if (entity.definition && entity.definition->name == InternString(definition))
					++count;
			}
			return count;
		}

		static std::vector<Entity*> Doors(Ingame& ingame)
		{
			std::vector<Entity*> doors;
			const ComponentListHandle list = Level(ingame).entitySystem.GetAll<DoorComponent>();
			for (const ComponentList::Entry& entry : *list)
				doors.push_back(entry.Get<DoorComponent>().owner);
			return doors;
		}

		static float Distance(const fpVector2& a, const fpVector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

		// Uses the entity as the player's interact button does, once the
		// cooldown after entering the level has passed.
		static void Interact(Ingame& ingame, const Entity& entity)
		{
			while (ingame.GetPersistent()->timeInLevel <= Constants::Current->doorCooldown)
				Step(ingame, 1);
			ingame.GetGame()->GetSimulators().GetInteractableSimulator().ActivateById(entity.id);
		}

		// Walks the player through the door as the player's use does.
		static bool TakeDoor(Ingame& ingame, Entity& door)
		{
			Interact(ingame, door);
			return StepUntilLoaded(ingame, 600);
		}

		// The talk box's layout and widgets, as the program's start-up
		// registers them.
		void RegisterTalkWidgets()
		{
			RegisterSpriteManagerAssetType(assets_);
			MenuTools::RegisterWidgetFactories();
			MenuTools::WidgetFactories()["indicatorbar"] = MenuTools::MakeFactory<IndicatorBar>();
			MenuTools::WidgetFactories()["complexlabel"] = MenuTools::MakeFactory<ComplexLabel>();
		}

		// The level's door of that name taken; the failure says which door
		// was missing or what the load logged.
		::testing::AssertionResult TakeDoorNamed(Ingame& ingame, const std::string& name)
		{
			Entity* door = Named(ingame, name);
			if (door == nullptr)
				return ::testing::AssertionFailure() << "no door " << name;
			if (!TakeDoor(ingame, *door))
				return ::testing::AssertionFailure() << name << " led nowhere: " << testing::PrintToString(log_.Problems());
			return ::testing::AssertionSuccess();
		}

		// The arena's door opened as the town's script opens it once the main
		// quest has come to the Sentinel, for tests of what lies behind it.
		static void OpenTheArena(Ingame& ingame)
		{
			ingame.GetGame()->GetSimulators().GetQuestSimulator().AdvanceQuest(
				InternString("quest_arena_open"), false, mapped_const_string_ref());
		}

		// The vault's door opened as the town's script opens it once the
		// vault's quest has its cog fitted, for tests of what lies behind it.
		static void OpenTheVault(Ingame& ingame)
		{
			QuestSimulator& quests = ingame.GetGame()->GetSimulators().GetQuestSimulator();
			quests.BeginQuest(InternString("quest_vault"), false);
			quests.AddObjectiveProgress(InternString("quest_vault"), InternString("fit_cog"), 1);
			Step(ingame, 2);
		}

		// The stairs between the town and the waystation's hollow opened as
		// the map's quest sequence opens them once it is closed.
		static void OpenTheHollowStair(Ingame& ingame)
		{
			QuestSimulator& quests = ingame.GetGame()->GetSimulators().GetQuestSimulator();
			const mapped_const_string_ref quest = InternString("quest_find_map");
			if (ingame.GetPersistent()->questState.GetQuestStatus(quest) != QuestCompletionStatus::InProgress)
				quests.BeginQuest(quest, false);
			quests.AdvanceQuest(quest, false, mapped_const_string_ref());
			Step(ingame, 2);
		}

		// What the test logged at WARNING or worse, but the missing pictures
		// of effects: without a texture handler every picture is missing.
		std::vector<std::string> ProblemsButPictures() const
		{
			std::vector<std::string> problems = log_.Problems();
			std::erase_if(problems, [](const std::string& line) { return line.find("is missing texture") != std::string::npos; });
			return problems;
		}

		static inline double clock_ = 0.0;
		Random random_{20261218};
		Random* previousRandom_ = nullptr;
		test::TempFolder saves_;
		test::LogCapture log_;
		SettingsHandler settings_;
		AssetHandler assets_;
		GameSession session_;
		SystemComponents components_;
	};
}
