/*
 * Pins down how the player hands out voices and handles, and which values reach the OpenAL
 * sources. A handle holds the voice in its low 16 bits and a play count above them, so a handle
 * goes stale once its voice is used again. The tests load the samples first, play cues whose
 * groups have known limits, and then query the player or the source behind the handle.
 */
#include "Framework/Code/OpenAL/Audio/SoundPlayerFixture.h"

#include "Support/AllocationWatch.h"

#include <chrono>
#include <thread>


namespace vek
{
	namespace
	{
		using OALSoundPlayerTest = test::SoundPlayerFixture;

		// Two handles with the same result here stand for different plays of one voice.
		constexpr std::int32_t VoiceOf(std::int32_t handle) { return handle & 0xFFFF; }

		TEST_F(OALSoundPlayerTest, FullGroupCutsOffItsOldestSound)
		{
			player_->LoadGroup("");
			const std::int32_t first = Play("long");
			const std::int32_t second = Play("long");
			ASSERT_NE(first, 0);
			ASSERT_NE(second, 0);
			EXPECT_NE(VoiceOf(first), VoiceOf(second));
			// The group "pair" allows two sounds at once, so the third has to take over the voice
			// of the first.
			const std::int32_t third = Play("long");
			EXPECT_EQ(VoiceOf(third), VoiceOf(first));
			EXPECT_FALSE(player_->IsPlaying(first));
			// Stopping through the stale handle must not reach the sound that now uses its voice.
			player_->Stop(first);
			EXPECT_TRUE(player_->IsPlaying(third));
			EXPECT_TRUE(player_->IsPlaying(second));
		}

		TEST_F(OALSoundPlayerTest, UninterruptibleGroupRefusesWhenFull)
		{
			player_->LoadGroup("");
			const std::int32_t first = Play("fixed_long");
			const std::int32_t second = Play("fixed_long");
			EXPECT_EQ(Play("fixed_long"), 0);
			EXPECT_TRUE(player_->IsPlaying(first));
			EXPECT_TRUE(player_->IsPlaying(second));
		}

		TEST_F(OALSoundPlayerTest, AmongLoopingSoundsTheOldestGoes)
		{
			player_->LoadGroup("");
			const std::int32_t first = Play("long", 1);
			const std::int32_t second = Play("long", 1);
			// Looping sounds do not run out, so a voice is freed only by cutting one off; the
			// choice falls on the one started first.
			const std::int32_t third = Play("long", 1);
			EXPECT_EQ(VoiceOf(third), VoiceOf(first));
			EXPECT_TRUE(player_->IsPlaying(second));
		}

		TEST_F(OALSoundPlayerTest, WhatCannotPlayGivesNoHandle)
		{
			player_->LoadGroup("");
			// Three different reasons: a group that allows no sounds, a file that is missing, and
			// a cue that is not defined.
			EXPECT_EQ(Play("never"), 0);
			EXPECT_EQ(Play("absent"), 0);
			EXPECT_EQ(Play("no_such_cue"), 0);
			EXPECT_FALSE(player_->IsPlaying(0));
			// A made-up handle, voice 0x7FFF with a count of zero, has to be turned down just like
			// 0.
			EXPECT_FALSE(player_->IsPlaying(0x7FFF));
		}

		TEST_F(OALSoundPlayerTest, OnlyLoopFlagOneLoops)
		{
			player_->LoadGroup("");
			const std::int32_t once = Play("short", 2);
			// Starts at -1 so that a failed query cannot pass for AL_FALSE, which is 0.
			ALint looping = -1;
			alGetSourcei(player_->GetSource(once), AL_LOOPING, &looping);
			EXPECT_EQ(looping, AL_FALSE);
			// The group "one" holds a single sound, so this play displaces the previous one, and
			// the loop setting must not be carried over from it.
			const std::int32_t looped = Play("short", 1);
			alGetSourcei(player_->GetSource(looped), AL_LOOPING, &looping);
			EXPECT_EQ(looping, AL_TRUE);
		}

		TEST_F(OALSoundPlayerTest, SetPitchReplacesThePlayPitch)
		{
			player_->LoadGroup("");
			const std::int32_t handle = Play("long", 0, 1.0f, 1.5f);
			// The pitch of the cue times that of the call: 0.5 × 1.5 = 0.75.
			EXPECT_FLOAT_EQ(SourceFloat(handle, AL_PITCH), 0.75f);
			player_->SetPitch(handle, 1.0f);
			// SetPitch takes the place of the 1.5 but leaves the cue's own factor: 0.5 × 1.0 =
			// 0.5.
			EXPECT_FLOAT_EQ(SourceFloat(handle, AL_PITCH), 0.5f);
			player_->SetVolumeAndPosition(handle, fpVector3{1.0f, 2.0f, 3.0f}, 0.25f);
			EXPECT_FLOAT_EQ(SourceFloat(handle, AL_GAIN), 0.25f);
		}

