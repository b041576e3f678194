/*
 * Checks what a weapon does when it acts: which targets and tiles a melee hitbox reaches, where
 * projectiles start and how they spread, and the area a touch weapon tests. Most tests read what
 * the fakes recorded for tiles, shots and health areas. One rebuilds the simulator collection so
 * that shots become entities moved by the projectile simulation, with ShotBirthSimulator spawning
 * them. Positions are feet positions with y growing downwards, tiles are 120 units wide, and an
 * Update is 0.125 s, so the usual melee windup of 0.25 s ends in the second one.
 */
#include "Code/Game/Simulators/Combat/AttackSimulatorFixture.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Support/DefinitionParsing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace vek::test
{
	namespace
	{
		using Hitbox = WeaponDefinition::Hitbox;

		// A melee weapon whose forward hitboxes are given; windup 0.25, active
		// for 0.5 s, hitting actors.
		WeaponDefinition Melee(std::vector<Hitbox> forward, std::vector<Hitbox> down = {})
		{
			WeaponDefinition weapon;
			weapon.type = InternString("melee");
			// With a single entry no further hit is chained on, so a start gives one swing.
			weapon.cooldown = {1.0f};
			weapon.windup = 0.25f;
			weapon.activeTime = 0.5f;
			weapon.enemyDamage.amount = 1.0f;
			weapon.hitFilter = CollisionType::Actor;
			weapon.hitboxesForward = std::move(forward);
			weapon.hitboxesDown = std::move(down);
			return weapon;
		}

		TEST_F(AttackSimulatorTest, AHitboxOfOneInstantHitsOnceInTheUpdateThatCoversIt)
		{
			// Two boxes over the target; the second comes later.
			const Entity& fighter = level.Spawn(Armed({{"sword", Melee({{{20.0f, -80.0f, 100.0f, 80.0f}, 0.1f, 0.1f},
																  {{20.0f, -80.0f, 100.0f, 80.0f}, 0.2f, 0.3f}})}}),
				{600.0f, 600.0f});
			const Entity& target = level.Spawn(Body(), {680.0f, 600.0f});

			ASSERT_TRUE(Start(fighter, "sword"));
			AttackComponent::WeaponInfo& sword = *Info(fighter, "sword");
			// Elapsed 0.125 and 0.25: nothing after the windup yet.
			Update();
			Update();
			EXPECT_TRUE(sword.hitTargets.empty());
			// [0, 0.125] after the windup covers 0.1.
			Update();
			EXPECT_THAT(sword.hitTargets, ::testing::ElementsAre(target.id));
			// These updates cover 0.125 to 0.375 and so the second box, but a target already in
			// the list isn't hit again during the same swing.
			Update();
			Update();
			EXPECT_THAT(sword.hitTargets, ::testing::ElementsAre(target.id));

			for (int32_t i = 0; i < 10; ++i)
				Update();
			ASSERT_FALSE(sword.active);
			// Set by hand so that the restart doesn't depend on how much of the cooldown is left.
			// Starting is what empties the list, not the end of the swing.
			sword.cooldown = 0.0f;
			ASSERT_TRUE(Start(fighter, "sword"));
			EXPECT_TRUE(sword.hitTargets.empty());
		}

		TEST_F(AttackSimulatorTest, AShockwaveRunsOnWeakerUntilATileHolds)
		{
			struct Case
			{
				const char* what;
				// The number of tiles the wave may run beyond the one that was dug: range 3 gives
				// four hits in all.
				float range;
				// What the tile fake replies to the hits, in order.
				std::vector<TileDamageResult> answers;
				std::vector<float> amounts;
			} cases[] = {
				{"all give way", 3.0f,
					{TileDamageResult::Destroyed, TileDamageResult::Damaged},
					{8.0f, 4.0f, 2.0f, 1.0f}},
				{"the second holds", 5.0f,
					{TileDamageResult::Destroyed, TileDamageResult::Damaged, TileDamageResult::Blocked},
					{8.0f, 4.0f, 2.0f}},
				{"the dig only blocked", 3.0f, {TileDamageResult::Blocked}, {8.0f}},
			};
			// The row of rock right of the fighter, from tile (6, 4) on.
			level.SetSolid(6, 4, 12, 4);
			for (const Case& c : cases)
			{
				// From the fighter's feet at (660, 599) this box covers x 730 to 770 and y 509 to
				// 549, inside tile (6, 4), so exactly one tile is dug directly and the further
				// hits come from the wave.
				WeaponDefinition pick = Melee({{{70.0f, -90.0f, 40.0f, 40.0f}, 0.0f, 1.0f, true}});
				pick.enemyDamage = {};
				pick.tileDamage.amount = 8.0f;
				pick.tileDamage.reduction = 8;
				pick.hitMultipleTiles = true;
				pick.range = c.range;
				// Applied once per tile, to the amount and to the reduction alike: 8, 4, 2, 1.
				pick.damageFalloff = 0.5f;
				const Entity& digger = level.Spawn(Armed({{"pick", pick}}), {660.0f, 599.0f});
				tiles->hits.clear();
				tiles->answers = c.answers;

				ASSERT_TRUE(Start(digger, "pick")) << c.what;
				Update();
				// The box is open from moment 0, so it hits in the very update that ends the
				// windup.
				Update();

				std::vector<float> amounts;
				for (const auto& hit : tiles->hits)
					amounts.push_back(hit.request.damage.amount);
				EXPECT_EQ(amounts, c.amounts) << c.what;
				// The third hit has a reduction of 2, from 8 halved twice. The wave's hits carry
				// their own damage type.
				if (tiles->hits.size() > 2)
				{
					EXPECT_EQ(tiles->hits[1].tile, (iVector2{7, 4})) << c.what;
					EXPECT_EQ(tiles->hits[2].request.damage.reduction, 2) << c.what;
					EXPECT_EQ(tiles->hits[1].request.damage.damageType.ToStdString(), "shockwave") << c.what;
				}
				level.Remove(digger.id, 1);
			}
		}

		TEST_F(AttackSimulatorTest, DiggingDownIntoACornerSparesWhatLiesBeyondIt)
		{
			// The player in tile (5, 4); rock below (5, 5) and to the right (6, 4).
			level.SetSolid(5, 5, 5, 5);
			level.SetSolid(6, 4, 6, 4);
			// In the level the box spans x 560 to 800 and y 599 to 749, over both bodies. Reach
			// alone would therefore hit the two, and what spares the one is the rock on both sides
			// of the corner.
			const Hitbox below{{-100.0f, 0.0f, 240.0f, 150.0f}, 0.0f, 1.0f};
			// The fixed direction points down and picks the downward boxes; the forward list is
			// empty, so a hit can't come from there.
			const Entity& player = level.Spawn(Armed({{"pick", Melee({}, {below})}}, {},
												   [](AttackComponentDefinition& a) { a.fixedAttackDir = {0.0f, 1.0f}; }),
				{660.0f, 599.0f});
			level.Level().playerId = player.id;
			// Centred in (6, 5), diagonally below-right, and in (5, 5) straight below.
			const Entity& diagonal = level.Spawn(Body(), {780.0f, 700.0f});
			const Entity& straight = level.Spawn(Body(), {660.0f, 700.0f});

			ASSERT_TRUE(Start(player, "pick"));
			Update();
			Update();
			const AttackComponent::WeaponInfo& pick = *Info(player, "pick");
			// ElementsAre wants the exact list, so the diagonal body turning up in it would fail
			// the test as well.
			EXPECT_THAT(pick.hitTargets, ::testing::ElementsAre(straight.id));
			(void)diagonal;
		}

		// Without the system's generator (a tool, a test) a fan with a random
		// angle fires as exactly as one without.
		TEST_F(AttackSimulatorTest, AFanOfProjectilesSpreadsOverItsCone)
		{
			const auto fan = [](float jitter) {
				// Three shots over a cone of 0.5 rad lie 0.25 apart, from minus half the cone to
				// plus half of it around the facing direction.
				return Weapon("projectile", [jitter](WeaponDefinition& w) {
					w.projectile = InternString("as_bolt");
					w.projectileFanCount = 3;
					w.projectileFanCone = 0.5f;
					w.projectileFanRandomAngle = jitter;
				});
			};
			const Entity& archer = level.Spawn(
				Armed({{"fan", fan(0.0f)}, {"jittered", fan(0.2f)}, {"empty", Weapon("projectile")}}), {600.0f, 600.0f});
			Random* const before = GetGlobalRandom();
			// Taken away so that the jittered weapon has nothing to draw from, and put back after
			// the loop because the generator is shared by the whole program.
			SetGlobalRandom(nullptr);
			auto& fired = level.fakes.projectile->fired;
			const float expected[] = {-0.25f, 0.0f, 0.25f};
			for (const char* weapon : {"fan", "jittered"})
			{
				fired.clear();
				ASSERT_TRUE(Start(archer, weapon));
				ASSERT_EQ(fired.size(), 3u);
				for (std::size_t i = 0; i < 3; ++i)
				{
					EXPECT_NEAR(std::atan2(fired[i].direction.y, fired[i].direction.x), expected[i], 1e-5f) << i;
					EXPECT_EQ(fired[i].type, "as_bolt");
					EXPECT_EQ(fired[i].weapon, weapon);
				}
			}
			SetGlobalRandom(before);

			// A weapon without a projectile still counts as started. The size stays at the three
			// shots of the last round because the loop clears the list before firing, not after.
			EXPECT_TRUE(Start(archer, "empty"));
			EXPECT_EQ(fired.size(), 3u);
			EXPECT_TRUE(Logged("Projectile weapon=empty had no projectile"));
		}

		// The level's spawner for one shot type, so that the real projectile
		// simulation fires it.
		class ShotBirthSimulator : public LevelBirthSimulator
		{
		public:
			// Keeps references, so the level and the shot's definition have to outlive the
			// collection that owns this simulator.
			ShotBirthSimulator(SimulatorCollection& c, GameWorld& w, CallRecorder& calls, TestLevelWorld& level,
				const EntityDefinition& shot)
				: LevelBirthSimulator(c, w, calls), level(level), shot(shot)
			{}
			Entity* CreateEntity(mapped_const_string_ref type, const fpVector2& position, const fpVector2& direction,
				EntityId, const fpRect&) override
			{
				// Other types give null.
				if (type != shot.name)
					return nullptr;
				Entity& spawned = level.Spawn(shot, position, direction);
				made.push_back(&spawned);
				return &spawned;
			}
			void FinishSpawn(Entity&) override {}

			TestLevelWorld& level;
			const EntityDefinition& shot;
			// Not owned; in the order of firing, so that a test can pick a shot of a fan by its
			// index.
			std::vector<Entity*> made;
		};

		TEST_F(AttackSimulatorTest, TheProjectileWeaponFiresRealShotsOverItsFanAndCharge)
		{
			auto projectile = std::make_shared<ProjectileComponentDefinition>();
			projectile->speed = 400.0f;
			projectile->maxSpeed = 400.0f;
			projectile->expireDistance = 1000.0f;
			const EntityDefinition& bolt = level.Define("as_real_bolt",
				{{PhysicsComponent::ComponentTypeIndex,
					 TestLevelWorld::Body(CollisionType::Projectile, CollisionType::Hard, {-5.0f, -5.0f, 10.0f, 10.0f})},
					{ProjectileComponent::ComponentTypeIndex, projectile}});
			ShotBirthSimulator* birth = nullptr;
			// With the projectile override cleared, the rebuilt collection makes its own
			// projectile simulator instead of the fake that just lists shots.
			level.fakes.overrides.projectile = nullptr;
			// Runs while the collection is constructed below, and birth is null until then. The
			// raw pointer is taken before ownership passes to the collection.
			level.fakes.overrides.birth = [&](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<BirthSimulator> {
				auto fake = std::make_unique<ShotBirthSimulator>(c, w, level.calls, level, bolt);
				birth = fake.get();
				return fake;
			};
			// The old collection goes first, so that two of them are never attached to the same
			// world, and the overrides have to be set before the new one is built.
			level.collection.reset();
			level.collection = std::make_unique<SimulatorCollection>(*level.world);

			const Entity& archer = level.Spawn(Armed({{"fan", Weapon("projectile", [](WeaponDefinition& w) {
				w.projectile = InternString("as_real_bolt");
				w.projectileFanCount = 3;
				w.projectileFanCone = 0.5f;
			})},
				{"bow", Weapon("projectile", [](WeaponDefinition& w) {
					w.projectile = InternString("as_real_bolt");
					w.chargeMax = 1.0f;
					// With a minimum of 0 the range follows the charge in full: half the charge
					// gives 0.5 * 1000 = 500.
					w.chargeDistanceMin = 0.0f;
				})}}),
				{600.0f, 600.0f});
			ASSERT_TRUE(Start(archer, "fan"));
			ASSERT_EQ(birth->made.size(), 3u);
			const float expected[] = {-0.25f, 0.0f, 0.25f};
			for (std::size_t i = 0; i < 3; ++i)
			{
				const Entity& shot = *birth->made[i];
				EXPECT_NEAR(std::atan2(shot.direction.y, shot.direction.x), expected[i], 1e-5f) << i;
				const ProjectileComponent& p = *shot.GetComponentIfPresent<ProjectileComponent>();
				EXPECT_EQ(p.ownerId, archer.id);
				EXPECT_EQ(p.weaponName, InternString("fan"));
				const fpVector2 v = TestLevelWorld::PhysicsOf(shot).motion.velocity;
				EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 400.0f, 1e-3f) << i;
			}

			// Held for half the charge, then let go: half of the range is left.
			ASSERT_TRUE(Start(archer, "bow"));
			// The loop ends on a press, so the first update after it still charges, to 4 * 0.125 =
			// 0.5 s, and the second one sees the release. That loop stops as soon as the shot
			// exists, before another update can move it on.
			for (int32_t i = 0; i < 3; ++i)
			{
				Update();
				Start(archer, "bow");
			}
			for (int32_t i = 0; i < 2 && birth->made.size() == 3u; ++i)
				Update();
			ASSERT_EQ(birth->made.size(), 4u);
			EXPECT_FLOAT_EQ(birth->made[3]->GetComponentIfPresent<ProjectileComponent>()->distance, 500.0f);
		}

		// A shot from a bone that reaches into the rock starts back on the line
		// from the shooter's centre, its body short of the first solid tile
		// there; one from the centre, or with nothing in the way, starts where
		// it was aimed.
		// The shot's type in the program's entity table, read before any
		// test's log exists.
		class AttackOriginTest : public AttackSimulatorTest
		{
		protected:
			static void SetUpTestSuite()
			{
				AttackSimulatorTest::SetUpTestSuite();
				// A static initialiser runs once per process, so the table isn't loaded a second
				// time when the suite is set up again. The empty list means that parsing gave no
				// errors.
				static const bool loaded = [] {
					EXPECT_EQ(LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(), R"(<EntityDefinitions>
						<Entity Name="as_pulled_bolt"><Physics><CollisionType>projectile</CollisionType>
							<Bounds>-5;-5;10;10</Bounds></Physics></Entity></EntityDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}
		};

		TEST_F(AttackOriginTest, AShotFromABoneInsideTheRockStartsShortOfIt)
		{
			// The shot reaches 5 units to each side of its position, which is the gap expected
			// between it and the rock.
			level.birth->computedBounds = {-5.0f, -5.0f, 10.0f, 10.0f};
			const auto gun = [](const char* bone) {
				return Weapon("projectile", [bone](WeaponDefinition& w) {
					w.projectile = InternString("as_pulled_bolt");
					w.projectileOriginBone = InternString(bone);
					w.projectileOffset.forward = {150.0f, -40.0f};
				});
			};
			// Feet (the bones' place) at (600, 600), the centre at (600, 560);
			// the muzzle 150 ahead at the centre's height, in tile column 6
			// (or 3 facing left) of row 4.
			struct Case
			{
				const char* what;
				const char* weapon;
				float facing;
				bool rockAhead;
				fpVector2 shot;
			};
			// Tile column 6 begins at x 720, so the shot stops at 720 - 5 = 715. Column 3 ends at
			// 480, which gives 480 + 5 = 485 when facing left. Without rock it keeps 600 + 150 =
			// 750. From the centre the offset gives 560 - 40 = 520, and the shot stays there
			// although that point lies inside the rock.
			const Case cases[] = {
				{"into the rock on the right", "bone", 1.0f, true, {715.0f, 560.0f}},
				{"into the rock on the left", "bone", -1.0f, true, {485.0f, 560.0f}},
				{"into open air", "bone", 1.0f, false, {750.0f, 560.0f}},
				{"from the centre, not a bone", "centre", 1.0f, true, {750.0f, 520.0f}},
			};
			auto& fired = level.fakes.projectile->fired;
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				// Clears the room, since the rock of the previous case is still there.
				level.SetSolid(0, 0, 19, 14, false);
				if (c.rockAhead)
				{
					// Both sides get their rock, so the same setup serves either facing and the
					// direction alone decides which tile counts.
					level.SetSolid(6, 4, 6, 4);
					level.SetSolid(3, 4, 3, 4);
				}
				Entity& shooter =
					level.Spawn(Armed({{"bone", gun("muzzle")}, {"centre", gun("")}}), {600.0f, 600.0f},
						{c.facing, 0.0f});
				fired.clear();
				ASSERT_TRUE(Start(shooter, c.weapon));
				ASSERT_EQ(fired.size(), 1u);
				EXPECT_NEAR(fired[0].position.x, c.shot.x, 1e-3f);
				EXPECT_NEAR(fired[0].position.y, c.shot.y, 1e-3f);
				level.Remove(shooter.id, 1);
			}
		}

		TEST_F(AttackSimulatorTest, ATouchOnAFlatEntityTestsABoxOfHeightOne)
		{
			Entity& flat = level.Spawn(Armed({{"touch", Weapon("touch")}}), {600.0f, 600.0f});
			// Changed before the first update, because that is when a touch weapon starts by
			// itself. A height of 0 would leave an area without any extent to overlap with, so it
			// is raised to 1, while the width of 40 is kept.
			flat.bounds = {-20.0f, 0.0f, 40.0f, 0.0f};
			Update();
			ASSERT_EQ(level.health->areas.size(), 1u);
			EXPECT_FLOAT_EQ(level.health->areas[0].area.height, 1.0f);
			EXPECT_FLOAT_EQ(level.health->areas[0].area.width, 40.0f);
			EXPECT_TRUE(level.health->areas[0].source.triggersRetaliation);
		}
	}
}
