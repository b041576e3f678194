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
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Game.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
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

#include "BundleGameFixture.h"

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

		// The creatures and shots of the demo world living in the built
		// bundle: a new game played through the in-game state without a
		// window.
		class BundleCaveLifeTest : public test::BundleGameFixture
		{
		protected:
			// Through the hub's door down to the cave.
			static bool EnterCave(Ingame& ingame)
			{
				Entity* door = Named(ingame, "to_cave");
				return door != nullptr && TakeDoor(ingame, *door);
			}

			// The player put on the floor of the gallery by the cave's
			// entrance, beside the crawler;
			// null when the player has no body to put there.
			static Entity* StandOnTheCrawlersFloor(Ingame& ingame)
			{
				PlayerComponent* player = Level(ingame).GetPlayerComponent();
				if (player == nullptr || player->physics == nullptr || player->physics->physicalObject == nullptr)
					return nullptr;
				player->physics->physicalObject->SetPosition({540.0f, 360.0f});
				return player->owner;
			}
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
			ASSERT_NE(StandOnTheCrawlersFloor(*ingame), nullptr);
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
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The player's flung resources and the fuse a beaten enemy leaves
		// are real shots: each comes as a projectile, the flung ones fly off,
		// the fuse stays where it lies, and every one is gone by the end of
		// its life, with nothing logged on the way.
		TEST_F(BundleCaveLifeTest, TheWorldsShotsFlyAndEndWithoutAComplaint)
		{
			const struct
			{
				const char* type;
				bool fired; // by the player, else spawned as the drop does
			} cases[] = {
				{"projectile_copper", true},
				{"projectile_iron", true},
				{"projectile_amethyst", true},
				{"projectile_deathplosion_fuse", false},
			};
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			ASSERT_TRUE(EnterCave(*ingame)) << testing::PrintToString(log_.Problems());
			Entity* player = StandOnTheCrawlersFloor(*ingame);
			ASSERT_NE(player, nullptr);
			Step(*ingame, 10);
			SimulatorCollection& simulators = ingame->GetGame()->GetSimulators();
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.type);
				// From the player's middle, as a fall flings them: up and
				// away across the gallery, to break on its roof.
				const fpVector2 origin{player->position.x, player->position.y - 55.0f};
				Entity* shot = nullptr;
				if (c.fired)
				{
					ProjectileComponent* projectile = simulators.GetProjectileSimulator().Fire(
						InternString(c.type), player->id, mapped_const_string_ref(), origin, {0.6f, -0.8f});
					ASSERT_NE(projectile, nullptr);
					shot = projectile->owner;
				}
				else
				{
					shot = simulators.GetBirthSimulator().SpawnEntity(InternString(c.type), origin, {1.0f, 0.0f});
					ASSERT_NE(shot, nullptr);
					EXPECT_NE(shot->GetComponentIfPresent<ProjectileComponent>(), nullptr);
				}
				ASSERT_NE(shot, nullptr);
				const EntityId id = shot->id;
				Step(*ingame, 6);
				ASSERT_EQ(Level(*ingame).entitySystem.GetComponent<Entity>(id), shot);
				const float travelled = std::hypot(shot->position.x - origin.x, shot->position.y - origin.y);
				if (c.fired)
					EXPECT_GT(travelled, 30.0f);
				else
					EXPECT_LT(travelled, 1.0f);
				int frames = 0;
				while (Level(*ingame).entitySystem.GetComponent<Entity>(id) != nullptr && frames < 3 * 60)
				{
					Step(*ingame, 1);
					++frames;
				}
				EXPECT_EQ(Level(*ingame).entitySystem.GetComponent<Entity>(id), nullptr);
			}
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The fuse left where a beaten enemy stood goes off there: a
		// creature in the blast is hurt, once; the player, whose upgrade the
		// fuse is, stands in it unharmed.
		TEST_F(BundleCaveLifeTest, TheDeathFuseHurtsTheCreaturesInItsBlastButNotThePlayer)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			ASSERT_TRUE(EnterCave(*ingame)) << testing::PrintToString(log_.Problems());
			Entity* player = StandOnTheCrawlersFloor(*ingame);
			ASSERT_NE(player, nullptr);
			Step(*ingame, 10);
			const ComponentListHandle drops = Level(*ingame).entitySystem.GetAll<DropComponent>();
			ASSERT_EQ(drops->Size(), 1u);
			Entity* crawler = (*drops->begin()).Get<DropComponent>().owner;
			HealthComponent* health = crawler->GetComponentIfPresent<HealthComponent>();
			HealthComponent* playerHealth = player->GetComponentIfPresent<HealthComponent>();
			ASSERT_NE(health, nullptr);
			ASSERT_NE(playerHealth, nullptr);
			// Only the blast is measured: the crawler's own touch, which hurts
			// the player beside it, is kept off.
			AttackComponent* touch = crawler->GetComponentIfPresent<AttackComponent>();
			ASSERT_NE(touch, nullptr);
			ASSERT_NE(touch->FindWeaponInfo(InternString("touch")), nullptr);
			touch->FindWeaponInfo(InternString("touch"))->disabled = true;
			// Side by side with the crawler, well inside the blast.
			Level(*ingame).GetPlayerComponent()->physics->physicalObject->SetPosition(
				{crawler->position.x + 75.0f, crawler->position.y});
			const float before = health->health;
			const float playerBefore = playerHealth->health;
			const fpVector2 centre{crawler->position.x, crawler->position.y - 25.0f};
			ASSERT_NE(ingame->GetGame()->GetSimulators().GetBirthSimulator().SpawnEntity(
						  InternString("projectile_deathplosion_fuse"), centre, {1.0f, 0.0f}),
				nullptr);
			Step(*ingame, 6);
			EXPECT_EQ(health->health, before);
			Step(*ingame, 60);
			EXPECT_EQ(OfKind(*ingame, "projectile_deathplosion_fuse"), nullptr);
			EXPECT_EQ(health->health, before - 15.0f);
			EXPECT_EQ(playerHealth->health, playerBefore);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
