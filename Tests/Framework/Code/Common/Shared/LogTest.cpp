/*
 * Follows log entries from the macros, LogMessage and Dispatch through LogHandler to its sinks,
 * and checks what arrives there. Most tests publish a handler for their own lifetime with
 * InstalledLog, attach sinks that record or count, log something and compare the text. The
 * published instance is shared by the whole program, so it has to be cleared again before the test
 * that logs without a handler can run. Beyond line layout, the tests cover filtering by level and
 * channel, fatal entries that throw, two threads logging at once, entries nested in entries, and
 * allocations.
 */
#include "Common/Shared/Log.h"

#include "Posix/System/LocalTime.h"
#include "Support/AllocationWatch.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <iomanip>
#include <set>
#include <thread>

namespace vek
{
	namespace
	{
		std::string Spaces(std::size_t count)
		{
			return std::string(count, ' ');
		}

		// 5 March 2017, 07:04:09 local time.
		FileTime KnownTime()
		{
			std::tm fields{};
			// Years count from 1900 and months from 0, so 117 and 2 mean March 2017.
			fields.tm_year = 117;
			fields.tm_mon = 2;
			fields.tm_mday = 5;
			fields.tm_hour = 7;
			fields.tm_min = 4;
			fields.tm_sec = 9;
			// A negative value lets mktime work out whether daylight saving applies, so the local
			// hour stays 7 in the zone the test runs in.
			fields.tm_isdst = -1;
			// mktime counts seconds from 1970, FileTime counts ticks of 100 ns from 1601. The
			// first constant is the number of seconds between the two starts, the second the ticks
			// in a second.
			return (static_cast<FileTime>(std::mktime(&fields)) + 11'644'473'600ull) * 10'000'000ull;
		}

		// A LogHandler published as the program's instance for one test, with a
		// clock that counts how often an entry was stamped.
		class InstalledLog
		{
		public:
			explicit InstalledLog(bool debugOutput = false)
				: handler([this] { ++clockReads; return knownTime; }, debugOutput)
			{
				// The macros and LogMessage name no handler; they reach this one only because it
				// is published here.
				LogHandler::SetInstance(&handler);
			}
			// The destructor's body runs before the members are destroyed, so the pointer is
			// cleared while the handler is still whole.
			~InstalledLog() { LogHandler::SetInstance(nullptr); }

			// Atomic because entries may be stamped from several threads, as in the test with two
			// writers.
			std::atomic<int> clockReads{0};
			// Worked out once: mktime allocates in the C library on every call.
			const FileTime knownTime = KnownTime();
			// Must stay the last member: its clock reads the two fields above, which are therefore
			// built before it and destroyed after it.
			LogHandler handler;
		};
	}

	// "Source.cpp:12" has 13 characters, so 12 spaces fill the 25 columns; a space and the level
	// in 7 columns follow. A name that is too long loses its end, never the line number: with one
	// digit, 25 - 1 - 1 leaves 23 characters of it.
	TEST(Log, DebugLineRightAlignsThePlaceIn25ColumnsAndTheLevelIn7)
	{
		struct Case
		{
			const char* file;
			std::int32_t line;
			LogHandler::LevelType level;
			const char* levelName;
			std::string expected;
		};
		const Case cases[] = {
			// The base name follows the later separator, whichever kind it is.
			{"src\\Game/Source.cpp", 12, LogHandler::LevelInfo, "INFO", Spaces(12) + "Source.cpp:12    INFO: hello\n"},
			{"src/Game\\Other.cpp", 7, LogHandler::LevelWarning, "WARNING", Spaces(14) + "Other.cpp:7 WARNING: hello\n"},
			{"Plain.cpp", 100, LogHandler::LevelError, "ERROR", Spaces(12) + "Plain.cpp:100   ERROR: hello\n"},
			// 27 characters and a three-digit line: 21 of them, ':', the digits.
			{"dir/ABCDEFGHIJKLMNOPQRSTUVW.cpp", 123, LogHandler::LevelInfo, "INFO", "ABCDEFGHIJKLMNOPQRSTU:123    INFO: hello\n"},
			{"ABCDEFGHIJKLMNOPQRST.cpp", 5, LogHandler::LevelInfo, "INFO", "ABCDEFGHIJKLMNOPQRST.cp:5    INFO: hello\n"},
			{"dir/", 5, LogHandler::LevelInfo, "INFO", Spaces(23) + ":5    INFO: hello\n"},
		};
		// This handler is not published, as Dispatch is called on it directly. The real clock will
		// do because the expected lines show no time.
		LogHandler handler(&GetSystemTimeAsFileTime, false);
		test::RecordingLogSink sink(handler, LogHandler::LevelAll, LogHandler::DebugOutputPattern());
		for (const Case& c : cases)
			handler.Dispatch(c.level, "hello\n", c.file, c.line, c.levelName);

		const std::vector<std::string> lines = sink.Lines();
		// Must stop the test on a mismatch, since the loop below uses one index for both lists.
		ASSERT_EQ(lines.size(), std::size(cases));
		for (std::size_t i = 0; i < lines.size(); ++i)
			EXPECT_EQ(lines[i], cases[i].expected) << cases[i].file;
	}

