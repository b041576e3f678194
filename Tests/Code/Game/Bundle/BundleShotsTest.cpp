#include "BundleGameFixture.h"

#include "Game/Entities/ProjectileComponent.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;

		// The shots of the demo world against what they meet: a new game
		// played through the in-game state without a window.
		class BundleShotsTest : public test::BundleGameFixture
		{
		protected:
			static fpVector2 Centre(const Entity& entity)
			{
				return {entity.position.x + entity.bounds.x + entity.bounds.width / 2.0f,
					entity.position.y + entity.bounds.y + entity.bounds.height / 2.0f};
			}
			static fpVector2 Toward(const fpVector2& from, const fpVector2& to)
			{
				const float length = std::hypot(to.x - from.x, to.y - from.y);
				return {(to.x - from.x) / length, (to.y - from.y) / length};
			}
			static bool Alive(Ingame& ingame, EntityId id)
			{
				return Level(ingame).entitySystem.GetComponent<Entity>(id) != nullptr;
			}
			// The player put on the floor at the place; null without a body.
			static Entity* StandAt(Ingame& ingame, const fpVector2& feet)
			{
				PlayerComponent* player = Level(ingame).GetPlayerComponent();
				if (player == nullptr || player->physics == nullptr || player->physics->physicalObject == nullptr)
					return nullptr;
				player->physics->physicalObject->SetPosition(feet);
				return player->owner;
			}
		};

		// The Sentinel's shot leaves the Sentinel unhurt, flies on, and ends
		// on what it meets: on the player, whom it hurts, or on the arena's
		// wall, long before its time runs out.
		TEST_F(BundleShotsTest, TheSentinelsShotHurtsThePlayerItReachesAndBreaksOnWalls)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			OpenTheArena(*ingame);
			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_arena"));
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "sentinel_arena");
			// Short of the middle, where the fight would start.
			Entity* player = StandAt(*ingame, {600.0f, 960.0f});
			ASSERT_NE(player, nullptr);
			Step(*ingame, 60);
			Entity* sentinel = OfKind(*ingame, "sentinel");
			ASSERT_NE(sentinel, nullptr);
			HealthComponent* playerHealth = player->GetComponentIfPresent<HealthComponent>();
			HealthComponent* sentinelHealth = sentinel->GetComponentIfPresent<HealthComponent>();
			ASSERT_NE(playerHealth, nullptr);
			ASSERT_NE(sentinelHealth, nullptr);

			const struct
			{
				const char* what;
				fpVector2 from;
				fpVector2 at;
				float damage;
				int frames; // within which it is gone
			} cases[] = {
				{"at the arena's left wall", {400.0f, 700.0f}, {0.0f, 700.0f}, 0.0f, 60},
				{"from the Sentinel's middle at the player", Centre(*sentinel), Centre(*player), 10.0f, 180},
			};
			ProjectileSimulator& projectiles = ingame->GetGame()->GetSimulators().GetProjectileSimulator();
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.what);
				const float playerBefore = playerHealth->health;
				const float sentinelBefore = sentinelHealth->health;
				ProjectileComponent* shot = projectiles.Fire(
					InternString("projectile_sentinel"), sentinel->id, InternString("ranged_phase1"), c.from, Toward(c.from, c.at));
				ASSERT_NE(shot, nullptr);
				const EntityId id = shot->owner->id;
				Step(*ingame, 6);
				ASSERT_TRUE(Alive(*ingame, id));
				EXPECT_GT(std::hypot(shot->owner->position.x - c.from.x, shot->owner->position.y - c.from.y), 30.0f);
				for (int frame = 0; frame < c.frames && Alive(*ingame, id); ++frame)
					Step(*ingame, 1);
				EXPECT_FALSE(Alive(*ingame, id));
				EXPECT_EQ(playerHealth->health, playerBefore - c.damage);
				EXPECT_EQ(sentinelHealth->health, sentinelBefore);
			}
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The Sentinel's fans spread about where it faces: every shot of a
		// fan heads to that side, the middle one straight along it, the
		// outer ones within about 45 degrees of it.
		TEST_F(BundleShotsTest, TheSentinelsFansSpreadAboutWhereItFaces)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			OpenTheArena(*ingame);
			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_arena"));
			Step(*ingame, 30);
			Entity* sentinel = OfKind(*ingame, "sentinel");
			ASSERT_NE(sentinel, nullptr);
			AttackComponent* attack = sentinel->GetComponentIfPresent<AttackComponent>();
			ASSERT_NE(attack, nullptr);
			AttackSimulator& attacks = ingame->GetGame()->GetSimulators().GetAttackSimulator();
			const fpVector2 facing = sentinel->direction;
			ASSERT_NE(facing.x, 0.0f);

			for (const char* weapon : {"ranged_phase1", "ranged_phase2", "ranged_phase3"})
			{
				SCOPED_TRACE(weapon);
				const WeaponDefinition* definition = attack->FindWeapon(InternString(weapon));
				ASSERT_NE(definition, nullptr);
				std::vector<EntityId> before;
				const ComponentListHandle earlier = Level(*ingame).entitySystem.GetAll<ProjectileComponent>();
				for (const ComponentList::Entry& entry : *earlier)
					before.push_back(entry.id);
				ASSERT_TRUE(attacks.StartAttack(*attack, InternString(weapon), 0));
				Step(*ingame, 2);
				std::vector<float> angles;
				const ComponentListHandle shots = Level(*ingame).entitySystem.GetAll<ProjectileComponent>();
				for (const ComponentList::Entry& entry : *shots)
				{
					if (std::find(before.begin(), before.end(), entry.id) != before.end())
						continue;
					const PhysicsComponent* body = entry.Get<ProjectileComponent>().physics;
					ASSERT_NE(body, nullptr);
					const fpVector2 v = body->motion.velocity;
					// Off the facing, either way.
					angles.push_back(std::fabs(std::atan2(v.x * facing.y - v.y * facing.x, v.x * facing.x + v.y * facing.y)));
				}
				ASSERT_EQ(angles.size(), std::size_t(std::max(1, definition->projectileFanCount)));
				std::sort(angles.begin(), angles.end());
				EXPECT_LT(angles.front(), 0.01f);
				EXPECT_LT(angles.back(), 0.8f);
				// The next one waits for its cooldown; the shots fly off.
				Step(*ingame, 120);
			}
		}

		// The resources a dying player flings hurt the creatures they fall on
		// and break there; flung out of the player's middle, they leave the
		// player unhurt and fly off.
		TEST_F(BundleShotsTest, AFlungResourceHurtsTheCrawlerItFallsOnButNotThePlayer)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_cave"));
			// Only what is near the player moves: the crawler settles on its
			// floor by the player.
			Entity* player = StandAt(*ingame, {540.0f, 360.0f});
			ASSERT_NE(player, nullptr);
			Step(*ingame, 30);
			Entity* crawler = OfKind(*ingame, "crawler");
			ASSERT_NE(crawler, nullptr);
			HealthComponent* health = crawler->GetComponentIfPresent<HealthComponent>();
			HealthComponent* playerHealth = player->GetComponentIfPresent<HealthComponent>();
			ASSERT_NE(health, nullptr);
			ASSERT_NE(playerHealth, nullptr);

			const struct
			{
				const char* what;
				bool overTheCrawler; // else out of the player's middle, up
				float damage;
			} cases[] = {
				{"out of the player's middle", false, 0.0f},
				{"onto the crawler from above", true, 5.0f},
			};
			ProjectileSimulator& projectiles = ingame->GetGame()->GetSimulators().GetProjectileSimulator();
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.what);
				const float before = health->health;
				const float playerBefore = playerHealth->health;
				// Led by a little of the crawler's walk.
				const fpVector2 from = c.overTheCrawler
					? fpVector2{crawler->position.x + crawler->direction.x * 20.0f, crawler->position.y - 200.0f}
					: Centre(*player);
				ProjectileComponent* shot = projectiles.Fire(InternString("projectile_copper"), player->id,
					mapped_const_string_ref(), from, c.overTheCrawler ? fpVector2{0.0f, 1.0f} : fpVector2{0.0f, -1.0f});
				ASSERT_NE(shot, nullptr);
				const EntityId id = shot->owner->id;
				Step(*ingame, 2);
				EXPECT_EQ(playerHealth->health, playerBefore);
				for (int frame = 0; frame < 90 && Alive(*ingame, id); ++frame)
					Step(*ingame, 1);
				EXPECT_FALSE(Alive(*ingame, id));
				EXPECT_EQ(health->health, before - c.damage);
				EXPECT_EQ(playerHealth->health, playerBefore);
			}
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
