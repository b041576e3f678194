#include "Common/Definitions/DefinitionTables.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Random.h"
#include "Common/System/SystemComponents.h"
#include "Common/Thread/Thread.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/GameDefinitionTables.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Game.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Ingame.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Script/ScriptNodesGame.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/World/WorldAssetTypes.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;

		constexpr float Frame = 1.0f / 60.0f;

		// The creatures and shots of the demo world living in the built
		// bundle: a new game played through the in-game state without a
		// window, with everything the program registers at its start-up,
		// down to the behaviour trees' node kinds.
		class BundleCaveLifeTest : public ::testing::Test
		{
		protected:
			static void SetUpTestSuite()
			{
				Thread::Init();
				save_ = new test::TempFolder;
				FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, save_->String());
				ECComponentType::ResetRegistration();
				RegisterGameComponentTypes();
				ECComponentType::FinalizeRegistration();
				RegisterFrameworkScriptNodes();
				RegisterGameScriptNodes();
				RegisterBehaviorNodes();
				DefinitionTableBase::ClearRegistrations();
				RegisterGameDefinitionTables();
				RegisterFrameworkDefinitionTables();
				for (int32_t group = 0; group <= 4; ++group)
					DefinitionTableBase::LoadAll(group);
			}
			static void TearDownTestSuite()
			{
				delete save_;
				save_ = nullptr;
			}

			BundleCaveLifeTest()
			{
				FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, saves_.String());
				settings_.LoadSettingDefinitions();
				SettingsHandler::SetInstance(&settings_);
				RegisterWorldAssetTypes(assets_);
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
			}
			~BundleCaveLifeTest() override
			{
				SetGlobalRandom(previousRandom_);
				SettingsHandler::SetInstance(nullptr);
			}

			// A new game, stepped until the hub plays.
			std::unique_ptr<Ingame> Start()
			{
				auto ingame = std::make_unique<Ingame>([](const SystemRequest&) { return 0; }, &components_, nullptr);
				Step(*ingame, 3);
				return ingame;
			}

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

			static LevelState& Level(Ingame& ingame) { return ingame.GetGame()->GetWorld().levelState; }

			static Entity* Named(Ingame& ingame, const std::string& name)
			{
				const ComponentListHandle editors = Level(ingame).entitySystem.GetAll<EditorComponent>();
				for (const ComponentList::Entry& entry : *editors)
					if (entry.Get<EditorComponent>().name == name)
						return entry.Get<EditorComponent>().owner;
				return nullptr;
			}

			// Through the hub's door down to the cave, as the player's use of
			// it does once the doors' cooldown has passed.
			static bool EnterCave(Ingame& ingame)
			{
				Entity* door = Named(ingame, "to_cave");
				if (door == nullptr)
					return false;
				while (ingame.GetPersistent()->timeInLevel <= Constants::Current->doorCooldown)
					Step(ingame, 1);
				const int32_t loads = ingame.GetLoadCount();
				ingame.GetGame()->GetSimulators().GetInteractableSimulator().ActivateById(door->id);
				for (int i = 0; i < 600; ++i)
				{
					Step(ingame, 1);
					if (ingame.GetLoadCount() > loads && ingame.IsLoaded() && ingame.GetGame())
						return true;
				}
				return false;
			}

			static inline test::TempFolder* save_ = nullptr;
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

		// Left alone for some seconds, the cave's crawler walks its ledge to
		// and fro: it covers ground both ways, stands between its bouts
		// rather than sliding on, stays on its ledge, and its tree always
		// comes to rest within a frame's budget.
		TEST_F(BundleCaveLifeTest, TheCavesCrawlerPatrolsToAndFro)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			ASSERT_TRUE(EnterCave(*ingame)) << testing::PrintToString(log_.Problems());
			// The cave's one creature that drops anything.
			const ComponentListHandle drops = Level(*ingame).entitySystem.GetAll<DropComponent>();
			ASSERT_EQ(drops->Size(), 1u);
			Entity* crawler = (*drops->begin()).Get<DropComponent>().owner;
			ASSERT_NE(crawler, nullptr);
			ASSERT_NE(crawler->GetComponentIfPresent<BehaviorComponent>(), nullptr);
			const EntityId id = crawler->id;
			// Only what is near the player moves: the player stands on the
			// crawler's floor, and the crawler settles on it.
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			ASSERT_NE(player->physics, nullptr);
			ASSERT_NE(player->physics->physicalObject, nullptr);
			player->physics->physicalObject->SetPosition({900.0f, 1680.0f});
			Step(*ingame, 30);
			const float startX = crawler->position.x;
			const float startY = crawler->position.y;
			float minX = startX;
			float maxX = startX;
			int turns = 0;
			int standing = 0;
			float facing = crawler->direction.x;
			for (int frame = 0; frame < 8 * 60; ++frame)
			{
				const float before = crawler->position.x;
				Step(*ingame, 1);
				ASSERT_EQ(Level(*ingame).entitySystem.GetComponent<Entity>(id), crawler);
				standing += std::fabs(crawler->position.x - before) < 0.1f ? 1 : 0;
				minX = std::min(minX, crawler->position.x);
				maxX = std::max(maxX, crawler->position.x);
				turns += crawler->direction.x != facing ? 1 : 0;
				facing = crawler->direction.x;
			}
			EXPECT_GE(turns, 2);
			// A bout's walk each way, not a twitch on the spot.
			EXPECT_GT(maxX - minX, 120.0f);
			EXPECT_GE(standing, 30);
			EXPECT_NEAR(crawler->position.y, startY, 1.0f);
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}
	}
}
