/*
 * Puts a SoundSpace in front of a recording player and checks what it passes on: volume after
 * distance falloff, position in the listener's frame, and stops. Playing a sound sends it on at
 * once, and the handle that comes back is tracked by the space. Listener moves and
 * SetVolumeAndPosition only change stored state, which the next Update sends for sounds the inner
 * player still reports as playing. Tests set that playing state on the recorder themselves.
 */
#include "Common/Audio/SoundSpace.h"

#include "Common/Engine/UpdateContext.h"
#include "Support/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vek
{
	namespace
	{
		class SoundSpaceTest : public ::testing::Test
		{
		protected:
			void Falloff(float nearDistance, float farDistance, float nearVolume, float farVolume)
			{
				// Sets plain fields, so the values count from the next play or update; nothing is
				// sent here.
				space.nearDistance = nearDistance;
				space.farDistance = farDistance;
				space.nearVolume = nearVolume;
				space.farVolume = farVolume;
			}

			// The volume the inner player got for a sound played at the point.
			float PlayedVolume(const fpVector3& at, float scale = 1.0f)
			{
				// The caller's volume is fixed at 0.8, so a test expects 0.8 times the falloff
				// factor.
				space.PlayScaled("cue", 0, at, 0.8f, 1.0f, scale, 0);
				return inner.calls.back().volume;
			}

			void Update()
			{
				UpdateContext update;
				space.Update(update);
			}

			// Declared before the space, which is built on it and stops its sounds when destroyed,
			// so the recorder must outlive it.
			test::RecordingSoundPlayer inner;
			SoundSpace space{inner};
		};
	}

	TEST_F(SoundSpaceTest, DefaultsKeepTheCallersVolumeAndPosition)
	{
		for (const fpVector3 at : {fpVector3{0, 0, 0}, fpVector3{0.5f, 0, 0}, fpVector3{3000, -40, 7}})
		{
			EXPECT_FLOAT_EQ(PlayedVolume(at), 0.8f);
			EXPECT_EQ(inner.calls.back().position, at);
		}
	}

	TEST_F(SoundSpaceTest, VolumeFallsAlongAQuarterSineBetweenNearAndFar)
	{
		struct Case
		{
			fpVector3 at;
			float scale;
			float factor;
		};
		// Halfway from 100 to 500 is 300: sin(0.5 * pi / 2) is about 0.707, so the factor is 0.293
		// and the volume 0.234. Distance is measured in x and y alone, which is why a point at z
		// 900 straight above the listener stays at full volume.
		const Case cases[] = {
			{{50, 0, 0}, 1.0f, 1.0f},
			{{100, 0, 0}, 1.0f, 1.0f},
			{{0, 300, 0}, 1.0f, 1.0f - std::sin(0.7853982f)},
			{{300, 0, 900}, 1.0f, 1.0f - std::sin(0.7853982f)},  // the listener's z does not count
			{{0, 0, 900}, 1.0f, 1.0f},
			{{500, 0, 0}, 1.0f, 0.0f},
			{{2000, 0, 0}, 1.0f, 0.0f},
			{{600, 0, 0}, 2.0f, 1.0f - std::sin(0.7853982f)},  // a scale of 2 halves the distance
			{{300, 0, 0}, 0.0f, 1.0f - std::sin(0.7853982f)},  // a scale of 0 or less counts as 1
			{{300, 0, 0}, -3.0f, 1.0f - std::sin(0.7853982f)},
		};
		Falloff(100.0f, 500.0f, 1.0f, 0.0f);
		for (const Case& c : cases)
			EXPECT_NEAR(PlayedVolume(c.at, c.scale), 0.8f * c.factor, 1e-5f) << c.at.x << "," << c.at.y << " scale " << c.scale;
	}

	TEST_F(SoundSpaceTest, FarNotBeyondNearIsAStepAtTheFarDistance)
	{
		// Equal distances leave no range to divide by, so the volume switches at the far distance,
		// which itself counts as far: 0.8 * 0.25 = 0.2 at 300. With near 500 and far 100 the
		// switch is at 100.
		Falloff(300.0f, 300.0f, 1.0f, 0.25f);
		EXPECT_FLOAT_EQ(PlayedVolume({299, 0, 0}), 0.8f);
		EXPECT_FLOAT_EQ(PlayedVolume({300, 0, 0}), 0.2f);
		Falloff(500.0f, 100.0f, 1.0f, 0.25f);
		EXPECT_FLOAT_EQ(PlayedVolume({99, 0, 0}), 0.8f);
		EXPECT_FLOAT_EQ(PlayedVolume({100, 0, 0}), 0.2f);
	}

	TEST_F(SoundSpaceTest, AVolumeThatIsNotANumberIsSentAsSilence)
	{
		const float nan = std::numeric_limits<float>::quiet_NaN();
		EXPECT_EQ(PlayedVolume({nan, 0, 0}), 0.0f);
		// An infinite volume is silenced as well, so the inner player gets a finite number.
		space.PlayScaled("cue", 0, {}, std::numeric_limits<float>::infinity(), 1.0f, 1.0f, 0);
		EXPECT_EQ(inner.calls.back().volume, 0.0f);
	}

	TEST_F(SoundSpaceTest, SoundsAreTurnedIntoTheListenersFrame)
	{
		// A quarter turn about z: the listener looks along world y.
		const float half = std::sqrt(0.5f);
		// The sound is 50 units from the listener along world y. That is the direction the
		// listener faces, so it must arrive as 50 along x.
		space.SetListener({100, 0, 0}, {0.0f, 0.0f, half, half});
		space.Play("cue", 0, {100, 50, 0}, 1.0f, 1.0f, 0);
		const fpVector3 placed = inner.calls.back().position;
		EXPECT_NEAR(placed.x, 50.0f, 1e-4f);
		EXPECT_NEAR(placed.y, 0.0f, 1e-4f);
		EXPECT_NEAR(placed.z, 0.0f, 1e-4f);
	}

	TEST_F(SoundSpaceTest, UpdateResendsTrackedSoundsForAMovingListener)
	{
		Falloff(100.0f, 500.0f, 1.0f, 0.0f);
		const std::int32_t handle = space.Play("loop", 1, {100, 0, 0}, 1.0f, 1.0f, 0);
		// Update drops sounds that the inner player does not report as playing, so the handle has
		// to be listed before the first Update.
		inner.playing = {handle};
		// The sound was at distance 100, still full volume. Moving the listener to -200 makes it
		// 300, the halfway point, so the same sound must be resent quieter.
		space.SetListener({-200, 0, 0}, fpQuaternion::Identity());
		Update();
		ASSERT_EQ(inner.moves.size(), 1u);
		EXPECT_EQ(inner.moves[0].handle, handle);
		EXPECT_NEAR(inner.moves[0].volume, 1.0f - std::sin(0.7853982f), 1e-5f);
		EXPECT_EQ(inner.moves[0].position, (fpVector3{300, 0, 0}));

		// A new position and volume wait for the next update.
		space.SetVolumeAndPosition(handle, {-200, 0, 0}, 0.5f);
		EXPECT_EQ(inner.moves.size(), 1u);
		Update();
		ASSERT_EQ(inner.moves.size(), 2u);
		// The sound now sits on the listener, so the falloff factor is 1 and the new volume of 0.5
		// passes unchanged.
		EXPECT_FLOAT_EQ(inner.moves[1].volume, 0.5f);
		// The space does not update the inner player; whoever owns that player has to do it.
		EXPECT_EQ(inner.updateCount, 0);
	}

	// Moves in any order, after a stop and for a handle the space never gave
	// reach each sound's own record and no other.
	TEST_F(SoundSpaceTest, MovesInAnyOrderReachTheirOwnSounds)
	{
		std::vector<std::int32_t> handles;
		for (int i = 0; i < 4; ++i)
			handles.push_back(space.Play("loop", 1, {}, 1.0f, 1.0f, 0));
		inner.playsUntilStopped = true;
		space.Stop(handles[1]);
		const struct
		{
			std::size_t sound;
			float volume;
		} moves[] = {{2, 0.3f}, {3, 0.4f}, {0, 0.1f}, {1, 0.9f}, {2, 0.6f}};
		for (const auto& move : moves)
			space.SetVolumeAndPosition(handles[move.sound], {}, move.volume);
		space.SetVolumeAndPosition(99, {}, 0.7f);
		Update();
		ASSERT_EQ(inner.moves.size(), 3u);
		EXPECT_FLOAT_EQ(inner.LastVolume(handles[0]), 0.1f);
		EXPECT_FLOAT_EQ(inner.LastVolume(handles[2]), 0.6f);
		EXPECT_FLOAT_EQ(inner.LastVolume(handles[3]), 0.4f);
	}

	TEST_F(SoundSpaceTest, AnEndedSoundIsForgottenAtTheNextUpdate)
	{
		const std::int32_t ended = space.Play("a", 0, {}, 1.0f, 1.0f, 0);
		const std::int32_t still = space.Play("b", 1, {}, 1.0f, 1.0f, 0);
		// Leaving the first handle out makes the recorder report that sound as ended.
		inner.playing = {still};
		Update();
		EXPECT_EQ(space.GetTrackedCount(), 1u);
		inner.moves.clear();
		// Setting a forgotten handle must not bring it back, so only the other sound is sent on
		// the next update.
		space.SetVolumeAndPosition(ended, {5, 5, 5}, 0.1f);
		Update();
		ASSERT_EQ(inner.moves.size(), 1u);
		EXPECT_EQ(inner.moves[0].handle, still);
	}

	TEST_F(SoundSpaceTest, StopAndStopAllReachOnlyThisSpacesSounds)
	{
		const std::int32_t first = space.Play("a", 1, {}, 1.0f, 1.0f, 0);
		const std::int32_t second = space.Play("b", 1, {}, 1.0f, 1.0f, 0);
		const std::int32_t third = space.Play("c", 1, {}, 1.0f, 1.0f, 0);
		space.Stop(second);
		EXPECT_EQ(inner.stopped, (std::vector<std::int32_t>{second}));
		// Sounds are stopped one by one in the order they were started, without the already
		// stopped second. The inner player's own StopAll is not used, as it would also end sounds
		// from elsewhere.
		space.StopAll();
		EXPECT_EQ(inner.stopped, (std::vector<std::int32_t>{second, first, third}));
		EXPECT_EQ(inner.stopAllCount, 0);
		EXPECT_EQ(space.GetTrackedCount(), 0u);
	}

	TEST_F(SoundSpaceTest, AHandleOfZeroIsReturnedAndNotTracked)
	{
		// A refused sound gets handle 0, which is passed back to the caller. Tracking it would
		// resend moves for a sound that does not exist.
		inner.refusing = true;
		EXPECT_EQ(space.Play("a", 1, {}, 1.0f, 1.0f, 0), 0);
		EXPECT_EQ(space.GetTrackedCount(), 0u);
	}

	TEST(SoundSpace, DestructionStopsItsSounds)
	{
		test::RecordingSoundPlayer inner;
		{
			// The inner scope ends the space's life before the check, with the sound still
			// tracked.
			SoundSpace space(inner);
			space.Play("a", 1, {}, 1.0f, 1.0f, 0);
		}
		EXPECT_EQ(inner.stopped, (std::vector<std::int32_t>{1}));
	}
}
