/*
 * Checks how wisps steer, drift, face, disappear and follow a target. SpawnWisp gives a wisp that
 * rests on its own target point, and a test then moves the target, picks the state or calls a wisp
 * service before running movement steps. The tuning is shared by all wisps of a test. With its
 * gains at 0 a wisp does not steer by itself, so a movement seen in a test comes from the rule
 * under test.
 */
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Definitions/WispMovementComponentDefinition.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/WispMovementComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "MovementSimulatorFixture.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;
		using test::TestLevelWorld;

		class MovementWispsTest : public MovementSimulatorTest
		{
		protected:
			// Shortcuts to an entity that the level owns; they are of no use once the test has
			// removed that entity.
			struct Wisp
			{
				Entity* entity = nullptr;
				WispMovementComponent* wisp = nullptr;
				PhysicsComponent* physics = nullptr;
			};

			// A floating wisp without gravity that touches nothing, with a light
			// and an animation; the tuning starts with every gain and drift at 0.
			Wisp SpawnWisp(const fpVector2& position, WispState state = WispState::Idle)
			{
				auto body = TestLevelWorld::Body(CollisionType::Actor, 0, {-10.0f, -10.0f, 20.0f, 20.0f});
				body->gravityMultiplier = 0.0f;
				EntityDefinition& type = level.Define("wisp" + std::to_string(++count_),
					{{PhysicsComponent::ComponentTypeIndex, body},
						{InterpolatedEntityComponent::ComponentTypeIndex, nullptr},
						{LightComponent::ComponentTypeIndex, std::make_shared<LightComponentDefinition>()},
						{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()},
						{WispMovementComponent::ComponentTypeIndex, tuning}});
				Wisp w;
				w.entity = &level.Spawn(type, position);
				w.wisp = w.entity->GetComponentIfPresent<WispMovementComponent>();
				w.physics = w.entity->GetComponentIfPresent<PhysicsComponent>();
				w.wisp->state = state;
				// The target starts at the wisp's own place, so there is no distance to cover
				// until a test sets another point.
				w.wisp->targetPoint = position;
				return w;
			}

			// GoogleTest builds a new fixture object for every test, so gains set in one test do
			// not reach the next. Within a test, a change here reaches all wisps spawned from it.
			std::shared_ptr<WispMovementComponentDefinition> tuning = [] {
				auto t = std::make_shared<WispMovementComponentDefinition>();
				t->driftSpeedTimeModulation = 0.0f;
				return t;
			}();
			int count_ = 0;
		};

		TEST_F(MovementWispsTest, TargetOnTheWispGivesNoDirectionEvenWithAKeepDistance)
		{
			tuning->circlingKeepDistance = 100.0f;
			// Needs a gain above 0: with the fixture's zeros an error of 100 units would give no
			// velocity either, and the test could not tell the two apart.
			tuning->pFactor = {5.0f, 5.0f};
			Wisp w = SpawnWisp({600.0f, 600.0f});
			UpdateMovement();
			// n = (0, 0): the desired point is the target itself, so there is no error to act on.
			EXPECT_EQ(w.physics->motion.velocity, (fpVector2{0.0f, 0.0f}));
			EXPECT_EQ(w.wisp->state, WispState::Idle);
		}

		TEST_F(MovementWispsTest, DisappearingFlightSpeedsUpLinearlyAndEndsGone)
		{
			tuning->maxVelocity = 600.0f;
			tuning->disappearEffect = InternString("wisp_poof");
			Wisp w = SpawnWisp({600.0f, 600.0f});
			w.wisp->targetPoint = {700.0f, 600.0f};
			ASSERT_EQ(Movement().WispDisappear(w.entity->id), w.wisp);
			EXPECT_EQ(w.wisp->state, WispState::Disappearing);

			// The k-th step moves 600 x dt x (k x dt): 0 on the first.
			float x = w.entity->position.x;
			// With 600 units a second and steps of 1/60 s the moves are 0, 0.167, 0.333 and 0.5.
			// Each is measured from the position after the step before.
			for (int k = 0; k < 4; ++k)
			{
				UpdateMovement();
				EXPECT_NEAR(w.entity->position.x - x, 600.0f * Dt * (float(k) * Dt), 1e-3f) << "step " << k;
				x = w.entity->position.x;
			}
			// The moves add up to the 100 units after about 35 steps, so the limit of 600 only
			// ends the loop if the wisp never arrives.
			for (int i = 0; i < 600 && w.wisp->state != WispState::Gone; ++i)
				UpdateMovement();
			ASSERT_EQ(w.wisp->state, WispState::Gone);
			ASSERT_EQ(level.birth->spawns.size(), 1u);
			EXPECT_EQ(level.birth->spawns[0].type, "wisp_poof");
			EXPECT_FALSE(w.entity->GetComponentIfPresent<LightComponent>()->on);

			// A second disappear on a gone wisp changes nothing.
			Movement().WispDisappear(w.entity->id);
			EXPECT_EQ(w.wisp->state, WispState::Gone);
		}

		TEST_F(MovementWispsTest, WithoutMaximumVelocityTheDisappearingWispNeverArrives)
		{
			// The speed is a multiple of this maximum, so at 0 every move is 0 however long the
			// flight has lasted, and the wisp stays 100 units short.
			tuning->maxVelocity = 0.0f;
			Wisp w = SpawnWisp({600.0f, 600.0f}, WispState::Disappearing);
			w.wisp->targetPoint = {700.0f, 600.0f};
			for (int i = 0; i < 120; ++i)
				UpdateMovement();
			EXPECT_EQ(w.wisp->state, WispState::Disappearing);
			EXPECT_EQ(w.entity->position, (fpVector2{600.0f, 600.0f}));
		}

		TEST_F(MovementWispsTest, LooseDriftNeverPushesDownward)
		{
			tuning->driftSpeed = 800.0f;
			tuning->driftAngularSpeed = 3.0f;
			tuning->driftSpeedTimeModulation = 0.5f;
			tuning->driftSpeedTimeFrequency = 2.0f;
			Wisp w = SpawnWisp({600.0f, 600.0f});
			for (int i = 0; i < 240; ++i)
			{
				UpdateMovement();
				ASSERT_LE(w.physics->motion.velocity.y, 0.0f) << "step " << i;
			}
			// The loop would also accept a wisp that never moved; this asks for a real upward
			// push, as negative y is up.
			EXPECT_LT(w.physics->motion.velocity.y, 0.0f);
		}

		// The dividing line lies 4 units right of the target. For a target at 600, a wisp at 604.5
		// turns left, one at 603.5 turns right, and one at exactly 604 keeps the facing it had.
		TEST_F(MovementWispsTest, FacingComparesWithJustRightOfTheTargetOrTheEntityLookedAt)
		{
			struct Case
			{
				float wispX;
				float startFacing;
				float expectedFacing;
			};
			// The target is at x 600.
			const Case cases[] = {
				{604.0f, -1.0f, -1.0f},
				{604.0f, 1.0f, 1.0f},
				{604.5f, 1.0f, -1.0f},
				{603.5f, -1.0f, 1.0f},
			};
			for (const Case& c : cases)
			{
				Wisp w = SpawnWisp({c.wispX, 600.0f});
				w.wisp->targetPoint = {600.0f, 600.0f};
				w.wisp->approachMode = 1;
				w.entity->direction = {c.startFacing, 0.0f};
				UpdateMovement();
				EXPECT_EQ(w.entity->direction.x, c.expectedFacing) << "x " << c.wispX;
				level.Remove(w.entity->id, 1);
			}

			// With an entity looked at, its position decides.
			Wisp w = SpawnWisp({600.0f, 600.0f});
			// By its own target point at 600 the wisp would turn right, since 600 is left of 604.
			// Facing left can therefore only come from the entity at 500.
			Wisp other = SpawnWisp({500.0f, 600.0f});
			Movement().SetWispLookAt(w.entity->id, other.entity->id);
			UpdateMovement();
			EXPECT_EQ(w.entity->direction.x, -1.0f);
		}

		TEST_F(MovementWispsTest, DirectModeSnapsToTheTargetAfterSixSeconds)
		{
			test::LogCapture log;
			Wisp w = SpawnWisp({300.0f, 600.0f});
			w.wisp->approachMode = 1;
			w.wisp->targetPoint = {1500.0f, 600.0f};
			int steps = 0;
			// With all gains at 0 the wisp makes no way by itself, so only the snap can bring it
			// to 1500, and the exact comparison is enough. Six seconds are 360 steps; 400 bounds
			// the loop.
			while (steps < 400 && w.entity->position.x != 1500.0f)
			{
				UpdateMovement();
				++steps;
			}
			EXPECT_NEAR(steps, 360, 1);
			EXPECT_EQ(w.entity->position, (fpVector2{1500.0f, 600.0f}));
			EXPECT_EQ(log.CountContaining("Wisp failed to reach its target in 6 seconds, snapping to target"), 1u);
			EXPECT_EQ(w.physics->motion.velocity, (fpVector2{0.0f, 0.0f}));
			EXPECT_EQ(w.wisp->seekTime, 0.0f);
		}

		TEST_F(MovementWispsTest, GoneWispFollowsInvisiblyAsleepAndStaysUpdated)
		{
			// Set so that the check below means something: a wisp that kept its distance would
			// stop 50 units short of the target.
			tuning->circlingKeepDistance = 50.0f;
			Wisp target = SpawnWisp({900.0f, 500.0f});
			Wisp w = SpawnWisp({300.0f, 600.0f}, WispState::Gone);
			Movement().SetWispTarget(w.entity->id, target.entity->id);
			UpdateMovement();
			// Direct: no keep distance, on the centre of the target's bounds.
			EXPECT_EQ(w.entity->position, (fpVector2{900.0f, 500.0f}));
			EXPECT_FALSE(w.physics->physicalObject->awake);
			EXPECT_FALSE(w.entity->GetComponentIfPresent<LightComponent>()->on);
			const auto& forced = level.Level().forceUpdateIds;
			EXPECT_EQ(std::count(forced.begin(), forced.end(), w.entity->id), 1);
			// The list is held by reference, so the next count sees this update too: a gone wisp
			// must not be entered a second time.
			UpdateMovement();
			EXPECT_EQ(std::count(forced.begin(), forced.end(), w.entity->id), 1);

			// Appearing again wakes it and lights it.
			Movement().WispAppear(*w.wisp);
			EXPECT_EQ(w.wisp->state, WispState::Appearing);
			UpdateMovement();
			EXPECT_TRUE(w.physics->physicalObject->awake);
			EXPECT_TRUE(w.entity->GetComponentIfPresent<LightComponent>()->on);

			// A target that goes away leaves the wisp where it is.
			const fpVector2 here = w.entity->position;
			level.Remove(target.entity->id, 1);
			UpdateMovement();
			// The lost target is cleared and the wisp's own position becomes its target point, so
			// it has nowhere left to go.
			EXPECT_EQ(w.wisp->targetEntity, 0u);
			EXPECT_EQ(w.wisp->targetPoint, here);
		}

		TEST_F(MovementWispsTest, ServicesOnAnEntityWithoutAWispLogAndGiveNull)
		{
			test::LogCapture log;
			Character walker = Spawn(CharacterType("walker", Walker()), {600.0f, 600.0f});
			const EntityId id = walker.entity->id;
			EXPECT_EQ(Movement().WispDisappear(id), nullptr);
			EXPECT_EQ(Movement().SetWispTarget(id, 0), nullptr);
			Movement().SetWispLookAt(id, 0);
			const std::string expected = "Entity=" + std::to_string(id) + " missing or has no WispMovementComponent";
			// Three calls, but this text is expected twice, so one of the services does not log
			// it.
			EXPECT_EQ(log.CountContaining(expected), 2u);
		}
	}
}