	// The message comes last in the pattern because it brings its own line break. The output shows
	// what each number stands for: 2 is the base name, 3 the line, 4 the channel, 5 the level, 6
	// name and line together, 7 the time.
	TEST(Log, PatternsGetTheSevenFieldsInOrder)
	{
		InstalledLog log;
		test::RecordingLogSink sink(log.handler, LogHandler::LevelAll, "%2%|%3%|%4%|%5%|%6%|%7%|%1%");
		LogMessage(LogHandler::LevelWarning, "message\n", "a/b\\c/File.cpp", 42, "WARNING");
		EXPECT_EQ(sink.Lines(), std::vector<std::string>{"File.cpp|42|Generic|WARNING|File.cpp:42|07:04:09|message\n"});
	}

	TEST(Log, DebugOutputSinkWritesTheLineToStandardError)
	{
		// With true the handler writes to standard error by itself; no sink is added here.
		InstalledLog log(true);
		testing::internal::CaptureStderr();
		// The macro records the line it stands on, so it has to stay directly below this one.
		const int line = __LINE__ + 1;
		VEK_LOG_INFO("Loaded " << 3 << " files");
		const std::string place = "LogTest.cpp:" + std::to_string(line);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), Spaces(25 - place.size()) + place + "    INFO: Loaded 3 files\n");
	}

	TEST(Log, WithoutLogHandlerEntriesGoOnceToTheDebugOutputWithTheFullPath)
	{
		// A handler left published by another test would receive the entries instead of standard
		// error.
		ASSERT_EQ(LogHandler::Instance(), nullptr);
		testing::internal::CaptureStderr();
		LogMessage(LogHandler::LevelWarning, "text\n", "some\\dir/File.cpp", 42, "WARNING");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "some\\dir/File.cpp:42 WARNING: text\n");

		// Reading the captured text ended the first capture, so the second entry needs its own.
		testing::internal::CaptureStderr();
		try
		{
			LogFatal("x/y.cpp", 7, "boom\n");
			ADD_FAILURE() << "LogFatal returned";
		}
		catch (const FatalError& error)
		{
			EXPECT_STREQ(error.what(), "boom\n");
		}
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "x/y.cpp:7 FATAL: boom\n");
	}

	namespace
	{
		int ParseOrFail(bool valid)
		{
			if (valid)
				return 1;
			// No return follows, so this function relies on the macro leaving by an exception.
			VEK_LOG_FATAL("bad value " << 3);
		}
	}

	TEST(Log, FatalEntryReachesEverySinkIsFlushedAndThrowsTheMessageAlone)
	{
		InstalledLog log;
		test::RecordingLogSink everything(log.handler);
		test::RecordingLogSink errorsOnly(log.handler, LogHandler::LevelError);
		std::vector<std::string> events;
		// The pattern holds only the level name, which keeps the recorded events short; the last
		// argument is the function called to flush.
		log.handler.AddSink(
			[&](const std::string& line, const LogHandler::LevelType&) { events.push_back("line " + line); },
			"%5%", LogHandler::AllChannels, LogHandler::LevelAll, [&] { events.push_back("flush"); });

		EXPECT_EQ(ParseOrFail(true), 1);
		try
		{
			ParseOrFail(false);
			ADD_FAILURE() << "no FatalError";
		}
		catch (const std::runtime_error& error)
		{
			// Caught as the base class on purpose: callers that know only std::runtime_error must
			// get it too.
			EXPECT_NE(dynamic_cast<const FatalError*>(&error), nullptr);
			EXPECT_STREQ(error.what(), "bad value 3\n");
		}
		EXPECT_EQ(everything.Lines(), std::vector<std::string>{"FATAL: bad value 3\n"});
		EXPECT_EQ(errorsOnly.Lines(), std::vector<std::string>{"FATAL: bad value 3\n"});
		EXPECT_EQ(everything.Entries().at(0).level, LogHandler::LevelFatal);
		// The flush comes after the line, so the file holds it before anyone catches.
		EXPECT_EQ(events, (std::vector<std::string>{"line FATAL", "flush"}));
	}

	// The clock serves as the probe: it is read when the shared fields of an entry are built, so
	// its count tells how often that happened.
	TEST(Log, EntryNoSinkAcceptsIsNeverFormattedAndFieldsAreBuiltOncePerEntry)
	{
		InstalledLog log;
		test::RecordingLogSink errors(log.handler, LogHandler::LevelError);
		int otherChannelCalls = 0;
		// Takes every level but only channel 5. The macros log to the generic channel, so this
		// count must still be 0 at the end.
		log.handler.AddSink([&](const std::string&, const LogHandler::LevelType&) { ++otherChannelCalls; },
			"%1%", 5, LogHandler::LevelAll);

		VEK_LOG_INFO("quiet");
		VEK_LOG_WARNING("quiet too");
		EXPECT_EQ(errors.Count(), 0u);
		EXPECT_EQ(log.clockReads, 0) << "an entry nobody accepts was stamped";

		VEK_LOG_ERROR("heard");
		EXPECT_EQ(errors.Lines(), std::vector<std::string>{"ERROR: heard\n"});
		EXPECT_EQ(log.clockReads, 1);

		// The channel itself (0) is accepted like "all channels" (1).
		int genericChannelCalls = 0;
		log.handler.AddSink([&](const std::string&, const LogHandler::LevelType&) { ++genericChannelCalls; },
			"%1%", LogHandler::GenericChannel, LogHandler::LevelAll);
		VEK_LOG_ERROR("heard twice");
		EXPECT_EQ(genericChannelCalls, 1);
		EXPECT_EQ(errors.Count(), 2u);
		// Two sinks took this entry, yet the count rose only from 1 to 2.
		EXPECT_EQ(log.clockReads, 2) << "shared fields must be built once per entry, not per sink";
		EXPECT_EQ(otherChannelCalls, 0);
	}

	TEST(Log, LinesOfTwoThreadsNeverInterleave)
	{
		InstalledLog log;
		// Deliberately unguarded and slow: only the sink table's lock keeps two
		// lines apart here (and ThreadSanitizer would see the race without it).
		std::string output;
		log.handler.AddSink(
			[&](const std::string& line, const LogHandler::LevelType&) {
				for (std::size_t i = 0; i < line.size(); ++i)
				{
					output += line[i];
					// Giving up the processor in the middle of a line invites the other thread to
					// cut in.
					if (i % 8 == 0)
						std::this_thread::yield();
				}
			},
			"%1%", LogHandler::AllChannels, LogHandler::LevelAll);

		constexpr int LinesPerThread = 300;
		auto writer = [](char name) {
			for (int i = 0; i < LinesPerThread; ++i)
				VEK_LOG_INFO("thread " << name << " writes line " << i << " of a fairly long message");
		};
		std::thread a(writer, 'A');
		std::thread b(writer, 'B');
		a.join();
		b.join();

		// 2 × 300 different lines. A mixed line is not in this set, and a lost one leaves the set
		// of seen lines smaller.
		std::set<std::string> expected;
		for (char name : {'A', 'B'})
			for (int i = 0; i < LinesPerThread; ++i)
				expected.insert("thread " + std::string(1, name) + " writes line " + std::to_string(i) + " of a fairly long message");
		std::set<std::string> seen;
		std::stringstream lines(output);
		for (std::string line; std::getline(lines, line);)
		{
			EXPECT_EQ(expected.count(line), 1u) << "mixed line: " << line;
			seen.insert(line);
		}
		EXPECT_EQ(seen.size(), expected.size());
	}
}

