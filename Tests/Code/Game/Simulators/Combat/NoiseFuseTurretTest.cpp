/*
 * Runs the noise, fuse and turret simulators against a small test level and checks what they do to
 * the entities spawned there. Noise goes through the collection's own simulator and is read back
 * from the raised events and from the point a listener remembers. Fuses and turrets are stepped by
 * simulators that the fixtures own, through Burn and Run, which refill the update list before each
 * update. The expected timers and angles rest on a Step of 0.125 seconds, so another Step would
 * shift the update counts.
 */
#include "Code/Game/Simulators/Combat/AttackSimulatorFixture.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Game/Definitions/FuseComponentDefinition.h"
#include "Game/Definitions/RigidCharacterComponentDefinition.h"
#include "Game/Definitions/TurretComponentDefinition.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/FuseComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/TurretComponent.h"
#include "Game/Simulators/Combat/FuseSimulator.h"
#include "Game/Simulators/Combat/NoiseSimulator.h"
#include "Game/Simulators/Combat/TurretSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vek::test
{
	namespace
	{
		// Heard compares this with the whole events value, so a noise raised together with other
		// bits would not count as heard.
		constexpr uint32_t NoiseEvent = 0x200;

		class NoiseSimulatorTest : public AttackSimulatorTest
		{
		protected:
			// An actor with a behaviour, hearing that far, centred at x.
			Entity& Listener(float listen, float x, bool enabled = true)
			{
				Entity& listener = level.Spawn(
					Body({Actor("as_cave", listen), {BehaviorComponent::ComponentTypeIndex, std::make_shared<BehaviorDefinition>()}}),
					{x, 640.0f});
				listener.GetComponentIfPresent<BehaviorComponent>()->enabled = enabled;
				return listener;
			}
			void Noise(float range, EntityId source = 0)
			{
				level.collection->GetNoiseSimulator().EmitNoise({1000.0f, 600.0f}, range, source);
			}
			// Searches what has been raised since the fixture was built, because the record is not
			// cleared between noises. A test that makes several noises therefore needs a fresh
			// listener for each.
			bool Heard(EntityId id) const
			{
				for (const auto& raised : level.behavior->raised)
					if (raised.entity == id && raised.events == NoiseEvent)
						return true;
				return false;
			}
		};

		TEST_F(NoiseSimulatorTest, EachListenerHearsAsFarAsItsOwnDistance)
		{
			// The noise carries 1000, farther than the offsets used here, so the listener's own
			// distance decides: 300 is past 200, 150 is inside it, and a distance of 0 hears
			// nothing even 10 away.
			struct Case
			{
				const char* what;
				float listen;
				float offset;
				bool hears;
			} cases[] = {
				{"beyond its 200", 200.0f, 300.0f, false},
				{"within its 200", 200.0f, 150.0f, true},
				{"deaf", 0.0f, 10.0f, false},
			};
			for (const Case& c : cases)
			{
				Entity& listener = Listener(c.listen, 1000.0f + c.offset);
				const fpVector2 before = listener.GetComponentIfPresent<BehaviorComponent>()->nodeVector2;
				Noise(1000.0f);
				EXPECT_EQ(Heard(listener.id), c.hears) << c.what;
				const fpVector2 heardAt = listener.GetComponentIfPresent<BehaviorComponent>()->nodeVector2;
				EXPECT_EQ(heardAt.x, c.hears ? 1000.0f : before.x) << c.what;
				// Removed and flushed before the next case, so that one listener at a time is in
				// the level when a noise is made.
				level.Remove(listener.id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		TEST_F(NoiseSimulatorTest, TheSourceIsDeafToItselfAndADisabledBehaviourOnlyRemembers)
		{
			// The source stands at the very x of the noise, so distance cannot be what keeps it
			// deaf. The disabled one is 100 away with a reach of 500: it raises no event but still
			// stores where the noise was.
			Entity& source = Listener(500.0f, 1000.0f);
			Entity& disabled = Listener(500.0f, 1100.0f, false);
			Noise(1000.0f, source.id);

			EXPECT_FALSE(Heard(source.id));
			EXPECT_FALSE(Heard(disabled.id));
			EXPECT_EQ(disabled.GetComponentIfPresent<BehaviorComponent>()->nodeVector2.x, 1000.0f);
			EXPECT_NE(source.GetComponentIfPresent<BehaviorComponent>()->nodeVector2.x, 1000.0f);
		}

		class FuseSimulatorTest : public AttackSimulatorTest
		{
		protected:
			// The fuse record starts from its defaults and is then altered by change, so a test
			// names just the values it depends on.
			Entity& Bomb(const std::function<void(FuseComponentDefinition&)>& change, float x = 600.0f)
			{
				auto fuse = std::make_shared<FuseComponentDefinition>();
				change(*fuse);
				return level.Spawn(Body({{FuseComponent::ComponentTypeIndex, fuse}}, CollisionType::Block), {x, 600.0f});
			}
			void Burn(int32_t updates)
			{
				for (int32_t i = 0; i < updates; ++i)
				{
					level.FillUpdateList();
					fuses.Update(UpdateContext{Step, 0.0});
				}
			}
			static FuseComponent& FuseOf(const Entity& entity) { return *entity.GetComponentIfPresent<FuseComponent>(); }

			// The collection's own runs only inside its update.
			FuseSimulator fuses{*level.collection, *level.world};
		};

		TEST_F(FuseSimulatorTest, AProximityCountdownBurnsWhileSomeoneIsNearAndBackWhenNot)
		{
			const Entity& bomb = Bomb([](FuseComponentDefinition& d) {
				d.fuseTime = 2.0f;
				d.countdownOnProximity = true;
				d.proximityRadius = 200.0f;
			});
			// At half the radius: half a second per second.
			Entity& walker = level.Spawn(Body(), {700.0f, 600.0f});
			// Eight updates of 0.125 make one second, which at half rate puts 0.5 on the timer.
			Burn(8);
			EXPECT_FLOAT_EQ(FuseOf(bomb).fuseTimer, 0.5f);
			walker.position.x = 2000.0f;
			// The entity and its physics body hold separate positions, so both are set to keep
			// them in agreement.
			level.Physics().SetPosition(TestLevelWorld::PhysicsOf(walker), walker.position);
			// With nobody near, the timer runs back at full rate: three updates take off 0.375 and
			// leave 0.125. One more reaches 0, and a further one must not go below it.
			Burn(3);
			EXPECT_FLOAT_EQ(FuseOf(bomb).fuseTimer, 0.125f);
			Burn(1);
			EXPECT_FLOAT_EQ(FuseOf(bomb).fuseTimer, 0.0f);
			Burn(1);
			EXPECT_FLOAT_EQ(FuseOf(bomb).fuseTimer, 0.0f);

			walker.position.x = 700.0f;
			level.Physics().SetPosition(TestLevelWorld::PhysicsOf(walker), walker.position);
			// From 0 each update adds 0.0625. After 31 the timer is at 1.9375, short of the
			// fuseTime of 2, and the 32nd reaches it exactly.
			Burn(31);
			EXPECT_FALSE(Gone(bomb.id));
			Burn(1);
			EXPECT_TRUE(Gone(bomb.id));
		}

		TEST_F(FuseSimulatorTest, AFuseLitByDamageGoesOffWhenItHasBurntDown)
		{
			Entity& bomb = Bomb([](FuseComponentDefinition& d) {
				d.fuseTime = 3.0f;
				d.triggerOnHurt = true;
				d.fuseAddOnHurt = 0.5f;
			});
			// Lit by hand with 0.5 of its 3 seconds burnt. The remaining 2.5 seconds take 20
			// updates at full rate, with nobody near.
			FuseOf(bomb).triggered = true;
			FuseOf(bomb).fuseTimer = 0.5f;
			Burn(19);
			EXPECT_FALSE(Gone(bomb.id));
			Burn(1);
			EXPECT_TRUE(Gone(bomb.id));
		}

		TEST_F(FuseSimulatorTest, OnlyAMovingGolemCounts)
		{
			const Entity& bomb = Bomb([](FuseComponentDefinition& d) {
				d.fuseTime = 2.0f;
				d.countdownOnProximity = true;
				d.proximityRadius = 200.0f;
			});
			// It stands 100 away, well inside the radius of 200, so its lack of movement alone
			// keeps the timer at 0.
			Entity& golem = level.Spawn(Body({}, CollisionType::Golem), {700.0f, 600.0f});
			Burn(1);
			EXPECT_FLOAT_EQ(FuseOf(bomb).fuseTimer, 0.0f);
			TestLevelWorld::PhysicsOf(golem).motion.velocity = {10.0f, 0.0f};
			Burn(1);
			EXPECT_GT(FuseOf(bomb).fuseTimer, 0.0f);
		}

		class TurretSimulatorTest : public AttackSimulatorTest
		{
		protected:
			// A turret of the faction at (600, 600) facing right, whose eye is its
			// position, firing "zap".
			Entity& Turret(const char* faction, const std::function<void(TurretComponentDefinition&)>& change)
			{
				auto turret = std::make_shared<TurretComponentDefinition>();
				turret->aimBone = InternString("eye");
				turret->attackName = InternString("zap");
				turret->scanRange = 500.0f;
				turret->maximumAimAngle = 45.0f;
				turret->fireAngularTolerance = 10.0f;
				// 90 degrees a second is 11.25 degrees in one update, the figure behind the angle
				// checks below.
				turret->aimSpeed = 90.0f;
				change(*turret);
				return level.Spawn(Armed({{"zap", Weapon("projectile", [](WeaponDefinition& w) {
					w.projectile = InternString("as_bolt");
				})}},
					{Actor(faction), {RigidCharacterComponent::ComponentTypeIndex,
										 std::make_shared<RigidCharacterComponentDefinition>()},
						{TurretComponent::ComponentTypeIndex, turret}}),
					{600.0f, 600.0f});
			}
			// A foe whose bounds' nearest point to the eye lies at that angle
			// (degrees, y down) and distance.
			Entity& Foe(float degrees, float distance)
			{
				const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
				// With y down, a positive angle lies below the eye. The placement holds for 0 to
				// 90 degrees; elsewhere another point of the body would be nearest.
				const fpVector2 point{600.0f + distance * std::cos(radians), 600.0f + distance * std::sin(radians)};
				// A 40 × 80 body whose top left corner is the point: the nearest
				// to an eye above and to the left of it.
				return level.Spawn(Body({Actor("as_foes")}), {point.x + 20.0f, point.y + 80.0f});
			}
			void Run(int32_t updates)
			{
				for (int32_t i = 0; i < updates; ++i)
				{
					level.FillUpdateList();
					turrets.Update(UpdateContext{Step, 0.0});
				}
			}
			static TurretComponent& TurretOf(const Entity& entity) { return *entity.GetComponentIfPresent<TurretComponent>(); }
			static float Degrees(float radians) { return radians * 180.0f / std::numbers::pi_v<float>; }

			// The collection's own runs only inside its update.
			TurretSimulator turrets{*level.collection, *level.world};
		};

		TEST_F(TurretSimulatorTest, ATargetBetweenTheRangesIsDroppedAndTakenAgainAtOnce)
		{
			// At 400 the foe is beyond a dropRange of 300 but within the scanRange of 500, so it
			// is lost and found in one update. A dropRange of 0 sets no such limit and the target
			// is simply kept.
			for (const float dropRange : {300.0f, 0.0f})
			{
				Entity& turret = Turret("as_guards", [&](TurretComponentDefinition& d) { d.dropRange = dropRange; });
				const Entity& foe = Foe(0.0f, 400.0f);
				TurretOf(turret).target = foe.id;
				// 0.1 radians is about 5.7 degrees, less than one update's turn, so an update that
				// does aim ends exactly at 0.
				TurretOf(turret).aimAngle = 0.1f;
				Run(1);
				EXPECT_EQ(TurretOf(turret).target, foe.id) << dropRange;
				// Dropped and taken again: the aim did not turn in that update.
				EXPECT_FLOAT_EQ(TurretOf(turret).aimAngle, dropRange > 0.0f ? 0.1f : 0.0f) << dropRange;
				level.Remove(turret.id, 1);
				level.Remove(foe.id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		TEST_F(TurretSimulatorTest, TheAimStopsAtTheArcAndNeverFiresAtATargetBeyondIt)
		{
			Entity& turret = Turret("as_guards", [](TurretComponentDefinition& d) { d.dropTargetAngle = 90.0f; });
			const Entity& foe = Foe(60.0f, 200.0f);
			TurretOf(turret).target = foe.id;
			// Two updates turn 22.5 degrees and two more reach the limit of 45. The foe at 60
			// stays a target because dropTargetAngle is 90, but the aim is still 15 degrees off,
			// more than the tolerance of 10, so nothing is fired.
			Run(2);
			EXPECT_NEAR(Degrees(TurretOf(turret).aimAngle), 22.5f, 1e-3f);
			Run(2);
			EXPECT_NEAR(Degrees(TurretOf(turret).aimAngle), 45.0f, 1e-3f);
			Run(4);
			EXPECT_NEAR(Degrees(TurretOf(turret).aimAngle), 45.0f, 1e-3f);
			EXPECT_EQ(TurretOf(turret).target, foe.id);
			EXPECT_TRUE(level.fakes.projectile->fired.empty());
			EXPECT_FALSE(bones->overrides.empty());
		}

		TEST_F(TurretSimulatorTest, AnAimedTurretFires)
		{
			Entity& turret = Turret("as_guards", [](TurretComponentDefinition&) {});
			const Entity& foe = Foe(0.0f, 200.0f);
			// Found in the first update, fired at in the second.
			Run(1);
			EXPECT_EQ(TurretOf(turret).target, foe.id);
			EXPECT_TRUE(level.fakes.projectile->fired.empty());
			Run(2);
			ASSERT_EQ(level.fakes.projectile->fired.size(), 1u);
			EXPECT_EQ(level.fakes.projectile->fired[0].weapon, "zap");
		}

		TEST_F(TurretSimulatorTest, WhatTheScanAccepts)
		{
			struct Case
			{
				const char* what;
				const char* faction;
				bool useDropAngle;
				float degrees;
				float distance;
				bool acquired;
			} cases[] = {
				{"exactly at the scan range", "as_guards", false, 0.0f, 500.0f, true},
				{"beyond the scan range", "as_guards", false, 0.0f, 501.0f, false},
				{"beyond the arc", "as_guards", false, 50.0f, 200.0f, false},
				{"an empty faction", nullptr, false, 0.0f, 200.0f, false},
				{"drop angle 0: on the base direction", "as_guards", true, 0.0f, 200.0f, true},
				{"drop angle 0: just off it", "as_guards", true, 1.0f, 200.0f, false},
			};
			for (const Case& c : cases)
			{
				Entity& turret = Turret(c.faction, [&](TurretComponentDefinition& d) {
					d.useDropTargetAngleForScan = c.useDropAngle;
					d.fireAngularTolerance = 0.0f;
				});
				const Entity& foe = Foe(c.degrees, c.distance);
				Run(1);
				EXPECT_EQ(TurretOf(turret).target, c.acquired ? foe.id : 0u) << c.what;
				level.Remove(turret.id, 1);
				level.Remove(foe.id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		TEST_F(TurretSimulatorTest, ASavedAimOutsideTheArcIsClampedWhenAdded)
		{
			auto definition = std::make_shared<TurretComponentDefinition>();
			definition->maximumAimAngle = 45.0f;
			const EntityDefinition& type = level.Define("as_saved_turret", {{TurretComponent::ComponentTypeIndex, definition}});
			EntitySystem& system = level.Entities();
			// CreateComponents takes the id from its caller, so lastId is advanced first to give
			// an unused one.
			system.lastId = system.lastId + 1;
			Entity& turret = *system.CreateComponents(system.lastId, type);
			// Written between creation and announcement, so the value is in place when the added
			// event is handled. 2 radians is about 114.6 degrees, which the event brings down to
			// 45.
			TurretOf(turret).aimAngle = 2.0f;
			system.FireComponentsAdded(turret);
			EXPECT_NEAR(Degrees(TurretOf(turret).aimAngle), 45.0f, 1e-4f);
		}
	}
}
