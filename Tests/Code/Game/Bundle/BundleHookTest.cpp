#include "BundleGameFixture.h"

#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/State/PlayerUpgrades.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;
		constexpr float TileSize = 120.0f;

		// The bought hook, fired in the cave as the held tool button fires it:
		// started on every frame the button is down.
		class BundleHookTest : public test::BundleGameFixture
		{
		protected:
			std::unique_ptr<Ingame> EnterCaveWithTheHook()
			{
				components_.soundPlayer = sounds_;
				std::unique_ptr<Ingame> ingame = Start();
				Entity* door = ingame->IsLoaded() ? Named(*ingame, "to_cave") : nullptr;
				if (door == nullptr || !TakeDoor(*ingame, *door))
					return nullptr;
				ingame->GetPersistent()->upgrades.tiers[InternString("hook")] = 1;
				ingame->GetGame()->GetSimulators().GetPlayerSimulator().RefreshUpgrades();
				Step(*ingame, 30);
				return ingame;
			}

			std::size_t Resets() const
			{
				const std::vector<std::string> cues = sounds_->Cues();
				return std::size_t(std::count(cues.begin(), cues.end(), "player_hook_reset"));
			}

			std::shared_ptr<test::RecordingSoundPlayer> sounds_ = std::make_shared<test::RecordingSoundPlayer>();
		};

		// Aimed at rock beside or above, the hook flies, holds and pulls the
		// player towards it while held, and reels back to the hand once let
		// go; aimed where it reaches nothing, it flies its reach and comes
		// back by itself, leaving the player where it stood. Each throw
		// sounds its reset once, as the throw ends, however long the button
		// stays down.
		TEST_F(BundleHookTest, TheHookHoldsOnRockAndPullsOrComesBackFromNothing)
		{
			const struct
			{
				const char* what;
				iVector2 stand; // an open tile of the cave, on the ground
				fpVector2 aim;
				bool holds;
			} cases[] = {
				{"at the rock beside", {5, 2}, {1.0f, 0.0f}, true},
				{"at the roof", {2, 2}, {0.0f, -1.0f}, true},
				{"along a room wider than its reach", {4, 6}, {1.0f, 0.0f}, false},
			};
			const std::unique_ptr<Ingame> ingame = EnterCaveWithTheHook();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "ore_cave");
			LevelState& level = Level(*ingame);
			SimulatorCollection& simulators = ingame->GetGame()->GetSimulators();
			PlayerComponent* player = level.GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			ASSERT_NE(player->attack, nullptr);
			ASSERT_TRUE(player->attack->HasWeapon(InternString("hook")));
			PlayerMovementComponent& movement = *player->playerMovement;
			Entity& body = *player->owner;
			// The gallery's crawler walks where the hook is thrown at the rock.
			if (Entity* crawler = Named(*ingame, "crawler"))
				level.entitySystem.RemoveEntity(crawler->id);

			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.what);
				player->physics->physicalObject->SetPosition(
					{float(c.stand.x) * TileSize + TileSize / 2.0f, float(c.stand.y + 1) * TileSize});
				Step(*ingame, 60);
				const fpVector2 start = body.position;
				const auto press = [&] {
					body.direction = c.aim;
					return simulators.GetAttackSimulator().StartAttack(*player->attack, InternString("hook"), 0);
				};
				const std::size_t resets = Resets();
				ASSERT_TRUE(press());
				Step(*ingame, 1);
				EXPECT_EQ(Resets(), resets);
				const EntityId hook = movement.hook;
				Entity* flying = level.entitySystem.GetComponent<Entity>(hook);
				ASSERT_NE(flying, nullptr);
				ASSERT_NE(flying->GetComponentIfPresent<ProjectileComponent>(), nullptr);
				const fpVector2 launched = flying->position;

				// Held down for most of a second.
				bool held = false;
				float flown = 0.0f;
				for (int frame = 0; frame < 50 && level.entitySystem.GetComponent<Entity>(hook); ++frame)
				{
					held = held || simulators.GetMovementSimulator().IsHookAttached(movement, 0);
					flown = std::max(flown, Distance(flying->position, launched));
					press();
					Step(*ingame, 1);
				}
				EXPECT_EQ(held, c.holds);
				EXPECT_GT(flown, 100.0f);
				const float pulled = (body.position.x - start.x) * c.aim.x + (body.position.y - start.y) * c.aim.y;
				if (c.holds)
					EXPECT_GT(pulled, 40.0f);
				else
					EXPECT_LT(std::fabs(pulled), 10.0f);

				// Let go, the hook is back in the hand within half a second.
				Step(*ingame, 30);
				EXPECT_EQ(level.entitySystem.GetComponent<Entity>(hook), nullptr);
				EXPECT_FALSE(simulators.GetMovementSimulator().IsHookAlive(movement));
				EXPECT_EQ(Resets(), resets + 1);
			}
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