namespace vek
{
	namespace
	{
		struct Loud
		{
			int value;
		};

		// A value whose text logs an entry of its own while the outer one is
		// being written.
		std::ostream& operator<<(std::ostream& out, const Loud& loud)
		{
			// std::hex belongs to the inner entry alone: 26 appears there as 1a, while the outer
			// entry still writes 26.
			VEK_LOG_INFO("inner " << std::hex << loud.value);
			return out << "loud " << loud.value;
		}
	}

	TEST(Log, EachEntryStartsFromDefaultFormattingAndANestedEntryStaysWhole)
	{
		InstalledLog log;
		test::RecordingLogSink sink(log.handler, LogHandler::LevelAll, "%1%");
		VEK_LOG_INFO("hex " << std::hex << std::setfill('0') << std::setw(4) << 255 << std::setprecision(2));
		// Settings left over from the entry before would show here: 255 as ff, 1.23456 as 1.2 and
		// the padded 7 as 007.
		VEK_LOG_WARNING("plain " << 255 << " " << 1.23456 << " " << std::setw(3) << 7);
		// The inner entry is complete while the outer one is still being put together, so it
		// reaches the sink first.
		VEK_LOG_INFO("outer " << Loud{26} << " done");
		EXPECT_EQ(sink.Lines(),
			(std::vector<std::string>{"hex 00ff\n", "plain 255 1.23456   7\n", "inner 1a\n", "outer loud 26 done\n"}));
	}

