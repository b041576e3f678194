/*
 * Fires real projectiles in a test level and checks their whole life: launch, ageing, steering,
 * contacts, impacts, spreading and deflection. The base fixture rebuilds the simulator collection
 * with three replacements: a projectile simulator that records impacts and then runs the real
 * code, a spawner that knows the types a test defined, and a health simulator that records damage
 * circles. A test usually defines a shot type, fires it with FireShot, then either steps time with
 * Update or hands a made-up Contact to the simulator. Results are read from the projectile
 * component, the recorded lists and the captured log. Two derived fixtures add a tile level for
 * spreading and a player with upgrades and achievements.
 */
#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Definitions/AchievementDefinition.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/FlyMovementComponentDefinition.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/PickupComponentDefinition.h"
#include "Game/Definitions/PlayerMovementComponentDefinition.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/SpreadComponent.h"
#include "Game/Physics/Contact.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/State/Persistent.h"
#include "Game/World/Level/LevelTilemap.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestGameWorld.h"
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
				// Recorded before the real impact runs, so the entry is there whatever that does
				// to the projectile, including its removal.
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
				// Noted before the lookup, so a test can check requests for types that were not
				// defined, such as effects and text.
				asked.push_back({type.ToStdString(), position, 0, false, direction});
				// The test's own types win over a type of the same name in the program's table. A
				// name found in neither yields null, which is how a missing type reaches the code
				// that fires.
				const auto found = types.find(type.ToStdString());
				if (found != types.end())
					return &level.Spawn(*found->second, position, direction);
				// The types read into the program's table, as the spread finds them.
				const EntityDefinition* table = DefinitionTable<EntityDefinition>::Instance().Find(type);
				return table ? &level.Spawn(*table, position, direction) : nullptr;
			}
			// The level's spawn announces the components already.
			void FinishSpawn(Entity&) override {}

			TestLevelWorld& level;
			std::map<std::string, const EntityDefinition*>& types;
			// Every type asked for, found or not.
			std::vector<Spawn> asked;
		};

		// Keeps the circles of area damage; nothing is hit by them.
		class CircleHealthSimulator : public LevelHealthSimulator
		{
		public:
			struct Circle
			{
				fpVector2 centre;
				float radius = 0.0f;
				AreaDamageSource source;
			};
			using LevelHealthSimulator::LevelHealthSimulator;
			bool DamageCircle(float x, float y, float radius, const AreaDamageSource& source) override
			{
				// The circle is kept in place of being applied, and false reports that nothing was
				// hit. Hits on a single entity do not come through here, so those still change
				// health.
				circles.push_back({{x, y}, radius, source});
				return false;
			}
			std::vector<Circle> circles;
		};

		constexpr fpRect ShotBounds{-5.0f, -5.0f, 10.0f, 10.0f};
		// The position is the middle of the bottom edge: an actor at (600, 600) covers x 580 to
		// 620 and y 520 to 600. Contact points in the tests are chosen from these edges.
		constexpr fpRect ActorBounds{-20.0f, -80.0f, 40.0f, 80.0f};

		class ProjectileSimulatorTest : public GameComponentTypesFixture
		{
		protected:
			// The persistent state reads the test levels' tables, once, under
			// a log of their own.
			static void SetUpTestSuite()
			{
				GameComponentTypesFixture::SetUpTestSuite();
				TestGameWorld::LoadTestLevels();
			}
			ProjectileSimulatorTest()
			{
				// The collection owns the simulator and birth_ merely points at it, so the pointer
				// is good for as long as that collection lives. The health and projectile
				// overrides below work the same way.
				level.fakes.overrides.birth = [this](SimulatorCollection& c,
												  GameWorld& w) -> std::unique_ptr<BirthSimulator> {
					auto fake = std::make_unique<TypeBirthSimulator>(c, w, level.calls, level, types_);
					birth_ = fake.get();
					return fake;
				};
				level.fakes.overrides.health = [this](SimulatorCollection& c,
												   GameWorld& w) -> std::unique_ptr<HealthSimulator> {
					auto fake = std::make_unique<CircleHealthSimulator>(c, w);
					health_ = fake.get();
					return fake;
				};
				TestGameWorld::LoadTestLevels();
				level.fakes.overrides.projectile = [this](SimulatorCollection& c,
													   GameWorld& w) -> std::unique_ptr<ProjectileSimulator> {
					auto real = std::make_unique<ImpactCountingProjectileSimulator>(c, w);
					shots = real.get();
					return real;
				};
				level.world->persistent = std::make_shared<Persistent>();
				// The level came with a collection built before the overrides were set. It is
				// destroyed first and a new one is then built, which runs the three factories and
				// fills birth_, health_ and shots. The persistent state is put in place before
				// this, so the new simulators can find it in the world.
				level.collection.reset();
				level.collection = std::make_unique<SimulatorCollection>(*level.world);
			}

			// A shot type of the name: a projectile body and the projectile
			// record as changed.
			const EntityDefinition& ShotType(
				const std::string& name, const std::function<void(ProjectileComponentDefinition&)>& change)
			{
				// Starts from the record's defaults and lets change alter them, so a test shows
				// just the values its result depends on.
				auto shot = std::make_shared<ProjectileComponentDefinition>();
				change(*shot);
				const EntityDefinition& type = level.Define(name,
					{{PhysicsComponent::ComponentTypeIndex,
						 TestLevelWorld::Body(CollisionType::Projectile, CollisionType::Hard, ShotBounds)},
						{ProjectileComponent::ComponentTypeIndex, shot}});
				// Entered here as well as in the level, because the spawner looks the name up in
				// types_ when the shot is fired.
				types_[name] = &type;
				return type;
			}
			// An actor of the faction (none for null) with the health given (none
			// when negative).
			Entity& Actor(const char* faction, float health = -1.0f, float energyToKill = 0.0f, float x = 600.0f)
			{
				std::vector<ComponentRecord> records{{PhysicsComponent::ComponentTypeIndex,
					TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, ActorBounds)}};
				// Zero still gives a health component; a negative value leaves it out, and such an
				// actor cannot be hurt.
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
				// The counter gives each actor a definition name of its own, so two actors with
				// different records do not share one.
				return level.Spawn(level.Define("pj_actor_" + std::to_string(++actors_), std::move(records)), {x, 600.0f});
			}
			ProjectileComponent& FireShot(const std::string& type, EntityId owner, fpVector2 at = {300.0f, 300.0f},
				fpVector2 direction = {1.0f, 0.0f})
			{
				ProjectileComponent* fired = shots->Fire(InternString(type.c_str()), owner, {}, at, direction);
				EXPECT_NE(fired, nullptr);
				return *fired;
			}
			// Steps the projectile simulator alone, with a freshly filled update list. A test that
			// needs a shot to cover ground moves it with MoveBy before the update that should
			// notice.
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

			// Declared before the level, so it is capturing while the level is built and is still
			// there while the level is destroyed.
			LogCapture log_;
			TestLevelWorld level;
			std::map<std::string, const EntityDefinition*> types_;
			// The collection's own, so that one simulator hears the added events.
			ImpactCountingProjectileSimulator* shots = nullptr;
			int actors_ = 0;
			TypeBirthSimulator* birth_ = nullptr;
			CircleHealthSimulator* health_ = nullptr;
		};

		TEST_F(ProjectileSimulatorTest, FiringTakesTheOwnersFactionAndLaunchesAlongTheDirection)
		{
			ShotType("pj_arrow", [](ProjectileComponentDefinition& d) {
				d.speed = 500.0f;
				d.maxSpeed = 500.0f;
			});
			Entity& owner = Actor("pj_bandits");
			// Up is negative y, so a speed of 500 along (0, -1) gives the velocity (0, -500). The
			// owner has fired the shot itself, hence ownerId and rootOwner are the same here; they
			// part once a shot is spawned by another or deflected.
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
			// The first update after the loss looks the owner up by ownerId and copies its faction
			// again, so the owner must still exist at that point.
			Update(0.1f);
			EXPECT_EQ(p.faction, InternString("pj_knights"));
		}

		TEST_F(ProjectileSimulatorTest, FiringFailsWithAnErrorForAMissingOwnerTypeOrProjectile)
		{
			ShotType("pj_plain", [](ProjectileComponentDefinition&) {});
			const EntityId owner = Actor(nullptr).id;
			const fpVector2 at{300.0f, 300.0f};
			const fpVector2 right{1.0f, 0.0f};
			// The type is valid and the id lies 40 past the newest entity, so the missing owner is
			// the sole cause of the failure. The second call turns this round with a real owner
			// and an undefined type.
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
			// Ids are handed out in sequence, so the entity that the call spawns must be before +
			// 1. That is how the stone is found although Fire returns null.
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
			// A resting owner has a velocity of zero length, which has no direction to work with.
			// The exact comparison also rules out NaN, since NaN is equal to nothing.
			EXPECT_EQ(Body(*p.owner).motion.velocity, (fpVector2{200.0f, 0.0f}));
		}

		TEST_F(ProjectileSimulatorTest, AgeExpiresOnReachingTheTimeAndDistanceOnlyWhenExceeded)
		{
			ShotType("pj_timed", [](ProjectileComponentDefinition& d) { d.expireTime = 2.0f; });
			ShotType("pj_ranged", [](ProjectileComponentDefinition& d) { d.expireDistance = 100.0f; });
			const EntityId owner = Actor(nullptr).id;
			ProjectileComponent& timed = FireShot("pj_timed", owner);
			// Fired 100 higher than the timed shot, so the two do not lie on the same spot.
			ProjectileComponent& ranged = FireShot("pj_ranged", owner, {300.0f, 200.0f});

			Update(1.5f);
			EXPECT_FALSE(Removed(timed));
			// The distance is added up during an update from how far the shot has moved, so the
			// move has to come before the step.
			MoveBy(ranged, 100.0f);
			// 1.5 and 0.5 add up to exactly 2.0 in floating point, so this tests the limit itself:
			// age expires at the limit, while the ranged shot at exactly 100 survives and goes
			// after one more unit.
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
			// 1.2 seconds hold two full periods of 0.5, so two impacts happen in the one step and
			// 0.2 is carried over to the next. The shot must not be destroyed on impact, or the
			// first would end it.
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
			// The step equals the expireTime, so the hook expires now. It stops dead and is marked
			// as returning, and from then on its age no longer matters, as the 5 second step
			// shows.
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
			// The middle of the hero's bounds is 40 above its feet, at y 560, so the hook lies
			// straight to its left and its direction should come out as purely horizontal.
			ProjectileComponent& p = FireShot("pj_grapple", hero.id, {300.0f, 560.0f});
			shots->ReturnHook(p);
			// Half the retract speed's time: the reel barely moves.
			Update(0.5f);
			EXPECT_FALSE(Removed(p));
			EXPECT_NEAR(p.owner->direction.x, -1.0f, 1e-5f) << "it faces away from the hand it flies to";
			// The two halves add up to 1.0, the hookRetractSpeed set above, and by then the hook
			// has come within reach and is removed.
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
			// The owner stands at x 100 and the enemy at x 300, directly under the seeker. Their
			// factions differ, which makes the second actor an enemy that can be picked as soon as
			// the shot is fired.
			const EntityId owner = Actor("pj_goblins", -1.0f, 0.0f, 100.0f).id;
			const Entity& enemy = Actor("pj_miners", -1.0f, 0.0f, 300.0f);
			ProjectileComponent& spinner = FireShot("pj_spinner", owner);
			ProjectileComponent& seeker = FireShot("pj_seeker", owner, {300.0f, 300.0f});
			EXPECT_EQ(seeker.seekTarget, enemy.id);

			Update(0.5f);
			// A turn rate of 1 radian a second over half a second leaves the facing at 0.5 radians
			// from its start along x.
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
			// No speed is set, so the shot starts at rest and its velocity has no direction to
			// compare with the wanted one.
			ProjectileComponent& p = FireShot("pj_rocket", Actor(nullptr).id);
			Update(0.5f);
			const fpVector2 v = Body(*p.owner).motion.velocity;
			// 100 of acceleration for half a second gives 50. The deceleration would have lowered
			// this had it been applied.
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
			// Ten frames of 0.1 last a full second, twice the ignoreSelfTime of 0.5. The owner is
			// still passed over after the time has run out because it has been touched in each
			// frame.
			for (int frame = 0; frame < 10; ++frame)
			{
				Update(0.1f);
				Contact contact = ContactAt(owner.position, {-1.0f, 0.0f});
				shots->OnEntityImpact(boomerang, Body(owner), contact);
				EXPECT_TRUE(contact.ignore) << "frame " << frame;
			}
			EXPECT_FLOAT_EQ(owner.GetComponentIfPresent<HealthComponent>()->health, 10.0f);

			// The friend shares the faction but did not fire the shot, so here the lack of
			// friendly fire, not ownership, makes the contact pass.
			ProjectileComponent& polite = FireShot("pj_polite", owner.id);
			Contact contact = ContactAt(friendOf.position, {-1.0f, 0.0f});
			shots->OnEntityImpact(polite, Body(friendOf), contact);
			EXPECT_TRUE(contact.ignore);
			EXPECT_FALSE(Removed(polite));
			// The list has not been cleared since the start, so this covers the boomerang's ten
			// contacts too.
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
			// The first target has 20 health but an energyToKill of 4; the second has 8 health and
			// an energyToKill of 0. The totals below depend on this difference.
			Entity& first = Actor("pj_orcs", 20.0f, 4.0f, 500.0f);
			Entity& second = Actor("pj_orcs", 8.0f, 0.0f, 700.0f);
			ProjectileComponent& p = FireShot("pj_lance", Actor(nullptr).id);
			// Set to the damageEnergy of the record, so that the sums start from a known 10.
			p.penetrationLeft = 10.0f;

			Contact hit = ContactAt(first.position, {-1.0f, 0.0f});
			shots->OnEntityImpact(p, Body(first), hit);
			// The first target takes 4: health 20 becomes 16 and the energy 10 becomes 6. What is
			// dealt is the energy spent, not the damage amount of 1.
			EXPECT_FLOAT_EQ(first.GetComponentIfPresent<HealthComponent>()->health, 16.0f);
			EXPECT_FLOAT_EQ(p.penetrationLeft, 6.0f);
			EXPECT_FALSE(Removed(p));
			Contact again = ContactAt(first.position, {-1.0f, 0.0f});
			shots->OnEntityImpact(p, Body(first), again);
			EXPECT_FLOAT_EQ(first.GetComponentIfPresent<HealthComponent>()->health, 16.0f) << "each entity once";

			Contact next = ContactAt(second.position, {-1.0f, 0.0f});
			shots->OnEntityImpact(p, Body(second), next);
			// The second target has 8 health but just 6 energy is left, so it keeps 2. The energy
			// is then used up, which removes the shot even though both destroy flags are off.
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
				// An id that differs from the owner's, so the check below can tell whether the
				// shard copied the root owner or put the direct owner in its place.
				p.rootOwner = owner + 100;
				const EntityId before = level.Entities().lastId;
				// The impact point differs from the shot's own position at (300, 300), so the
				// shard's position shows which of the two is used.
				shots->Impact(p, {320.0f, 310.0f}, 0);
				EXPECT_EQ(Removed(p), destroyed);
				// A shard would take the next id, so an unchanged lastId proves that the kept shot
				// spawned nothing.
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
			// The shots fly right, so a normal of (-1, 0) faces them squarely and (0, -1) is a
			// surface they slide along. A distance of 0 stands for a shot that already overlaps
			// the tile. When cell is false the contact keeps its default cell, which leads to the
			// warning instead of a tile hit.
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
				// Both lists grow over the whole test, so they are emptied after firing and before
				// the contact, to count this case alone.
				shots->impacts.clear();
				level.fakes.level->tileHits.clear();
				// The captured log cannot be emptied in the same way, so the count so far is taken
				// and the case is judged by the increase.
				const size_t warnings = log_.CountContaining("Projectile-on-tile impact failed to find collided tile");
				Contact contact = ContactAt({305.0f, 300.0f}, c.normal, c.distance);
				if (c.cell)
				{
					// Tiles are 120 wide, so the contact at (305, 300) lies in column 2 and row 2.
					contact.cellX = 2;
					contact.cellY = 2;
				}
				ASSERT_NE(Body(*p.owner).physicalObject, nullptr);
				shots->OnTileImpact(p, *Body(*p.owner).physicalObject, contact);
				EXPECT_EQ(p.returning, c.returns);
				// An impact and a tile hit are counted apart: without tile damage, or without a
				// tile to hurt, the shot still has its impact.
				EXPECT_EQ(shots->impacts.size(), c.impacts);
				EXPECT_EQ(level.fakes.level->tileHits.size(), c.tileHits);
				EXPECT_EQ(log_.CountContaining("Projectile-on-tile impact failed to find collided tile"), warnings + (c.warns ? 1 : 0));
			}
		}

		TEST_F(ProjectileSimulatorTest, ACreatedShotSpawnsItsEntriesAndPlaysItsLoopWhileItFlies)
		{
			ShotType("pj_spark", [](ProjectileComponentDefinition&) {});
			ShotType("pj_comet", [](ProjectileComponentDefinition& d) {
				d.spawnOnCreate.push_back({InternString("pj_spark"), {0.0f, 0.0f}, false});
				d.audioLoop = InternString("pj_whoosh");
			});
			ProjectileComponent& p = FireShot("pj_comet", Actor(nullptr).id, {250.0f, 350.0f});
			std::vector<std::string> asked;
			for (const auto& spawn : birth_->asked)
				asked.push_back(spawn.type);
			// The shot is asked for first and its entry second, since the entry is spawned when
			// the finished shot is announced.
			ASSERT_EQ(asked, (std::vector<std::string>{"pj_comet", "pj_spark"}));
			EXPECT_EQ(birth_->asked[1].position, (fpVector2{250.0f, 350.0f}));

			// One restored from a snapshot had its spark saved beside it.
			EntitySystem& entities = level.Entities();
			Entity& restored = *entities.CreateComponents(++entities.lastId, *types_["pj_comet"]);
			// Must be set before the components are announced, because the announcement is what
			// spawns the entries. The count staying at 2 shows that this state holds the spark
			// back.
			restored.spawnState = 2;
			entities.FireComponentsAdded(restored);
			EXPECT_EQ(birth_->asked.size(), 2u);

			Update(0.1f);
			std::size_t loops = 0;
			// Filtered by entity, because the restored comet has the same loop and is in the level
			// as well.
			for (const auto& loop : level.fakes.audio->loops)
				if (loop.entity == p.owner->id)
				{
					++loops;
					EXPECT_EQ(loop.loop, "pj_whoosh");
				}
			EXPECT_EQ(loops, 1u) << "once each update";
		}

		TEST_F(ProjectileSimulatorTest, AShotMarkedToFreezeWaitsOutTheCutscene)
		{
			ShotType("pj_frozen", [](ProjectileComponentDefinition& d) { d.expireTime = 1.0f; });
			const EntityId owner = Actor(nullptr).id;
			ProjectileComponent& frozen = FireShot("pj_frozen", owner);
			ProjectileComponent& free = FireShot("pj_frozen", owner, {300.0f, 200.0f});
			// Both shots are of the same type and age, so this flag on the entity is what
			// separates them while the input is frozen.
			frozen.owner->scriptFlag = true;
			level.collection->GetScriptSimulator().playerInputFrozen = true;
			Update(1.0f);
			EXPECT_FLOAT_EQ(frozen.age, 0.0f);
			EXPECT_FALSE(Removed(frozen));
			EXPECT_TRUE(Removed(free));
			level.collection->GetScriptSimulator().playerInputFrozen = false;
			// The frozen shot was left at age 0, so it needs its full second again after the
			// cutscene.
			Update(1.0f);
			EXPECT_TRUE(Removed(frozen));
		}

		TEST_F(ProjectileSimulatorTest, AStaticSolidShowsTheHitOfItsMaterialAndTakesNoDamage)
		{
			ShotType("pj_chisel", [](ProjectileComponentDefinition& d) {
				d.speed = 200.0f;
				d.tileDamage.amount = 2.0f;
				d.destroyOnImpact = false;
			});
			level.levelDefinition.staticSolidMaterial = InternString("pj_marble");
			const fpRect slab{360.0f, 240.0f, 120.0f, 120.0f};
			// Static solids are physical objects, not cells of the tilemap. The query below
			// fetches the slab's object, which OnTileImpact is given in place of a tile.
			level.Physics().CreateStaticSolids({slab});
			std::vector<PhysicalObject*> found;
			ASSERT_TRUE(level.Physics().QueryObjects(CollisionType::StaticSolid, slab, found));
			ProjectileComponent& p = FireShot("pj_chisel", Actor(nullptr).id);
			// The point lies 5 short of the slab's left edge at 360, so the effect must move to
			// (360, 300). No cell is set, as a static solid has none to damage; the shot's tile
			// damage of 2 therefore hits nothing.
			Contact contact = ContactAt({355.0f, 300.0f}, {-1.0f, 0.0f});
			shots->OnTileImpact(p, *found[0], contact);
			EXPECT_EQ(shots->impacts.size(), 1u);
			EXPECT_TRUE(level.fakes.level->tileHits.empty());
			ASSERT_EQ(level.effect->hitEffects.size(), 1u);
			EXPECT_EQ(level.effect->hitEffects[0].material, "pj_marble");
			EXPECT_EQ(level.effect->hitEffects[0].position, (fpVector2{360.0f, 300.0f})) << "clamped into the slab";
		}

		TEST_F(ProjectileSimulatorTest, AStuckShotHurtsWhatItSitsIn)
		{
			ShotType("pj_leech", [](ProjectileComponentDefinition& d) {
				d.isSticky = true;
				d.destroyOnImpact = false;
				d.damage.amount = 3.0f;
			});
			ShotType("pj_drill", [](ProjectileComponentDefinition& d) {
				d.isSticky = true;
				d.destroyOnImpact = false;
				d.tileDamage.amount = 1.0f;
			});
			const EntityId owner = Actor(nullptr).id;
			Entity& host = Actor("pj_orcs", 10.0f);
			ProjectileComponent& leech = FireShot("pj_leech", owner);
			leech.stuckTo = host.id;
			// The target passed in is 0, so the 3 points of damage can reach the host just through
			// stuckTo: 10 becomes 7.
			shots->Impact(leech, {600.0f, 560.0f}, 0);
			EXPECT_FLOAT_EQ(host.GetComponentIfPresent<HealthComponent>()->health, 7.0f);

			// The tip, 60 ahead, is in the open tile 2; half the body further
			// on lies solid tile 3.
			level.SetSolid(3, 2, 3, 2);
			ProjectileComponent& drill = FireShot("pj_drill", owner);
			// From 295 the tip is at 355, still in tile 2, which ends at 360. Half the 10 wide
			// body adds 5 and gives 360, the first x of tile 3. A small change to this point or to
			// ShotBounds would pick another tile.
			shots->Impact(drill, {295.0f, 300.0f}, 0);
			ASSERT_EQ(level.fakes.level->tileHits.size(), 1u);
			EXPECT_EQ(level.fakes.level->tileHits[0].tile, (iVector2{3, 2}));
			EXPECT_EQ(Body(*drill.owner).motion.velocity, (fpVector2{0.0f, 0.0f}));
		}

		TEST_F(ProjectileSimulatorTest, AnExplosionHurtsTheTilesOfItsCircle)
		{
			ShotType("pj_charge", [](ProjectileComponentDefinition& d) {
				d.damageRadius = 130.0f;
				d.tileDamage.amount = 4.0f;
			});
			// Fills the whole 20 by 15 level, so which tiles are hit depends on the circle and not
			// on gaps in the ground.
			level.SetSolid(0, 0, 19, 14);
			ProjectileComponent& p = FireShot("pj_charge", Actor(nullptr).id);
			shots->Impact(p, {300.0f, 300.0f}, 0);
			EXPECT_TRUE(health_->circles.empty()) << "no entity damage to deal";
			ASSERT_FALSE(level.fakes.level->tileHits.empty());
			for (const auto& hit : level.fakes.level->tileHits)
			{
				EXPECT_EQ(hit.request.sourceId, p.owner->id);
				// The centre (300, 300) is the middle of tile (2, 2). The corner of tile (3, 3) is
				// about 85 away and inside the radius of 130, with a sum of 2, while tile (4, 3)
				// starts 180 away and has a sum of 3. The bound rejects such far tiles but does
				// not list the exact set.
				EXPECT_LE(std::abs(hit.tile.x - 2) + std::abs(hit.tile.y - 2), 2);
			}
		}

		// Spreading over the tiles of a level whose foreground has cells to
		// check; the spread types come from the program's entity table.
		class ProjectileSpreadTest : public ProjectileSimulatorTest
		{
		protected:
			static void SetUpTestSuite()
			{
				ProjectileSimulatorTest::SetUpTestSuite();
				// The static makes the lambda run once per process, so the shared table is not
				// loaded again if the suite is set up a second time.
				static const bool loaded = [] {
					EXPECT_TRUE(LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(), R"(<EntityDefinitions>
						<Entity Name="pj_moss"><Physics><CollisionType>block</CollisionType>
							<CollideWith>block</CollideWith><Bounds>-50;-50;100;100</Bounds></Physics>
							<Spread><NumSpreads>3</NumSpreads></Spread></Entity>
						<Entity Name="pj_bare"/>
					</EntityDefinitions>)")
									.empty());
					return true;
				}();
				(void)loaded;
			}
			ProjectileSpreadTest() : random_(4242), before_(GetGlobalRandom())
			{
				// The spread picks a neighbour through the global generator, so a fixed seed makes
				// the pick repeatable. The generator belongs to the fixture, which is why the
				// destructor puts the former one back.
				SetGlobalRandom(&random_);
				// One cell for each tile of the 20 by 15 level, zeroed by make_unique. Positions
				// turn into tiles by dividing by 120.
				level.Level().level.layers[0]->cells = std::make_unique<uint16_t[]>(20 * 15);
				level.SetSolid(0, 0, 19, 14);
			}
			~ProjectileSpreadTest() override { SetGlobalRandom(before_); }

			// The tiles that hold moss, in spawn order.
			std::vector<iVector2> MossTiles(EntityId after)
			{
				std::vector<iVector2> tiles;
				// Looks at ids above the given one and does not check the type, so between taking
				// the id and calling this a test may spawn nothing but moss.
				for (EntityId id = after + 1; id <= level.Entities().lastId; ++id)
					if (const Entity* e = level.Entities().GetComponent<Entity>(id))
						tiles.push_back({int32_t(e->position.x / 120.0f), int32_t(e->position.y / 120.0f)});
				return tiles;
			}

			Random random_;
			Random* before_;
		};

		TEST_F(ProjectileSpreadTest, ASourceGrowsOneCopyOntoAFreeSolidNeighbourAndHandsOnItsCount)
		{
			const mapped_const_string_ref moss = InternString("pj_moss");
			// (660, 660) is the middle of tile (5, 5), since 5 times 120 plus 60 is 660. The type
			// is not in types_, so the spawner finds it in the program's table.
			Entity& origin = *level.collection->GetBirthSimulator().SpawnEntity(moss, {660.0f, 660.0f}, {1.0f, 0.0f});
			SpreadComponent& source = *origin.GetComponentIfPresent<SpreadComponent>();
			EXPECT_EQ(source.spreadsLeft, 3);
			// Of the four neighbours of (5, 5): (4, 5) is open and (5, 4) is
			// taken by moss already, which leaves (6, 5) and (5, 6).
			level.SetSolid(4, 5, 4, 5, false);
			// The middle of tile (5, 4). Moss is a block that collides with blocks, so its body
			// keeps another from growing there.
			level.collection->GetBirthSimulator().SpawnEntity(moss, {660.0f, 540.0f}, {1.0f, 0.0f});

			const EntityId before = level.Entities().lastId;
			shots->SpreadEntity({5, 5}, moss, &source);
			const std::vector<iVector2> grown = MossTiles(before);
			ASSERT_EQ(grown.size(), 1u);
			// The seeded generator's first pick of the two.
			EXPECT_EQ(grown[0], (iVector2{5, 6}));
			const Entity& copy = *level.Entities().GetComponent<Entity>(before + 1);
			EXPECT_EQ(copy.position, (fpVector2{660.0f, 780.0f}));
			// The source had 3 spreads left and the copy gets 2, so the count falls with each
			// generation and the growth ends.
			EXPECT_EQ(copy.GetComponentIfPresent<SpreadComponent>()->spreadsLeft, 2);

			source.spreadsLeft = 0;
			shots->SpreadEntity({5, 5}, moss, &source);
			EXPECT_EQ(level.Entities().lastId, before + 1) << "an exhausted source spreads nothing";
		}

		TEST_F(ProjectileSpreadTest, ASpreadOfAMissingOrBodilessTypeWarnsAndGrowsNothing)
		{
			const EntityId before = level.Entities().lastId;
			// The source is null in both calls, as for a spread that does not come from a growing
			// entity. The types fail for different reasons: pj_lichen is in no table, while
			// pj_bare is found but has no Physics entry.
			shots->SpreadEntity({5, 5}, InternString("pj_lichen"), nullptr);
			EXPECT_TRUE(log_.Contains("Unknown entity: pj_lichen"));
			shots->SpreadEntity({5, 5}, InternString("pj_bare"), nullptr);
			EXPECT_TRUE(log_.Contains("Spread entity does not have physics: pj_bare"));
			EXPECT_EQ(level.Entities().lastId, before);
		}

		TEST_F(ProjectileSpreadTest, AnImpactSpreadsInPlaceOverTheSolidTilesOfItsSquare)
		{
			ShotType("pj_spore", [](ProjectileComponentDefinition& d) {
				d.spreadRadius = 100.0f;
				d.spreadEntity = InternString("pj_moss");
			});
			// Around (300, 300) the square reaches tiles 1 to 3 each way; the
			// middle column is open.
			level.SetSolid(2, 0, 2, 14, false);
			ProjectileComponent& p = FireShot("pj_spore", Actor(nullptr).id);
			const EntityId before = level.Entities().lastId;
			// The square runs from 200 to 400 each way. 200 / 120 gives tile 1 and 400 / 120 gives
			// tile 3, so nine tiles are looked at and the six outside column 2 get moss, row by
			// row from the left.
			shots->Impact(p, {300.0f, 300.0f}, 0);
			const std::vector<iVector2> grown = MossTiles(before);
			EXPECT_EQ(grown, (std::vector<iVector2>{{1, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {3, 3}}));
		}

		// The player's upgrades and achievements: the deflecting armour, the
		// wider pressure blast, the deflect kill and the hook counters.
		class ProjectilePlayerTest : public ProjectileSimulatorTest
		{
		protected:
			static DefinitionTable<AchievementCounterDefinition>& Counters()
			{
				// A table of this suite's own instead of the program's. As a function static it
				// outlives the single tests, so it is still there each time the achievement system
				// is started on it.
				static DefinitionTable<AchievementCounterDefinition> counters(
					"AchievementDefinitions", "Counter", "@Name", "Definitions/pj_achievements.xml", 0);
				return counters;
			}
			static DefinitionTable<AchievementDefinition>& Achievements()
			{
				static DefinitionTable<AchievementDefinition> achievements(
					"AchievementDefinitions", "Achievement", "@Name", "Definitions/pj_achievements.xml", 0);
				return achievements;
			}
			static void SetUpTestSuite()
			{
				ProjectileSimulatorTest::SetUpTestSuite();
				static const bool loaded = [] {
					const std::vector<std::string> none;
					EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
						<Upgrade Name="pressurebomb.increased_radius"><Tier><Value>50</Value></Tier></Upgrade>
						</UpgradeDefinitions>)"),
						none);
					const std::string achievements = R"(<AchievementDefinitions>
						<Counter Name="cntr_hook_pickups"/><Counter Name="cntr_hook_flyer"/>
						<Achievement Name="ach_deflect_kill"/></AchievementDefinitions>)";
					EXPECT_EQ(LoadTableFromText(Counters(), achievements), none);
					EXPECT_EQ(LoadTableFromText(Achievements(), achievements), none);
					return true;
				}();
				(void)loaded;
			}
			ProjectilePlayerTest()
			{
				// Member initialisers run before this body, so the override is already in force
				// and its parse problems can be checked here.
				EXPECT_EQ(deflect_.Problems(), std::vector<std::string>());
				AchievementSystem::Init(Counters(), Achievements());
				// Connected after Init, so what the callback collects belongs to this test's run
				// of the achievement system.
				unlockToken_ = AchievementSystem::GetUnlockedEvent().Connect(
					[this](mapped_const_string_ref name) { unlocked.push_back(name.ToStdString()); });
				hero_ = &level.Spawn(level.Define("pj_player",
										 {{PhysicsComponent::ComponentTypeIndex,
											  TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, ActorBounds)},
											 {PlayerComponent::ComponentTypeIndex, nullptr}}),
					{900.0f, 600.0f});
				// Player rules go by this id, so spawning an entity with a PlayerComponent is not
				// enough by itself.
				level.Level().playerId = hero_->id;
			}
			Persistent& State() { return *level.world->persistent; }
			// Writes the tier straight into the saved upgrades; a tier left out of the map counts
			// as not owned.
			void Own(const char* upgrade, int32_t tier = 1) { State().upgrades.tiers[InternString(upgrade)] = tier; }
			// A shot the armour may turn: it flies right at 500.
			void ArmoredShotType(const std::string& name,
				const std::function<void(ProjectileComponentDefinition&)>& change = nullptr)
			{
				ShotType(name, [change](ProjectileComponentDefinition& d) {
					d.speed = 500.0f;
					d.maxSpeed = 500.0f;
					d.damage.amount = 1.0f;
					d.deflect.allowArmorUpgrade = true;
					d.deflect.immuneTime = 0.1f;
					// Called last, so a test can override the values above. Without a change the
					// pointer is null and the plain armoured shot results.
					if (change)
						change(d);
				});
			}

			// The player suites of the process hold their own deflecting armour.
			test::TableOverride<UpgradeDefinition> deflect_{R"(<UpgradeDefinitions>
				<Upgrade Name="armor.deflect"><Tier><Value>4</Value><Value2>3</Value2></Tier>
					<Tier><Value>3.9</Value><Value2>3</Value2></Tier></Upgrade>
				</UpgradeDefinitions>)"};
			Entity* hero_ = nullptr;
			std::vector<std::string> unlocked;
			// Declared after unlocked, so it is destroyed before the list its callback writes to.
			EventConnection unlockToken_;
		};

		TEST_F(ProjectilePlayerTest, TheDeflectingArmourTurnsAShotBackOnlyWhenEveryConditionHolds)
		{
			// The first row meets each condition and the others break one apiece: tier 2 has a
			// value of 3.9, an age of 0.05 is under the immuneTime of 0.1, a normal of (1, 0) does
			// not face a shot flying right, a cooldown of 1 is still running, and tier 0 means no
			// armour.
			struct Case
			{
				const char* name;
				int32_t tier;
				float age;
				fpVector2 normal;
				float cooldown;
				bool deflected;
			};
			const Case cases[] = {
				{"every condition", 1, 0.2f, {-1.0f, 0.0f}, 0.0f, true},
				{"a value below the level", 2, 0.2f, {-1.0f, 0.0f}, 0.0f, false},
				{"still immune", 1, 0.05f, {-1.0f, 0.0f}, 0.0f, false},
				{"from behind", 1, 0.2f, {1.0f, 0.0f}, 0.0f, false},
				{"cooling down", 1, 0.2f, {-1.0f, 0.0f}, 1.0f, false},
				{"not owned", 0, 0.2f, {-1.0f, 0.0f}, 0.0f, false},
			};
			// No damage: the hero has no health to take it.
			ArmoredShotType("pj_dart", [](ProjectileComponentDefinition& d) { d.damage.amount = 0.0f; });
			const Entity& archer = Actor("pj_bandits", 5.0f);
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				// The previous case may have left a tier and a running cooldown behind, so both
				// are set anew before the shot is fired.
				State().upgrades.tiers.clear();
				if (c.tier > 0)
					Own("armor.deflect", c.tier);
				State().timedEffectLeft = c.cooldown;
				ProjectileComponent& p = FireShot("pj_dart", archer.id, {860.0f, 560.0f});
				p.age = c.age;
				// Emptied after firing, because the request for the dart itself is recorded too.
				// What remains below is the text alone.
				birth_->asked.clear();
				shots->impacts.clear();
				Contact contact = ContactAt({880.0f, 560.0f}, c.normal);
				shots->OnEntityImpact(p, Body(*hero_), contact);
				EXPECT_EQ(p.deflected, c.deflected);
				EXPECT_FALSE(contact.ignore);
				if (!c.deflected)
				{
					EXPECT_EQ(shots->impacts.size(), 1u) << "it hits as any shot";
					continue;
				}
				EXPECT_TRUE(shots->impacts.empty());
				EXPECT_TRUE(p.deflectFlag);
				// The shot no longer belongs to its archer, so it can hit him, but rootOwner still
				// tells who fired it first.
				EXPECT_EQ(p.ownerId, 0u);
				EXPECT_TRUE(p.faction.empty());
				EXPECT_EQ(p.rootOwner, archer.id);
				EXPECT_EQ(Body(*p.owner).motion.velocity, (fpVector2{-500.0f, 0.0f}));
				EXPECT_EQ(p.owner->direction, (fpVector2{-1.0f, 0.0f}));
				EXPECT_FLOAT_EQ(State().timedEffectLeft, 3.0f) << "the tier's Value2 starts the cooldown";
				ASSERT_EQ(birth_->asked.size(), 1u);
				EXPECT_EQ(birth_->asked[0].type, "world_text");
				// The hero's text anchor: above the middle of its bounds.
				EXPECT_EQ(birth_->asked[0].position, (fpVector2{900.0f, 470.0f}));
			}
		}

		TEST_F(ProjectilePlayerTest, ADeflectedShotKillingItsFirstOwnerUnlocksTheAchievement)
		{
			ArmoredShotType("pj_javelin");
			Own("armor.deflect");
			Entity& archer = Actor("pj_bandits", 1.0f, 0.0f, 500.0f);
			ProjectileComponent& p = FireShot("pj_javelin", archer.id, {860.0f, 560.0f});
			// Past the immuneTime of 0.1 without an update, which would also have aged the shot in
			// the level.
			p.age = 0.2f;
			Contact armour = ContactAt({880.0f, 560.0f}, {-1.0f, 0.0f});
			shots->OnEntityImpact(p, Body(*hero_), armour);
			ASSERT_TRUE(p.deflected);
			// A second touch of the armour while the shot flies off passes.
			Contact again = ContactAt({880.0f, 560.0f}, {1.0f, 0.0f});
			shots->OnEntityImpact(p, Body(*hero_), again);
			EXPECT_TRUE(again.ignore);
			EXPECT_TRUE(unlocked.empty());

			const HealthComponent& health = *archer.GetComponentIfPresent<HealthComponent>();
			Contact back = ContactAt({520.0f, 560.0f}, {1.0f, 0.0f});
			// The archer at x 500 ends at 520, where the shot flying left meets him. His single
			// health point equals the shot's damage, so this one hit kills, and he is the
			// rootOwner that the achievement asks for.
			shots->OnEntityImpact(p, Body(archer), back);
			EXPECT_LE(health.health, 0.0f);
			EXPECT_EQ(unlocked, std::vector<std::string>{"ach_deflect_kill"});
		}

		TEST_F(ProjectilePlayerTest, ADeflectionRestartsTheLifeOrPutsItsSpawnInItsPlace)
		{
			ShotType("pj_glaive", [](ProjectileComponentDefinition& d) {
				d.speed = 300.0f;
				d.expireTime = 5.0f;
				d.deflect.expireTime = 1.0f;
				d.deflect.setSpeed = 800.0f;
				d.deflect.keepOwner = true;
				d.deflect.effect = InternString("pj_sparks");
			});
			ShotType("pj_orb", [](ProjectileComponentDefinition& d) {
				d.speed = 300.0f;
				d.deflect.spawn = InternString("pj_glaive");
			});
			const Entity& owner = Actor("pj_bandits");
			ProjectileComponent& glaive = FireShot("pj_glaive", owner.id);
			// Half a second of age before the deflection, so the later checks can tell a restarted
			// life from a continued one.
			Update(0.5f);
			birth_->asked.clear();
			shots->Deflect(glaive, {0.0f, -1.0f}, {310.0f, 290.0f}, false);
			EXPECT_EQ(glaive.ownerId, owner.id) << "KeepOwner";
			EXPECT_FALSE(glaive.deflectFlag);
			EXPECT_EQ(Body(*glaive.owner).motion.velocity, (fpVector2{0.0f, -800.0f}));
			ASSERT_EQ(birth_->asked.size(), 1u);
			EXPECT_EQ(birth_->asked[0].type, "pj_sparks");
			EXPECT_EQ(birth_->asked[0].position, (fpVector2{310.0f, 290.0f}));
			// The deflection puts a life of 1 second in place of the 5 and counts from there: 0.5
			// is not enough and the second 0.5 reaches it, although the glaive is then 1.5 seconds
			// old in all.
			Update(0.5f);
			EXPECT_FALSE(Removed(glaive));
			Update(0.5f);
			EXPECT_TRUE(Removed(glaive)) << "one second after the deflection";

			ProjectileComponent& orb = FireShot("pj_orb", owner.id, {300.0f, 200.0f});
			const EntityId before = level.Entities().lastId;
			// The orb is replaced by a glaive travelling the deflected way. The speed comes from
			// the orb's own deflect record, where setSpeed was left alone, and not from the
			// glaive's speed of 300.
			shots->Deflect(orb, {-1.0f, 0.0f}, {300.0f, 200.0f}, true);
			EXPECT_EQ(orb.owner->removalCause, 1) << "replaced, not destroyed";
			ASSERT_EQ(level.Entities().lastId, before + 1);
			const Entity& replacement = *level.Entities().GetComponent<Entity>(before + 1);
			EXPECT_EQ(replacement.direction, (fpVector2{-1.0f, 0.0f}));
			EXPECT_EQ(TestLevelWorld::PhysicsOf(replacement).motion.velocity, (fpVector2{0.0f, 0.0f}))
				<< "a spawn flies at the deflect speed, 0 here";
		}

		TEST_F(ProjectilePlayerTest, AShieldShotTurnsWeakerShotsAlongItsOwnFlight)
		{
			ShotType("pj_shield", [](ProjectileComponentDefinition& d) { d.deflectProjectileStrength = 2; });
			ShotType("pj_pebble", [](ProjectileComponentDefinition& d) {
				d.speed = 100.0f;
				d.deflect.level = 2;
			});
			ShotType("pj_boulder", [](ProjectileComponentDefinition& d) {
				d.speed = 100.0f;
				d.deflect.level = 3;
			});
			const Entity& enemy = Actor("pj_bandits");
			ProjectileComponent& shield = FireShot("pj_shield", hero_->id, {300.0f, 300.0f}, {0.0f, -1.0f});
			ProjectileComponent& pebble = FireShot("pj_pebble", enemy.id, {300.0f, 250.0f}, {0.0f, 1.0f});
			ProjectileComponent& boulder = FireShot("pj_boulder", enemy.id, {300.0f, 250.0f}, {0.0f, 1.0f});
			Contact first = ContactAt({300.0f, 270.0f}, {0.0f, 1.0f});
			// Strength 2 is enough for a level of 2 but not for 3, so the comparison includes
			// equality. The pebble keeps its own speed of 100 and takes the shield's direction,
			// up, which is why (0, 100) becomes (0, -100).
			shots->OnEntityImpact(shield, Body(*pebble.owner), first);
			EXPECT_TRUE(pebble.deflected);
			EXPECT_TRUE(pebble.deflectFlag) << "the player's shield";
			EXPECT_EQ(Body(*pebble.owner).motion.velocity, (fpVector2{0.0f, -100.0f}));
			Contact second = ContactAt({300.0f, 270.0f}, {0.0f, 1.0f});
			shots->OnEntityImpact(shield, Body(*boulder.owner), second);
			EXPECT_FALSE(boulder.deflected);
		}

		TEST_F(ProjectilePlayerTest, OnlyPressureBlastsGrowWithTheRadiusUpgrade)
		{
			// Owned for all three types, so the damage type alone decides whether the blast grows
			// from 100 to 150.
			Own("pressurebomb.increased_radius");
			const EntityId owner = Actor("pj_miners").id;
			const char* types[] = {"pressure_bomb", "pressure_grenade", "pj_fire"};
			for (const char* type : types)
			{
				SCOPED_TRACE(type);
				const std::string name = std::string("pj_blast_") + type;
				ShotType(name, [type](ProjectileComponentDefinition& d) {
					d.damageRadius = 100.0f;
					d.damage.amount = 5.0f;
					d.damage.damageType = InternString(type);
					d.damageFalloff = true;
				});
				ProjectileComponent& p = FireShot(name, owner);
				health_->circles.clear();
				shots->Impact(p, {320.0f, 300.0f}, 0);
				ASSERT_EQ(health_->circles.size(), 1u);
				const CircleHealthSimulator::Circle& circle = health_->circles[0];
				EXPECT_EQ(circle.centre, (fpVector2{320.0f, 300.0f}));
				EXPECT_FLOAT_EQ(circle.radius, std::string(type) == "pj_fire" ? 100.0f : 150.0f);
				// The shot's entity is the attacker and the actor who fired it is the instigator;
				// swapping the two would credit the blast to the wrong one.
				EXPECT_EQ(circle.source.attacker, p.owner->id);
				EXPECT_EQ(circle.source.instigator, owner);
				EXPECT_EQ(circle.source.attackerFaction, InternString("pj_miners"));
				EXPECT_EQ(circle.source.queryMask, 0x7FF7Fu);
				EXPECT_TRUE(circle.source.radialFalloff);
			}
		}

		TEST_F(ProjectilePlayerTest, ThePlayerIsHitOnlyOnceTheShotIsDeepEnoughInside)
		{
			ShotType("pj_needle", [](ProjectileComponentDefinition& d) {
				d.playerImpactBoundsInflation = 10.0f;
			});
			ProjectileComponent& p = FireShot("pj_needle", Actor("pj_bandits").id, {860.0f, 560.0f});
			Contact shallow = ContactAt({880.0f, 560.0f}, {-1.0f, 0.0f});
			// 4 is less than the inflation of 10, so the touch is ignored and the shot flies on.
			// At 12 it has passed that depth and the impact happens.
			shallow.penetration = 4.0f;
			shots->OnEntityImpact(p, Body(*hero_), shallow);
			EXPECT_TRUE(shallow.ignore);
			EXPECT_TRUE(shots->impacts.empty());
			Contact deep = ContactAt({880.0f, 560.0f}, {-1.0f, 0.0f});
			deep.penetration = 12.0f;
			shots->OnEntityImpact(p, Body(*hero_), deep);
			EXPECT_EQ(shots->impacts.size(), 1u);
		}

		TEST_F(ProjectilePlayerTest, AHookCollectsPickupsAndCountsTheFlyersItCatches)
		{
			ShotType("pj_claw", [](ProjectileComponentDefinition& d) { d.isHook = true; });
			auto heroActor = std::make_shared<ActorComponentDefinition>();
			heroActor->faction = InternString("pj_heroes");
			Entity& hero = level.Spawn(level.Define("pj_hooker",
										   {{PhysicsComponent::ComponentTypeIndex,
												TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, ActorBounds)},
											   {ActorComponent::ComponentTypeIndex, heroActor},
											   {PlayerComponent::ComponentTypeIndex, nullptr}}),
				{200.0f, 600.0f});
			// Replaces the fixture's hero as the player, since this one has a faction and is the
			// owner of the hooks.
			level.Level().playerId = hero.id;
			const auto pickupOf = [this](const char* name, const char* resource) -> Entity& {
				auto pickup = std::make_shared<PickupComponentDefinition>();
				pickup->resource = InternString(resource);
				return level.Spawn(level.Define(name, {{PhysicsComponent::ComponentTypeIndex,
														   TestLevelWorld::Body(CollisionType::Pickup, CollisionType::Hard, ShotBounds)},
														  {PickupComponent::ComponentTypeIndex, pickup}}),
					{500.0f, 560.0f});
			};
			auto batActor = std::make_shared<ActorComponentDefinition>();
			batActor->faction = InternString("pj_bats");
			Entity& bat = level.Spawn(level.Define("pj_bat",
										  {{PhysicsComponent::ComponentTypeIndex,
											   TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, ShotBounds)},
											  {FlyMovementComponent::ComponentTypeIndex,
												  std::make_shared<FlyMovementComponentDefinition>()},
											  {ActorComponent::ComponentTypeIndex, batActor}}),
				{500.0f, 500.0f});
			// Reads the running total, which is not reset between the cases, so the expected
			// numbers below are sums so far.
			const auto counter = [](const char* name) { return AchievementSystem::GetCounterState(name).value; };

			struct Case
			{
				Entity* target;
				int32_t pickups;
				int32_t flyers;
				bool ignored;
			};
			// The orb with a resource raises the pickup count to 1 and the one without leaves it
			// there, yet both contacts are ignored so the hook goes on. The bat raises the flyer
			// count and its contact stands, because the hook has really hit it.
			const Case cases[] = {
				{&pickupOf("pj_ore_orb", "pj_ore"), 1, 0, true},
				{&pickupOf("pj_empty_orb", ""), 1, 0, true},
				{&bat, 1, 1, false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.target->definition->name.c_str());
				ProjectileComponent& p = FireShot("pj_claw", hero.id, {400.0f, 540.0f});
				Contact contact = ContactAt(c.target->position, {-1.0f, 0.0f});
				shots->OnEntityImpact(p, Body(*c.target), contact);
				EXPECT_EQ(contact.ignore, c.ignored);
				EXPECT_EQ(counter("cntr_hook_pickups"), c.pickups);
				EXPECT_EQ(counter("cntr_hook_flyer"), c.flyers);
			}
		}
	}
}
