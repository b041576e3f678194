/*
 * Checks which samples LoadGroup brings in, how it reports failures, and how it behaves when run
 * as a job on another thread. The tests work on the fixture's bundle, where several cues share one
 * file and one cue names a file that does not exist. Results are judged by the count of loaded
 * samples, by whether Play returns a handle or 0, and by the captured log lines.
 */
#include "Framework/Code/OpenAL/Audio/SoundPlayerFixture.h"

#include "Common/Thread/WorkQueues.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace vek
{
	namespace
	{
		using LoadGroupTest = test::SoundPlayerFixture;

		TEST_F(LoadGroupTest, UnknownGroupLoadsEverySampleOnce)
		{
			player_->LoadGroup("no_such_group");
			EXPECT_TRUE(log_->Contains("ERROR: Unknown sound group no_such_group"));
			// long, short and tone; "not_there" fails.
			EXPECT_EQ(player_->GetLoadedSampleCount(), 3u);
			// The file of "pair" is already loaded by now, so the second call may neither raise
			// the count nor log anything.
			const std::size_t lines = log_->Lines().size();
			player_->LoadGroup("pair");
			EXPECT_EQ(player_->GetLoadedSampleCount(), 3u);
			EXPECT_EQ(log_->Lines().size(), lines);
		}

		TEST_F(LoadGroupTest, GroupLoadsOnlyItsOwnSamples)
		{
			player_->LoadGroup("pair");
			EXPECT_EQ(player_->GetLoadedSampleCount(), 1u);
			EXPECT_NE(Play("long"), 0);
			// "short" belongs to the group "one", which was not loaded; Play gives 0 instead of
			// loading it on demand.
			EXPECT_EQ(Play("short"), 0);
		}

		TEST_F(LoadGroupTest, AFileSharedWithAnEarlierGroupLoadsForALaterOne)
		{
			// "fixed_long" plays the file of "long", whose group comes first.
			player_->LoadGroup("fixed");
			EXPECT_EQ(player_->GetLoadedSampleCount(), 1u);
			EXPECT_NE(Play("fixed_long"), 0);
		}

		TEST_F(LoadGroupTest, FailedSampleIsTriedAgainLater)
		{
			player_->LoadGroup("one");
			EXPECT_TRUE(log_->Contains("ERROR: Failed to load sound not_there (Audio/Sounds/not_there)"));
			EXPECT_EQ(Play("absent"), 0);
			// The file appears only after the first failure, so the second LoadGroup succeeds only
			// if that failure was not remembered.
			test::WriteTone(root_, "Bundle/Audio/Sounds/not_there.wav", 0.05);
			Mount();
			player_->LoadGroup("one");
			EXPECT_NE(Play("absent"), 0);
		}

		TEST_F(LoadGroupTest, SamplePathsOutsideTheBundleAreRefused)
		{
			AudioDefinition::ResetForTests();
			test::WriteTone(root_, "outside.wav", 0.05);
			// From Audio/Sounds the three ".." steps lead to the temporary root, where outside.wav
			// does exist: a count of 0 then means refused, not merely missing.
			root_.Write("Bundle/Audio/escape.xml", R"(<Sounds><Groups><G><Name>g</Name>
				<MaxSimultaneousSounds>1</MaxSimultaneousSounds><SoundsAreInterruptible>1</SoundsAreInterruptible></G>
				</Groups><AudioCues><C Name="up" Group="g" File="../../../outside.wav"/>
				<C Name="rooted" Group="g" Dir="/tmp" File="x.wav"/><C Name="drive" Group="g" File="C:/x.wav"/>
				</AudioCues></Sounds>)");
			Mount();
			ASSERT_TRUE(AudioDefinition::Load("Audio/escape.xml"));
			player_->LoadGroup("");
			EXPECT_EQ(player_->GetLoadedSampleCount(), 0u);
			EXPECT_EQ(log_->CountContaining("WARNING: Sound path outside the bundle refused: "), 3u);
		}

		TEST_F(LoadGroupTest, QueuedJobDoesNothingOnceThePlayerIsGone)
		{
			const auto job = MakeLoadGroupJob(player_, "");
			const std::weak_ptr<OALSoundPlayer> weak = player_;
			player_.reset();
			// Holding the job must not keep the player alive, or the call below would still find
			// one.
			ASSERT_TRUE(weak.expired());
			job();
			EXPECT_FALSE(log_->Contains("Failed to load sound"));
		}

		TEST_F(LoadGroupTest, PlayOnTheMainThreadWhileTheWorkerLoads)
		{
			std::atomic<bool> done = false;
			{
				ThreadedWorkQueue worker;
				const auto job = MakeLoadGroupJob(player_, "");
				worker.Enqueue([&] {
					job();
					done = true;
				});
				// The deadline bounds this loop, so a load that never completes ends in a failed
				// check instead of endless spinning.
				const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
				while (!done && std::chrono::steady_clock::now() < giveUp)
				{
					// Until "long" is loaded Play may give 0, which Stop has to accept as well.
					player_->Stop(Play("long"));
					std::this_thread::yield();
				}
			}
			EXPECT_TRUE(done);
			EXPECT_NE(Play("long"), 0);
		}
	}
}