	TEST(Log, WarmEntryAllocatesNothingOnTheWayToItsSinks)
	{
		if (!test::AllocationWatch::Available())
			GTEST_SKIP() << "allocations are watched in the sanitizer builds";
		InstalledLog log;
		// A sink that keeps the last line in a string with room, so that only
		// the log's own allocations count.
		std::string last;
		last.reserve(1024);
		log.handler.AddSink([&](const std::string& line, const LogHandler::LevelType&) { last.assign(line); },
			LogHandler::DebugOutputPattern(), LogHandler::AllChannels, LogHandler::LevelAll);
		const std::string music = "music_crypt_alarm";
		// The macro stands two lines below, inside the lambda.
		const int line = __LINE__ + 2;
		auto logOnce = [&] {
			VEK_LOG_INFO("Playing music: " << music << " at volume " << 0.75f << " after " << 12 << " s");
		};
		// The first call may allocate, for instance to grow buffers that are kept; only later
		// entries must do without.
		logOnce();

		std::size_t count = 0;
		{
			// Watches only this block. The count is taken before the checks below, which may
			// allocate themselves.
			test::AllocationWatch watch;
			for (int i = 0; i < 3; ++i)
				logOnce();
			count = watch.Count();
		}
		EXPECT_EQ(count, 0u);
		const std::string place = "LogTest.cpp:" + std::to_string(line);
		EXPECT_EQ(last, std::string(25 - place.size(), ' ') + place
			+ "    INFO: Playing music: music_crypt_alarm at volume 0.75 after 12 s\n");
	}
}
