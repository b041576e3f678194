/*
 * Runs the music driver on a real OpenAL context whose backend discards the sound. Open and
 * Command only leave requests; the driver's own thread carries them out in passes, so the tests
 * call Pass before they look at the OpenAL source. IsPlaying tells whether the play request still
 * stands and can differ from the source state, which several tests check on purpose.
 */
#include "OpenAL/Audio/OALMusicDriver.h"

#include "Framework/Code/OpenAL/Audio/OpenALTestDevice.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/SoundFixtures.h"
#include "Support/TempFolder.h"
#include "Support/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace vek
{
	namespace
	{
		class OALMusicDriverTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				if (!device_.IsUsable())
					GTEST_SKIP() << "OpenAL opened another backend: it reads its configuration once per process";
				// Mono 16-bit at 22050 Hz: two seconds make one whole chunk and a
				// short one, half a second less than one; the stereo piece fills
				// the queue.
				test::WriteTone(root_, "Bundle/Audio/Music/theme.wav", 2.0);
				// In bytes of samples, the theme has 2 × 22050 × 2 = 88200 and this one 22050.
				test::WriteTone(root_, "Bundle/Audio/Music/short.wav", 0.5);
				test::WriteTone(root_, "Bundle/Audio/Music/stereo.ogg", 2.0, 330.0, 2);
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				driver_ = std::make_unique<OALMusicDriver>("Audio");
			}

			void TearDown() override
			{
				// The driver goes first, because its thread and its source need the context that
				// Close destroys.
				driver_.reset();
				device_.Close();
			}

			// Wakes the thread and waits for the pass that follows.
			void Pass()
			{
				// Read before the wake-up: a quick pass could otherwise finish before the count is
				// taken, and the wait would run out.
				const std::int32_t before = driver_->GetStats().passes;
				driver_->Update();
				ASSERT_TRUE(test::WaitUntil([&] { return driver_->GetStats().passes > before; }));
			}

			ALint State() const
			{
				// Stays 0, which is none of the states compared with, if OpenAL rejects the query.
				ALint state = 0;
				alGetSourcei(driver_->GetStats().source, AL_SOURCE_STATE, &state);
				return state;
			}

			void Start(const std::string& music, std::int32_t command = MusicCommand_PlayLooping)
			{
				driver_->Open(music);
				driver_->Command(command);
				Pass();
			}

			// Declared before the driver, so it is also destroyed after it.
			test::OpenALTestDevice device_{"null"};
			test::TempFolder root_;
			test::LogCapture log_;
			std::unique_ptr<OALMusicDriver> driver_;
		};
	}

	TEST_F(OALMusicDriverTest, OpenAndPlayInOneFrameStartInOnePass)
	{
		Start("theme");
		EXPECT_EQ(State(), AL_PLAYING);
		EXPECT_TRUE(driver_->IsPlaying());
		EXPECT_EQ(log_.CountContaining("INFO: Open new music: Audio/Music/theme"), 1u);
	}

	TEST_F(OALMusicDriverTest, OpenOfTheOpenPieceKeepsItPlaying)
	{
		struct Case
		{
			const char* first;
			const char* again;
		};
		// The pairs mix names with and without the extension, which must count as the same piece.
		const Case cases[] = {{"theme", "theme"}, {"theme.wav", "theme.wav"}, {"theme", "theme.wav"}, {"theme.wav", "theme"}};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(std::string(c.first) + " then " + c.again);
			// A fresh driver for each case lets the check of one open start from zero. The new one
			// is built before the assignment destroys the old one.
			driver_ = std::make_unique<OALMusicDriver>("Audio");
			Start(c.first);
			driver_->Open(c.again);
			// Asked before any pass has run: Open by itself must not drop the standing request.
			EXPECT_TRUE(driver_->IsPlaying());
			Pass();
			EXPECT_EQ(State(), AL_PLAYING);
			EXPECT_TRUE(driver_->IsPlaying());
			EXPECT_EQ(driver_->GetStats().opens, 1);

			// A stop given before it in the same frame still counts.
			driver_->Command(MusicCommand_Stop);
			driver_->Open(c.again);
			Pass();
			EXPECT_EQ(State(), AL_STOPPED);
			EXPECT_FALSE(driver_->IsPlaying());
		}
	}

	TEST_F(OALMusicDriverTest, APieceShorterThanTheQueuePlaysOutAfterIsPlayingTurnsFalse)
	{
		Start("short", MusicCommand_PlayOnce);
		// The first pass reads the whole file and so reaches its end, while the source has only
		// begun to play what was queued.
		EXPECT_FALSE(driver_->IsPlaying());
		EXPECT_EQ(State(), AL_PLAYING);
		// The thread is woken again and again while the queue drains, so these passes must not
		// start the piece anew.
		EXPECT_TRUE(test::WaitUntil([&] {
			driver_->Update();
			return State() == AL_STOPPED;
		}));
	}

	TEST_F(OALMusicDriverTest, PlayOnceEndsIsPlayingAfterTheLastChunkWhileBuffersStillPlay)
	{
		Start("theme", MusicCommand_PlayOnce);
		EXPECT_TRUE(test::WaitUntil([&] {
			driver_->Update();
			return !driver_->IsPlaying();
		}));
		EXPECT_EQ(State(), AL_PLAYING);
	}

	TEST_F(OALMusicDriverTest, PauseThenPlayResumes)
	{
		Start("theme");
		driver_->Command(MusicCommand_Pause);
		// The answer changes with the command itself; the source is paused only by the pass that
		// follows.
		EXPECT_FALSE(driver_->IsPlaying());
		Pass();
		EXPECT_EQ(State(), AL_PAUSED);
		driver_->Command(MusicCommand_PlayLooping);
		Pass();
		EXPECT_EQ(State(), AL_PLAYING);
		EXPECT_TRUE(driver_->IsPlaying());
	}

	TEST_F(OALMusicDriverTest, FocusCommandsChangeNothing)
	{
		Start("theme");
		for (const std::int32_t command : {MusicCommand_FocusLost, MusicCommand_FocusRegained})
		{
			driver_->Command(command);
			Pass();
			EXPECT_EQ(State(), AL_PLAYING);
			EXPECT_TRUE(driver_->IsPlaying());
		}
	}

	TEST_F(OALMusicDriverTest, AMissingPieceEndsItsPlayRequest)
	{
		Start("not_there");
		EXPECT_FALSE(driver_->IsPlaying());
		// A source that was never started is in AL_INITIAL, not AL_STOPPED, so the check only
		// rules out playing.
		EXPECT_NE(State(), AL_PLAYING);
	}

	TEST_F(OALMusicDriverTest, ALoopingPieceCutShortIsReportedAndDropped)
	{
		const std::string path = root_.String() + "/Bundle/Audio/Music/theme.wav";
		// Cutting the file leaves its header as it was, still announcing all 88200 bytes, so
		// reading runs out of data early.
		std::filesystem::resize_file(path, 30000);
		Start("theme");
		EXPECT_FALSE(driver_->IsPlaying());
		EXPECT_EQ(log_.CountContaining("ERROR: Music file is truncated or io error, file Audio/Music/theme.wav"), 1u);
		// Nothing is left open to play.
		driver_->Command(MusicCommand_PlayLooping);
		Pass();
		EXPECT_FALSE(driver_->IsPlaying());
	}

	TEST_F(OALMusicDriverTest, StreamsThroughThreeRecycledBuffersOfWholeFrames)
	{
		Start("stereo");
		// Twenty rounds of 50 ms take at least a second, in which the backend uses up buffers in
		// real time and the driver has to refill them.
		for (int i = 0; i < 20; ++i)
		{
			Pass();
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		const OALMusicDriver::StreamStats stats = driver_->GetStats();
		EXPECT_EQ(stats.mostQueued, OALMusicDriver::QueuedBuffers);
		EXPECT_EQ(stats.largestChunk, OALMusicDriver::ChunkBytes);
		EXPECT_TRUE(stats.wholeFrames);
		// Counts the buffers created over the whole run, so it exceeds the queue length if a
		// played buffer is replaced instead of refilled.
		EXPECT_EQ(stats.buffersMade, OALMusicDriver::QueuedBuffers);
		EXPECT_EQ(State(), AL_PLAYING);
	}

	TEST_F(OALMusicDriverTest, DestroyingAPlayingDriverEndsItsThreadAtOnce)
	{
		Start("theme");
		// A looping piece does not end by itself, so the destructor has to stop the thread without
		// waiting for the music.
		test::FinishesWithin("the driver's destruction", [&] { driver_.reset(); });
	}
}
