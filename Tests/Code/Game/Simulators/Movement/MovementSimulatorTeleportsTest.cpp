#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Definitions/TeleportComponentDefinition.h"
#include "Game/Definitions/VisualEffectComponentDefinition.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "MovementSimulatorFixture.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <set>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;
		using test::TestLevelWorld;

		// The fixture's level with its floor taken away: each test lays the
		// floor tiles it needs. The player stands (without physics steps) at
		// the top of row 12 in column 7.
		class MovementTeleportsTest : public MovementSimulatorTest
		{
		protected:
			static constexpr float PlayerX = 900.0f;

			MovementTeleportsTest()
			{
				level.SetSolid(0, 12, 19, 14, false);
				player_ = Spawn(CharacterType("player", Walker()), {PlayerX, FloorTop}, true).entity;
				tuning->rangeMin = {200.0f, 100.0f};
				tuning->rangeMax = {600.0f, 300.0f};
				tuning->fadeInDelay = 0.5f;
				tuning->cooldown = 1.0f;
			}

			TeleportComponent& SpawnTeleporter(const fpVector2& position)
			{
				auto body = TestLevelWorld::Body(CollisionType::Actor, 0, Bounds);
				body->gravityMultiplier = 0.0f;
				EntityDefinition& type = level.Define("teleporter" + std::to_string(++count_),
					{{PhysicsComponent::ComponentTypeIndex, body},
						{VisualEffectComponent::ComponentTypeIndex,
							std::make_shared<VisualEffectComponentDefinition>()},
						{TeleportComponent::ComponentTypeIndex, tuning}});
				return *level.Spawn(type, position).GetComponentIfPresent<TeleportComponent>();
			}

			// Teleports many times from the same place; the tile columns chosen.
			std::set<int32_t> ColumnsChosen(TeleportComponent& teleport, int tries = 200)
			{
				std::set<int32_t> columns;
				const fpVector2 start = teleport.owner->position;
				for (int i = 0; i < tries; ++i)
				{
					teleport.cooldownLeft = 0.0f;
					if (!Movement().Teleport(teleport))
						break;
					columns.insert(teleport.targetTile.x);
					rows.insert(teleport.targetTile.y);
					level.entity->SetPosition(*teleport.owner, start);
				}
				return columns;
			}

			std::set<int32_t> rows;
			std::shared_ptr<TeleportComponentDefinition> tuning = std::make_shared<TeleportComponentDefinition>();
			Entity* player_ = nullptr;
			int count_ = 0;
		};

		TEST_F(MovementTeleportsTest, WalkRoomBeatsAnyNumberOfTilesWithout)
		{
			// Lone posts in row 12 have no floor beside them; the pair at
			// columns 11 and 12 has.
			for (int32_t x : {2, 4, 11, 12})
				level.SetSolid(x, 12, x, 12);
			TeleportComponent& teleport = SpawnTeleporter({300.0f, 600.0f});
			EXPECT_EQ(ColumnsChosen(teleport), (std::set<int32_t>{11, 12}));
			EXPECT_EQ(rows, (std::set<int32_t>{11}));
		}

		// Without the system's generator (a tool, a test) every teleport goes
		// to the same one of the tiles it may choose.
		TEST_F(MovementTeleportsTest, WithoutTheSystemsGeneratorTheFirstTileIsChosen)
		{
			level.SetSolid(11, 12, 12, 12);
			TeleportComponent& teleport = SpawnTeleporter({300.0f, 600.0f});
			SetGlobalRandom(nullptr);
			const std::set<int32_t> columns = ColumnsChosen(teleport, 20);
			ASSERT_EQ(columns.size(), 1u);
			EXPECT_TRUE(columns.count(11) + columns.count(12) == 1u);
		}

		TEST_F(MovementTeleportsTest, KeepOutsAreNeverChosenEvenAsTheOnlyFreeTiles)
		{
			test::LogCapture log;
			struct Case
			{
				const char* what;
				int32_t floorColumn;
				fpVector2 teleporter;
				bool noTeleportRect;
				bool chosen;
			};
			const Case cases[] = {
				{"free tile", 3, {1500.0f, 600.0f}, false, true},
				{"inside Min of the player", 8, {1500.0f, 600.0f}, false, false},
				{"inside Min of its own centre", 3, {420.0f, FloorTop}, false, false},
				{"under a no_teleport rectangle", 3, {1500.0f, 600.0f}, true, false},
			};
			for (const Case& c : cases)
			{
				level.SetSolid(0, 12, 19, 12, false);
				level.SetSolid(c.floorColumn, 12, c.floorColumn, 12);
				level.Level().level.noTeleportRects.clear();
				if (c.noTeleportRect)
					level.Level().level.noTeleportRects.push_back({300.0f, 1300.0f, 200.0f, 200.0f});
				TeleportComponent& teleport = SpawnTeleporter(c.teleporter);
				EXPECT_EQ(Movement().Teleport(teleport), c.chosen) << c.what;
				EXPECT_EQ(teleport.teleporting, c.chosen) << c.what;
				level.Remove(teleport.GetEntityId(), 1);
			}
			EXPECT_EQ(log.CountContaining("Could not find any valid teleportation tiles. Aborting."), 3u);
		}

		TEST_F(MovementTeleportsTest, StraightFlyersKeepTheirBeamClear)
		{
			level.SetSolid(0, 12, 19, 12);
			auto body = TestLevelWorld::Body(CollisionType::Projectile, 0, {-5.0f, -60.0f, 10.0f, 120.0f});
			body->gravityMultiplier = 0.0f;
			EntityDefinition& bolt = level.Define("bolt", {{PhysicsComponent::ComponentTypeIndex, body},
															   {ProjectileComponent::ComponentTypeIndex,
																   std::make_shared<ProjectileComponentDefinition>()}});
			// Far off to the left, flying right along the floor's row.
			level.Spawn(bolt, {-3000.0f, 1380.0f}, {1.0f, 0.0f});
			TeleportComponent& teleport = SpawnTeleporter({300.0f, 600.0f});
			test::LogCapture log;
			EXPECT_FALSE(Movement().Teleport(teleport));

			// Falling projectiles cast no beam.
			body->gravityMultiplier = 1.0f;
			EXPECT_TRUE(Movement().Teleport(teleport));
		}

		// A straight shot flying at an angle keeps out the whole box its line
		// of fire spans: a tree that retries while its own shot flies finds no
		// tile each time, and says so once until a teleport starts.
		TEST_F(MovementTeleportsTest, AnAngledShotKeepsEveryTileAndTheRefusalIsSaidOnce)
		{
			level.SetSolid(0, 12, 19, 12);
			auto body = TestLevelWorld::Body(CollisionType::Projectile, 0, {-12.0f, -12.0f, 24.0f, 24.0f});
			body->gravityMultiplier = 0.0f;
			EntityDefinition& shot = level.Define("shot", {{PhysicsComponent::ComponentTypeIndex, body},
															  {ProjectileComponent::ComponentTypeIndex,
																  std::make_shared<ProjectileComponentDefinition>()}});
			const auto fire = [&] { return level.Spawn(shot, {200.0f, 200.0f}, {0.6f, 0.8f}).id; };
			TeleportComponent& teleport = SpawnTeleporter({300.0f, 600.0f});
			test::LogCapture log;
			const EntityId first = fire();
			for (int retry = 0; retry < 5; ++retry)
				EXPECT_FALSE(Movement().Teleport(teleport)) << retry;
			EXPECT_EQ(log.CountContaining("Could not find any valid teleportation tiles. Aborting."), 1u);

			level.Remove(first, 1);
			EXPECT_TRUE(Movement().Teleport(teleport)) << "once the shot is gone";
			teleport.cooldownLeft = 0.0f;
			teleport.teleporting = false;
			level.entity->SetPosition(*teleport.owner, {300.0f, 600.0f});
			fire();
			EXPECT_FALSE(Movement().Teleport(teleport));
			EXPECT_FALSE(Movement().Teleport(teleport));
			EXPECT_EQ(log.CountContaining("Could not find any valid teleportation tiles. Aborting."), 2u)
				<< "a new refusal after a teleport";
		}

		TEST_F(MovementTeleportsTest, RefusalsAndTheMapsEdges)
		{
			level.SetSolid(0, 12, 19, 12);
			TeleportComponent& teleport = SpawnTeleporter({300.0f, 600.0f});
			teleport.cooldownLeft = 0.01f;
			EXPECT_FALSE(Movement().Teleport(teleport));
			teleport.cooldownLeft = 0.0f;
			teleport.disabled = true;
			EXPECT_FALSE(Movement().Teleport(teleport));
			teleport.disabled = false;

			// A range far beyond the map scans every edge tile; each read
			// stays in the grid.
			tuning->rangeMax = {100000.0f, 100000.0f};
			tuning->rangeMin = {0.0f, 0.0f};
			level.SetSolid(0, 14, 19, 14);
			level.SetSolid(0, 0, 0, 14);
			level.SetSolid(19, 0, 19, 14);
			const std::set<int32_t> columns = ColumnsChosen(teleport, 100);
			ASSERT_FALSE(columns.empty());
			EXPECT_GE(*columns.begin(), 0);
			EXPECT_LT(*columns.rbegin(), 20);
		}

		TEST_F(MovementTeleportsTest, TeleportToIgnoresGroundRoomAndCooldown)
		{
			TeleportComponent& teleport = SpawnTeleporter({300.0f, 600.0f});
			teleport.cooldownLeft = 5.0f;
			// Mid-air, in a solid tile's row, inside the player's keep-out.
			level.SetSolid(7, 5, 7, 5);
			EXPECT_TRUE(Movement().TeleportTo({870.0f, 610.0f}, teleport));
			EXPECT_EQ(teleport.targetTile, (iVector2{7, 5}));
			EXPECT_EQ(teleport.owner->position, (fpVector2{900.0f, 720.0f}));

			// Only the "CollideWith" test refuses it: the player stands there.
			tuning->collideWith = CollisionType::Actor;
			EXPECT_FALSE(Movement().TeleportTo({PlayerX, FloorTop - 10.0f}, teleport));
			EXPECT_EQ(teleport.targetTile, (iVector2{7, 5}));
		}

		TEST_F(MovementTeleportsTest, FadeInStartsAfterTheDelayAndTheCooldownAfterTheFade)
		{
			tuning->vanishEffect = InternString("vanish");
			tuning->appearEffect = InternString("appear");
			TeleportComponent& teleport = SpawnTeleporter({300.0f, 600.0f});
			Movement().StartTeleport({10, 11}, teleport);
			VisualEffectComponent& fade = *teleport.visualEffect;
			EXPECT_EQ(fade.invisibility, 1.0f);
			EXPECT_TRUE(fade.invisible);
			EXPECT_EQ(teleport.owner->position, (fpVector2{1260.0f, 1440.0f}));
			ASSERT_EQ(level.birth->spawns.size(), 2u);
			EXPECT_EQ(level.birth->spawns[0].position, (fpVector2{300.0f, 600.0f}));
			EXPECT_EQ(level.birth->spawns[1].position, (fpVector2{1260.0f, 1440.0f}));

			int steps = 0;
			while (fade.invisible && steps < 100)
			{
				UpdateMovement();
				++steps;
			}
			EXPECT_NEAR(steps, 30, 1);
			EXPECT_TRUE(teleport.teleporting);
			// The visual effects fade it in; the teleport ends once they have.
			fade.invisibility = 0.0f;
			UpdateMovement();
			EXPECT_FALSE(teleport.teleporting);
			EXPECT_EQ(teleport.cooldownLeft, 1.0f);
			UpdateMovement();
			EXPECT_FLOAT_EQ(teleport.cooldownLeft, 1.0f - Dt);
		}
	}
}
