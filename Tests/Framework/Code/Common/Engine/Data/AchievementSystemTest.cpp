/*
 * Drives the achievement module through counter updates, unlocking, the progress file, the profile
 * chunk of a save game and both resets. The module is reached through static calls, so its state
 * outlives a single test; SetUp therefore points the file handler at the test's own folder and
 * runs Init again before listening to the events. Tests then move counters with Set or Report and
 * compare values, unlock flags, the recorded event strings and the captured log.
 */
#include "Common/Engine/Data/AchievementSystem.h"

#include "Common/Shared/Crc32.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Scramble.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;

		constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
		constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();

		// The definitions of a digging game, read once into tables of our own
		// that live as long as the process, since the module keeps pointing at
		// the tables it was given.
		struct Tables
		{
			DefinitionTable<AchievementCounterDefinition> counters{
				"AchievementDefinitions", "Counter", "@Name", "Definitions/achievements.xml", 0};
			DefinitionTable<AchievementDefinition> achievements{
				"AchievementDefinitions", "Achievement", "@Name", "Definitions/achievements.xml", 0};

			Tables()
			{
				const test::TempFolder root;
				// A counter without a TrackSpan counts as global, so ore_mined, gems and big_total
				// are the three global ones, while boss_defeated with its encounter span is kept
				// with the two profile ones. ghost_hunter names a counter, ghosts, that has no
				// definition, which is why each Init logs a linking warning that later tests have
				// to allow for.
				root.Write("Bundle/Definitions/achievements.xml", R"(<AchievementDefinitions>
					<Counter Name="ore_mined"/>
					<Counter Name="items_sold"><TrackSpan>profile</TrackSpan><MaxValue>150</MaxValue></Counter>
					<Counter Name="deepest_level"><TrackSpan>profile</TrackSpan><Op>max</Op></Counter>
					<Counter Name="boss_defeated"><TrackSpan>encounter</TrackSpan></Counter>
					<Counter Name="combo"><TrackSpan>character</TrackSpan></Counter>
					<Counter Name="hits"><TrackSpan>attack</TrackSpan></Counter>
					<Counter Name="gems"><TrackSpan>global</TrackSpan></Counter>
					<Counter Name="big_total"/>
					<Achievement Name="first_ore"><Counters><Counter>ore_mined</Counter></Counters></Achievement>
					<Achievement Name="merchant"><Counters><Counter Target="100">items_sold</Counter></Counters></Achievement>
					<Achievement Name="deep_and_rich">
						<Counters><Counter Target="10">deepest_level</Counter><Counter Target="5">gems</Counter></Counters>
					</Achievement>
					<Achievement Name="ghost_hunter"><Counters><Counter>ghosts</Counter><Counter>ore_mined</Counter></Counters></Achievement>
				</AchievementDefinitions>)");
				FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
				counters.ParseFile("Definitions/achievements.xml");
				achievements.ParseFile("Definitions/achievements.xml");
			}
		};

		const Tables& GetTables()
		{
			// Built on the first call and not rebuilt, so the addresses handed to Init stay the
			// same for later tests.
			static const Tables tables;
			return tables;
		}

		int32_t Value(const char* counter) { return AchievementSystem::GetCounterState(counter).value; }

		bool IsUnlocked(const char* achievement)
		{
			return AchievementSystem::GetAchievementStates().at(InternString(achievement)).unlocked;
		}

		// A progress file as the module writes it, from the plain bytes after
		// the checksum; countOverride stands in for the record count.
		std::string ProgressFile(const std::vector<std::pair<std::string, int32_t>>& records, int32_t count)
		{
			OutputArchive body;
			// The count is taken as given and not from the records: two records with a count of 3
			// make a file whose checksum matches but which ends too early.
			body.WriteRaw4(count);
			for (const auto& [name, value] : records)
			{
				body.WritePooledString(name);
				body.WriteRaw4(value);
			}
			OutputArchive file;
			file.WriteTag("ACHG", 1);
			file.WriteRaw4(ComputeCrc32(body.GetData(), body.GetSize()));
			file.WriteBytes(body.GetData(), body.GetSize());
			std::string bytes(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
			// Scrambling covers the whole file, tag included, so it has to come after the last
			// write.
			ScrambleBytes(bytes.data(), bytes.size(), AchievementSystem::ProgressFileSeed);
			return bytes;
		}

		class AchievementSystemTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				// Fetched before the file handler is set up, since building the tables on the
				// first call points the handler at their own folder. In the other order the first
				// test would look for its progress file there.
				const Tables& tables = GetTables();
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				log_.Sink().Clear();
				AchievementSystem::Init(tables.counters, tables.achievements);
				Listen();
			}

			// Starts over as a new run of the program would: fresh states, the
			// progress file read again.
			void Restart()
			{
				const Tables& tables = GetTables();
				AchievementSystem::Init(tables.counters, tables.achievements);
			}

			void Listen()
			{
				connections_ = {
					AchievementSystem::GetCounterChangedEvent().Connect([this](mapped_const_string_ref name, int value) {
						events_.push_back(name.ToStdString() + "=" + std::to_string(value));
					}),
					AchievementSystem::GetUnlockedEvent().Connect(
						[this](mapped_const_string_ref name) { events_.push_back("unlocked " + name.ToStdString()); }),
					AchievementSystem::GetResetEvent().Connect([this] { events_.push_back("reset"); }),
					AchievementSystem::GetProfileProgressWrittenEvent().Connect([this] { events_.push_back("written"); }),
				};
			}

			// Overwrites the value whatever the counter's op and leaves achievements unchecked, so
			// a test can bring a counter to a start value without unlocking anything.
			void Set(const char* counter, int32_t value) { AchievementSystem::UpdateCounter(counter, value, true, false); }
			// Applies the value through the counter's op, add or max, and has the achievements
			// that use it checked if it changed.
			void Report(const char* counter, int32_t value) { AchievementSystem::UpdateCounter(counter, value, false, true); }

			std::string SavePath() const { return root_.String() + "/Save/progress.dat"; }

			test::LogCapture log_;
			test::TempFolder root_;
			std::vector<std::string> events_;
			// Declared after events_, so it is destroyed before the list its handlers append to.
			std::vector<EventConnection> connections_;
		};

		TEST_F(AchievementSystemTest, InitLinksCountersToTheirAchievementsAndReportsMissingOnes)
		{
			// The order shows that linking runs before the progress file is read; the damaged-file
			// test relies on that to drop the first problem.
			EXPECT_THAT(log_.Lines(), ElementsAre("WARNING: Achievement \"ghost_hunter\" uses missing Counter: ghosts\n",
										  "INFO: Achievements progress file not found, probably first run.\n"));
			// A missing counter does not unlink the rest: ghost_hunter stays attached to
			// ore_mined.
			EXPECT_THAT(AchievementSystem::GetCounterState("ore_mined").achievements,
				ElementsAre(InternString("first_ore"), InternString("ghost_hunter")));
			EXPECT_THAT(AchievementSystem::GetCounterState("gems").achievements, ElementsAre(InternString("deep_and_rich")));
			EXPECT_EQ(AchievementSystem::GetGlobalCounterCount(), 3);
			EXPECT_EQ(AchievementSystem::GetProfileCounterCount(), 3);
			for (const auto& [name, counter] : AchievementSystem::GetCounterStates())
				EXPECT_EQ(counter.value, 0) << name;
			EXPECT_EQ(AchievementSystem::GetAchievementStates().size(), 4u);
		}

		TEST_F(AchievementSystemTest, ReportsChangeTheCounterByItsOpUpToItsMaximum)
		{
			struct Case
			{
				const char* what;
				const char* counter;
				int32_t start;
				int32_t report;
				bool set;
				std::vector<std::string> events;
			};
			// With add, 140 + 50 is 190 and is cut to the 150 of items_sold, and IntMax - 1 + 10
			// stops at IntMax instead of wrapping. An unchanged value does not always mean
			// silence: adding 0, or a max of 3 against 7, fires nothing, while 150 + 5 is cut back
			// to 150 and still fires.
			const Case cases[] = {
				{"add", "ore_mined", 5, 3, false, {"ore_mined=8"}},
				{"add a negative report", "ore_mined", 5, -7, false, {"ore_mined=-2"}},
				{"add nothing", "ore_mined", 5, 0, false, {}},
				{"max below the value", "deepest_level", 7, 3, false, {}},
				{"max at the value", "deepest_level", 7, 7, false, {}},
				{"max above the value", "deepest_level", 7, 9, false, {"deepest_level=9"}},
				{"add past the maximum", "items_sold", 140, 50, false, {"items_sold=150"}},
				{"add at the maximum still fires", "items_sold", 150, 5, false, {"items_sold=150"}},
				{"set ignores the op", "deepest_level", 7, 3, true, {"deepest_level=3"}},
				{"set is capped too", "items_sold", 0, 900, true, {"items_sold=150"}},
				{"a sum past the int limit", "big_total", IntMax - 1, 10, false, {"big_total=" + std::to_string(IntMax)}},
				{"a sum below the int limit", "big_total", IntMin + 1, -10, false, {"big_total=" + std::to_string(IntMin)}},
			};
			for (const Case& c : cases)
			{
				// Puts the counter back to 0 between cases. The list is cleared after Set, because
				// the reset and the start value fire events of their own.
				AchievementSystem::ResetAll();
				Set(c.counter, c.start);
				events_.clear();
				AchievementSystem::UpdateCounter(c.counter, c.report, c.set, false);
				EXPECT_EQ(events_, c.events) << c.what;
				// The expected value is read out of the event text, so "deepest_level=9" gives 9;
				// without an event the start value has to remain.
				const int32_t expected = c.events.empty() ? c.start : std::stoi(c.events[0].substr(c.events[0].find('=') + 1));
				EXPECT_EQ(Value(c.counter), expected) << c.what;
			}
			EXPECT_THAT(log_.Problems(), ElementsAre(::testing::HasSubstr("ghosts")));
		}

		TEST_F(AchievementSystemTest, UnknownCounterIsReportedAndIgnored)
		{
			log_.Sink().Clear();
			Report("ghosts", 3);
			EXPECT_THAT(log_.Lines(), ElementsAre("WARNING: Undefined counter ghosts\n"));
			EXPECT_THAT(events_, IsEmpty());
		}

		TEST_F(AchievementSystemTest, AchievementOfTwoCountersUnlocksOnTheSecondAndIsAnnouncedOnce)
		{
			// 12 passes the target of 10, but gems then stands at 4 of 5. The next report makes it
			// 5 and unlocks; the two after it change counters again without a second announcement.
			Report("deepest_level", 12);
			Report("gems", 4);
			EXPECT_FALSE(IsUnlocked("deep_and_rich"));
			Report("gems", 1);
			Report("gems", 1);
			Report("deepest_level", 15);
			EXPECT_THAT(events_, ElementsAre("deepest_level=12", "gems=4", "gems=5", "unlocked deep_and_rich", "gems=6",
									 "deepest_level=15"));
		}

		TEST_F(AchievementSystemTest, OnlyAChangingReportThatChecksUnlocks)
		{
			// The last argument turns the check off: the counter goes to 1 and the achievement
			// stays locked until a later report both changes the value and checks.
			AchievementSystem::UpdateCounter("ore_mined", 1, false, false);
			EXPECT_FALSE(IsUnlocked("first_ore"));
			// Unchanged: nothing fires and nothing is checked.
			Report("ore_mined", 0);
			EXPECT_FALSE(IsUnlocked("first_ore"));
			Report("ore_mined", 1);
			EXPECT_TRUE(IsUnlocked("first_ore"));
			// Its other counter has no record and counts as 0.
			EXPECT_FALSE(IsUnlocked("ghost_hunter"));
			EXPECT_THAT(events_, ElementsAre("ore_mined=1", "ore_mined=2", "unlocked first_ore"));
		}

		TEST_F(AchievementSystemTest, DirectUnlockAnnouncesOnceAndReportsUnknownNames)
		{
			log_.Sink().Clear();
			// items_sold is still 0, so a direct unlock does not look at targets, and it fires no
			// counter event.
			AchievementSystem::Unlock("merchant");
			AchievementSystem::Unlock("merchant");
			AchievementSystem::Unlock("dragon_slayer");
			EXPECT_TRUE(IsUnlocked("merchant"));
			EXPECT_THAT(events_, ElementsAre("unlocked merchant"));
			EXPECT_THAT(log_.Lines(), ElementsAre("ERROR: Achievement dragon_slayer is not defined.\n"));
		}

		TEST_F(AchievementSystemTest, ProgressFileKeepsTheGlobalCountersScrambledWithTheirChecksum)
		{
			Set("ore_mined", 12);
			Set("gems", 7);
			Set("big_total", IntMax);
			Set("items_sold", 50);
			ASSERT_TRUE(AchievementSystem::SaveProgress());

			// The plain layout: tag, version, checksum of the rest, the global
			// counters in table order.
			std::string bytes = root_.Read("Save/progress.dat");
			EXPECT_NE(bytes.substr(0, 4), "ACHG");
			ScrambleBytes(bytes.data(), bytes.size(), AchievementSystem::ProgressFileSeed);
			auto shared = std::shared_ptr<unsigned char[]>(new unsigned char[bytes.size()]);
			std::memcpy(shared.get(), bytes.data(), bytes.size());
			InputArchive archive(shared, static_cast<uint32_t>(bytes.size()));
			archive.ExpectTag("ACHG");
			EXPECT_EQ(archive.ReadVersion(1), 1u);
			uint32_t checksum = 0;
			archive.ReadRaw4(checksum);
			// The archive now stands just behind the checksum, so position and remaining size give
			// exactly the bytes it covers. This must come before the count is read, since that
			// moves the position on.
			EXPECT_EQ(checksum, ComputeCrc32(shared.get() + archive.GetPosition(), archive.GetRemaining()));
			int32_t count = 0;
			archive.ReadRaw4(count);
			ASSERT_EQ(count, 3);
			std::vector<std::pair<std::string, int32_t>> records(3);
			for (auto& [name, value] : records)
			{
				archive.ReadPooledString(name);
				archive.ReadRaw4(value);
			}
			EXPECT_EQ(archive.GetRemaining(), 0u);
			EXPECT_EQ(records, (std::vector<std::pair<std::string, int32_t>>{
								   {"ore_mined", 12}, {"gems", 7}, {"big_total", IntMax}}));

			// Read back at the next start, without unlocking anything.
			Restart();
			events_.clear();
			EXPECT_EQ(Value("ore_mined"), 12);
			EXPECT_EQ(Value("gems"), 7);
			EXPECT_EQ(Value("big_total"), IntMax);
			EXPECT_EQ(Value("items_sold"), 0) << "kept in the save game, not here";
			EXPECT_FALSE(IsUnlocked("first_ore"));
			// One linking warning comes from SetUp and one from Restart; reading a good file adds
			// none.
			EXPECT_THAT(log_.Problems(), ElementsAre(::testing::HasSubstr("ghosts"), ::testing::HasSubstr("ghosts")));
		}

		TEST_F(AchievementSystemTest, DamagedProgressFileKeepsWhatWasReadBeforeTheDamage)
		{
			struct Case
			{
				const char* what;
				std::string file;
				std::map<std::string, int32_t> values;
				std::vector<std::string> problems;
			};
			std::string flipped = ProgressFile({{"ore_mined", 4}, {"gems", 2}}, 2);
			// The file ends with the bytes the checksum covers, so changing one bit there breaks
			// the match while the size stays right.
			flipped.back() = static_cast<char>(flipped.back() ^ 0x01);
			std::string unscrambled = ProgressFile({{"ore_mined", 4}}, 1);
			ScrambleBytes(unscrambled.data(), unscrambled.size(), AchievementSystem::ProgressFileSeed);
			// A failed checksum stops the load before a value is applied, so the counters stay 0.
			// With a matching checksum, records are applied as they are read: a count of 3 over
			// two records keeps 4 and 2 and then reports the corruption. An undefined name is
			// skipped with a warning, so gems after rubies still gets its 2.
			const Case cases[] = {
				{"a checksum that does not match", flipped, {{"ore_mined", 0}, {"gems", 0}},
					{"ERROR: Achievement file corrupt\n"}},
				{"a file left plain", unscrambled, {{"ore_mined", 0}}, {"ERROR: Achievement file corrupt\n"}},
				{"records missing after the count", ProgressFile({{"ore_mined", 4}, {"gems", 2}}, 3),
					{{"ore_mined", 4}, {"gems", 2}}, {"ERROR: Achievement file corrupt\n"}},
				{"a counter no longer defined", ProgressFile({{"ore_mined", 4}, {"rubies", 9}, {"gems", 2}}, 3),
					{{"ore_mined", 4}, {"gems", 2}}, {"WARNING: Undefined counter rubies\n"}},
				{"nothing but the tag", ProgressFile({}, 0).substr(0, 4), {{"ore_mined", 0}},
					{"ERROR: Achievement file corrupt\n"}},
			};
			log_.Sink().Clear();
			for (const Case& c : cases)
			{
				root_.Write("Save/progress.dat", c.file);
				// Init starts again from zero values, so the 4 loaded in one case cannot pass for
				// a result of the next.
				Restart();
				for (const auto& [name, value] : c.values)
					EXPECT_EQ(Value(name.c_str()), value) << c.what << ": " << name;
				// The erase below needs at least one entry; the ghosts warning supplies it and
				// comes first because linking precedes reading.
				std::vector<std::string> problems = log_.Problems();
				// The linking warning of every start.
				problems.erase(problems.begin());
				EXPECT_EQ(problems, c.problems) << c.what;
				log_.Sink().Clear();
			}
		}

		TEST_F(AchievementSystemTest, FailedWriteIsReportedAndReturnsFalse)
		{
			// A directory under the file's name makes the write fail without relying on access
			// rights.
			std::filesystem::create_directories(SavePath());
			log_.Sink().Clear();
			EXPECT_FALSE(AchievementSystem::SaveProgress());
			EXPECT_TRUE(log_.Contains("ERROR: Failed to write achievement data to progress.dat\n"));
			EXPECT_TRUE(std::filesystem::is_directory(SavePath()));
		}

		TEST_F(AchievementSystemTest, ProfileChunkRoundTripsInsideASaveGame)
		{
			Set("items_sold", 120);
			Set("deepest_level", 8);
			Set("boss_defeated", 2);
			Set("combo", 5);
			Set("ore_mined", 30);
			events_.clear();

			OutputArchive save;
			// Other data goes before and after the chunk. The string in front equals a counter's
			// name, so the chunk is written to an archive that has already pooled it.
			save.WriteTag("SAVE", 3);
			save.WritePooledString("items_sold");
			AchievementSystem::WriteProfileProgress(save);
			save.WriteRaw4(int32_t{0x1234});
			EXPECT_THAT(events_, ElementsAre("written"));

			AchievementSystem::ResetAll();
			events_.clear();
			InputArchive in(save.ShareBytes(), save.GetSize());
			in.ExpectTag("SAVE");
			in.ReadVersion(3);
			std::string before;
			in.ReadPooledString(before);
			AchievementSystem::ReadProfileProgress(in);
			int32_t after = 0;
			in.ReadRaw4(after);
			EXPECT_EQ(after, 0x1234) << "the chunk reads exactly what it wrote";

			EXPECT_EQ(Value("items_sold"), 120);
			EXPECT_EQ(Value("deepest_level"), 8);
			EXPECT_EQ(Value("boss_defeated"), 2);
			EXPECT_EQ(Value("combo"), 0) << "character counters are never saved";
			EXPECT_EQ(Value("ore_mined"), 0) << "global counters live in the progress file";
			EXPECT_FALSE(IsUnlocked("merchant")) << "loaded values never unlock";
			// Loading fires a change event for each restored counter but skips the achievement
			// check: 120 is past merchant's target of 100.
			EXPECT_THAT(events_, ElementsAre("items_sold=120", "deepest_level=8", "boss_defeated=2"));

			OutputArchive wrongTag;
			// The progress file's tag stands where the chunk's own is expected. Here the error
			// reaches the caller as an exception, unlike a damaged progress file, which is logged.
			wrongTag.WriteTag("ACHG", 1);
			InputArchive bad(wrongTag.ShareBytes(), wrongTag.GetSize());
			EXPECT_THROW(AchievementSystem::ReadProfileProgress(bad), InputArchive::CorruptData);
		}

		TEST_F(AchievementSystemTest, ProfileResetLeavesGlobalCountersAndResetAllLocksEverything)
		{
			for (const char* counter : {"ore_mined", "gems", "items_sold", "deepest_level", "boss_defeated", "combo", "hits"})
				Report(counter, 150);
			ASSERT_TRUE(IsUnlocked("merchant"));
			events_.clear();

			// Clears more than the profile span: encounter, character and attack counters go back
			// to 0 as well. No event tells listeners, and unlocked achievements stay unlocked.
			AchievementSystem::ResetProfileCounters();
			EXPECT_EQ(Value("ore_mined"), 150);
			EXPECT_EQ(Value("gems"), 150);
			for (const char* counter : {"items_sold", "deepest_level", "boss_defeated", "combo", "hits"})
				EXPECT_EQ(Value(counter), 0) << counter;
			EXPECT_TRUE(IsUnlocked("merchant"));
			EXPECT_THAT(events_, IsEmpty());

			// Fires a single reset event in place of one change per counter, so a listener that
			// shows values has to reread them then.
			AchievementSystem::ResetAll();
			for (const auto& [name, counter] : AchievementSystem::GetCounterStates())
				EXPECT_EQ(counter.value, 0) << name;
			for (const auto& [name, achievement] : AchievementSystem::GetAchievementStates())
				EXPECT_FALSE(achievement.unlocked) << name;
			EXPECT_THAT(events_, ElementsAre("reset"));
		}
	}
}