		TEST_F(OALSoundPlayerTest, PlayCountWrapsSoAVeryOldHandleIsValidAgain)
		{
			player_->LoadGroup("");
			const std::int32_t old = Play("short");
			std::int32_t latest = old;
			// The count has 16 bits and each play of this one-sound group raises it. After 65535
			// more plays it is one short of a full round, and the play after the loop completes
			// the 65536.
			for (int i = 0; i < 65535; ++i)
			{
				latest = Play("short");
				if (i == 0)
				{
					EXPECT_FALSE(player_->IsPlaying(old));
				}
			}
			EXPECT_NE(latest, old);
			const std::int32_t again = Play("short");
			EXPECT_EQ(again, old);
			EXPECT_NE(player_->GetSource(old), 0u);
		}

		TEST_F(OALSoundPlayerTest, NoPlayReturnsTheFailedHandleWhenItsCountWraps)
		{
			// The two voices of "pair" take turns, so each wraps its count once.
			player_->LoadGroup("pair");
			bool anyFailed = false;
			// Makes 65537 plays for each of the two voices, enough to pass the wrap. A handle with
			// voice 0 and count 0 would equal 0, the value that means failure.
			for (int i = 0; i < 2 * 65536 + 2; ++i)
				anyFailed = anyFailed || Play("long") == 0;
			EXPECT_FALSE(anyFailed);
		}

		TEST_F(OALSoundPlayerTest, FocusAndVolumeApplyAtTheNextUpdate)
		{
			player_->LoadGroup("");
			const std::int32_t handle = Play("long");
			struct Case
			{
				const char* what;
				bool pauseSetting;
				// The lambdas capture nothing, so they convert to this plain function pointer and
				// get the fixture as an argument.
				void (*change)(test::SoundPlayerFixture&);
				float before;
				float after;
			};
			// The order matters: one sound runs through all the cases, and each "before" is the
			// gain the previous case left behind.
			const Case cases[] = {
				{"focus lost", true, [](test::SoundPlayerFixture& f) { f.events_.focusLost.Fire(); }, 1.0f, 0.0f},
				{"focus gained", true, [](test::SoundPlayerFixture& f) { f.events_.focusGained.Fire(); }, 0.0f, 1.0f},
				{"focus lost, no pause", false, [](test::SoundPlayerFixture& f) { f.events_.focusLost.Fire(); }, 1.0f, 1.0f},
				{"volume", false, [](test::SoundPlayerFixture& f) { f.settings_.Set("SoundVolume", Variant(0.5f)); }, 1.0f,
					0.5f},
			};
			for (const Case& c : cases)
			{
				settings_.Set("Game.LostFocusPause", Variant(c.pauseSetting));
				c.change(*this);
				// The change has been made but no update has run, so the source must still have
				// its old gain.
				EXPECT_FLOAT_EQ(SourceFloat(handle, AL_GAIN), c.before) << c.what;
				Update();
				EXPECT_FLOAT_EQ(SourceFloat(handle, AL_GAIN), c.after) << c.what;
			}
		}

		TEST_F(OALSoundPlayerTest, WarmPlayAllocatesNothing)
		{
			if (!test::AllocationWatch::Available())
				GTEST_SKIP() << "allocations are watched in the sanitizer builds";
			player_->LoadGroup("");
			// OpenAL keeps the property records it has handed to its mixer for
			// reuse: once they have come back, it allocates no more of them.
			for (int i = 0; i < 20; ++i)
				player_->Stop(Play(i % 2 ? "short" : "long"));
			// Gives the mixer, which runs in real time, a chance to hand back its records before
			// the counting starts.
			std::this_thread::sleep_for(std::chrono::milliseconds(200));
			// Lives outside the block, so the check runs after the watch has ended and its own
			// allocations are not counted.
			std::size_t largest = 0;
			{
				const test::AllocationWatch watch;
				for (int i = 0; i < 10; ++i)
					player_->Stop(Play(i % 2 ? "short" : "long"));
				largest = watch.Largest();
			}
			EXPECT_EQ(largest, 0u);
		}
	}
}
