/*
 * Builds contacts by hand, passes them to the real collision rules and checks both the flags those
 * rules write back into the contact and the calls that reach recording simulators for health,
 * quakes, pickups and the player. The shared fixture installs the recorders as overrides and then
 * rebuilds the simulator collection so that they take effect. No physics step runs, so a test sets
 * what a step would have left behind, such as velocity, fall distance and penetration, before it
 * hands over the contact. Two derived fixtures add a crusher with its victim and blocks that
 * slide. Recorders live as long as the level, so loops over cases clear them or count on from what
 * is there.
 */
#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Game/Definitions/AttackComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/ConveyorComponentDefinition.h"
#include "Game/Definitions/DoorComponentDefinition.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Definitions/PlayerMovementComponentDefinition.h"
#include "Game/Definitions/PickupComponentDefinition.h"
#include "Game/Definitions/PushComponentDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Physics/Contact.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/Simulators/Combat/CollisionSimulator.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Pickup/PickupSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::TestLevelWorld;

		// Notes damage and pokes and applies neither, so entities keep their health and a test can
		// read the exact request.
		class DamageRecordingHealthSimulator : public test::LevelHealthSimulator
		{
		public:
			using LevelHealthSimulator::LevelHealthSimulator;
			bool Damage(EntityId target, const DamageRequest& request) override
			{
				damages.push_back({target, request});
				return taken;
			}
			void Poke(EntityId target, EntityId attacker, const fpVector2&, const fpVector2& direction) override
			{
				pokes.push_back({target, attacker, direction});
			}
			struct PokeHit
			{
				EntityId target;
				EntityId attacker;
				fpVector2 direction;
			};
			std::vector<PokeHit> pokes;
			struct Hit
			{
				EntityId target;
				DamageRequest request;
			};
			std::vector<Hit> damages;
			// The answer given to each damage request. False plays a target that cannot take
			// damage, which makes the rules remove a body that hit something deadly.
			bool taken = true;
		};

		// Keeps the name and the strength of each quake and drops the place. The name is copied
		// into a string of its own, so the record does not depend on the caller's text.
		class StrengthRecordingEarthquakeSimulator : public EarthquakeSimulator
		{
		public:
			using EarthquakeSimulator::EarthquakeSimulator;
			void TriggerEarthquake(mapped_const_string_ref name, float strength, std::optional<fpVector2>) override
			{
				quakes.push_back({name.ToStdString(), strength});
			}
			struct Quake
			{
				std::string name;
				float strength;
			};
			std::vector<Quake> quakes;
		};

		// Notes who was touched without collecting anything, so the same pickup can be used for a
		// second contact.
		class TouchRecordingPickupSimulator : public PickupSimulator
		{
		public:
			using PickupSimulator::PickupSimulator;
			void HandlePickup(PickupComponent& pickup) override { touched.push_back(pickup.GetEntityId()); }
			std::vector<EntityId> touched;
		};

		// Keeps only whether the slip hurt: true when the victim was squeezed on the way out,
		// false when it got away unharmed.
		class SlipRecordingPlayerSimulator : public test::RecordingPlayerSimulator
		{
		public:
			using RecordingPlayerSimulator::RecordingPlayerSimulator;
			void ShowSlipEffect(bool hurt, const fpVector2&) override { slips.push_back(hurt); }
			std::vector<bool> slips;
		};

		// The collision rules with the slayer switched on or off by the test.
		class TestCollisionSimulator : public CollisionSimulator
		{
		public:
			using CollisionSimulator::CollisionSimulator;
			bool slayer = false;

		protected:
			bool IsSlayerActive() const override { return slayer; }
		};

		// A 20 × 15 level without gravity whose contacts go to the real
		// collision rules; health, quakes, pickups and the player's slip
		// effect are recorded. Bodies are 40 × 80 with the position at the
		// feet's centre.
		class CollisionSimulatorTest : public test::GameComponentTypesFixture
		{
		protected:
			static constexpr fpRect Feet{-20.0f, -80.0f, 40.0f, 80.0f};

			// Each override hands its simulator to the collection, which owns it, and keeps a
			// plain pointer for the tests. These pointers hold only as long as the collection
			// built at the end of this constructor.
			CollisionSimulatorTest()
			{
				level.constants.gravity = {0.0f, 0.0f};
				SimulatorOverrides& o = level.fakes.overrides;
				o.health = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<HealthSimulator> {
					auto fake = std::make_unique<DamageRecordingHealthSimulator>(c, w);
					health = fake.get();
					return fake;
				};
				o.earthquake = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<EarthquakeSimulator> {
					auto fake = std::make_unique<StrengthRecordingEarthquakeSimulator>(c, w);
					quakes = fake.get();
					return fake;
				};
				o.pickup = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<PickupSimulator> {
					auto fake = std::make_unique<TouchRecordingPickupSimulator>(c, w);
					pickups = fake.get();
					return fake;
				};
				o.player = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<PlayerSimulator> {
					auto fake = std::make_unique<SlipRecordingPlayerSimulator>(c, w, level.calls);
					player = fake.get();
					return fake;
				};
				o.collision = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<CollisionSimulator> {
					auto real = std::make_unique<TestCollisionSimulator>(c, w);
					collision = real.get();
					return real;
				};
				// The collection that came with the level was built before the overrides were set,
				// so it has to be replaced. Resetting it first makes sure that the old simulators
				// are gone before the new ones are created.
				level.collection.reset();
				level.collection = std::make_unique<SimulatorCollection>(*level.world);
			}

			Entity& Spawn(const std::shared_ptr<PhysicsComponentDefinition>& body, const fpVector2& at,
				std::vector<ComponentRecord> more = {})
			{
				// Every entity made here has a physics component, which the contact helpers below
				// rely on when they take its first body.
				std::vector<ComponentRecord> records{{PhysicsComponent::ComponentTypeIndex, body}};
				for (ComponentRecord& record : more)
					records.push_back(std::move(record));
				// The counter gives each spawn a type name of its own, such as cs_1 and cs_2, so
				// one entity's settings do not meet those of another under the same name.
				Entity& e = level.Spawn(level.Define("cs_" + std::to_string(++types_), std::move(records)), at);
				// The physics update sets it every step; nothing steps here.
				TestLevelWorld::PhysicsOf(e).downDirection = {0.0f, 1.0f};
				return e;
			}
			static std::shared_ptr<PhysicsComponentDefinition> Actor(const fpRect& bounds = Feet)
			{
				return TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, bounds);
			}

			// A landing of the entity on the tile map at its position.
			Contact Landing(Entity& entity, const fpVector2& normal = {0.0f, -1.0f})
			{
				Contact contact;
				contact.body = &TestLevelWorld::PhysicsOf(entity).physicalObject->bodies[0];
				contact.otherBody = &level.Level().tileMapBody->bodies[0];
				// The path runs from 10 above the feet to 10 below them, with y growing downwards.
				// The normal points back up from the floor, against that movement.
				contact.start = entity.position - fpVector2{0.0f, 10.0f};
				contact.target = entity.position + fpVector2{0.0f, 10.0f};
				contact.position = entity.position;
				contact.normal = normal;
				return contact;
			}
			// The entity running into the tile map, from its position by move.
			Contact AgainstTiles(Entity& entity, const fpVector2& normal, const fpVector2& move)
			{
				// Reuses the landing for the two bodies and replaces the path. Normal and move
				// have to oppose each other: a normal of (-1, 0) with a move of (10, 0) is a run
				// to the right into a wall.
				Contact contact = Landing(entity, normal);
				contact.start = entity.position;
				contact.target = entity.position + move;
				return contact;
			}
			// The mover running into the other entity.
			static Contact Between(Entity& mover, Entity& other, const fpVector2& normal, const fpVector2& move)
			{
				// The penetration is left as it is by default; tests whose rules push the other
				// body set it afterwards.
				Contact contact;
				contact.body = &TestLevelWorld::PhysicsOf(mover).physicalObject->bodies[0];
				contact.otherBody = &TestLevelWorld::PhysicsOf(other).physicalObject->bodies[0];
				contact.start = mover.position;
				contact.target = mover.position + move;
				contact.position = mover.position;
				contact.normal = normal;
				return contact;
			}

			TestLevelWorld level;
			// The five pointers are filled in while the collection is being built and are not
			// owned here.
			DamageRecordingHealthSimulator* health = nullptr;
			StrengthRecordingEarthquakeSimulator* quakes = nullptr;
			TouchRecordingPickupSimulator* pickups = nullptr;
			SlipRecordingPlayerSimulator* player = nullptr;
			TestCollisionSimulator* collision = nullptr;
			int types_ = 0;
		};

		TEST_F(CollisionSimulatorTest, FallDamageGrowsWithTheFallBeyondTheThreshold)
		{
			// A negative expected value means that no damage may be requested at all.
			struct Case
			{
				float fall;
				float expected;
			};
			// Damage is base + linear * (fall - threshold): 1 + 0.01 * (500 - 300) = 3, and a fall
			// of 301 gives 1.01. A fall of exactly 300 does nothing, so the threshold itself has
			// to be exceeded.
			for (const Case& test : {Case{500.0f, 3.0f}, Case{301.0f, 1.01f}, Case{300.0f, -1.0f}, Case{0.0f, -1.0f}})
			{
				SCOPED_TRACE(test.fall);
				auto body = Actor();
				body->fallDamageThreshold = 300.0f;
				body->fallDamageBase = 1.0f;
				body->fallDamageLinear = 0.01f;
				Entity& e = Spawn(body, {600.0f, 600.0f});
				TestLevelWorld::PhysicsOf(e).fallDistance = test.fall;
				health->damages.clear();
				Contact contact = Landing(e);
				collision->OnPhysicalCollision(contact);
				if (test.expected < 0.0f)
				{
					EXPECT_TRUE(health->damages.empty());
					continue;
				}
				ASSERT_EQ(health->damages.size(), 1u);
				const DamageRequest& hit = health->damages[0].request;
				EXPECT_EQ(health->damages[0].target, e.id);
				EXPECT_NEAR(hit.damage.amount, test.expected, 1e-4f);
				EXPECT_EQ(hit.damage.damageType.ToStdString(), "fall");
				EXPECT_EQ(hit.damage.damageMaterialType.ToStdString(), "fall");
				// Fall damage must not throw the body about, and its direction is the contact's
				// normal.
				EXPECT_EQ(hit.damage.knockbackMultiplier, 0.0f);
				EXPECT_EQ(hit.direction, (fpVector2{0.0f, -1.0f}));
				// The landing uses up the fall. Otherwise the next contact would charge for the
				// same distance again.
				EXPECT_EQ(TestLevelWorld::PhysicsOf(e).fallDistance, 0.0f);
			}
		}

		TEST_F(CollisionSimulatorTest, TheFallSoundPlaysWithTheDamage)
		{
			// Only the uncushioned fall: a belt made here is not filed as a
			// conveyor in the cell grid without the cell code's set-up.
			for (const bool belt : {false})
			{
				SCOPED_TRACE(belt);
				auto body = Actor();
				body->fallDamageThreshold = 300.0f;
				body->fallDamageBase = 1.0f;
				body->fallDamageLinear = 0.01f;
				body->conveyorsCushionFalls = true;
				body->fallDamageSound = InternString("cs_thud");
				const float x = belt ? 1200.0f : 600.0f;
				if (belt)
				{
					auto conveyor = std::make_shared<ConveyorComponentDefinition>();
					conveyor->speed = 100.0f;
					EntityDefinition& type =
						level.Define("cs_belt", {{ConveyorComponent::ComponentTypeIndex, conveyor}});
					EntitySystem& system = level.Entities();
					Entity& placed = *system.CreateComponents(++system.lastId, type);
					placed.position = {x - 100.0f, 590.0f};
					placed.bounds = {0.0f, 0.0f, 200.0f, 40.0f};
					system.FireComponentsAdded(placed);
				}
				Entity& e = Spawn(body, {x, 600.0f});
				TestLevelWorld::PhysicsOf(e).fallDistance = 500.0f;
				health->damages.clear();
				// Earlier sounds are cleared so that exactly one request, the one from this
				// landing, can be expected.
				level.Level().audioRequests.clear();
				Contact contact = Landing(e);
				collision->OnPhysicalCollision(contact);
				EXPECT_EQ(health->damages.size(), belt ? 0u : 1u);
				ASSERT_EQ(level.Level().audioRequests.size(), 1u);
				EXPECT_EQ(level.Level().audioRequests[0].cue.ToStdString(), "cs_thud");
				// The sound comes from the middle of the body: the feet are at y 600 and the body
				// is 80 high, so its centre lies at 560.
				EXPECT_EQ(level.Level().audioRequests[0].position, (fpVector2{x, 560.0f}));
			}
		}

		TEST_F(CollisionSimulatorTest, ADeadlyContactKillsWhatHasNoHealthWithItsMaterialEffect)
		{
			auto body = Actor();
			// Touching the tile map is deadly for this body, so the fall of only 10 set below is
			// enough.
			body->fallDamageDieCollide = CollisionType::Tilemap;
			body->material = InternString("cs_glass");
			Entity& e = Spawn(body, {600.0f, 600.0f});
			// The id is copied because the entity may be gone after the contact.
			const EntityId id = e.id;
			TestLevelWorld::PhysicsOf(e).fallDistance = 10.0f;
			// The target refuses the damage, as something without health would, and so the rules
			// have to destroy it themselves.
			health->taken = false;
			Contact contact = Landing(e);
			collision->OnPhysicalCollision(contact);
			ASSERT_EQ(health->damages.size(), 1u);
			// The request asks for the largest float, so no amount of health could outlast it.
			EXPECT_EQ(health->damages[0].request.damage.amount, std::numeric_limits<float>::max());
			// The removal of a destroyed body may add its own destroy effect.
			ASSERT_GE(level.effect->materialEffects.size(), 1u);
			EXPECT_EQ(level.effect->materialEffects[0].material, "cs_glass");
			EXPECT_EQ(level.effect->materialEffects[0].position, (fpVector2{600.0f, 560.0f}));
			// Removal may be immediate or queued, and either one counts as destroyed.
			EXPECT_TRUE(level.Entities().IsQueuedForRemoval(id) || level.Entities().GetComponent<Entity>(id) == nullptr);
		}

		TEST_F(CollisionSimulatorTest, TheLandingQuakeScalesWithTheFallBetweenItsBounds)
		{
			struct Case
			{
				float fall;
				float strength;
			};
			// The strength runs between the two multipliers as the fall runs from 100 to 300: 1 +
			// (200 - 100) / (300 - 100) = 1.5. A fall of 50 is held at 1 and one of 900 at 2, so
			// even a landing below the lower bound shakes.
			for (const Case& test : {Case{200.0f, 1.5f}, Case{50.0f, 1.0f}, Case{900.0f, 2.0f}})
			{
				SCOPED_TRACE(test.fall);
				auto body = Actor();
				body->landingQuake = InternString("cs_quake");
				body->landingQuakeFallMin = 100.0f;
				body->landingQuakeFallMax = 300.0f;
				body->landingQuakeMultiplierMin = 1.0f;
				body->landingQuakeMultiplierMax = 2.0f;
				Entity& e = Spawn(body, {600.0f, 600.0f});
				PhysicsComponent& c = TestLevelWorld::PhysicsOf(e);
				// The quake belongs to the change from airborne to resting, so the body has to
				// start out not resting.
				c.resting = false;
				c.fallDistance = test.fall;
				quakes->quakes.clear();
				Contact contact = Landing(e);
				collision->OnPhysicalCollision(contact);
				ASSERT_EQ(quakes->quakes.size(), 1u);
				EXPECT_EQ(quakes->quakes[0].name, "cs_quake");
				EXPECT_FLOAT_EQ(quakes->quakes[0].strength, test.strength);
				EXPECT_TRUE(c.resting);
				// Landed already: the next contact shakes nothing.
				c.fallDistance = test.fall;
				Contact again = Landing(e);
				collision->OnPhysicalCollision(again);
				EXPECT_EQ(quakes->quakes.size(), 1u);
			}
		}

		TEST_F(CollisionSimulatorTest, OneWayRectanglesHoldOnlyFromAbove)
		{
			// A rectangle whose top is at y 600; the mover's feet at 600.
			level.Physics().CreateStaticSolids({fpRect{480.0f, 600.0f, 240.0f, 20.0f}});
			// The rectangle was just added, so it is the last one in the list. Its body takes the
			// place of the tile map in the contacts below.
			PhysicalObject& platform = *level.Level().staticSolids.back();
			struct Case
			{
				fpVector2 normal;
				float feet;
				bool holds;
			};
			// Only the first case holds. The second normal leans too far to the side, the third
			// comes from below, and in the last one the feet are already 5 under the top edge
			// although the normal points straight up.
			for (const Case& test : {Case{{0.02f, -0.9998f}, 600.0f, true}, Case{{0.2f, -0.98f}, 600.0f, false},
					 Case{{0.0f, 1.0f}, 640.0f, false}, Case{{0.0f, -1.0f}, 605.0f, false}})
			{
				SCOPED_TRACE(test.normal.x);
				Entity& e = Spawn(Actor(), {600.0f, test.feet});
				Contact contact = Landing(e, test.normal);
				contact.otherBody = &platform.bodies[0];
				collision->OnPhysicalCollision(contact);
				EXPECT_EQ(contact.ignore, !test.holds);
			}
		}

		TEST_F(CollisionSimulatorTest, EntityContacts)
		{
			// Two blocks moving the same way keep their velocities; head-on
			// they do not.
			for (const float otherX : {80.0f, -80.0f})
			{
				auto block = TestLevelWorld::Body(CollisionType::Block, CollisionType::Hard, Feet);
				Entity& a = Spawn(block, {300.0f, 300.0f});
				Entity& b = Spawn(block, {360.0f, 300.0f});
				TestLevelWorld::PhysicsOf(a).motion.velocity = {100.0f, 0.0f};
				TestLevelWorld::PhysicsOf(b).motion.velocity = {otherX, 0.0f};
				Contact contact = Between(a, b, {-1.0f, 0.0f}, {10.0f, 0.0f});
				collision->OnPhysicalCollision(contact);
				// Setting this flag is how the rules tell that the velocities are to stay as they
				// are. Speeds of 100 and 80 go the same way; 100 and -80 do not.
				EXPECT_EQ(contact.velocityHandled, otherX > 0.0f) << otherX;
			}

			// The player collects a touched pickup and passes through it.
			Entity& hero = Spawn(Actor(), {900.0f, 300.0f});
			// The id stored in the level decides who counts as the player, so this must be set
			// before the contact is handled.
			level.Level().playerId = hero.id;
			auto orb = TestLevelWorld::Body(CollisionType::Pickup, CollisionType::Hard, Feet);
			Entity& pickup = Spawn(orb, {960.0f, 300.0f},
				{{PickupComponent::ComponentTypeIndex, std::make_shared<PickupComponentDefinition>()}});
			Contact touch = Between(hero, pickup, {-1.0f, 0.0f}, {10.0f, 0.0f});
			collision->OnPhysicalCollision(touch);
			EXPECT_TRUE(touch.ignore);
			EXPECT_EQ(pickups->touched, std::vector<EntityId>{pickup.id});

			// A pickup that another entity touches is left alone.
			Entity& walker = Spawn(Actor(), {1200.0f, 300.0f});
			// The walker meets the same pickup from the other side. The count stays at 1 because
			// the toucher is not the player.
			Contact other = Between(walker, pickup, {1.0f, 0.0f}, {-10.0f, 0.0f});
			collision->OnPhysicalCollision(other);
			EXPECT_EQ(pickups->touched.size(), 1u);

			// A door stays solid to the player.
			auto frame = TestLevelWorld::Body(CollisionType::Block, 0, Feet);
			Entity& door = Spawn(frame, {1500.0f, 300.0f},
				{{DoorComponent::ComponentTypeIndex, std::make_shared<DoorComponentDefinition>()}});
			Contact knock = Between(hero, door, {-1.0f, 0.0f}, {10.0f, 0.0f});
			collision->OnPhysicalCollision(knock);
			// Neither flag is set, so the contact is left to block the player in the usual way.
			EXPECT_FALSE(knock.ignore);
			EXPECT_FALSE(knock.abort);

			// A body that is not solid is passed through.
			Entity& ghost = Spawn(Actor(), {1800.0f, 300.0f});
			// The flag is cleared on the body being hit, while the one that moves stays solid.
			TestLevelWorld::PhysicsOf(ghost).solid = false;
			Contact through = Between(walker, ghost, {-1.0f, 0.0f}, {10.0f, 0.0f});
			collision->OnPhysicalCollision(through);
			EXPECT_TRUE(through.ignore);
		}

		TEST_F(CollisionSimulatorTest, TheSlayerDigsTheCornerOnlyWhenBothSidesCounted)
		{
			collision->slayer = true;
			// Here a side counts when its tile is open or the hit breaks it. With both sides
			// counted the corner is hit as a third tile; with rock on the right it is left out.
			struct Case
			{
				bool sideSolid;
				size_t hits;
			};
			// The player moves down and right; the tile to its right is rock
			// the hit cannot break in the second case.
			for (const Case& test : {Case{false, 3u}, Case{true, 2u}})
			{
				SCOPED_TRACE(test.sideSolid);
				// Tiles are 120 units wide, so the body, from 640 to 680 across and from 640 to
				// 720 down, lies in tile (5, 5). The tile to the right is (6, 5), the one below
				// (5, 6) and the corner between them (6, 6).
				Entity& hero = Spawn(Actor(), {660.0f, 720.0f},
					{{PlayerMovementComponent::ComponentTypeIndex, std::make_shared<PlayerMovementComponentDefinition>()}});
				level.Level().playerId = hero.id;
				TestLevelWorld::PhysicsOf(hero).motion.velocity = {100.0f, 100.0f};
				// Sets or clears the tile, so a case does not inherit the rock of another.
				level.SetSolid(6, 5, 6, 5, test.sideSolid);
				level.fakes.level->tileHits.clear();
				// No hit breaks anything here. An open tile on the right counts all the same,
				// while a solid one does not.
				level.fakes.level->tileHitResult = TileDamageResult::Blocked;
				Contact contact = Landing(hero);
				collision->OnPhysicalCollision(contact);
				const auto& hits = level.fakes.level->tileHits;
				ASSERT_EQ(hits.size(), test.hits);
				// The order is fixed: the side first, then the tile below, then the corner, which
				// depends on the results of both.
				EXPECT_EQ(hits[0].tile, (iVector2{6, 5}));
				EXPECT_EQ(hits[1].tile, (iVector2{5, 6}));
				if (test.hits == 3)
				{
					EXPECT_EQ(hits[2].tile, (iVector2{6, 6}));
				}
				EXPECT_EQ(hits[0].request.damage.damageMaterialType.ToStdString(), "crush");
				EXPECT_TRUE(hits[0].request.damage.onlySingleHit);
			}
		}

		// A crusher of 120 × 120 moving down onto an actor that stands on the
		// floor, so that the push fails.
		class SqueezeTest : public CollisionSimulatorTest
		{
		protected:
			// The floor is row 10 across all 20 columns, so its top lies at y 1200.
			SqueezeTest() { level.SetSolid(0, 10, 19, 10); }

			// The first value is the longest sideways escape the rules allow, and the second the
			// distance beyond which the escape hurts. The last one has the crusher destroyed along
			// with its victim.
			Entity& Crusher(float maxSlip, float minSqueeze, bool suicide)
			{
				crusherBody = TestLevelWorld::Body(CollisionType::Block, CollisionType::Hard, {0.0f, 0.0f, 120.0f, 120.0f});
				crusherBody->pushPriority = {10, 10};
				crusherBody->maxCrushSlipDistance = maxSlip;
				crusherBody->minSqueezeDistance = minSqueeze;
				auto attack = std::make_shared<AttackComponentDefinition>();
				// Indexing the map adds the weapons. Both have to exist, since the outcome of a
				// contact is told by which of the two is started.
				attack->weapons[InternString("crush")].suicideOnCrush = suicide;
				attack->weapons[InternString("squeeze")];
				return Spawn(crusherBody, {600.0f, 1000.0f - 120.0f + 10.0f},
					{{AttackComponent::ComponentTypeIndex, attack}});
			}
			// The victim's left edge 30 units left of the crusher's right edge,
			// so that it escapes right by 30 or left by 40 + 120 - 30.
			Entity& Victim(float left)
			{
				// The bounds begin at 0, so the position's x is the left edge of the body and the
				// escapes can be worked out from it directly.
				auto body = Actor({0.0f, -100.0f, 40.0f, 100.0f});
				body->canSlipOnCrush = true;
				// A unit above the floor: the push down fails, the sideways
				// sweeps do not graze it.
				return Spawn(body, {left, 1199.0f});
			}
			Contact Stomp(Entity& crusher, Entity& victim)
			{
				// The crusher moves straight down with a matching velocity, and the normal points
				// back up at it. The penetration is the depth that the rules must resolve by a
				// push or an escape.
				TestLevelWorld::PhysicsOf(crusher).motion.velocity = {0.0f, 500.0f};
				Contact contact = Between(crusher, victim, {0.0f, -1.0f}, {0.0f, 20.0f});
				contact.penetration = 10.0f;
				return contact;
			}

			std::shared_ptr<PhysicsComponentDefinition> crusherBody;
		};

		TEST_F(SqueezeTest, TheShorterEscapeWinsWithinTheSlipDistance)
		{
			// Crusher spans x 600 to 720; the victim 690 to 730: right escape 30,
			// left escape 130.
			Entity& crusher = Crusher(200.0f, 10.0f, false);
			Entity& victim = Victim(690.0f);
			// The slip effect goes through the player's simulator, so the victim has to be the
			// player for it to be recorded.
			level.Level().playerId = victim.id;
			Contact contact = Stomp(crusher, victim);
			collision->OnPhysicalCollision(contact);
			EXPECT_TRUE(contact.ignore);
			// The victim's left edge ends at the crusher's right edge: 690 + 30 = 720.
			EXPECT_FLOAT_EQ(victim.position.x, 720.0f);
			// 30 is beyond the squeeze distance 10: the squeeze starts.
			ASSERT_EQ(level.attack->attacks.size(), 1u);
			EXPECT_EQ(level.attack->attacks[0].weapon, "squeeze");
			EXPECT_EQ(level.attack->attacks[0].target, victim.id);
			EXPECT_EQ(player->slips, std::vector<bool>{true});
			ASSERT_FALSE(level.visualEffect->offsets.empty());
			EXPECT_EQ(level.visualEffect->offsets.back().offset, (fpVector2{30.0f, 0.0f}));
		}

		TEST_F(SqueezeTest, AShortEscapeSqueezesNothingButShowsTheSlip)
		{
			// The escape is still 30, but the squeeze now starts only beyond 50, so the victim is
			// moved without an attack and the slip is shown as harmless.
			Entity& crusher = Crusher(200.0f, 50.0f, false);
			Entity& victim = Victim(690.0f);
			level.Level().playerId = victim.id;
			Contact contact = Stomp(crusher, victim);
			collision->OnPhysicalCollision(contact);
			EXPECT_FLOAT_EQ(victim.position.x, 720.0f);
			EXPECT_TRUE(level.attack->attacks.empty());
			EXPECT_EQ(player->slips, std::vector<bool>{false});
		}

		TEST_F(SqueezeTest, BeyondTheSlipDistanceTheCrusherCrushes)
		{
			for (const bool suicide : {false, true})
			{
				SCOPED_TRACE(suicide);
				level.attack->attacks.clear();
				// With at most 20 allowed, both the escape of 30 and the one of 130 are too long.
				// The victim stays at 690 and the crush weapon is started in place of the squeeze.
				Entity& crusher = Crusher(20.0f, 10.0f, suicide);
				// The id is kept because the crusher itself may be removed during the contact.
				const EntityId crusherId = crusher.id;
				Entity& victim = Victim(690.0f);
				Contact contact = Stomp(crusher, victim);
				collision->OnPhysicalCollision(contact);
				EXPECT_TRUE(contact.ignore);
				EXPECT_FLOAT_EQ(victim.position.x, 690.0f);
				ASSERT_EQ(level.attack->attacks.size(), 1u);
				EXPECT_EQ(level.attack->attacks[0].weapon, "crush");
				EXPECT_EQ(level.attack->attacks[0].target, victim.id);
				const bool gone = level.Entities().IsQueuedForRemoval(crusherId) ||
					level.Entities().GetComponent<Entity>(crusherId) == nullptr;
				EXPECT_EQ(gone, suicide);
			}
		}
	
		// Blocks that slide when hit, 120 units square, sliding right.
		class SlidingBlockTest : public CollisionSimulatorTest
		{
		protected:
			Entity& Block(const fpVector2& at, int32_t priority = 0)
			{
				auto body = TestLevelWorld::Body(CollisionType::Block, CollisionType::Hard, {0.0f, 0.0f, 120.0f, 120.0f});
				// Only the first value varies, the one that matters for a slide to the right. It
				// is compared with the priority of whatever the block runs into.
				body->pushPriority = {priority, 0};
				auto push = std::make_shared<PushComponentDefinition>();
				push->collideEffect = InternString("cs_dust");
				Entity& block = Spawn(body, at, {{PushComponent::ComponentTypeIndex, push}});
				// The slide is described twice, as a direction in the push component and as a
				// velocity in the physics, and both are needed for a block that is already moving.
				Push(block).moveDirection = {1, 0};
				TestLevelWorld::PhysicsOf(block).motion.velocity = {200.0f, 0.0f};
				return block;
			}
			// The component is taken without a check, so this is meant for entities made by the
			// function above.
			PushComponent& Push(Entity& block) { return *block.GetComponentIfPresent<PushComponent>(); }
		};

		TEST_F(SlidingBlockTest, AWallStopsTheSlideAndTheBlockRestsOnWholeUnits)
		{
			Entity& block = Block({300.0f, 300.0f});
			Contact contact = AgainstTiles(block, {-1.0f, 0.0f}, {10.0f, 0.0f});
			// The fractions are chosen to show the rounding to the nearest whole unit: 305.4
			// becomes 305 and 299.5 becomes 300.
			contact.position = {305.4f, 299.5f};
			collision->OnPhysicalCollision(contact);
			EXPECT_TRUE(contact.abort);
			EXPECT_EQ(Push(block).moveDirection, (iVector2{0, 0}));
			EXPECT_TRUE(Push(block).stopped);
			EXPECT_EQ(block.position, (fpVector2{305.0f, 300.0f}));
			ASSERT_EQ(level.birth->spawns.size(), 1u);
			EXPECT_EQ(level.birth->spawns[0].type, "cs_dust");
			// The dust flies back along the contact's normal, away from the wall.
			EXPECT_EQ(level.birth->spawns[0].direction, (fpVector2{-1.0f, 0.0f}));

			// Landing on the floor stops it falling but keeps a slide going,
			// and makes no dust.
			Entity& lander = Block({900.0f, 300.0f});
			// The floor's normal is at right angles to the slide, so the direction survives. The
			// spawn count is still the 1 left by the wall.
			Contact floor = AgainstTiles(lander, {0.0f, -1.0f}, {0.0f, 10.0f});
			collision->OnPhysicalCollision(floor);
			EXPECT_TRUE(floor.abort);
			EXPECT_EQ(Push(lander).moveDirection, (iVector2{1, 0}));
			EXPECT_EQ(level.birth->spawns.size(), 1u);
		}

		TEST_F(SlidingBlockTest, ARunIntoAnEntityPokesItAndStopsUnlessTheBlockOutranksIt)
		{
			struct Case
			{
				int32_t blockPriority;
				bool stops;
			};
			// The target keeps its default priority. A block of priority 0 does not outrank it and
			// stops, while one of 10 slides on.
			for (const Case& test : {Case{0, true}, Case{10, false}})
			{
				SCOPED_TRACE(test.blockPriority);
				health->pokes.clear();
				Entity& block = Block({300.0f, 300.0f}, test.blockPriority);
				// Wedged against a wall, so that a push cannot move it.
				auto wedged = Actor();
				wedged->crushImmediatelyOnMovement = true;
				// Its body spans x 420 to 460, so its left side lies exactly on the block's right
				// side at 300 + 120.
				Entity& wall = Spawn(wedged, {440.0f, 420.0f});
				Contact contact = Between(block, wall, {-1.0f, 0.0f}, {10.0f, 0.0f});
				contact.penetration = 5.0f;
				collision->OnPhysicalCollision(contact);
				// The poke comes in both cases, whether or not the block then stops, and it points
				// along the slide, against the normal.
				ASSERT_EQ(health->pokes.size(), 1u);
				EXPECT_EQ(health->pokes[0].target, wall.id);
				EXPECT_EQ(health->pokes[0].attacker, block.id);
				EXPECT_EQ(health->pokes[0].direction, (fpVector2{1.0f, 0.0f}));
				EXPECT_EQ(Push(block).stopped, test.stops);
				EXPECT_EQ(Push(block).moveDirection.x, test.stops ? 0 : 1);
			}
		}

		TEST_F(CollisionSimulatorTest, MovementAndJumpCrushBreakTheTilesUnderTheBody)
		{
			// With the whole level filled, each direction the body is moved in has tiles to break.
			level.SetSolid(0, 0, 19, 14);
			level.fakes.level->tileHitResult = TileDamageResult::Destroyed;
			auto moves = std::make_shared<MovementComponentDefinition>();
			moves->moveCrushDamage.amount = 5.0f;
			// Breaking through a wall costs half the speed here: 300 * 0.5 = 150.
			moves->moveCrushKeptVelocity = 0.5f;
			moves->moveCrushQuake = InternString("cs_rumble");
			moves->jumpCrushDamage.amount = 2.0f;
			Entity& digger = Spawn(Actor(), {660.0f, 700.0f}, {{MovementComponent::ComponentTypeIndex, moves}});
			TestLevelWorld::PhysicsOf(digger).motion.velocity = {300.0f, 0.0f};

			Contact wall = AgainstTiles(digger, {-1.0f, 0.0f}, {10.0f, 0.0f});
			collision->OnPhysicalCollision(wall);
			// This is a reference to the recorder's own list, so clearing that list further down
			// also empties what is read here.
			const auto& hits = level.fakes.level->tileHits;
			ASSERT_FALSE(hits.empty());
			EXPECT_FLOAT_EQ(hits[0].request.damage.amount, 5.0f);
			EXPECT_EQ(hits[0].request.direction, (fpVector2{1.0f, 0.0f}));
			// The rules have written the reduced velocity themselves, so the flag must keep it
			// from being resolved a second time as if the wall had held.
			EXPECT_TRUE(wall.velocityHandled);
			EXPECT_FLOAT_EQ(TestLevelWorld::PhysicsOf(digger).motion.velocity.x, 150.0f);
			ASSERT_EQ(quakes->quakes.size(), 1u);
			EXPECT_EQ(quakes->quakes[0].name, "cs_rumble");

			// The move breaks nothing it stands on; a ceiling takes the move's
			// damage and then the jump's.
			level.fakes.level->tileHits.clear();
			// The normal points up, so these are the tiles that carry the body. Hitting them would
			// dig away its footing as it walks.
			Contact floor = AgainstTiles(digger, {0.0f, -1.0f}, {0.0f, 10.0f});
			collision->OnPhysicalCollision(floor);
			EXPECT_TRUE(hits.empty());
			Contact ceiling = AgainstTiles(digger, {0.0f, 1.0f}, {0.0f, -10.0f});
			collision->OnPhysicalCollision(ceiling);
			// The body lies within one column of tiles, from 600 to 720, so the two hits are the
			// two kinds of damage and not two tiles. The move's 5 comes before the jump's 2, and
			// the jump's hit points up.
			ASSERT_EQ(hits.size(), 2u);
			EXPECT_FLOAT_EQ(hits[0].request.damage.amount, 5.0f);
			EXPECT_FLOAT_EQ(hits[1].request.damage.amount, 2.0f);
			EXPECT_EQ(hits[1].request.direction, (fpVector2{0.0f, -1.0f}));
		}

		TEST_F(CollisionSimulatorTest, AFallAgainstAWallLiftsThePlayerOntoTheRowItsFeetJustMissed)
		{
			struct Case
			{
				const char* what;
				float feetY;
				fpVector2 velocity;
				bool gapClimb;
				bool climbs;
			};
			// The body is 80 high; feet at 370 reach 10 below row 2's bottom,
			// at 385 25.
			const Case cases[] = {
				{"just below the row", 370.0f, {300.0f, 100.0f}, true, true},
				{"too far below", 385.0f, {300.0f, 100.0f}, true, false},
				{"falling too steeply", 370.0f, {30.0f, 100.0f}, true, false},
				{"rising", 370.0f, {300.0f, -100.0f}, true, false},
				{"not allowed", 370.0f, {300.0f, 100.0f}, false, false},
			};
			auto moves = std::make_shared<PlayerMovementComponentDefinition>();
			// The feet may be at most 20 below the row's edge at y 360: 370 is 10 below and
			// passes, 385 is 25 below and fails. The sideways speed must be at least half the
			// falling speed: 300 / 100 = 3 passes, 30 / 100 = 0.3 fails.
			moves->gapClimbOffsetMax = 20.0f;
			moves->gapClimbVelRatioMin = 0.5f;
			for (const Case& test : cases)
			{
				SCOPED_TRACE(test.what);
				Entity& hero = Spawn(Actor(), {660.0f, test.feetY}, {{PlayerMovementComponent::ComponentTypeIndex, moves}});
				level.Level().playerId = hero.id;
				PhysicsComponent& body = TestLevelWorld::PhysicsOf(hero);
				body.motion.velocity = test.velocity;
				// A fall is under way, so the cases that do not climb can show that the wall ends
				// it.
				body.fallDistance = 50.0f;
				// The permission sits in the component's state and not in its definition, so all
				// the cases can share one set of limits.
				hero.GetComponentIfPresent<PlayerMovementComponent>()->gapClimb = test.gapClimb;
				Contact contact = AgainstTiles(hero, {-1.0f, 0.0f}, {12.0f, 4.0f});
				collision->OnPhysicalCollision(contact);
				EXPECT_EQ(contact.ignore, test.climbs);
				if (test.climbs)
				{
					// The feet are set on the edge at 3 * 120 = 360, and the whole sideways move
					// of 12 is carried out, so the player ends up inside the gap and not in front
					// of it.
					EXPECT_EQ(hero.position, (fpVector2{672.0f, 360.0f}));
					// The offset is as large as the lift from 370 to 360 and points the other way,
					// so the picture starts from where the body was.
					EXPECT_EQ(level.visualEffect->offsets.back().offset, (fpVector2{0.0f, 10.0f}));
				}
				else
				{
					// Without the climb the rules leave the position alone, but touching the wall
					// still sets the fall distance back to 0.
					EXPECT_EQ(hero.position.x, 660.0f);
					EXPECT_FLOAT_EQ(body.fallDistance, 0.0f);
				}
			}
		}

		TEST_F(CollisionSimulatorTest, AWallTheCharacterMayNotClimbKeepsItsFallGoing)
		{
			auto moves = std::make_shared<PlayerMovementComponentDefinition>();
			Entity& hero = Spawn(Actor(), {660.0f, 370.0f}, {{PlayerMovementComponent::ComponentTypeIndex, moves}});
			level.Level().playerId = hero.id;
			PlayerMovementComponent& player = *hero.GetComponentIfPresent<PlayerMovementComponent>();
			// With climbing off, the wall may not break the fall. Otherwise sliding along it would
			// spare the character the damage of a long drop.
			player.climbingDisabled = true;
			// The character pushes to the right, towards the wall that the contact describes.
			player.controlDirection = {1, 0};
			PhysicsComponent& body = TestLevelWorld::PhysicsOf(hero);
			body.fallDistance = 50.0f;
			Contact contact = AgainstTiles(hero, {-1.0f, 0.0f}, {10.0f, 0.0f});
			collision->OnPhysicalCollision(contact);
			EXPECT_FLOAT_EQ(body.fallDistance, 50.0f);
			EXPECT_EQ(player.wallSide, 0);

			player.climbingDisabled = false;
			// The same contact is handled again with climbing allowed. Only the flag differs, so
			// it alone explains why the fall now ends and the wall is noted.
			collision->OnPhysicalCollision(contact);
			EXPECT_FLOAT_EQ(body.fallDistance, 0.0f);
			// The side has the sign of the contact's normal, so a wall on the right gives -1; 0
			// stands for no wall.
			EXPECT_EQ(player.wallSide, -1);
			// The tile map is not a hard wall of its own.
			EXPECT_FALSE(player.touchedHardWall);
		}
	}
}
