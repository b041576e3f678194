/*
 * These tests drive the log file from creation to closing and check what really lands on disk.
 * Each one points FileHandler at a folder of its own, opens the file with FileLog::Create, sends
 * entries through the log macros and reads the file back as text. An entry passes through the
 * LogHandler, which hands it both to the capturing sink and to the file. FileLog is process-wide
 * state, so a file left open by one test would leak into the next.
 */
#include "Common/Engine/FileLog.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		std::vector<std::string> Lines(const std::string& text)
		{
			std::vector<std::string> lines;
			std::istringstream in(text);
			for (std::string line; std::getline(in, line);)
				lines.push_back(line);
			return lines;
		}

		std::size_t Count(const std::string& text, const std::string& part)
		{
			std::size_t count = 0;
			// The search resumes behind each match, so overlapping matches count once. The part
			// must not be empty, or the position would never advance.
			for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
				++count;
			return count;
		}

		// A save folder of its own and a LogHandler without the debug-output sink;
		// the file is closed again before the handler goes.
		class FileLogTest : public ::testing::Test
		{
		protected:
			void SetUp() override { FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save"); }
			void TearDown() override { FileLog::Close(); }

			std::string LogFile() const { return root_.Read("Save/log.txt"); }
			std::string FullPath() const { return root_.String() + "/Save/log.txt"; }

			test::LogCapture log_;
			test::TempFolder root_;
		};

		TEST_F(FileLogTest, FirstLineIsTheCreationEntryWithTheFullPath)
		{
			// The old content has to vanish: the two lines expected below leave no room for it.
			root_.Write("Save/log.txt", "the previous run's lines\n");
			FileLog::Create("log.txt");
			ASSERT_TRUE(FileLog::IsOpen());
			VEK_LOG_WARNING("second");
			FileLog::Close();

			const std::vector<std::string> lines = Lines(LogFile());
			ASSERT_EQ(lines.size(), 2u);
			// The place text right-aligned in 25 columns, the level name unpadded.
			EXPECT_TRUE(std::regex_match(lines[0], std::regex(" +FileLog\\.cpp:[0-9]+ INFO: FileLog created: .*")))
				<< lines[0];
			// Cutting 25 columns removes the padded place whatever its line number, so only the
			// level and the message are compared.
			EXPECT_EQ(lines[0].substr(25), " INFO: FileLog created: " + FullPath());
			EXPECT_EQ(lines[1].substr(25), " WARNING: second");
			// The capture sees the creation entry too, so it goes through the handler and not just
			// into the file.
			EXPECT_TRUE(log_.Contains("INFO: FileLog created: " + FullPath() + "\n"));
		}

		TEST_F(FileLogTest, CreatingAgainKeepsOneFileAndOneSink)
		{
			FileLog::Create("log.txt");
			FileLog::Create("log.txt");
			VEK_LOG_INFO("once");
			FileLog::Close();
			EXPECT_EQ(Count(LogFile(), "FileLog created: "), 1u);
			EXPECT_EQ(Count(LogFile(), "INFO: once\n"), 1u);

			// The first sink stays in the handler; opening again must not make each
			// line come twice.
			FileLog::Create("log.txt");
			VEK_LOG_INFO("again");
			FileLog::Close();
			// Opening again starts the file afresh, so the count is 1 and not 2.
			EXPECT_EQ(Count(LogFile(), "FileLog created: "), 1u);
			EXPECT_EQ(Count(LogFile(), "INFO: again\n"), 1u);
		}

		TEST_F(FileLogTest, FatalEntryIsOnDiskWhenTheErrorIsCaught)
		{
			FileLog::Create("log.txt");
			VEK_LOG_INFO("before the end");
			std::string onDisk;
			try
			{
				VEK_LOG_FATAL("disk on fire");
			}
			catch (const FatalError&)
			{
				// Still open: nothing but the fatal entry's flush has written the buffer.
				ASSERT_TRUE(FileLog::IsOpen());
				// Read here and not after the test, because closing would write the buffer as well
				// and hide a missing flush.
				onDisk = LogFile();
			}
			EXPECT_NE(onDisk.find("INFO: before the end\n"), std::string::npos) << onDisk;
			EXPECT_NE(onDisk.find("FATAL: disk on fire\n"), std::string::npos) << onDisk;
		}

		TEST_F(FileLogTest, NothingAfterCloseReachesTheFile)
		{
			FileLog::Create("log.txt");
			VEK_LOG_INFO("kept");
			FileLog::Close();
			EXPECT_FALSE(FileLog::IsOpen());
			VEK_LOG_INFO("dropped");
			// On a closed log, writing, flushing and closing again must do nothing.
			FileLog::WriteLine("dropped too\n", LogHandler::LevelInfo);
			FileLog::Flush();
			FileLog::Close();

			EXPECT_NE(LogFile().find("INFO: kept\n"), std::string::npos);
			// One search covers both entries, as "dropped too" contains the same word.
			EXPECT_EQ(LogFile().find("dropped"), std::string::npos);
		}

		TEST_F(FileLogTest, FileThatCannotBeOpenedLeavesNoFileLogAndNoReport)
		{
			const std::size_t before = log_.Lines().size();
			// Nothing creates the folder "Missing", so opening the file fails.
			FileLog::Create("Missing/log.txt");
			EXPECT_FALSE(FileLog::IsOpen());
			EXPECT_EQ(log_.Lines().size(), before);
		}

		// The flushes of fatal entries and direct ones run while other threads
		// write lines; every line arrives whole and once.
		TEST_F(FileLogTest, FlushesNeverMeetAWriteOfAnotherThread)
		{
			constexpr int Threads = 4;
			constexpr int LinesEach = 200;
			FileLog::Create("log.txt");
			std::atomic<int> finished{0};
			std::vector<std::thread> writers;
			for (int t = 0; t < Threads; ++t)
				writers.emplace_back([t, &finished] {
					for (int i = 0; i < LinesEach; ++i)
						VEK_LOG_INFO("thread " << t << " line " << i);
					++finished;
				});
			// Flushing for as long as any writer writes.
			while (finished.load() < Threads)
			{
				log_.Handler().FlushSinks();
				FileLog::Flush();
			}
			for (std::thread& writer : writers)
				writer.join();
			FileLog::Close();

			const std::vector<std::string> lines = Lines(LogFile());
			// The creation entry plus 4 * 200 lines makes 801. A torn or merged line would break
			// this count or the pattern below.
			ASSERT_EQ(lines.size(), 1u + Threads * LinesEach);
			const std::regex whole(" +FileLogTest\\.cpp:[0-9]+ INFO: thread [0-9] line [0-9]+");
			for (std::size_t i = 1; i < lines.size(); ++i)
				ASSERT_TRUE(std::regex_match(lines[i], whole)) << lines[i];
		}
	}
}
