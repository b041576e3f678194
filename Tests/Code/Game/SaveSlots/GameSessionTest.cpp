/*
 * Drives a GameSession against a temporary save folder and checks what lands on disk, what is
 * logged and what the save notice shows. The fixture supplies the session's clock and makes its
 * notices, so a test sets the time, saves a Persistent through SaveAt and then compares files,
 * slot summaries and notices. Other tests build save files byte by byte with SaveFileOf and plant
 * them with WriteSave before a scan, an open or a load. The file functions and the settings
 * instance are global, so whoever replaces them has to put them back.
 */
#include "Game/SaveSlots/GameSession.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Thread/WorkQueues.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/State/Persistent.h"
#include "Posix/Engine/FileCommitEvent.h"
#include "Posix/Engine/FileHandler.h"
#include "Posix/Engine/PlatformFiles.h"
#include "Support/ArchiveBytes.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "Support/TestGameWorld.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;
		using test::Bytes;

		std::string Hex(std::uint32_t value)
		{
			std::ostringstream text;
			text << std::hex << value;
			return text.str();
		}

		// Runs zlib's CRC-32 from the start value 0 over what lies behind the first from bytes.
		// from must not exceed bytes.size(), since the difference is unsigned and would wrap.
		std::uint32_t ZlibCrc(const Bytes& bytes, std::size_t from)
		{
			return static_cast<std::uint32_t>(
				crc32(0L, bytes.data() + from, static_cast<uInt>(bytes.size() - from)));
		}

		// A save file over the body, with the given version byte and a sound
		// checksum.
		Bytes SaveFileOf(const Bytes& body, unsigned char version = 1)
		{
			Bytes file = {'Q', 'M', '2', 'S', version, 0, 0, 0, 0};
			// Room first: growing the nine-byte header trips GCC 12's bounds
			// warnings at -O3.
			file.reserve(file.size() + body.size());
			file.insert(file.end(), body.begin(), body.end());
			// The sum covers the body alone, from offset 9 on; the version byte takes no part. A
			// file made with another version byte therefore still has a matching sum, and a test
			// that expects a refusal sees the version refused and not the checksum.
			const std::uint32_t crc = ZlibCrc(file, 9);
			std::memcpy(file.data() + 5, &crc, 4);
			return file;
		}

		// A body with the header and nothing behind it. That is enough for a slot scan, which
		// takes the play time from it, but LoadProfile refuses such a file for want of profile
		// data.
		Bytes HeaderBody(double playTime)
		{
			PersistentHeader header;
			header.isNewGame = false;
			header.playTime = playTime;
			OutputArchive out;
			Persistent::WriteHeader(header, out);
			return test::BytesOf(out);
		}

		// Behaves like the POSIX call on a full disk: -1 as the result, the reason in errno.
		ssize_t FailingWrite(int, const void*, std::size_t)
		{
			errno = ENOSPC;
			return -1;
		}

		ssize_t ThrowingWrite(int, const void*, std::size_t) { throw std::runtime_error("disk gone"); }

		// The warnings and errors logged so far, each without its line end.
		std::vector<std::string> Problems(const test::LogCapture& log)
		{
			std::vector<std::string> lines = log.Problems();
			for (std::string& line : lines)
				if (!line.empty() && line.back() == '\n')
					line.pop_back();
			return lines;
		}

		// The order of the members matters: session_ comes last, so the clock value and the notice
		// list that its callbacks use are built before it and destroyed after it.
		class GameSessionTest : public testing::Test
		{
		protected:
			GameSessionTest()
				: session_([this] { return now_; },
					  [this] {
						  // The list keeps the same notice that the session gets, so a test can
						  // advance it with Update and see the state the session left in it.
						  notices_.push_back(MakeSaveNotification());
						  return notices_.back();
					  })
			{
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				SettingsHandler::SetInstance(&settings_);
				settings_.Register("Session.CurrentProfile", "", Variant(0), SettingsHandler::Permanent,
					SettingsHandler::Internal);
			}

			// The global instance points at settings_, which dies with the fixture. This body runs
			// before the members are destroyed, so the pointer is cleared in time.
			~GameSessionTest() override { SettingsHandler::SetInstance(nullptr); }

			// A persistent state needs a quest definition.
			static void SetUpTestSuite() { test::TestGameWorld::LoadTestLevels(); }

			fs::path SavePath(const std::string& name) const { return root_.Path() / "Save" / name; }
			bool Exists(const std::string& name) const { return fs::exists(SavePath(name)); }

			Bytes ReadSave(const std::string& name) const
			{
				// A missing file gives empty bytes and no error, because a stream that failed to
				// open reads as being at its end.
				std::ifstream file(SavePath(name), std::ios::binary);
				return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
			}

			void WriteSave(const std::string& name, const Bytes& bytes) const
			{
				fs::create_directories(SavePath(name).parent_path());
				std::ofstream file(SavePath(name), std::ios::binary);
				file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
			}

			bool SaveAt(double time, const Persistent& state, std::int32_t slot = 0)
			{
				// The clock has to be set before the call, as the session asks for the time
				// through its callback.
				now_ = time;
				return session_.Save(slot, state);
			}

			test::TempFolder root_;
			test::LogCapture log_;
			SettingsHandler settings_;
			double now_ = 0.0;
			std::vector<SaveNotificationPtr> notices_;
			GameSession session_;
		};

		TEST_F(GameSessionTest, ASaveIsTagVersionChecksumThenHeadPentAndCounters)
		{
			Persistent state;
			state.header.isNewGame = false;
			state.header.playTime = 3600.5;
			state.header.deaths = 4;
			state.level = InternString("tg_twin");
			state.money = 120;
			state.questState.quests[InternString("tg_quest")].status = QuestState::Completed;
			ASSERT_TRUE(SaveAt(10.0, state));

			const Bytes file = ReadSave("savegame_000.dat");
			// The header chunk takes 48 bytes behind the nine of the file header, so "Pent" is
			// expected at offset 57 and the file must be longer than that.
			ASSERT_GT(file.size(), 9u + 48u);
			EXPECT_EQ(std::string(file.begin(), file.begin() + 5), std::string("QM2S\x01"));
			std::uint32_t stored = 0;
			std::memcpy(&stored, file.data() + 5, 4);
			EXPECT_EQ(stored, ZlibCrc(file, 9));
			const std::string text(file.begin(), file.end());
			EXPECT_EQ(text.find("Head"), 9u);
			EXPECT_EQ(text.find("Pent"), 9u + 48u);
			EXPECT_NE(text.find("ACHP"), std::string::npos);
			EXPECT_FALSE(Exists("savegame_000.dat.backup"));

			const SaveSlotSummary& summary = session_.GetSlotSummary(0);
			EXPECT_EQ(summary.state, SaveSlotState::Valid);
			EXPECT_EQ(summary.fileName, "savegame_000.dat");
			EXPECT_EQ(summary.header.playTime, 3600.5);

			Persistent loaded;
			ASSERT_TRUE(session_.LoadProfile(0, loaded));
			EXPECT_EQ(loaded.header.deaths, 4);
			EXPECT_EQ(loaded.level, state.level);
			EXPECT_EQ(loaded.money, 120);
			EXPECT_EQ(loaded.questState.quests[InternString("tg_quest")].status, QuestState::Completed);
			EXPECT_TRUE(Problems(log_).empty()) << testing::PrintToString(Problems(log_));
		}

		TEST_F(GameSessionTest, SavesAreAtLeastTwoSecondsApart)
		{
			struct Case
			{
				double time;
				bool written;
			};
			// The first request is refused although nothing has been saved yet. 10.0 is written;
			// 11.5 comes 1.5 seconds later and is refused; 12.0 is exactly two seconds after 10.0
			// and passes; 13.9 is 1.9 seconds after 12.0 and is refused. The refusal at 11.5 does
			// not restart the wait, or 12.0 would be refused too.
			const Case cases[] = {{1.5, false}, {10.0, true}, {11.5, false}, {12.0, true}, {13.9, false}};
			const Persistent state;
			for (const Case& c : cases)
			{
				// Counted before the call, because a refused request must add neither a notice nor
				// a log line.
				const std::size_t noticesBefore = notices_.size();
				const std::size_t linesBefore = log_.Lines().size();
				EXPECT_EQ(SaveAt(c.time, state), c.written) << c.time;
				EXPECT_EQ(notices_.size() - noticesBefore, c.written ? 1u : 0u) << c.time;
				if (!c.written)
				{
					EXPECT_EQ(log_.Lines().size(), linesBefore) << c.time;
				}
			}
			// The second save kept the first one's bytes.
			EXPECT_TRUE(Exists("savegame_000.dat.backup"));
			EXPECT_EQ(session_.GetLastSaveTime(), 12.0);
		}

		TEST_F(GameSessionTest, AFailedWriteReportsAndLetsTheNextRequestWriteAtOnce)
		{
			const Persistent state;
			ASSERT_TRUE(SaveAt(10.0, state));
			const Bytes first = ReadSave("savegame_000.dat");

			PlatformFiles::SetFileFunctionsForTesting({.write = &FailingWrite});
			const bool failed = SaveAt(20.0, state);
			// The normal functions go back in before anything is checked: a failing ASSERT leaves
			// the test at once and would keep the broken write installed for later tests.
			PlatformFiles::SetFileFunctionsForTesting({});
			EXPECT_FALSE(failed);
			EXPECT_TRUE(log_.Contains("ERROR: Failed to write save data to savegame_000.dat"));
			ASSERT_EQ(notices_.size(), 2u);
			notices_.back()->Update(0.0f);
			EXPECT_EQ(notices_.back()->GetShownKey(), "notification_saving_failed");
			EXPECT_EQ(ReadSave("savegame_000.dat"), first);
			EXPECT_FALSE(Exists("savegame_000.dat.backup"));
			EXPECT_EQ(session_.GetLastSaveTime(), 10.0);

			// Only 0.1 seconds after the failed try, but 10.1 after the last save that succeeded,
			// and the interval counts from that one.
			EXPECT_TRUE(SaveAt(20.1, state));
			notices_.back()->Update(0.0f);
			EXPECT_EQ(notices_.back()->GetShownKey(), "notification_saving");
			// This test creates no work queues, so the first Update already finds the outcome.
			// With queues, as in the next test, the main thread's queue has to be pumped first.
			EXPECT_TRUE(notices_.back()->timed);
			EXPECT_EQ(ReadSave("savegame_000.dat.backup"), first);
		}

		// Each save is one commit of the file handler: its notice takes the
		// commit's id and ends only when the commit's outcome is announced on
		// the main thread, at the pump after the write.
		TEST_F(GameSessionTest, ASaveNoticeEndsWithTheCommitAnnouncedOnTheMainThread)
		{
			struct Heard
			{
				std::int32_t id;
				bool success;
			};
			std::vector<Heard> heard;
			// Locals are destroyed in reverse order, so the queues go first, then this connection,
			// then the list its callback writes to.
			const EventConnection listening = FileHandler::FileCommitEvent.Connect(
				[&heard](std::int32_t id, bool success) { heard.push_back({id, success}); });
			WorkQueues::Create();
			// Takes the queues down on every way out, an ASSERT that returns early included. The
			// other tests here run without them.
			struct QueuesGone
			{
				~QueuesGone() { WorkQueues::Destroy(); }
			} queuesGone;
			PumpedWorkQueue& mainThread = *WorkQueues::GetMainThreadQueue();

			struct Case
			{
				const char* what;
				PlatformFiles::FileFunctions files;
				bool success;
				const char* shownAtTheEnd;
				float remaining;  // once the outcome is in
			};
			const Case cases[] = {
				{"a write that reaches the disk", {}, true, "notification_saving", 0.8f + 0.5f},
				{"a write onto a full disk", {.write = &FailingWrite}, false, "notification_saving_failed", 0.8f + 4.5f},
			};
			const Persistent state;
			double now = 10.0;
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				heard.clear();
				PlatformFiles::SetFileFunctionsForTesting(c.files);
				const bool saved = SaveAt(now, state);
				PlatformFiles::SetFileFunctionsForTesting({});
				// Well past the two-second interval, so the second case is not turned away before
				// it reaches the write.
				now += 10.0;
				EXPECT_EQ(saved, c.success);
				SaveNotification& notice = *notices_.back();

				// Written, and not heard yet: the notice keeps saving.
				EXPECT_TRUE(heard.empty());
				notice.Update(0.1f);
				// While the outcome is open the state holds the commit's id, which is greater than
				// Done and so cannot be taken for a finished notice.
				const std::optional<std::int32_t> commit = notice.GetState();
				ASSERT_TRUE(commit.has_value());
				EXPECT_GT(*commit, SaveNotification::Done);
				EXPECT_FALSE(notice.timed);
				EXPECT_EQ(notice.GetShownKey(), "notification_saving");

				mainThread.Pump();
				ASSERT_EQ(heard.size(), 1u);
				EXPECT_EQ(heard[0].id, *commit);
				EXPECT_EQ(heard[0].success, c.success);
				// This Update takes up the outcome and sets the remaining time in full, 1.3
				// seconds for success and 5.3 for failure; its own 0.1 seconds are not taken off.
				notice.Update(0.1f);
				EXPECT_TRUE(notice.timed);
				EXPECT_EQ(notice.GetShownKey(), c.shownAtTheEnd);
				EXPECT_FLOAT_EQ(notice.remainingTime, c.remaining);
				mainThread.Pump();
				EXPECT_EQ(heard.size(), 1u) << "announced once";
			}
			EXPECT_TRUE(log_.Contains("ERROR: Failed to commit files!"));
		}

		TEST_F(GameSessionTest, AWriteThatThrowsStillEndsItsNoticeAsFailed)
		{
			const Persistent state;
			PlatformFiles::SetFileFunctionsForTesting({.write = &ThrowingWrite});
			// The exception passes through Save to the caller, yet the notice has to be ended on
			// the way, or it would go on showing that it is saving.
			EXPECT_THROW(SaveAt(10.0, state), std::runtime_error);
			PlatformFiles::SetFileFunctionsForTesting({});
			ASSERT_EQ(notices_.size(), 1u);
			notices_.back()->Update(0.0f);
			EXPECT_EQ(notices_.back()->GetState(), SaveNotification::Failed);
			EXPECT_TRUE(notices_.back()->timed);
		}

		TEST_F(GameSessionTest, UnreadableFilesFailWithoutAMessageOfTheReader)
		{
			const Bytes sound = SaveFileOf(HeaderBody(5.0));
			Bytes changed = sound;
			ASSERT_GT(changed.size(), 9u) << "a body to change";
			// One flipped bit in the body leaves length, tag and version as they were, so only the
			// checksum can tell.
			changed.back() ^= 0x01;
			Bytes otherTag = sound;
			otherTag[3] = 'X';
			struct Case
			{
				const char* name;
				Bytes bytes;
				bool opens;
			};
			// Refused without a log line are files shorter than the nine-byte header, a wrong tag
			// and version 2. Version 0 opens as version 1 does, with the archive standing at the
			// first body byte.
			const Case cases[] = {
				{"empty", {}, false},
				{"tag only", {'Q', 'M', '2', 'S'}, false},
				{"tag and version", {'Q', 'M', '2', 'S', 0x01}, false},
				{"eight bytes", {'Q', 'M', '2', 'S', 0x01, 0, 0, 0}, false},
				{"other tag", otherTag, false},
				{"version 0", SaveFileOf(HeaderBody(5.0), 0), true},
				{"version 2", SaveFileOf(HeaderBody(5.0), 2), false},
			};
			for (const Case& c : cases)
			{
				WriteSave("probe.dat", c.bytes);
				std::shared_ptr<InputArchive> archive;
				const std::size_t linesBefore = log_.Lines().size();
				const bool opened = OpenSaveFile("probe.dat", archive);
				EXPECT_EQ(opened, c.opens) << c.name;
				EXPECT_EQ(log_.Lines().size(), linesBefore) << c.name;
				if (opened)
				{
					EXPECT_EQ(archive->GetPosition(), 9u) << c.name;
				}
			}

			WriteSave("probe.dat", changed);
			std::shared_ptr<InputArchive> archive;
			EXPECT_FALSE(OpenSaveFile("probe.dat", archive));
			std::uint32_t stored = 0;
			std::memcpy(&stored, changed.data() + 5, 4);
			EXPECT_TRUE(log_.Contains("ERROR: Bad checksum in probe.dat: calculated " + Hex(ZlibCrc(changed, 9)) +
				", expected " + Hex(stored)))
				<< testing::PrintToString(log_.Lines());
		}

		TEST_F(GameSessionTest, TheScanFindsEachSlotInItsFileOrItsBackup)
		{
			const Bytes sound = SaveFileOf(HeaderBody(75.0));
			// Has another play time than the sound file, so a summary showing 75 proves which of
			// the two was read.
			Bytes broken = SaveFileOf(HeaderBody(99.0));
			broken.back() ^= 0x40;
			// A file that exists but has no bytes. A null pointer in the table means no file: two
			// empty files make the slot Corrupt, two missing ones make it Empty.
			const Bytes none;
			struct Case
			{
				const char* name;
				const Bytes* primary;
				const Bytes* backup;
				SaveSlotState state;
				const char* fileName;
				bool warned;
				const char* insteadNote; // the WARNING that the backup was read, or null
			};
			const Case cases[] = {
				{"no files", nullptr, nullptr, SaveSlotState::Empty, "", false, nullptr},
				{"sound primary", &sound, nullptr, SaveSlotState::Valid, "savegame_001.dat", false, nullptr},
				{"bad primary, sound backup", &broken, &sound, SaveSlotState::Valid, "savegame_001.dat.backup", true,
					"WARNING: Could not read savegame_001.dat, read savegame_001.dat.backup instead"},
				{"bad primary, no backup", &broken, nullptr, SaveSlotState::Corrupt, "", true, nullptr},
				{"missing primary, sound backup", nullptr, &sound, SaveSlotState::Valid, "savegame_001.dat.backup",
					false, "WARNING: Missing savegame_001.dat, read savegame_001.dat.backup instead"},
				{"empty primary and backup", &none, &none, SaveSlotState::Corrupt, "", true, nullptr},
			};
			for (const Case& c : cases)
			{
				// Removes what the previous case planted. The log is cleared after this and the
				// writes, so the checks see the lines of the scan alone.
				session_.DeleteProfile(1);
				if (c.primary)
					WriteSave("savegame_001.dat", *c.primary);
				if (c.backup)
					WriteSave("savegame_001.dat.backup", *c.backup);
				log_.Sink().Clear();
				session_.ScanProfiles();

				const SaveSlotSummary& summary = session_.GetSlotSummary(1);
				EXPECT_EQ(summary.state, c.state) << c.name;
				EXPECT_EQ(summary.fileName, c.fileName) << c.name;
				EXPECT_EQ(summary.header.isNewGame, c.state == SaveSlotState::Empty) << c.name;
				EXPECT_EQ(summary.header.playTime, c.state == SaveSlotState::Valid ? 75.0 : 0.0) << c.name;
				EXPECT_EQ(log_.Contains("WARNING: Failed to open save file: savegame_001.dat"), c.warned) << c.name;
				EXPECT_EQ(log_.CountContaining(" instead"), c.insteadNote ? 1u : 0u) << c.name;
				if (c.insteadNote)
				{
					EXPECT_TRUE(log_.Contains(c.insteadNote)) << ::testing::PrintToString(log_.Lines());
				}
				EXPECT_EQ(!Problems(log_).empty(), c.warned || c.insteadNote) << c.name;
				// The empty file is unreadable too, but only the broken one is long enough to have
				// a checksum that fails.
				if (c.primary == &broken)
				{
					EXPECT_TRUE(log_.Contains("ERROR: Bad checksum in savegame_001.dat: calculated ")) << c.name;
				}
				EXPECT_EQ(session_.GetSlotSummary(0).state, SaveSlotState::Empty) << c.name;
			}
			EXPECT_TRUE(session_.AreProfilesScanned());
		}

		TEST_F(GameSessionTest, TheStoredCurrentProfileIsClampedAndWrittenBack)
		{
			struct Case
			{
				std::int32_t stored;
				std::int32_t current;
			};
			// The slots run from 0 to 2, so 7 becomes 2 and -3 becomes 0, while values in range
			// stay. The setting itself is corrected along with the session's value.
			for (const Case& c : {Case{7, 2}, Case{-3, 0}, Case{1, 1}, Case{2, 2}})
			{
				settings_.Set("Session.CurrentProfile", Variant(c.stored));
				session_.ScanProfiles();
				EXPECT_EQ(session_.GetCurrentProfile(), c.current) << c.stored;
				EXPECT_EQ(settings_.GetInt("Session.CurrentProfile"), c.current) << c.stored;
			}
		}

		TEST_F(GameSessionTest, DeletingAProfileRemovesBothFilesAndResetsTheSlot)
		{
			Persistent state;
			state.header.isNewGame = false;
			state.header.playTime = 30.0;
			ASSERT_TRUE(SaveAt(10.0, state, 2));
			// Exactly two seconds after the first save, so it is written and turns that one into
			// the backup; the delete then has two files to remove.
			ASSERT_TRUE(SaveAt(12.0, state, 2));
			ASSERT_TRUE(Exists("savegame_002.dat.backup"));

			session_.DeleteProfile(2);
			EXPECT_FALSE(Exists("savegame_002.dat"));
			EXPECT_FALSE(Exists("savegame_002.dat.backup"));
			const SaveSlotSummary& summary = session_.GetSlotSummary(2);
			EXPECT_EQ(summary.state, SaveSlotState::Empty);
			EXPECT_TRUE(summary.header.isNewGame);
			EXPECT_EQ(summary.header.playTime, 0.0);
			EXPECT_EQ(summary.fileName, "");
			// Deleting what is not there is silent.
			session_.DeleteProfile(2);
			EXPECT_TRUE(Problems(log_).empty());
		}

		TEST_F(GameSessionTest, ASaveOverABrokenFileKeepsTheReadableBackup)
		{
			const Bytes sound = SaveFileOf(HeaderBody(75.0));
			Bytes broken = sound;
			broken.back() ^= 0x01;
			WriteSave("savegame_000.dat", broken);
			WriteSave("savegame_000.dat.backup", sound);
			// The scan settles on the backup as the slot's file. The next save must then leave
			// that backup alone: moving the broken primary over it, as an ordinary second save
			// would, destroys the only readable copy.
			session_.ScanProfiles();
			ASSERT_EQ(session_.GetSlotSummary(0).fileName, "savegame_000.dat.backup");

			Persistent state;
			state.header.playTime = 80.0;
			ASSERT_TRUE(SaveAt(10.0, state));
			EXPECT_EQ(ReadSave("savegame_000.dat.backup"), sound);
			EXPECT_EQ(session_.GetSlotSummary(0).fileName, "savegame_000.dat");
			std::shared_ptr<InputArchive> archive;
			EXPECT_TRUE(OpenSaveFile("savegame_000.dat", archive));
		}

		TEST_F(GameSessionTest, ProfileLoadsReportWhatWentWrong)
		{
			WriteSave("savegame_000.dat", SaveFileOf(HeaderBody(5.0)));
			session_.ScanProfiles();
			Persistent state;
			EXPECT_FALSE(session_.LoadProfile(0, state));
			EXPECT_TRUE(log_.Contains("ERROR: Corrupt or no profile data found in save file: savegame_000.dat ("))
				<< testing::PrintToString(log_.Lines());

			// Removed without a new scan, so the load meets a slot whose file has gone since the
			// session last looked.
			fs::remove(SavePath("savegame_000.dat"));
			EXPECT_FALSE(session_.LoadProfile(0, state));
			EXPECT_TRUE(log_.Contains("ERROR: Failed to open save file: savegame_000.dat"));
		}

		TEST(FormatPlayTimeTest, WholeSecondsAsHoursMinutesSeconds)
		{
			struct Case
			{
				double seconds;
				const char* text;
			};
			// Seconds are cut, not rounded, so 59.99 gives 59. 3725.9 is one hour (3600), two
			// minutes (120) and 5.9 seconds, shown as 05. Hours may take more than two digits:
			// 360000 / 3600 is 100.
			for (const Case& c : {Case{0.0, "00:00:00"}, Case{59.99, "00:00:59"}, Case{3725.9, "01:02:05"},
					 Case{360000.0, "100:00:00"}})
				EXPECT_EQ(FormatPlayTime(c.seconds), c.text) << c.seconds;
			SaveSlotSummary summary;
			summary.header.playTime = 3725.9;
			EXPECT_EQ(summary.GetPlayTimeText(), "01:02:05");
		}
	}
}
