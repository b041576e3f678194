#include "Game/Simulators/Physics/PhysicsSimulator.h"

#include "Game/Definitions/AttackComponentDefinition.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Definitions/PlayerMovementComponentDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "PhysicsSimulatorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek
{
	namespace
	{
		using test::PhysicsSimulatorTest;
		using test::TestLevelWorld;

		// The helpers place things by their offset from origin. Their boxes start at local (0, 0),
		// so an entity's position is its top left corner, and the numbers in the crush tests can
		// be read as corners.
		class PhysicsBodyControlTest : public PhysicsSimulatorTest
		{
		protected:
			// Without gravity the velocities and positions checked below come from the calls
			// alone.
			PhysicsBodyControlTest() { level.constants.gravity = {0.0f, 0.0f}; }

			// A crusher at (0, 0) of 120 × 120 over which an actor stands at
			// (100, 50) with a 40 × 40 body; the level is moved so that the
			// crusher is away from the edges.
			Entity& Crusher(bool withAttack)
			{
				auto body = TestLevelWorld::Body(CollisionType::Block, 0, {0.0f, 0.0f, 120.0f, 120.0f});
				body->disableUpdate = true;
				std::vector<ComponentRecord> records{{PhysicsComponent::ComponentTypeIndex, body}};
				if (withAttack)
					records.push_back(
						{AttackComponent::ComponentTypeIndex, std::make_shared<AttackComponentDefinition>()});
				// The two variants need different names, as the walled-in test spawns both in the
				// same level and they differ in their components.
				return level.Spawn(level.Define(withAttack ? "armed_crusher" : "crusher", std::move(records)), origin);
			}
			Entity& Victim(const fpVector2& at)
			{
				return level.Spawn(Mover("victim", CollisionType::Actor, CollisionType::Hard, {0.0f, 0.0f, 40.0f, 40.0f}),
					origin + at);
			}
			Entity& Wall(const fpVector2& at, const fpRect& local)
			{
				auto body = TestLevelWorld::Body(CollisionType::Block, 0, local);
				body->disableUpdate = true;
				return level.Spawn(level.Define("wall", {{PhysicsComponent::ComponentTypeIndex, body}}), origin + at);
			}

			// Ten tiles right and five down, which leaves room for the walls that reach 400 to the
			// left and above.
			const fpVector2 origin{1200.0f, 600.0f};
		};

		// The victim covers x 100 to 140 and y 50 to 90 in a crusher of 0 to 120. Leaving to the
		// right takes 20, down 70, up 90 and left 140, so it goes right and ends at x 120, just
		// touching.
		TEST_F(PhysicsBodyControlTest, CrushPushesOutTheShortestFreeWay)
		{
			Entity& crusher = Crusher(false);
			Entity& victim = Victim({100.0f, 50.0f});
			level.Physics().SetCrushing(Of(crusher), true);
			EXPECT_EQ(victim.position, (origin + fpVector2{120.0f, 50.0f}));
			ASSERT_EQ(level.visualEffect->offsets.size(), 1u);
			EXPECT_EQ(level.visualEffect->offsets[0].entity, victim.id);
			// The offset is the old position minus the new one, 100 - 120 = -20, so a picture
			// drawn with it starts where the body was.
			EXPECT_EQ(level.visualEffect->offsets[0].offset, (fpVector2{-20.0f, 0.0f}));

			// Once on, switching on again crushes nothing; off and on does.
			Of(victim).physicalObject->SetPosition(origin + fpVector2{100.0f, 50.0f});
			level.Physics().SetCrushing(Of(crusher), true);
			EXPECT_EQ(level.visualEffect->offsets.size(), 1u);
			// The crush runs on the change from off to on, so the flag has to be cleared before a
			// second one can happen.
			level.Physics().SetCrushing(Of(crusher), false);
			level.Physics().SetCrushing(Of(crusher), true);
			EXPECT_EQ(level.visualEffect->offsets.size(), 2u);
			// The crusher itself never moved.
			EXPECT_EQ(crusher.position, origin);
		}

		// A 40 wide body at (40, 40) is in the middle of the crusher, so each of the four ways out
		// takes 80. Left wins the tie, which gives x 40 - 80 = -40 and leaves y alone.
		TEST_F(PhysicsBodyControlTest, EqualWaysOutGoLeft)
		{
			Entity& crusher = Crusher(false);
			Entity& victim = Victim({40.0f, 40.0f});
			// HandleCrush takes the crushed area in world coordinates and works without the
			// crushing flag being set.
			level.Physics().HandleCrush(crusher.id, {origin.x, origin.y, 120.0f, 120.0f});
			EXPECT_EQ(victim.position, (origin + fpVector2{-40.0f, 40.0f}));
		}

		// With no free way out the victim must stay where it is, and what happens next depends on
		// the crusher's attack component: with one it makes a single "crush" attack, without one
		// nothing is recorded.
		TEST_F(PhysicsBodyControlTest, WalledInVictimIsAttackedByAnArmedCrusherOnly)
		{
			for (const bool armed : {true, false})
			{
				Entity& crusher = Crusher(armed);
				Entity& victim = Victim({100.0f, 50.0f});
				// The four walls close a ring that leaves a gap of 10 around the crusher: the
				// inner edges are at -10 and 130 on both axes. A body of 40 fits in none of the
				// gaps, so every way out is blocked.
				Wall({-400.0f, -400.0f}, {0.0f, 0.0f, 920.0f, 390.0f});
				Wall({-400.0f, 130.0f}, {0.0f, 0.0f, 920.0f, 390.0f});
				Wall({-400.0f, -10.0f}, {0.0f, 0.0f, 390.0f, 140.0f});
				Wall({130.0f, -10.0f}, {0.0f, 0.0f, 390.0f, 140.0f});
				level.attack->attacks.clear();
				level.Physics().HandleCrush(crusher.id, {origin.x, origin.y, 120.0f, 120.0f});
				EXPECT_EQ(victim.position, (origin + fpVector2{100.0f, 50.0f}));
				// This must be an ASSERT, as the lines below index the first attack and would read
				// past an empty list.
				ASSERT_EQ(level.attack->attacks.size(), armed ? 1u : 0u);
				if (armed)
				{
					EXPECT_EQ(level.attack->attacks[0].weapon, "crush");
					EXPECT_EQ(level.attack->attacks[0].target, victim.id);
					EXPECT_EQ(level.attack->attacks[0].attacker, crusher.id);
				}
				// Everything spawned so far has to go before the next round, or the old walls and
				// crusher would stand in the same places. In the second round the loop also passes
				// the ids that the first one removed.
				for (EntityId id = 1; id <= level.Entities().lastId; ++id)
					level.Remove(id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		// The boxes are 60 wide and their centres 30 apart, so they overlap by half. A free pair
		// is driven apart at 100 each way, an attached second twin stays put while the first still
		// leaves, and an attached first twin makes the call do nothing at all.
		TEST_F(PhysicsBodyControlTest, DeclumpingPushesApartTwinsNotAttachedToTiles)
		{
			std::shared_ptr<PhysicsComponentDefinition> body;
			EntityDefinition& crate = Mover("twin", CollisionType::Actor, 0, {-30.0f, -30.0f, 60.0f, 60.0f}, &body);
			body->canBeDeclumpified = true;
			body->declumpifyTimer = 1.0f;
			body->declumpVelocity = 100.0f;

			struct Case
			{
				const char* name;
				bool firstAttached;
				bool secondAttached;
				fpVector2 first;
				fpVector2 second;
			};
			const Case cases[] = {
				{"free", false, false, {-100.0f, 0.0f}, {100.0f, 0.0f}},
				{"second attached", false, true, {-100.0f, 0.0f}, {0.0f, 0.0f}},
				{"first attached", true, false, {0.0f, 0.0f}, {0.0f, 0.0f}},
			};
			for (const Case& c : cases)
			{
				Entity& first = level.Spawn(crate, {600.0f, 600.0f});
				Entity& second = level.Spawn(crate, {630.0f, 600.0f});
				// The timer starts at zero so that a value above zero afterwards proves the call
				// restarted it.
				Of(first).declumpTimer = 0.0f;
				Of(second).declumpTimer = 5.0f;
				if (c.firstAttached)
					Of(first).attachedCell = {5, 5};
				if (c.secondAttached)
					Of(second).attachedCell = {5, 5};
				level.behavior->raised.clear();
				level.Physics().Declumpify(Of(first));
				EXPECT_EQ(Of(first).motion.velocity, c.first) << c.name;
				EXPECT_EQ(Of(second).motion.velocity, c.second) << c.name;
				// The event goes with the push: it is raised for the twin the call was made on,
				// and not when that twin is attached.
				EXPECT_EQ(level.behavior->raised.size(), c.firstAttached ? 0u : 1u) << c.name;
				if (!c.firstAttached)
				{
					EXPECT_EQ(level.behavior->raised[0].entity, first.id);
					EXPECT_EQ(level.behavior->raised[0].events, 1u);
					// With the generator present the new pause is not a fixed number, so just its
					// sign is checked here.
					EXPECT_GT(Of(first).declumpTimer, 0.0f);
				}
				// The next case spawns at the same two places, where a leftover twin would be one
				// more body to push.
				level.Remove(first.id, 1);
				level.Remove(second.id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		// Without the system's generator (a tool, a test) the twins are still
		// pushed apart, and the next look waits half the longest pause.
		TEST_F(PhysicsBodyControlTest, DeclumpingWithoutTheSystemsGeneratorWaitsHalfThePause)
		{
			std::shared_ptr<PhysicsComponentDefinition> body;
			EntityDefinition& crate = Mover("twin", CollisionType::Actor, 0, {-30.0f, -30.0f, 60.0f, 60.0f}, &body);
			body->canBeDeclumpified = true;
			body->declumpifyTimer = 1.0f;
			body->declumpVelocity = 100.0f;
			Entity& first = level.Spawn(crate, {600.0f, 600.0f});
			Entity& second = level.Spawn(crate, {630.0f, 600.0f});
			Of(first).declumpTimer = 0.0f;
			Of(second).declumpTimer = 5.0f;
			// Taken away after both spawns, so it is missing for the Declumpify call alone.
			SetGlobalRandom(nullptr);
			level.Physics().Declumpify(Of(first));
			EXPECT_EQ(Of(first).motion.velocity, (fpVector2{-100.0f, 0.0f}));
			// Half of the declumpifyTimer of 1.0.
			EXPECT_EQ(Of(first).declumpTimer, 0.5f);
		}

		TEST_F(PhysicsBodyControlTest, AttachSoundPlaysOncePerNewTile)
		{
			std::shared_ptr<PhysicsComponentDefinition> body;
			EntityDefinition& type = Mover("sticker", CollisionType::Actor, 0, {-20.0f, -20.0f, 40.0f, 40.0f}, &body);
			body->attachSound = InternString("ps_clunk");
			PhysicsComponent& physics = Of(level.Spawn(type, {600.0f, 600.0f}));
			// A reference to the live list, so the sizes read below follow the later calls.
			const std::vector<LevelState::AudioRequest>& sounds = level.Level().audioRequests;
			PhysicsSimulator& simulator = level.Physics();
			simulator.SetAttachedTile(physics, {5, 5});
			// Setting the cell the body already has is no new attachment and must stay silent.
			simulator.SetAttachedTile(physics, {5, 5});
			ASSERT_EQ(sounds.size(), 1u);
			EXPECT_EQ(sounds[0].cue.ToStdString(), "ps_clunk");
			EXPECT_EQ(sounds[0].position, (fpVector2{600.0f, 600.0f}));
			EXPECT_EQ(sounds[0].positional, 1);
			// The cell (-1, -1) stands for no attachment. Detaching forgets the old tile, so going
			// back to (5, 5) counts as new and brings the total to two.
			simulator.SetAttachedTile(physics, {-1, -1});
			EXPECT_EQ(physics.attachedCell, (iVector2{-1, -1}));
			simulator.SetAttachedTile(physics, {5, 5});
			EXPECT_EQ(sounds.size(), 2u);
		}

		// Covers the calls that accept or refuse a value: what is written to the physical object
		// in either case, and which message reaches the log.
		TEST_F(PhysicsBodyControlTest, BarriersIgnoredIdsAndCustomBoundsReportTheirFaults)
		{
			PhysicsSimulator& simulator = level.Physics();
			PhysicsComponent& physics = Of(level.Spawn(Mover("ps_barred", CollisionType::Actor, 0), {600.0f, 600.0f}));
			PhysicalObject& object = *physics.physicalObject;

			struct Case
			{
				fpVector2 direction;
				int32_t kind;
			};
			// The sign of the direction picks the kind: left 1, right 2, up 3, down 4. The first
			// two cases show that x decides before y, and the last that the length does not
			// matter.
			for (const Case& c : {Case{{-1.0f, 1.0f}, 1}, Case{{1.0f, -1.0f}, 2}, Case{{0.0f, -1.0f}, 3},
					 Case{{0.0f, 2.0f}, 4}})
			{
				simulator.SetMoveBarrier(physics, 50.0f, c.direction);
				EXPECT_EQ(object.barrierKind, c.kind);
				EXPECT_EQ(object.barrierValue, 50.0f);
			}
			// The last case left kind 4 behind. Starting from 0 shows that a zero direction warns
			// and sets no barrier.
			object.barrierKind = 0;
			simulator.SetMoveBarrier(physics, 70.0f, {0.0f, 0.0f});
			EXPECT_EQ(object.barrierKind, 0);
			EXPECT_TRUE(log.Contains("WARNING: Invalid direction set for Move Barrier, for entity: ps_barred"));

			const char* overwrite = "WARNING: Physics object was already ignoring collisions with something; max one "
									"thing can be ignored, overwriting previous";
			simulator.SetIgnoredObject(physics, 7);
			// Giving the same id again is not an overwrite and does not warn. A different id warns
			// but still replaces the old one.
			simulator.SetIgnoredObject(physics, 7);
			EXPECT_EQ(log.CountContaining(overwrite), 0u);
			simulator.SetIgnoredObject(physics, 8);
			EXPECT_EQ(log.CountContaining(overwrite), 1u);
			EXPECT_EQ(object.ignoredId, 8);

			// Bounds of its own take the shape with them and stay.
			simulator.SetBounds({-50.0f, -50.0f, 100.0f, 100.0f}, physics);
			// The local box moved by the body's position: 600 - 50 = 550.
			EXPECT_EQ(object.GetBounds(), (fpRect{550.0f, 550.0f, 100.0f, 100.0f}));
			// Bounds set by hand are kept: the update logs an error and leaves the box as it was,
			// until explicitBounds is cleared.
			simulator.UpdateBounds(physics);
			EXPECT_TRUE(log.Contains("ERROR: Entity has custom bounds, can't update them this way"));
			EXPECT_EQ(object.GetBounds(), (fpRect{550.0f, 550.0f, 100.0f, 100.0f}));
			// Derived bounds come from the spawning simulation.
			physics.owner->explicitBounds = false;
			level.birth->computedBounds = {-10.0f, -10.0f, 20.0f, 20.0f};
			simulator.UpdateBounds(physics);
			EXPECT_EQ(object.GetBounds(), (fpRect{590.0f, 590.0f, 20.0f, 20.0f}));
			// Taking derived bounds must not mark them as set by hand, or the next update would be
			// refused.
			EXPECT_FALSE(physics.owner->explicitBounds);
		}

		// The wall's left side is at 10 × 120 = 1200 and the body reaches 20 to the right of its
		// position, so the sweep ends near 1180. A second try from there cannot move, returns
		// false and must leave no trace.
		TEST_F(PhysicsBodyControlTest, SweptMoveStopsAtWallsAndChangesNothingWhenBlocked)
		{
			level.SetSolid(10, 0, 10, 14);
			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, {-20.0f, -20.0f, 40.0f, 40.0f});
			body->sweepTest = true;
			EntityDefinition& type = level.Define("sweeper", {{PhysicsComponent::ComponentTypeIndex, body},
				{InterpolatedEntityComponent::ComponentTypeIndex, nullptr}});
			Entity& sweeper = level.Spawn(type, {1000.0f, 600.0f});
			auto* interpolated = sweeper.GetComponentIfPresent<InterpolatedEntityComponent>();
			// A step number put in by hand, to tell a cleared history from an untouched one.
			interpolated->lastStep = 12;

			EXPECT_TRUE(level.Physics().MoveSwept(Of(sweeper), {1500.0f, 600.0f}));
			EXPECT_NEAR(sweeper.position.x, 1180.0f, 0.5f);
			ASSERT_EQ(level.visualEffect->offsets.size(), 1u);
			EXPECT_NEAR(level.visualEffect->offsets[0].offset.x, 1000.0f - sweeper.position.x, 0.001f);
			// After the jump the old samples no longer fit the position, so a successful move
			// drops them.
			EXPECT_EQ(interpolated->lastStep, InterpolatedEntityComponent::NoHistory);

			interpolated->lastStep = 12;
			const fpVector2 before = sweeper.position;
			EXPECT_FALSE(level.Physics().MoveSwept(Of(sweeper), {1500.0f, 600.0f}));
			EXPECT_EQ(sweeper.position, before);
			EXPECT_EQ(level.visualEffect->offsets.size(), 1u);
			EXPECT_EQ(interpolated->lastStep, 12);
		}

		// The view ends at x 1200 and the extent adds 540, so the limit is 1740, which itself is
		// already outside. Downwards the limit is 600 + 540 = 1140, below both the water's top at
		// 900 and the swimmer at 950, so x alone decides.
		TEST_F(PhysicsBodyControlTest, SplashSpawnsWithinTheExtentAroundTheView)
		{
			level.constants.updateExtentOutsideScreen = 540.0f;
			level.Level().camera.visibleWorldRect = {0.0f, 0.0f, 1200.0f, 600.0f};
			Entity& water = Liquid({0.0f, 900.0f, 2400.0f, 600.0f});
			Entity& swimmer = level.Spawn(Mover("splasher", CollisionType::Actor, 0), {1700.0f, 950.0f});
			struct Case
			{
				float x;
				bool spawns;
			};
			for (const Case& c : {Case{1700.0f, true}, Case{1739.0f, true}, Case{1740.0f, false}})
			{
				level.birth->spawns.clear();
				// Written straight to the entity, as the effect call is tested by itself and no
				// step runs.
				swimmer.position.x = c.x;
				level.Physics().SpawnLiquidEffect(
					swimmer, *water.GetComponentIfPresent<LiquidComponent>(), InternString("ps_splash_in"));
				EXPECT_EQ(level.birth->spawns.size(), c.spawns ? 1u : 0u) << c.x;
			}
		}

		TEST_F(PhysicsBodyControlTest, HookLetsGoBeforeTheBodyStopsBeingHookable)
		{
			Entity& target = level.Spawn(Mover("hooked", CollisionType::Actor, 0), {600.0f, 600.0f});
			auto player = TestLevelWorld::Body(CollisionType::Actor, 0, {-20.0f, -20.0f, 40.0f, 40.0f});
			Entity& hero = level.Spawn(level.Define("hero",
										   {{PhysicsComponent::ComponentTypeIndex, player},
											   {MovementComponent::ComponentTypeIndex,
												   std::make_shared<MovementComponentDefinition>()},
											   {PlayerMovementComponent::ComponentTypeIndex,
												   std::make_shared<PlayerMovementComponentDefinition>()}}),
				{300.0f, 300.0f});
			// The hook belongs to the player, so the level has to know which entity that is.
			level.Level().playerId = hero.id;
			level.movement->hookedOn = target.id;
			level.Physics().SetHookable(Of(target), false);
			EXPECT_EQ(level.movement->releases, 1);
			EXPECT_FALSE(Of(target).canBeHooked);
			// Hooked again by hand while the body is already not hookable. Setting the same value
			// once more changes nothing, so the number of releases stays at one.
			level.movement->hookedOn = target.id;
			level.Physics().SetHookable(Of(target), false);
			EXPECT_EQ(level.movement->releases, 1);
		}
	}
}
