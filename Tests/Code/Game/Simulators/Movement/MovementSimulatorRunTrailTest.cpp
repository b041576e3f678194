/*
 * Puts a running player through single movement updates and checks when the dust trail is created,
 * kept, stopped, restarted and let go. The constructor hands the level a recording particle
 * handler and spawns a player with a trail speed of 300. Run then writes facing, input and
 * velocity by hand and makes one update. The tests compare the player's trail flag and held effect
 * with what the handler recorded.
 */
#include "Common/Engine/UpdateContext.h"
#include "Game/World/Level/LevelState.h"
#include "MovementSimulatorFixture.h"
#include "Support/RecordingParticleHandler.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;
		using test::RecordingParticleEffect;
		using test::RecordingParticleHandler;

		// A running player on the floor whose trail starts above 300; the
		// particle handler records the effects it makes.
		class RunTrailTest : public MovementSimulatorTest
		{
		protected:
			RunTrailTest()
			{
				auto handler = std::make_unique<RecordingParticleHandler>();
				// The level takes over the handler on the next line, so the plain pointer must be
				// taken before the move.
				particles_ = handler.get();
				level.Level().particles = std::move(handler);
				auto tuning = PlayerTuning();
				tuning->runTrailSpeed = 300.0f;
				tuning->runTrailEffect = InternString("dust");
				player_ = SpawnStanding(CharacterType("runner", Walker(), tuning), 600.0f, true);
			}

			// One update before the physics: running at the speed with the
			// move input, facing the given way.
			void Run(int32_t moveX, float speedX, float facing = 1.0f, bool running = true)
			{
				// Each call states the whole condition again, so that nothing the previous update
				// left in these fields decides the result.
				player_.entity->direction = {facing, 0.0f};
				// On the ground with the contact confirmed, as after a physics step.
				player_.movement->onGround = true;
				player_.movement->stepped = false;
				player_.movement->moveInput = {moveX, 0};
				player_.movement->runInput = running;
				player_.physics->motion.velocity = {speedX, 0.0f};
				UpdateMovement();
			}

			RecordingParticleEffect* Effect()
			{
				// The newest recorded effect, or null while none was made; callers assert on it
				// before they dereference it.
				return particles_->created.empty() ? nullptr : particles_->created.back().effect.get();
			}

			RecordingParticleHandler* particles_ = nullptr;
			Character player_;
		};

		TEST_F(RunTrailTest, StartsOnlyWhenRunningFastInTheFacingDirection)
		{
			struct Case
			{
				const char* name;
				int32_t moveX;
				float speedX;
				float facing;
				bool running;
				bool starts;
			};
			// Starting needs more than 300 along the facing: -350 with facing -1 counts as 350
			// ahead, while exactly 300 is not enough.
			const Case cases[] = {
				{"fast run ahead", 1, 350.0f, 1.0f, true, true},
				{"fast run to the left", -1, -350.0f, -1.0f, true, true},
				{"at the trail speed", 1, 300.0f, 1.0f, true, false},
				{"walking", 1, 350.0f, 1.0f, false, false},
				{"no input", 0, 350.0f, 1.0f, true, false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				// The cases share one player. A trail left over from the case before would keep
				// running at exactly 300 and spoil the third case.
				player_.player->runTrailActive = false;
				player_.player->runTrailEffect.reset();
				particles_->created.clear();
				Run(c.moveX, c.speedX, c.facing, c.running);
				EXPECT_EQ(player_.player->runTrailActive, c.starts);
				// This one asserts because created[0] is read below.
				ASSERT_EQ(particles_->created.size(), c.starts ? 1u : 0u);
				if (!c.starts)
					continue;
				const auto& made = particles_->created[0];
				EXPECT_EQ(made.definition, "dust");
				EXPECT_FALSE(made.request.standAlone);
				EXPECT_TRUE(made.request.alwaysUpdate);
				EXPECT_TRUE(made.request.alwaysVisible);
				EXPECT_FALSE(made.request.visibleThroughHiddenMask);
				EXPECT_EQ(made.effect->direction, (fpVector2{0.0f, 1.0f}));
				EXPECT_EQ(made.effect->position, player_.entity->position);
				EXPECT_EQ(made.effect->mirrored, c.facing < 0.0f);
			}
		}

		TEST_F(RunTrailTest, StopsOnTurningOrSlowingAndGoesOnlyOnceFinished)
		{
			Run(1, 350.0f);
			RecordingParticleEffect* effect = Effect();
			ASSERT_NE(effect, nullptr);
			// At the trail speed itself it keeps emitting.
			Run(1, 300.0f);
			EXPECT_TRUE(player_.player->runTrailActive);
			EXPECT_FALSE(effect->stopped);

			// 250 is below the limit that 300 still met, so the flag falls and the effect is told
			// to stop in the same update.
			Run(1, 250.0f);
			EXPECT_FALSE(player_.player->runTrailActive);
			EXPECT_TRUE(effect->stopped);
			// Its dust still flies: the reference is kept and follows.
			Run(0, 0.0f);
			EXPECT_EQ(player_.player->runTrailEffect.get(), effect);

			// Running again restarts the same effect.
			Run(1, 350.0f);
			EXPECT_TRUE(player_.player->runTrailActive);
			EXPECT_FALSE(effect->stopped);
			EXPECT_EQ(particles_->created.size(), 1u);

			// Turning: the velocity now points against the facing.
			Run(-1, 350.0f, -1.0f);
			// The speed is still 350, but along the new facing it counts as -350, far below the
			// trail speed.
			EXPECT_FALSE(player_.player->runTrailActive);
			EXPECT_TRUE(effect->stopped);
			// The same standstill kept the reference earlier, so the finished mark alone makes the
			// difference now.
			effect->finished = true;
			Run(0, 0.0f, -1.0f);
			EXPECT_EQ(player_.player->runTrailEffect, nullptr);
		}

		TEST_F(RunTrailTest, SuspendedMovementStopsThenDropsTheTrail)
		{
			Run(1, 350.0f);
			RecordingParticleEffect* effect = Effect();
			ASSERT_NE(effect, nullptr);
			player_.player->movementDisabled = true;
			// Input and speed would keep the trail alive, so the stop can come only from
			// movementDisabled.
			Run(1, 350.0f);
			EXPECT_FALSE(player_.player->runTrailActive);
			EXPECT_TRUE(effect->stopped);
			// Suspension does not cut the dust short: the stopped effect stays referenced until it
			// is finished.
			Run(1, 350.0f);
			EXPECT_EQ(player_.player->runTrailEffect.get(), effect);
			effect->finished = true;
			Run(1, 350.0f);
			EXPECT_EQ(player_.player->runTrailEffect, nullptr);
		}

		TEST_F(RunTrailTest, NoEffectNameStillTracksTheTrail)
		{
			// This tuning sets a speed but no effect name. Replacing player_ makes Run drive the
			// new runner instead of the constructor's.
			auto tuning = PlayerTuning();
			tuning->runTrailSpeed = 300.0f;
			player_ = SpawnStanding(CharacterType("plain runner", Walker(), tuning), 900.0f, true);
			Run(1, 350.0f);
			// The flag follows speed and facing by itself and does not depend on an effect having
			// been made.
			EXPECT_TRUE(player_.player->runTrailActive);
			EXPECT_TRUE(particles_->created.empty());
		}
	}
}
