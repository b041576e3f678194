/*
 * Calls Bounce directly with a made-up contact and checks the throw, the input lock, the sound and
 * the animation triggers. Spring builds the object bounced on, a fresh character is the one
 * thrown, and the tests do not step the physics, so velocity and cooldown can be read as Bounce
 * left them. The normal passed in points from the spring towards the character; (0, -1) is up, as
 * y grows downwards.
 */
#include "Game/Definitions/Constants.h"
#include "MovementSimulatorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;
		using test::TestLevelWorld;

		class MovementBouncesTest : public MovementSimulatorTest
		{
		protected:
			MovementBouncesTest() { level.constants.bounce.stunTime = 0.5f; }

			// A spring (or a liquid) facing the direction, with an animation.
			Entity& Spring(const fpVector2& facing, const fpVector2& velocity, uint32_t category = CollisionType::Actor)
			{
				// The box lies 20 high on top of the spawn point (600, 900), so its upper edge is
				// at y 880, the contact height the tests pass to Bounce.
				auto body = TestLevelWorld::Body(category, 0, {-60.0f, -20.0f, 120.0f, 20.0f});
				body->gravityMultiplier = 0.0f;
				body->collisionBounceVelocity = velocity;
				body->collisionBounceSound = InternString("spring_boing");
				// The counter gives each spring's definition a name of its own.
				EntityDefinition& type = level.Define("spring" + std::to_string(++count_),
					{{PhysicsComponent::ComponentTypeIndex, body},
						{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()}});
				return level.Spawn(type, {600.0f, 900.0f}, facing);
			}

			int count_ = 0;
		};

		TEST_F(MovementBouncesTest, ThrowsInTheSpringsFrameWithWholeSpeeds)
		{
			struct Case
			{
				const char* what;
				fpVector2 facing;
				fpVector2 bounceVelocity;
				fpVector2 normal;
				bool onGround;
				bool bounced;
				fpVector2 velocity;
				float stun;
			};
			const Case cases[] = {
				// Facing up turns (0, 500) by 270 degrees into sizes (500, 0);
				// a sideways normal then throws along x and stuns fully.
				{"facing up, sideways", {0.0f, -1.0f}, {0.0f, 500.0f}, {-1.0f, 0.0f}, false, true, {-500.0f, 0.0f},
					0.5f},
				// Sizes (500, 0) along the upward normal leave nothing to throw.
				{"facing up, upward", {0.0f, -1.0f}, {0.0f, 500.0f}, {0.0f, -1.0f}, false, false, {}, 0.0f},
				// 499.6 rounds to 500; straight up stuns not at all.
				{"rounded, falling", {1.0f, 0.0f}, {0.0f, 499.6f}, {0.0f, -1.0f}, false, true, {0.0f, -500.0f}, 0.0f},
				{"standing beside it", {1.0f, 0.0f}, {0.0f, 500.0f}, {0.0f, -1.0f}, true, false, {}, 0.0f},
				{"no velocity", {1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, -1.0f}, false, false, {}, 0.0f},
			};
			for (const Case& c : cases)
			{
				Entity& spring = Spring(c.facing, c.bounceVelocity);
				Character walker = Spawn(CharacterType(std::string("walker_") + c.what, Walker()), {600.0f, 600.0f});
				// Standing on the ground turns down the upward throw that the same facing and
				// normal give in the air.
				walker.movement->onGround = c.onGround;
				const bool bounced = Movement().Bounce(*walker.physics, TestLevelWorld::PhysicsOf(spring), c.normal,
					{600.0f, 880.0f}, c.bounceVelocity);
				EXPECT_EQ(bounced, c.bounced) << c.what;
				// A refused bounce is checked by its return value alone.
				if (bounced)
				{
					EXPECT_NEAR(walker.physics->motion.velocity.x, c.velocity.x, 1e-3f) << c.what;
					EXPECT_NEAR(walker.physics->motion.velocity.y, c.velocity.y, 1e-3f) << c.what;
					EXPECT_FLOAT_EQ(walker.movement->inputLockTime, c.stun) << c.what;
					EXPECT_TRUE(walker.physics->bounceCrushActive) << c.what;
				}
				// Spring and walker go before the next case, which places its own at the same
				// spots.
				level.Remove(spring.id, 1);
				level.Remove(walker.entity->id, 1);
			}
		}

		TEST_F(MovementBouncesTest, SoundAndBouncedOnOncePerCooldownAndTheMotionAlongTheSurfaceStays)
		{
			Entity& spring = Spring({1.0f, 0.0f}, {0.0f, 600.0f});
			PhysicsComponent& object = TestLevelWorld::PhysicsOf(spring);
			Character walker = Spawn(CharacterType("walker", Walker(), nullptr, true), {600.0f, 600.0f});
			// The throw replaces the part of the velocity along the normal: 300 downwards becomes
			// -600, while 150 along the surface stays.
			walker.physics->motion.velocity = {150.0f, 300.0f};
			AnimationComponent& springAnimation = *spring.GetComponentIfPresent<AnimationComponent>();
			auto bounce = [&] {
				// Old triggers are cleared first, so has tells what this one bounce added.
				springAnimation.pendingTriggers.clear();
				walker.animation->pendingTriggers.clear();
				return Movement().Bounce(*walker.physics, object, {0.0f, -1.0f}, {600.0f, 880.0f}, {0.0f, 600.0f});
			};
			auto has = [](const AnimationComponent& animation, const char* input) {
				const auto& triggers = animation.pendingTriggers;
				return std::find(triggers.begin(), triggers.end(), InternString(input)) != triggers.end();
			};
			ASSERT_TRUE(bounce());
			EXPECT_TRUE(has(springAnimation, "bounced_on"));
			ASSERT_TRUE(bounce());
			// Still cooling down: no sound, no "bounced_on"; the throw itself repeats.
			EXPECT_FALSE(has(springAnimation, "bounced_on"));
			EXPECT_TRUE(has(*walker.animation, "bounce_up"));
			EXPECT_EQ(walker.physics->motion.velocity, (fpVector2{150.0f, -600.0f}));
			EXPECT_EQ(level.Level().audioRequests.size(), 1u);

			// The cooldown lives on the spring's body and is ended by hand here, as no time passes
			// in this test.
			object.bounceCooldown = 0.0f;
			ASSERT_TRUE(bounce());
			EXPECT_TRUE(has(springAnimation, "bounced_on"));
			EXPECT_EQ(level.Level().audioRequests.size(), 2u);
			EXPECT_EQ(level.Level().audioRequests.back().cue, InternString("spring_boing"));
		}

		TEST_F(MovementBouncesTest, ALiquidWithoutVelocityLiftsByOne)
		{
			Entity& pool = Spring({1.0f, 0.0f}, {0.0f, 0.0f}, CollisionType::Liquid);
			Character walker = Spawn(CharacterType("swimmer", Walker()), {600.0f, 600.0f});
			// An Actor body without velocity refuses the same bounce, as the "no velocity" case
			// above shows; the liquid falls back to a speed of 1 upwards.
			EXPECT_TRUE(Movement().Bounce(
				*walker.physics, TestLevelWorld::PhysicsOf(pool), {0.0f, -1.0f}, {600.0f, 880.0f}, {0.0f, 0.0f}));
			EXPECT_EQ(walker.physics->motion.velocity, (fpVector2{0.0f, -1.0f}));
		}
	}
}
