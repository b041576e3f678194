/*
 * Runs the POSIX file layer against real files in a temporary folder: reads from a bundle and a
 * save folder, and writes that pass through a temporary file and a rename. The fixture mounts both
 * roots before a test starts; the tests then compare return values, what lies on disk and the
 * logged lines. Failures that a healthy disk does not give come from swapping single system calls
 * through PlatformFiles::SetFileFunctionsForTesting. That table stays in force until it is set
 * again, so a test has to put the defaults back before it ends. The last test kills forked writers
 * at random moments and looks at what remains under the name.
 */
#include "Posix/Engine/FileHandler.h"

#include "Common/Thread/WorkQueues.h"
#include "Posix/Engine/FileCommitEvent.h"
#include "Posix/Engine/PlatformFiles.h"

#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;
		using FileHandler::RootPath;

		// The length comes from the caller, as ReadFile returns it apart from the bytes. Building
		// from pointer and length keeps zero bytes inside the content.
		std::string ToString(const SharedByteArray& bytes, int size)
		{
			return std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(size));
		}

		// Paths are relative to the save folder that the fixture mounted.
		bool Write(const std::string& path, const std::string& content, std::uint32_t flags)
		{
			return FileHandler::WriteFile(path, content.size(), content.data(), flags);
		}

		// A bundle and a save folder of their own for every test.
		class FileHandlerTest : public ::testing::Test
		{
		protected:
			void SetUp() override { Remount(); }

			// Tests that put files into the bundle call this once more before they read them;
			// files in the save folder are used without it.
			void Remount() { FileHandler::Initialize(root_.String() + "/Bundle", SaveFolder()); }

			std::string SaveFolder() const { return root_.String() + "/Save"; }
			std::string SavePath(const std::string& relative) const { return SaveFolder() + "/" + relative; }
			bool SaveFileExists(const std::string& relative) const { return fs::exists(SavePath(relative)); }
			std::string ReadSave(const std::string& relative) const { return root_.Read("Save/" + relative); }

			// Declared before the folder, so it is built first and destroyed last.
			test::LogCapture log_;
			test::TempFolder root_;
		};

		TEST_F(FileHandlerTest, BundleLookupsAreExactAndCaseSensitive)
		{
			root_.Write("Bundle/Definitions/x.xml", "<x/>");
			Remount();
			SharedByteArray bytes;
			ASSERT_EQ(FileHandler::ReadFile("Definitions/x.xml", bytes, RootPath::Bundle, true), 4);
			EXPECT_EQ(ToString(bytes, 4), "<x/>");
			EXPECT_TRUE(FileHandler::FileExists(RootPath::Bundle, "Definitions/x.xml"));
			// Each spelling departs from the stored name in one respect, and the last names the
			// folder itself. Opening a path directly would accept the doubled slash and the
			// leading "./", so a miss here shows that the name is matched as text.
			for (const char* path :
				{"definitions/x.xml", "Definitions/X.xml", "Definitions\\x.xml", "Definitions//x.xml",
					"/Definitions/x.xml", "./Definitions/x.xml", "Definitions/x.xml ", "Definitions"})
			{
				EXPECT_EQ(FileHandler::ReadFile(path, bytes, RootPath::Bundle, false), 0) << path;
				EXPECT_FALSE(FileHandler::FileExists(RootPath::Bundle, path)) << path;
			}
			// A miss on an optional file must leave no error behind, since callers may probe for
			// files this way.
			EXPECT_FALSE(log_.Contains("ERROR") || log_.Contains("FATAL")) << ::testing::PrintToString(log_.Lines());
		}

		TEST_F(FileHandlerTest, RequiredFileThatIsMissingIsFatal)
		{
			SharedByteArray bytes;
			EXPECT_EQ(FileHandler::ReadFile("nope.txt", bytes, RootPath::Bundle, false), 0);
			EXPECT_EQ(FileHandler::ReadFile("nope.txt", bytes, RootPath::SaveData, false), 0);
			// Has to come before the required reads below, which do log the name.
			EXPECT_FALSE(log_.Contains("nope.txt"));

			EXPECT_THROW(FileHandler::ReadFile("nope.txt", bytes, RootPath::Bundle, true), FatalError);
			EXPECT_TRUE(log_.Contains("FATAL: File missing in bundle: nope.txt\n"));
			EXPECT_THROW(FileHandler::ReadFile("nope.txt", bytes, RootPath::SaveData, true), FatalError);
			EXPECT_TRUE(log_.Contains("FATAL: Could not open file: " + SavePath("nope.txt") + "\n"));
			// A folder opens on this platform but holds nothing to read.
			fs::create_directories(SavePath("folder"));
			EXPECT_THROW(FileHandler::ReadFile("folder", bytes, RootPath::SaveData, true), FatalError);
		}

		// A carriage return and a line feed next to each other make one break in either order,
		// while two of the same kind make two. So "a\r\rb" gives "a", "" and "b". In "a\n\n" the
		// first break ends "a", the second ends an empty line, and the empty rest after it is
		// dropped.
		TEST_F(FileHandlerTest, TextLinesEndAtEitherBreakAndDropOneEmptyLastLine)
		{
			struct Case
			{
				const char* text;
				std::vector<std::string> lines;
			};
			const Case cases[] = {
				{"a\r\nb\n", {"a", "b"}},
				{"a\n\n", {"a", ""}},
				{"a\n\rb", {"a", "b"}},
				{"a\r\rb", {"a", "", "b"}},
				{"a\rb\r\n", {"a", "b"}},
				{"a", {"a"}},
				{"\n", {""}},
				{"\r\n\r\n", {"", ""}},
			};
			for (const Case& c : cases)
			{
				root_.Write("Save/lines.txt", c.text);
				// The old entry shows that a successful read replaces the lines and does not
				// append to them.
				std::vector<std::string> lines{"previous"};
				// The result counts the bytes of the file, breaks included: 5 for "a\r\nb\n",
				// though it holds two lines.
				EXPECT_EQ(ReadTextFileLines("lines.txt", lines, RootPath::SaveData, true),
					static_cast<int>(std::string(c.text).size()));
				EXPECT_EQ(lines, c.lines) << ::testing::PrintToString(std::string(c.text));
			}
			// An empty file reads as nothing, like a missing one: the lines stay.
			root_.Write("Save/empty.txt", "");
			std::vector<std::string> lines{"previous"};
			EXPECT_EQ(ReadTextFileLines("empty.txt", lines, RootPath::SaveData, true), 0);
			EXPECT_EQ(ReadTextFileLines("missing.txt", lines, RootPath::SaveData, false), 0);
			EXPECT_EQ(lines, std::vector<std::string>{"previous"});
		}

		TEST_F(FileHandlerTest, TextFileHoldsExactlyTheBytes)
		{
			// The explicit length of 5 is needed because a plain literal would end at the zero
			// byte.
			root_.Write("Bundle/fonts.txt", std::string("a\0b\r\n", 5));
			root_.Write("Bundle/empty.txt", "");
			Remount();
			std::string text = "previous";
			EXPECT_EQ(ReadTextFile("fonts.txt", text), 5);
			EXPECT_EQ(text, std::string("a\0b\r\n", 5));
			EXPECT_EQ(ReadTextFile("empty.txt", text), 0);
			EXPECT_EQ(ReadTextFile("missing.txt", text), 0);
			// Neither the empty nor the missing file touched the text from the first read.
			EXPECT_EQ(text, std::string("a\0b\r\n", 5));
		}

		TEST(FileHandlerTimeTest, DateAndTimeArePaddedToTwoDigits)
		{
			struct Case
			{
				int year, month, day, hour, minute, second;
				const char* date;
				const char* time;
			};
			const Case cases[] = {
				{2017, 3, 5, 7, 4, 9, "2017-03-05", "07:04:09"},
				{2017, 11, 25, 23, 59, 58, "2017-11-25", "23:59:58"},
				{2000, 1, 1, 0, 0, 0, "2000-01-01", "00:00:00"},
			};
			for (const Case& c : cases)
			{
				std::tm local{};
				// std::tm counts years from 1900 and months from 0, so March 2017 becomes 117 and
				// 2.
				local.tm_year = c.year - 1900;
				local.tm_mon = c.month - 1;
				local.tm_mday = c.day;
				local.tm_hour = c.hour;
				local.tm_min = c.minute;
				local.tm_sec = c.second;
				// A negative value makes mktime work out itself whether daylight saving applies.
				// The fields are read as local time, so the expected texts hold in whatever time
				// zone the test runs, as long as the formatting is local too.
				local.tm_isdst = -1;
				const std::time_t seconds = std::mktime(&local);
				// 100-nanosecond intervals since 1601.
				const FileTime time = (static_cast<FileTime>(seconds) + 11644473600ull) * 10000000ull + 1234567;
				EXPECT_EQ(FileHandler::FormatDate(time), c.date);
				EXPECT_EQ(FileHandler::FormatTime(time), c.time);
			}
		}

		TEST_F(FileHandlerTest, SaveFolderSearchListsEverythingOfOneFolder)
		{
			root_.Write("Save/Slots/b.sav", "b");
			root_.Write("Save/Slots/a.sav", "a");
			root_.Write("Save/Slots/a.txt", "t");
			root_.Write("Save/Slots/Sub/c.sav", "c");
			struct Case
			{
				const char* folder;
				const char* pattern;
				std::vector<std::string> expected;
			};
			// Results carry the folder as a prefix and come in byte order, which puts "Sub" before
			// "a.sav". A star also matches the dot entries and the subfolder, but c.sav inside Sub
			// is not listed. A trailing slash on the folder is not doubled, an empty folder
			// searches the save folder itself without a prefix, and a missing folder gives 0.
			const Case cases[] = {
				{"Slots", "*", {"Slots/.", "Slots/..", "Slots/Sub", "Slots/a.sav", "Slots/a.txt", "Slots/b.sav"}},
				{"Slots/", "*.sav", {"Slots/a.sav", "Slots/b.sav"}},
				{"Slots", "?.txt", {"Slots/a.txt"}},
				{"", "Slots", {"Slots"}},
				{"Missing", "*", {}},
			};
			for (const Case& c : cases)
			{
				std::vector<std::string> found;
				EXPECT_EQ(FileHandler::FindFiles(RootPath::SaveData, found, c.folder, c.pattern, true),
					static_cast<int>(c.expected.size()));
				EXPECT_EQ(found, c.expected) << c.folder << " " << c.pattern;
			}
			EXPECT_TRUE(FileHandler::FileExists(RootPath::SaveData, "Slots/a.sav"));
			// The search lists this folder, yet FileExists answers for files only.
			EXPECT_FALSE(FileHandler::FileExists(RootPath::SaveData, "Slots/Sub"));
			EXPECT_FALSE(FileHandler::FileExists(RootPath::SaveData, "Slots/none.sav"));
		}

		TEST_F(FileHandlerTest, CreatingFoldersFailsOnAFileInTheWay)
		{
			EXPECT_TRUE(FileHandler::EnsureDirectory("a/b/c", RootPath::SaveData));
			EXPECT_TRUE(fs::is_directory(SavePath("a/b/c")));
			// A folder that is already there counts as success, with or without the trailing
			// slash.
			EXPECT_TRUE(FileHandler::EnsureDirectory("a/b/c/", RootPath::SaveData));
			root_.Write("Save/file", "x");
			// A file blocks the path both as its last part and as a parent of it.
			EXPECT_FALSE(FileHandler::EnsureDirectory("file", RootPath::SaveData));
			EXPECT_FALSE(FileHandler::EnsureDirectory("file/below", RootPath::SaveData));
			EXPECT_TRUE(FileHandler::DeleteFile("file", RootPath::SaveData));
			// The second deletion finds nothing, which is reported as failure.
			EXPECT_FALSE(FileHandler::DeleteFile("file", RootPath::SaveData));
		}

		TEST(FileHandlerSetupTest, SaveFolderLiesInTheDocumentsFolder)
		{
			test::LogCapture log;
			test::TempFolder root;
			// Puts both variables back when the test is left, also when it ends early, so later
			// tests see the environment the process started with.
			struct Environment
			{
				// An optional tells an unset variable from an empty one, so that an unset one is
				// removed again. The values are copied because later setenv calls may invalidate
				// what getenv returned.
				std::optional<std::string> documents, home;
				Environment()
				{
					if (const char* value = std::getenv("XDG_DOCUMENTS_DIR"))
						documents = value;
					if (const char* value = std::getenv("HOME"))
						home = value;
				}
				~Environment()
				{
					Restore("XDG_DOCUMENTS_DIR", documents);
					Restore("HOME", home);
				}
				static void Restore(const char* name, const std::optional<std::string>& value)
				{
					if (value)
						setenv(name, value->c_str(), 1);
					else
						unsetenv(name);
				}
			} environment;

			setenv("XDG_DOCUMENTS_DIR", (root.String() + "/Docs").c_str(), 1);
			setenv("HOME", (root.String() + "/Home").c_str(), 1);
			// With both variables set, XDG_DOCUMENTS_DIR wins over HOME.
			EXPECT_EQ(FileHandler::GetSaveDataFolder("Some Title"), root.String() + "/Docs/My Games/Some Title");
			EXPECT_TRUE(fs::is_directory(root.Path() / "Docs"));

			// Without the variable the folder falls back to Documents below HOME.
			unsetenv("XDG_DOCUMENTS_DIR");
			const std::string save = FileHandler::GetSaveDataFolder("Some Title");
			EXPECT_EQ(save, root.String() + "/Home/Documents/My Games/Some Title");
			// Initialize creates the save folder with its missing parents and logs where it is.
			FileHandler::Initialize(root.String() + "/Bundle", save);
			EXPECT_TRUE(fs::is_directory(save));
			EXPECT_TRUE(log.Contains("INFO: Save data folder: " + save + "\n"));

			// With neither variable there is no place left to derive the folder from, and the
			// message carries ENOENT.
			unsetenv("HOME");
			EXPECT_THROW(FileHandler::GetSaveDataFolder("Some Title"), FatalError);
			EXPECT_TRUE(log.Contains("FATAL: Could not get My Documents folder, error code: " + std::to_string(ENOENT)));

			root.Write("Blocked", "a file where the folder should go");
			EXPECT_THROW(FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Blocked/Save"), FatalError);
			EXPECT_TRUE(log.Contains("FATAL: Failed to find/create save data folder:\n\n" + root.String() + "/Blocked/Save"));
		}

		TEST_F(FileHandlerTest, NewFileAppearsUnderItsNameWithNothingBeside)
		{
			// Mounting has already logged the save folder, and the check below compares the whole
			// log.
			log_.Sink().Clear();
			ASSERT_TRUE(Write("slot.sav", "first", FileHandler::WriteKeepBackup));
			EXPECT_EQ(ReadSave("slot.sav"), "first");
			EXPECT_FALSE(SaveFileExists("slot.sav.temp"));
			EXPECT_FALSE(SaveFileExists("slot.sav.backup"));
			// For a new file the log names the final path; the temporary name appears there only
			// for a replacement.
			EXPECT_EQ(log_.Lines(), std::vector<std::string>{"INFO: Succesfully written file: " + SavePath("slot.sav") + "\n"});
		}

		TEST_F(FileHandlerTest, ReplacingKeepsTheBackupOnlyWhenAsked)
		{
			ASSERT_TRUE(Write("slot.sav", "one", FileHandler::WriteKeepBackup));
			ASSERT_TRUE(Write("slot.sav", "two", FileHandler::WriteKeepBackup));
			EXPECT_EQ(ReadSave("slot.sav"), "two");
			EXPECT_EQ(ReadSave("slot.sav.backup"), "one");
			EXPECT_FALSE(SaveFileExists("slot.sav.temp"));
			// A replacement logs two steps: the write under the temporary name, then the swap into
			// place.
			EXPECT_TRUE(log_.Contains("INFO: Succesfully written file: " + SavePath("slot.sav.temp") + "\n"));
			EXPECT_TRUE(log_.Contains("INFO: Successfully replaced file " + SavePath("slot.sav") + "\n"));
			// One generation: the older backup gives way.
			ASSERT_TRUE(Write("slot.sav", "three", FileHandler::WriteKeepBackup));
			EXPECT_EQ(ReadSave("slot.sav"), "three");
			EXPECT_EQ(ReadSave("slot.sav.backup"), "two");

			ASSERT_TRUE(Write("settings.xml", "old", FileHandler::WriteWithoutBackup));
			// The second write is the one that matters: only a replacement could leave a backup.
			ASSERT_TRUE(Write("settings.xml", "new", FileHandler::WriteWithoutBackup));
			EXPECT_EQ(ReadSave("settings.xml"), "new");
			EXPECT_FALSE(SaveFileExists("settings.xml.backup"));
			EXPECT_FALSE(SaveFileExists("settings.xml.temp"));
			EXPECT_FALSE(log_.Contains("WARNING"));
		}

		TEST_F(FileHandlerTest, WritingCreatesTheMissingFolders)
		{
			ASSERT_TRUE(Write("a/b/c.dat", "deep", FileHandler::WriteWithoutBackup));
			EXPECT_EQ(ReadSave("a/b/c.dat"), "deep");
			// A write takes the backslash as a folder separator, whereas the bundle lookup refuses
			// it.
			ASSERT_TRUE(Write("a\\d.dat", "backslash", FileHandler::WriteWithoutBackup));
			EXPECT_EQ(ReadSave("a/d.dat"), "backslash");
			SharedByteArray bytes;
			ASSERT_EQ(FileHandler::ReadFile("a/b/c.dat", bytes, RootPath::SaveData, true), 4);

			root_.Write("Save/blocker", "a file where the folder should go");
			EXPECT_FALSE(Write("blocker/x.dat", "x", FileHandler::WriteWithoutBackup));
			EXPECT_TRUE(log_.Contains("ERROR: EnsureDirectory failed for: blocker/x.dat\n"));
		}

		// Stand-ins for the system calls, as a read-only folder, a full disk and a
		// failing device make them behave.
		int ReadOnlyFolderOpen(const char*, int, mode_t)
		{
			errno = EACCES;
			return -1;
		}

		// A disk of a few kilobytes holding the save folder: a write takes what
		// room the files in the folder leave.
		std::string diskFolder;
		std::uintmax_t diskCapacity = 0;
		// With 10000 of 64000 bytes used, a write of 60000 finds room for 54000 and returns that
		// short count as a success. The caller's next attempt finds no room and gets ENOSPC.
		ssize_t SmallDiskWrite(int descriptor, const void* data, std::size_t count)
		{
			std::uintmax_t used = 0;
			// Measured anew at each call, so the bytes already in the unfinished temporary file
			// count as used.
			for (const fs::directory_entry& entry : fs::recursive_directory_iterator(diskFolder))
				if (entry.is_regular_file())
					used += entry.file_size();
			// The comparison keeps the unsigned difference from wrapping to a huge number when
			// more is used than the disk holds.
			const std::size_t room = used < diskCapacity ? static_cast<std::size_t>(diskCapacity - used) : 0;
			if (room == 0)
			{
				errno = ENOSPC;
				return -1;
			}
			return ::write(descriptor, data, std::min(count, room));
		}

		std::atomic<int> writeCalls{0};
		// Returns 0 without setting errno. A loop that simply retried until all bytes were taken
		// would never end.
		ssize_t WriteTakingNothing(int, const void*, std::size_t)
		{
			++writeCalls;
			return 0;
		}
		// Takes 500 of 1000 bytes on the first call and none afterwards. It depends on the counter
		// being set to 0 before each write under test.
		ssize_t WriteTakingHalfThenNothing(int descriptor, const void* data, std::size_t count)
		{
			return ++writeCalls == 1 ? ::write(descriptor, data, count / 2) : 0;
		}
		int FailingSync(int)
		{
			errno = EIO;
			return -1;
		}
		// The descriptor is closed all the same, as the system does when close
		// reports a late write error.
		int FailingClose(int descriptor)
		{
			::close(descriptor);
			// Set after the real close, which might change errno itself.
			errno = EIO;
			return -1;
		}

		// Installs the replaced calls for one scope and puts the defaults back on leaving it, also
		// when an ASSERT returns early. Members not named in the table keep their defaults, so a
		// test swaps just the call it wants to fail.
		struct FileFunctionsGuard
		{
			explicit FileFunctionsGuard(const PlatformFiles::FileFunctions& functions)
			{
				PlatformFiles::SetFileFunctionsForTesting(functions);
			}
			~FileFunctionsGuard() { PlatformFiles::SetFileFunctionsForTesting({}); }
		};

		TEST_F(FileHandlerTest, UnwritableFolderFailsAndKeepsWhatWasThere)
		{
			// Written before the guard exists, since the replaced open would refuse this file too.
			ASSERT_TRUE(Write("kept.sav", "previous", FileHandler::WriteKeepBackup));
			log_.Sink().Clear();
			const FileFunctionsGuard guard({.open = &ReadOnlyFolderOpen});
			const std::string code = std::to_string(EACCES);

			for (const char* name : {"new.sav", "kept.sav"})
			{
				log_.Sink().Clear();
				EXPECT_FALSE(Write(name, "replacement", FileHandler::WriteKeepBackup));
				// The temporary file is what gets created first for a new name as well as for an
				// existing one, so both messages end in .temp.
				EXPECT_EQ(log_.Lines(), std::vector<std::string>{"ERROR: Create file " + SavePath(name) +
																  ".temp failed, error: " + code + "\n"});
			}
			EXPECT_FALSE(SaveFileExists("new.sav"));
			EXPECT_EQ(ReadSave("kept.sav"), "previous");
			// The failure comes before the old file is touched, so no backup may have been made of
			// it.
			EXPECT_FALSE(SaveFileExists("kept.sav.backup"));
		}

		TEST_F(FileHandlerTest, FullDiskLosesNothingAndLeavesRoomForTheNextSave)
		{
			const std::string previous(10000, 'p');
			ASSERT_TRUE(Write("kept.sav", previous, FileHandler::WriteKeepBackup));
			diskFolder = SaveFolder();
			// The old file takes 10000 bytes, which leaves 54000. The large content of 60000 does
			// not fit, the later one of 50000 does.
			diskCapacity = 64000;
			const FileFunctionsGuard guard({.write = &SmallDiskWrite});
			const std::string code = std::to_string(ENOSPC);
			const std::string large(60000, 'n');

			log_.Sink().Clear();
			EXPECT_FALSE(Write("kept.sav", large, FileHandler::WriteKeepBackup));
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"ERROR: Failed to write 60000 bytes to file " +
				SavePath("kept.sav.temp") + ", error: " + code + ", wrote: 54000\n"});
			// Compared inside EXPECT_TRUE so that a failure does not print thousands of
			// characters.
			EXPECT_TRUE(ReadSave("kept.sav") == previous);
			EXPECT_FALSE(SaveFileExists("kept.sav.temp")) << "its bytes would fill the disk for every other save";
			EXPECT_FALSE(SaveFileExists("kept.sav.backup"));

			log_.Sink().Clear();
			EXPECT_FALSE(Write("new.sav", large, FileHandler::WriteKeepBackup));
			// The same 54000 bytes as before show that the first temporary file is gone. Had it
			// stayed, the disk would be full and this count would be 0.
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"ERROR: Failed to write 60000 bytes to file " +
				SavePath("new.sav") + ", error: " + code + ", wrote: 54000\n"});
			EXPECT_FALSE(SaveFileExists("new.sav")) << "a cut-short file passes for a whole one";
			EXPECT_FALSE(SaveFileExists("new.sav.temp"));

			// What the failed saves took is free again.
			const std::string other(50000, 'o');
			// 10000 and 50000 make 60000 bytes, which fits only if both failed attempts left
			// nothing.
			EXPECT_TRUE(Write("other.sav", other, FileHandler::WriteKeepBackup));
			EXPECT_TRUE(ReadSave("other.sav") == other);
			EXPECT_TRUE(ReadSave("kept.sav") == previous);
		}

		// Whatever step of the file layer fails, the write says so, keeps the old
		// file and leaves no temporary file, and it never waits on a write that
		// takes nothing.
		TEST_F(FileHandlerTest, EveryFailureOfTheFileLayerFailsTheWriteAndKeepsTheOldFile)
		{
			struct Case
			{
				const char* what;
				PlatformFiles::FileFunctions functions;
				int error;
				std::size_t wrote;  // of the 1000 bytes
			};
			const Case cases[] = {
				{"write takes nothing", {.write = &WriteTakingNothing}, ENOSPC, 0},
				{"write takes half, then nothing", {.write = &WriteTakingHalfThenNothing}, ENOSPC, 500},
				{"flush to the disk fails", {.sync = &FailingSync}, EIO, 1000},
				{"close fails", {.close = &FailingClose}, EIO, 1000},
			};
			const std::string data(1000, 'n');
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				ASSERT_TRUE(Write("kept.sav", "previous", FileHandler::WriteKeepBackup));
				// From the second case on, the write above replaces an existing file and leaves a
				// backup, which would upset the check for one below. Removing a file that is
				// absent is no error.
				fs::remove(SavePath("kept.sav.backup"));
				fs::remove(SavePath("new.sav"));
				// Lives for one case only, so the preparing write of the next case runs on the
				// real calls.
				const FileFunctionsGuard guard(c.functions);
				for (const std::string& name : {std::string("kept.sav"), std::string("new.sav")})
				{
					log_.Sink().Clear();
					writeCalls = 0;
					EXPECT_FALSE(Write(name, data, FileHandler::WriteKeepBackup));
					// Two calls are enough to meet a write that takes nothing, even after a half
					// one; more would mean retrying without progress.
					EXPECT_LE(writeCalls.load(), 2);
					// The error names the temporary file for a replacement but the final path for
					// a new file, though neither leaves a .temp behind.
					const std::string written = name == "kept.sav" ? SavePath("kept.sav.temp") : SavePath(name);
					EXPECT_EQ(log_.Problems(), std::vector<std::string>{"ERROR: Failed to write 1000 bytes to file " +
						written + ", error: " + std::to_string(c.error) + ", wrote: " + std::to_string(c.wrote) + "\n"});
					EXPECT_FALSE(SaveFileExists(name + ".temp"));
					EXPECT_FALSE(SaveFileExists(name + ".backup"));
					EXPECT_FALSE(log_.Contains("INFO"));
				}
				EXPECT_EQ(ReadSave("kept.sav"), "previous");
				EXPECT_FALSE(SaveFileExists("new.sav"));
			}
		}

		// A commit made on any thread is announced once, with its own id and
		// its outcome, on the thread that pumps the main-thread queue; one
		// whose write throws is announced as failed.
		TEST_F(FileHandlerTest, EveryCommitIsAnnouncedOnceOnTheMainThread)
		{
			struct Heard
			{
				std::int32_t id;
				bool success;
				std::thread::id thread;
			};
			// Declared before the connection and the queues, so it outlives both and the callback
			// never writes to a destroyed vector.
			std::vector<Heard> heard;
			const EventConnection listening =
				FileHandler::FileCommitEvent.Connect([&heard](std::int32_t id, bool success) {
					heard.push_back({id, success, std::this_thread::get_id()});
				});
			WorkQueues::Create();
			// Destroys the queues however the test ends, and before the connection and the vector
			// declared above it.
			struct QueuesGone
			{
				~QueuesGone() { WorkQueues::Destroy(); }
			} queuesGone;

			// A folder in the place of the file fails its commit.
			root_.Write("Save/blocked.sav/inside", "x");
			std::vector<FileHandler::Commit> commits;
			std::thread writer([&commits] {
				for (const char* name : {"one.sav", "blocked.sav", "two.sav"})
					commits.push_back(FileHandler::CommitFile(name, 4, "data", FileHandler::WriteKeepBackup));
			});
			// After the join this thread may read the commits without a lock.
			writer.join();
			EXPECT_TRUE(heard.empty()) << "heard only at the pump";
			const PlatformFiles::FileFunctions throwing{
				.write = [](int, const void*, std::size_t) -> ssize_t { throw std::runtime_error("disk gone"); }};
			// Set by hand, as the defaults have to be back before the test ends; EXPECT_THROW
			// catches the exception, so the reset below is reached.
			PlatformFiles::SetFileFunctionsForTesting(throwing);
			// The exception also reaches the caller, so this commit returns no id. That is why
			// four announcements stand against three commits.
			EXPECT_THROW(FileHandler::CommitFile("three.sav", 4, "data", FileHandler::WriteKeepBackup),
				std::runtime_error);
			PlatformFiles::SetFileFunctionsForTesting({});
			WorkQueues::GetMainThreadQueue()->Pump();

			// The sizes are asserted because the loop below indexes the outcomes and the commits
			// by position.
			ASSERT_EQ(commits.size(), 3u);
			ASSERT_EQ(heard.size(), 4u);
			// In order of committing: one.sav, blocked.sav, two.sav and the throwing three.sav.
			const bool outcomes[] = {true, false, true, false};
			for (std::size_t i = 0; i < heard.size(); ++i)
			{
				EXPECT_EQ(heard[i].success, outcomes[i]) << i;
				EXPECT_EQ(heard[i].thread, std::this_thread::get_id()) << i;
				EXPECT_GT(heard[i].id, 1) << "0 and 1 are a writer's own outcomes";
				if (i < commits.size())
				{
					EXPECT_EQ(heard[i].id, commits[i].id) << i;
					EXPECT_EQ(commits[i].success, outcomes[i]) << i;
				}
				if (i > 0)
				{
					EXPECT_NE(heard[i].id, heard[i - 1].id) << i;
				}
			}
			EXPECT_EQ(ReadSave("one.sav"), "data");
			// A second pump must bring nothing new, which shows that no announcement was queued
			// twice.
			WorkQueues::GetMainThreadQueue()->Pump();
			EXPECT_EQ(heard.size(), 4u);
		}

		TEST_F(FileHandlerTest, FailedReplaceRemovesTheTemporaryFile)
		{
			// A folder in the place of the file cannot be replaced by one.
			root_.Write("Save/slot.sav/inside", "x");
			EXPECT_FALSE(Write("slot.sav", "data", FileHandler::WriteWithoutBackup));
			// The data was written in full and only the rename failed, with the code rename gives
			// for a file put over a folder.
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"ERROR: Failed to replace file " + SavePath("slot.sav") +
				", error: " + std::to_string(EISDIR) + "\n"});
			EXPECT_FALSE(SaveFileExists("slot.sav.temp"));
			EXPECT_EQ(ReadSave("slot.sav/inside"), "x");
		}

		// Writes in pieces with pauses between, so that a kill at a random moment
		// lands anywhere from the creation of the temporary file to the rename.
		ssize_t SlowWrite(int descriptor, const void* data, std::size_t count)
		{
			std::this_thread::sleep_for(std::chrono::microseconds(150));
			// At most 64 KiB a call, so 1 MiB takes at least 16 calls and 2.4 milliseconds of
			// pauses.
			return ::write(descriptor, data, std::min<std::size_t>(count, 64 * 1024));
		}

		// A process killed at any moment of a write leaves under the name what was
		// there before (nothing, for a new file) or the new content whole, never a
		// part: for a first write as for a replacement, with a backup or without.
		// Each run takes other sizes and moments; --gtest_repeat runs it longer.
		TEST_F(FileHandlerTest, KilledWriterLeavesOldOrNewContentWhole)
		{
			const unsigned seed = std::random_device()();
			std::mt19937 random(seed);
			// Gives 0 to n - 1; n must not be 0.
			auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
			// Between 0 bytes and 1 MiB of one letter, with the next letter as the last byte to
			// mark the end. Empty content is allowed and has no last byte to change.
			auto content = [&](char fill) {
				std::string text(below(1024 * 1024 + 1), fill);
				if (!text.empty())
					text.back() = static_cast<char>(fill + 1);
				return text;
			};
			// The moments of the kills are spread over the time a whole write of
			// the largest content takes here, measured first: a loaded machine (or
			// a sanitizer build) writes slower, and fixed moments would all fall
			// before the rename.
			const auto writeInChild = [&](const std::string& text, std::uint32_t flags) {
				const pid_t child = ::fork();
				if (child == 0)
				{
					// Set in the child alone, so the parent keeps writing with the real calls. The
					// child leaves through _exit, which runs neither destructors nor exit
					// handlers, so it cleans up nothing that belongs to the parent.
					PlatformFiles::SetFileFunctionsForTesting({.write = &SlowWrite});
					::_exit(Write("slot.sav", text, flags) ? 0 : 1);
				}
				return child;
			};
			std::chrono::microseconds wholeWrite{0};
			// The first trial creates the file and the second replaces it with a backup; the
			// longer time is kept.
			for (int trial = 0; trial < 2; ++trial)
			{
				const auto start = std::chrono::steady_clock::now();
				const pid_t child = writeInChild(std::string(1024 * 1024, 'c'), FileHandler::WriteKeepBackup);
				ASSERT_GE(child, 0);
				int status = 0;
				ASSERT_EQ(::waitpid(child, &status, 0), child);
				ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
				wholeWrite = std::max(wholeWrite, std::chrono::duration_cast<std::chrono::microseconds>(
					std::chrono::steady_clock::now() - start));
			}
			// A quarter longer than the slowest whole write, so some kills come too late on
			// purpose. For 8000 microseconds the window is 10001 and the delays run from 0 to
			// 10000. The added 1 keeps the divisor in below from being 0.
			const std::size_t killWindow = static_cast<std::size_t>(wholeWrite.count()) * 5 / 4 + 1;

			constexpr int Rounds = 60;
			int killedBefore = 0;
			int killedAfter = 0;
			for (int round = 0; round < Rounds; ++round)
			{
				SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
				const bool present = below(2) == 0;
				const std::uint32_t flags = below(2) == 0 ? FileHandler::WriteWithoutBackup : FileHandler::WriteKeepBackup;
				const std::string oldContent = content('o');
				const std::string newContent = content('n');
				// The temporary file of a killed writer is not removed here, so the next write
				// also has to cope with a leftover one.
				fs::remove(SavePath("slot.sav"));
				fs::remove(SavePath("slot.sav.backup"));
				if (present)
				{
					ASSERT_TRUE(Write("slot.sav", oldContent, FileHandler::WriteWithoutBackup));
				}

				const pid_t child = writeInChild(newContent, flags);
				ASSERT_GE(child, 0);
				// Some kills fall after the end, more so for the smaller contents.
				std::this_thread::sleep_for(std::chrono::microseconds(below(killWindow)));
				int status = 0;
				pid_t reaped = ::waitpid(child, &status, WNOHANG);
				// Only a child not yet reaped: its number may already be another's.
				if (reaped == 0)
				{
					::kill(child, SIGKILL);
					// Waits until the killed child is really gone, so nothing can still change the
					// files while they are examined.
					reaped = ::waitpid(child, &status, 0);
				}
				ASSERT_EQ(reaped, child);
				// The child may also finish between the poll and the kill, so a clean exit is
				// accepted here. Exit code 1, a write that reported failure, is not.
				ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

				if (!SaveFileExists("slot.sav"))
				{
					// An absent name is right only when there was no old file: a replacement may
					// not have a moment without one.
					EXPECT_FALSE(present) << "the old file is gone";
					++killedBefore;
					continue;
				}
				const std::string found = ReadSave("slot.sav");
				if (found == newContent)
				{
					++killedAfter;
					// The backup has to exist as soon as the new content is under the name, or a
					// kill in between would lose the old content.
					if (present && flags == FileHandler::WriteKeepBackup)
					{
						EXPECT_TRUE(ReadSave("slot.sav.backup") == oldContent) << "no backup of the old content";
					}
				}
				else
				{
					// Anything that is not the new content must be the old one, whole.
					EXPECT_TRUE(present && found == oldContent)
						<< found.size() << " bytes of " << newContent.size() << " under the name";
					++killedBefore;
				}
			}
			RecordProperty("killedBeforeTheRename", killedBefore);
			RecordProperty("killedAfterTheRename", killedAfter);
			// Both sides of the rename are reached, or the moments miss the write.
			EXPECT_GT(killedBefore, 0);
			EXPECT_GT(killedAfter, 0);
		}
	}
}
