#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/PlayerMovementComponentDefinition.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Physics/Contact.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// The real simulator, keeping each impact's point and target before
		// it runs.
		class ImpactCountingProjectileSimulator : public ProjectileSimulator
		{
		public:
			using ProjectileSimulator::ProjectileSimulator;
			void Impact(ProjectileComponent& projectile, const fpVector2& position, EntityId target) override
			{
				impacts.push_back({position, target});
				ProjectileSimulator::Impact(projectile, position, target);
			}
			struct Hit
			{
				fpVector2 position;
				EntityId target = 0;
			};
			std::vector<Hit> impacts;
		};

		// Spawns the types the test defined, as the level's spawner would;
		// anything else is missing.
		class TypeBirthSimulator : public LevelBirthSimulator
		{
		public:
			TypeBirthSimulator(SimulatorCollection& c, GameWorld& w, CallRecorder& calls, TestLevelWorld& level,
				std::map<std::string, const EntityDefinition*>& types)
				: LevelBirthSimulator(c, w, calls), level(level), types(types)
			{}
			Entity* CreateEntity(mapped_const_string_ref type, const fpVector2& position, const fpVector2& direction,
				EntityId, const fpRect&) override
			{
				const auto found = types.find(type.ToStdString());
				return found == types.end() ? nullptr : &level.Spawn(*found->second, position, direction);
			}
			// The level's spawn announces the components already.
			void FinishSpawn(Entity&) override {}

			TestLevelWorld& level;
			std::map<std::string, const EntityDefinition*>& types;
		};

		constexpr fpRect ShotBounds{-5.0f, -5.0f, 10.0f, 10.0f};
		constexpr fpRect ActorBounds{-20.0f, -80.0f, 40.0f, 80.0f};

		class ProjectileSimulatorTest : public GameComponentTypesFixture
		{
		protected:
			ProjectileSimulatorTest()
			{
				level.fakes.overrides.birth = [this](SimulatorCollection& c,
												  GameWorld& w) -> std::unique_ptr<BirthSimulator> {
					return std::make_unique<TypeBirthSimulator>(c, w, level.calls, level, types_);
				};
				level.collection.reset();
				level.collection = std::make_unique<SimulatorCollection>(*level.world);
				shots = std::make_unique<ImpactCountingProjectileSimulator>(*level.collection, *level.world);
			}

			// A shot type of the name: a projectile body and the projectile
			// record as changed.
			const EntityDefinition& ShotType(
				const std::string& name, const std::function<void(ProjectileComponentDefinition&)>& change)
			{
				auto shot = std::make_shared<ProjectileComponentDefinition>();
				change(*shot);
				const EntityDefinition& type = level.Define(name,
					{{PhysicsComponent::ComponentTypeIndex,
						 TestLevelWorld::Body(CollisionType::Projectile, CollisionType::Hard, ShotBounds)},
						{ProjectileComponent::ComponentTypeIndex, shot}});
				types_[name] = &type;
				return type;
			}
			// An actor of the faction (none for null) with the health given (none
			// when negative).
			Entity& Actor(const char* faction, float health = -1.0f, float energyToKill = 0.0f, float x = 600.0f)
			{
				std::vector<ComponentRecord> records{{PhysicsComponent::ComponentTypeIndex,
					TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, ActorBounds)}};
				if (health >= 0.0f)
				{
					auto tuning = std::make_shared<HealthComponentDefinition>();
					tuning->health = health;
					tuning->energyToKill = energyToKill;
					records.push_back({HealthComponent::ComponentTypeIndex, tuning});
				}
				if (faction)
				{
					auto actor = std::make_shared<ActorComponentDefinition>();
					actor->faction = InternString(faction);
					records.push_back({ActorComponent::ComponentTypeIndex, actor});
				}
				return level.Spawn(level.Define("pj_actor_" + std::to_string(++actors_), std::move(records)), {x, 600.0f});
			}
			ProjectileComponent& FireShot(const std::string& type, EntityId owner, fpVector2 at = {300.0f, 300.0f},
				fpVector2 direction = {1.0f, 0.0f})
			{
				ProjectileComponent* fired = shots->Fire(InternString(type.c_str()), owner, {}, at, direction);
				EXPECT_NE(fired, nullptr);
				return *fired;
			}
			void Update(float dt)
			{
				level.FillUpdateList();
				shots->Update(UpdateContext{dt, 0.0});
			}
			void MoveBy(ProjectileComponent& p, float dx)
			{
				level.collection->GetEntitySimulator().SetPosition(
					*p.owner, {p.owner->position.x + dx, p.owner->position.y});
			}
			static bool Removed(const ProjectileComponent& p) { return p.owner->removalCause != 0; }
			static Contact ContactAt(fpVector2 position, fpVector2 normal, float distance = 1.0f)
			{
				Contact contact;
				contact.position = position;
				contact.normal = normal;
				contact.distance = distance;
				return contact;
			}
			static PhysicsComponent& Body(Entity& e) { return TestLevelWorld::PhysicsOf(e); }

			LogCapture log_;
			TestLevelWorld level;
			std::map<std::string, const EntityDefinition*> types_;
			std::unique_ptr<ImpactCountingProjectileSimulator> shots;
			int actors_ = 0;
		};

		TEST_F(ProjectileSimulatorTest, FiringTakesTheOwnersFactionAndLaunchesAlongTheDirection)
		{
			ShotType("pj_arrow", [](ProjectileComponentDefinition& d) {
				d.speed = 500.0f;
				d.maxSpeed = 500.0f;
			});
			Entity& owner = Actor("pj_bandits");
			ProjectileComponent& p = FireShot("pj_arrow", owner.id, {300.0f, 300.0f}, {0.0f, -1.0f});
			EXPECT_EQ(p.ownerId, owner.id);
			EXPECT_EQ(p.rootOwner, owner.id);
			EXPECT_EQ(p.faction, InternString("pj_bandits"));
			EXPECT_EQ(p.ownerDefinitionName, owner.definition->name);
			EXPECT_EQ(p.lastPosition, (fpVector2{300.0f, 300.0f}));
			EXPECT_EQ(Body(*p.owner).motion.velocity, (fpVector2{0.0f, -500.0f}));
		}

		TEST_F(ProjectileSimulatorTest, ALoadedProjectileTakesItsFactionFromItsOwnerAgain)
		{
			ShotType("pj_bolt", [](ProjectileComponentDefinition&) {});
			const Entity& owner = Actor("pj_knights");
			ProjectileComponent& p = FireShot("pj_bolt", owner.id);
			// What a load leaves: the owner's id, no faction.
			p.faction = {};
			Update(0.1f);
			EXPECT_EQ(p.faction, InternString("pj_knights"));
		}

		TEST_F(ProjectileSimulatorTest, FiringFailsWithAnErrorForAMissingOwnerTypeOrProjectile)
		{
			ShotType("pj_plain", [](ProjectileComponentDefinition&) {});
			const EntityId owner = Actor(nullptr).id;
			const fpVector2 at{300.0f, 300.0f};
			const fpVector2 right{1.0f, 0.0f};
			EXPECT_EQ(shots->Fire(InternString("pj_plain"), owner + 40, {}, at, right), nullptr);
			EXPECT_TRUE(log_.Contains("Can't find projectile owner=" + std::to_string(owner + 40)));
			EXPECT_EQ(shots->Fire(InternString("pj_nothing"), owner, {}, at, right), nullptr);
			EXPECT_TRUE(log_.Contains("Fired an entity=pj_nothing that don't exist"));
		}

		TEST_F(ProjectileSimulatorTest, AnEntityWithoutAProjectileIsReportedAndStays)
		{
			types_["pj_stone"] = &level.Define("pj_stone", {{PhysicsComponent::ComponentTypeIndex,
				TestLevelWorld::Body(CollisionType::Block, CollisionType::Hard, ShotBounds)}});
			const EntityId owner = Actor(nullptr).id;
			const EntityId before = level.Entities().lastId;
			EXPECT_EQ(shots->Fire(InternString("pj_stone"), owner, {}, {300.0f, 300.0f}, {1.0f, 0.0f}), nullptr);
			EXPECT_TRUE(log_.Contains("Fired an entity=pj_stone without a projectile component"));
			const Entity* stone = level.Entities().GetComponent<Entity>(before + 1);
			ASSERT_NE(stone, nullptr);
			EXPECT_EQ(stone->removalCause, 0);
		}

		TEST_F(ProjectileSimulatorTest, ARestingOwnerAddsNothingAndNoNaNReachesTheBody)
		{
			ShotType("pj_thrown", [](ProjectileComponentDefinition& d) {
				d.speed = 200.0f;
				d.addOwnerVelocity = true;
			});
			const Entity& owner = Actor(nullptr);
			ProjectileComponent& p = FireShot("pj_thrown", owner.id);
			EXPECT_EQ(Body(*p.owner).motion.velocity, (fpVector2{200.0f, 0.0f}));
		}

		TEST_F(ProjectileSimulatorTest, AgeExpiresOnReachingTheTimeAndDistanceOnlyWhenExceeded)
		{
			ShotType("pj_timed", [](ProjectileComponentDefinition& d) { d.expireTime = 2.0f; });
			ShotType("pj_ranged", [](ProjectileComponentDefinition& d) { d.expireDistance = 100.0f; });
			const EntityId owner = Actor(nullptr).id;
			ProjectileComponent& timed = FireShot("pj_timed", owner);
			ProjectileComponent& ranged = FireShot("pj_ranged", owner, {300.0f, 200.0f});

			Update(1.5f);
			EXPECT_FALSE(Removed(timed));
			MoveBy(ranged, 100.0f);
			Update(0.5f);
			EXPECT_TRUE(Removed(timed)) << "age 2.0 reaches ExpireTime 2";
			EXPECT_FLOAT_EQ(ranged.distance, 100.0f);
			EXPECT_FALSE(Removed(ranged)) << "a distance equal to the limit does not exceed it";
			MoveBy(ranged, 1.0f);
			Update(0.1f);
			EXPECT_TRUE(Removed(ranged));
		}

		TEST_F(ProjectileSimulatorTest, TimedImpactsCatchUpWithinOneLongStep)
		{
			ShotType("pj_pulse", [](ProjectileComponentDefinition& d) {
				d.impactTimer = 0.5f;
				d.destroyOnImpact = false;
			});
			ProjectileComponent& p = FireShot("pj_pulse", Actor(nullptr).id);
			Update(1.2f);
			EXPECT_EQ(shots->impacts.size(), 2u);
			EXPECT_NEAR(p.impactTimer, 0.2f, 1e-5f);
			EXPECT_FALSE(Removed(p));
		}

		TEST_F(ProjectileSimulatorTest, AnExpiringHookReturnsInsteadOfBeingRemoved)
		{
			ShotType("pj_hook", [](ProjectileComponentDefinition& d) {
				d.speed = 300.0f;
				d.expireTime = 0.5f;
				d.isHook = true;
			});
			ProjectileComponent& p = FireShot("pj_hook", Actor(nullptr).id);
			Update(0.5f);
			EXPECT_TRUE(p.returning);
			EXPECT_FALSE(Removed(p));
			EXPECT_EQ(Body(*p.owner).motion.velocity, (fpVector2{0.0f, 0.0f}));
			Update(5.0f);
			EXPECT_FALSE(Removed(p)) << "a returning hook does not expire again";
		}

		TEST_F(ProjectileSimulatorTest, AReturningHookIsRemovedOnceItIsWithinReachOfTheHand)
		{
			ShotType("pj_grapple", [](ProjectileComponentDefinition& d) { d.isHook = true; });
			auto movement = std::make_shared<PlayerMovementComponentDefinition>();
			movement->hookRetractSpeed = 1.0f;
			Entity& hero = level.Spawn(level.Define("pj_hero",
										   {{PhysicsComponent::ComponentTypeIndex,
												TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, ActorBounds)},
											   {PlayerMovementComponent::ComponentTypeIndex, movement}}),
				{600.0f, 600.0f});
			ProjectileComponent& p = FireShot("pj_grapple", hero.id, {300.0f, 560.0f});
			shots->ReturnHook(p);
			// Half the retract speed's time: the reel barely moves.
			Update(0.5f);
			EXPECT_FALSE(Removed(p));
			EXPECT_NEAR(p.owner->direction.x, -1.0f, 1e-5f) << "it faces away from the hand it flies to";
			Update(0.5f);
			EXPECT_TRUE(Removed(p));
		}

		TEST_F(ProjectileSimulatorTest, SpinTurnsTheFacingAndSeekingFacesTheTarget)
		{
			ShotType("pj_spinner", [](ProjectileComponentDefinition& d) { d.angularVelocity = 1.0f; });
			ShotType("pj_seeker", [](ProjectileComponentDefinition& d) {
				d.speed = 100.0f;
				d.targetSeeking = true;
				d.seekSpeed = 1.0f;
				d.mode = ProjectileComponentDefinition::TargetMode::Enemy;
			});
			const EntityId owner = Actor("pj_goblins", -1.0f, 0.0f, 100.0f).id;
			const Entity& enemy = Actor("pj_miners", -1.0f, 0.0f, 300.0f);
			ProjectileComponent& spinner = FireShot("pj_spinner", owner);
			ProjectileComponent& seeker = FireShot("pj_seeker", owner, {300.0f, 300.0f});
			EXPECT_EQ(seeker.seekTarget, enemy.id);

			Update(0.5f);
			EXPECT_NEAR(std::atan2(spinner.owner->direction.y, spinner.owner->direction.x), 0.5f, 1e-5f);
			// The enemy stands 300 below: the seeker turns down and keeps its speed.
			EXPECT_NEAR(seeker.owner->direction.x, 0.0f, 1e-5f);
			EXPECT_NEAR(seeker.owner->direction.y, 1.0f, 1e-5f);
			EXPECT_NEAR(Body(*seeker.owner).motion.velocity.y, 100.0f, 1e-3f);
		}

		TEST_F(ProjectileSimulatorTest, SteeringAgainstARestingBodyBrakesNothingAndStaysFinite)
		{
			ShotType("pj_rocket", [](ProjectileComponentDefinition& d) {
				d.acceleration = 100.0f;
				d.deceleration = 50.0f;
				d.turnThreshold = 0.1f;
				d.maxSpeed = 1000.0f;
			});
			ProjectileComponent& p = FireShot("pj_rocket", Actor(nullptr).id);
			Update(0.5f);
			const fpVector2 v = Body(*p.owner).motion.velocity;
			EXPECT_FLOAT_EQ(v.x, 50.0f);
			EXPECT_FLOAT_EQ(v.y, 0.0f);
		}

		// Entity contacts handed over by the collision handling.
		TEST_F(ProjectileSimulatorTest, AnOwnerKeptInContactIsNeverHitAndFriendsPassWithoutFriendlyFire)
		{
			ShotType("pj_boomerang", [](ProjectileComponentDefinition& d) {
				d.ignoreSelfTime = 0.5f;
				d.damage.amount = 1.0f;
			});
			ShotType("pj_polite", [](ProjectileComponentDefinition& d) {
				d.isFriendlyFire = false;
				d.damage.amount = 1.0f;
			});
			Entity& owner = Actor("pj_elves", 10.0f);
			Entity& friendOf = Actor("pj_elves", 10.0f, 0.0f, 700.0f);
			ProjectileComponent& boomerang = FireShot("pj_boomerang", owner.id);
			for (int frame = 0; frame < 10; ++frame)
			{
				Update(0.1f);
				Contact contact = ContactAt(owner.position, {-1.0f, 0.0f});
				shots->OnEntityImpact(boomerang, Body(owner), contact);
				EXPECT_TRUE(contact.ignore) << "frame " << frame;
			}
			EXPECT_FLOAT_EQ(owner.GetComponentIfPresent<HealthComponent>()->health, 10.0f);

			ProjectileComponent& polite = FireShot("pj_polite", owner.id);
			Contact contact = ContactAt(friendOf.position, {-1.0f, 0.0f});
			shots->OnEntityImpact(polite, Body(friendOf), contact);
			EXPECT_TRUE(contact.ignore);
			EXPECT_FALSE(Removed(polite));
			EXPECT_TRUE(shots->impacts.empty());
		}

		TEST_F(ProjectileSimulatorTest, DamageEnergySpendsWhatEachTargetTakesUntilSpent)
		{
			ShotType("pj_lance", [](ProjectileComponentDefinition& d) {
				d.damage.amount = 1.0f;
				d.damageEnergy = 10.0f;
				d.isPenetrating = true;
				d.destroyOnImpact = false;
				d.destroyOnDamage = false;
			});
			Entity& first = Actor("pj_orcs", 20.0f, 4.0f, 500.0f);
			Entity& second = Actor("pj_orcs", 8.0f, 0.0f, 700.0f);
			ProjectileComponent& p = FireShot("pj_lance", Actor(nullptr).id);
			p.penetrationLeft = 10.0f;

			Contact hit = ContactAt(first.position, {-1.0f, 0.0f});
			shots->OnEntityImpact(p, Body(first), hit);
			EXPECT_FLOAT_EQ(first.GetComponentIfPresent<HealthComponent>()->health, 16.0f);
			EXPECT_FLOAT_EQ(p.penetrationLeft, 6.0f);
			EXPECT_FALSE(Removed(p));
			Contact again = ContactAt(first.position, {-1.0f, 0.0f});
			shots->OnEntityImpact(p, Body(first), again);
			EXPECT_FLOAT_EQ(first.GetComponentIfPresent<HealthComponent>()->health, 16.0f) << "each entity once";

			Contact next = ContactAt(second.position, {-1.0f, 0.0f});
			shots->OnEntityImpact(p, Body(second), next);
			EXPECT_FLOAT_EQ(second.GetComponentIfPresent<HealthComponent>()->health, 2.0f);
			EXPECT_NEAR(p.penetrationLeft, 0.0f, 1e-5f);
			EXPECT_TRUE(Removed(p)) << "spent energy forces the removal";
		}

		TEST_F(ProjectileSimulatorTest, ImpactSpawnsOnlyWhatADestroyedProjectileLeaves)
		{
			ShotType("pj_shard", [](ProjectileComponentDefinition&) {});
			const EntityId owner = Actor(nullptr).id;
			for (const bool destroyed : {true, false})
			{
				SCOPED_TRACE(destroyed ? "destroyed" : "kept");
				const std::string name = destroyed ? "pj_burster" : "pj_dud";
				ShotType(name, [destroyed](ProjectileComponentDefinition& d) {
					d.destroyOnImpact = destroyed;
					d.spawnOnImpact.push_back({InternString("pj_shard"), {0.0f, 0.0f}, false});
				});
				ProjectileComponent& p = FireShot(name, owner);
				p.rootOwner = owner + 100;
				const EntityId before = level.Entities().lastId;
				shots->Impact(p, {320.0f, 310.0f}, 0);
				EXPECT_EQ(Removed(p), destroyed);
				ASSERT_EQ(level.Entities().lastId, before + (destroyed ? 1 : 0));
				if (!destroyed)
					continue;
				const Entity& shard = *level.Entities().GetComponent<Entity>(before + 1);
				EXPECT_EQ(shard.position, (fpVector2{320.0f, 310.0f}));
				const ProjectileComponent& q = *shard.GetComponentIfPresent<ProjectileComponent>();
				EXPECT_EQ(q.ownerId, owner);
				EXPECT_EQ(q.rootOwner, owner + 100) << "the chain keeps its first owner";
			}
		}

		TEST_F(ProjectileSimulatorTest, TileContacts)
		{
			struct Case
			{
				const char* name;
				std::function<void(ProjectileComponentDefinition&)> change;
				fpVector2 normal;
				float distance;
				bool cell;
				bool returns;
				size_t impacts;
				size_t tileHits;
				bool warns;
			};
			const std::vector<Case> cases{
				{"head-on", [](ProjectileComponentDefinition&) {}, {-1.0f, 0.0f}, 1.0f, true, false, 1, 0, false},
				{"tile damage", [](ProjectileComponentDefinition& d) { d.tileDamage.amount = 2.0f; }, {-1.0f, 0.0f},
					1.0f, true, false, 1, 1, false},
				{"no tile found",
					[](ProjectileComponentDefinition& d) { d.tileDamage.amount = 2.0f; }, {-1.0f, 0.0f}, 1.0f,
					false, false, 1, 0, true},
				{"glancing hook", [](ProjectileComponentDefinition& d) { d.isHook = true; }, {0.0f, -1.0f}, 1.0f,
					true, true, 0, 0, false},
				{"square hook", [](ProjectileComponentDefinition& d) { d.isHook = true; }, {-1.0f, 0.0f}, 1.0f,
					true, false, 1, 0, false},
				{"overlapping, ignored", [](ProjectileComponentDefinition& d) { d.ignoreZeroImpact = true; },
					{-1.0f, 0.0f}, 0.0f, true, false, 0, 0, false},
				{"suppressed", [](ProjectileComponentDefinition& d) { d.suppressTileImpact = true; }, {-1.0f, 0.0f},
					1.0f, true, false, 0, 0, false},
			};
			const EntityId owner = Actor(nullptr).id;
			int index = 0;
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				const std::string name = "pj_tile_" + std::to_string(++index);
				ShotType(name, c.change);
				ProjectileComponent& p = FireShot(name, owner);
				shots->impacts.clear();
				level.fakes.level->tileHits.clear();
				const size_t warnings = log_.CountContaining("Projectile-on-tile impact failed to find collided tile");
				Contact contact = ContactAt({305.0f, 300.0f}, c.normal, c.distance);
				if (c.cell)
				{
					contact.cellX = 2;
					contact.cellY = 2;
				}
				ASSERT_NE(Body(*p.owner).physicalObject, nullptr);
				shots->OnTileImpact(p, *Body(*p.owner).physicalObject, contact);
				EXPECT_EQ(p.returning, c.returns);
				EXPECT_EQ(shots->impacts.size(), c.impacts);
				EXPECT_EQ(level.fakes.level->tileHits.size(), c.tileHits);
				EXPECT_EQ(log_.CountContaining("Projectile-on-tile impact failed to find collided tile"), warnings + (c.warns ? 1 : 0));
			}
		}
	}
}
