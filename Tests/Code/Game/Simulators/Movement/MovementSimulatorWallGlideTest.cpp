#include "Common/Engine/UpdateContext.h"
#include "Game/World/Level/LevelState.h"
#include "MovementSimulatorFixture.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;

		// A player in the air beside a wall of "stone" in a "cave" level, its
		// body 40 × 80 with the feet at (660, 600). Effects and rumbles come
		// every 2.5 steps of cooldown, so on every fourth step after the first.
		class WallGlideTest : public MovementSimulatorTest
		{
		protected:
			static constexpr float Cooldown = 2.5f * Dt;

			WallGlideTest()
			{
				auto tuning = PlayerTuning();
				tuning->wallSlideEffectOffset = 5.0f;
				tuning->wallSlideEffectCooldown = Cooldown;
				tuning->wallSlideLoop = InternString("wall_slide");
				tuning->wallSlideRumble = InternString("wall_rumble");
				tuning->wallSlideRumbleCooldown = Cooldown;
				level.levelDefinition.theme = InternString("cave");
				level.fakes.level->material = InternString("stone");
				player_ = Spawn(CharacterType("glider", Walker(), tuning), {660.0f, 600.0f}, true);
				player_.movement->onGround = false;
			}

			// One update before the physics, against the wall on the side, at
			// the vertical speed.
			void Glide(int32_t wallSide, float speedY)
			{
				player_.player->wallSide = wallSide;
				player_.physics->motion.velocity = {0.0f, speedY};
				UpdateMovement();
			}

			std::vector<LevelState::RumbleRequest>& Rumbles() { return level.Level().rumbleRequests; }

			Character player_;
		};

		TEST_F(WallGlideTest, SlideEffectsBesideTheWallOncePerCooldown)
		{
			for (int step = 1; step <= 9; ++step)
				Glide(1, 100.0f);
			auto& effects = level.effect->slideEffects;
			ASSERT_EQ(effects.size(), 3u);
			// Wall on the left: beside the left edge, above the centre.
			EXPECT_EQ(effects[0].theme, "cave");
			EXPECT_EQ(effects[0].material, "stone/");
			EXPECT_EQ(effects[0].position, (fpVector2{635.0f, 555.0f}));

			// Wall on the right: beside the right edge, below the centre.
			effects.clear();
			player_.player->wallSlideEffectTimer = 0.0f;
			Glide(-1, 100.0f);
			ASSERT_EQ(effects.size(), 1u);
			EXPECT_EQ(effects[0].position, (fpVector2{685.0f, 565.0f}));

			// No material there, no effect; the cooldown runs all the same.
			effects.clear();
			level.fakes.level->material = {};
			player_.player->wallSlideEffectTimer = 0.0f;
			Glide(1, 100.0f);
			EXPECT_TRUE(effects.empty());
			EXPECT_FLOAT_EQ(player_.player->wallSlideEffectTimer, Cooldown);
		}

		TEST_F(WallGlideTest, SlidingDownLoopsTheSoundAndRumblesOncePerCooldown)
		{
			for (int step = 1; step <= 7; ++step)
				Glide(1, 100.0f);
			const auto& loops = level.fakes.audio->loops;
			ASSERT_EQ(loops.size(), 7u);
			EXPECT_EQ(loops[0].entity, player_.entity->id);
			EXPECT_EQ(loops[0].loop, "wall_slide");
			EXPECT_FLOAT_EQ(loops[0].pitch, 1.0f);
			EXPECT_FLOAT_EQ(loops[0].volume, 1.0f);
			ASSERT_EQ(Rumbles().size(), 3u);
			EXPECT_EQ(Rumbles()[0].rumble, InternString("wall_rumble"));
			EXPECT_FLOAT_EQ(Rumbles()[0].strength, 1.0f);
			EXPECT_FLOAT_EQ(Rumbles()[0].pan, -1.0f);
			EXPECT_EQ(Rumbles()[0].position, (fpVector2{0.0f, 0.0f}));

			// Stopping on the wall resets the cooldown: the next slide rumbles
			// at once, and the other wall pans the other way.
			Glide(1, 100.0f);
			EXPECT_EQ(Rumbles().size(), 3u);
			Glide(1, 0.0f);
			EXPECT_EQ(loops.size(), 8u);
			Glide(-1, 100.0f);
			ASSERT_EQ(Rumbles().size(), 4u);
			EXPECT_FLOAT_EQ(Rumbles()[3].pan, 1.0f);

			// So does leaving the wall.
			Glide(-1, 100.0f);
			Glide(0, 100.0f);
			Glide(-1, 100.0f);
			EXPECT_EQ(Rumbles().size(), 5u);
		}

		TEST_F(WallGlideTest, NoGlideOnTheGroundOrWithoutAWall)
		{
			struct Case
			{
				const char* name;
				int32_t wallSide;
				bool onGround;
			};
			const Case cases[] = {{"no wall", 0, false}, {"on the ground", 1, true}};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				player_.movement->onGround = c.onGround;
				player_.movement->stepped = false;
				const float wallTime = player_.player->wallReleaseTime;
				Glide(c.wallSide, 100.0f);
				EXPECT_TRUE(level.effect->slideEffects.empty());
				EXPECT_TRUE(level.fakes.audio->loops.empty());
				EXPECT_TRUE(Rumbles().empty());
				EXPECT_FLOAT_EQ(player_.player->wallReleaseTime, wallTime + Dt);
			}
		}

		TEST_F(WallGlideTest, NoRumbleWithoutARumbleName)
		{
			auto tuning = PlayerTuning();
			tuning->wallSlideLoop = InternString("wall_slide");
			player_ = Spawn(CharacterType("quiet glider", Walker(), tuning), {900.0f, 600.0f}, true);
			player_.movement->onGround = false;
			Glide(1, 100.0f);
			Glide(1, 100.0f);
			EXPECT_TRUE(Rumbles().empty());
			EXPECT_EQ(level.fakes.audio->loops.size(), 2u);
		}
	}
}
