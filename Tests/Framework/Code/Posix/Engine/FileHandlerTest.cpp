#include "Posix/Engine/FileHandler.h"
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

		std::string ToString(const SharedByteArray& bytes, int size)
		{
			return std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(size));
		}

		bool Write(const std::string& path, const std::string& content, std::uint32_t flags)
		{
			return FileHandler::WriteFile(path, content.size(), content.data(), flags);
		}

		// A bundle and a save folder of their own for every test.
		class FileHandlerTest : public ::testing::Test
		{
		protected:
			void SetUp() override { Remount(); }

			void Remount() { FileHandler::Initialize(root_.String() + "/Bundle", SaveFolder()); }

			std::string SaveFolder() const { return root_.String() + "/Save"; }
			std::string SavePath(const std::string& relative) const { return SaveFolder() + "/" + relative; }
			bool SaveFileExists(const std::string& relative) const { return fs::exists(SavePath(relative)); }
			std::string ReadSave(const std::string& relative) const { return root_.Read("Save/" + relative); }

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
			for (const char* path :
				{"definitions/x.xml", "Definitions/X.xml", "Definitions\\x.xml", "Definitions//x.xml",
					"/Definitions/x.xml", "./Definitions/x.xml", "Definitions/x.xml ", "Definitions"})
			{
				EXPECT_EQ(FileHandler::ReadFile(path, bytes, RootPath::Bundle, false), 0) << path;
				EXPECT_FALSE(FileHandler::FileExists(RootPath::Bundle, path)) << path;
			}
			EXPECT_FALSE(log_.Contains("ERROR") || log_.Contains("FATAL")) << ::testing::PrintToString(log_.Lines());
		}

		TEST_F(FileHandlerTest, RequiredFileThatIsMissingIsFatal)
		{
			SharedByteArray bytes;
			EXPECT_EQ(FileHandler::ReadFile("nope.txt", bytes, RootPath::Bundle, false), 0);
			EXPECT_EQ(FileHandler::ReadFile("nope.txt", bytes, RootPath::SaveData, false), 0);
			EXPECT_FALSE(log_.Contains("nope.txt"));

			EXPECT_THROW(FileHandler::ReadFile("nope.txt", bytes, RootPath::Bundle, true), FatalError);
			EXPECT_TRUE(log_.Contains("FATAL: File missing in bundle: nope.txt\n"));
			EXPECT_THROW(FileHandler::ReadFile("nope.txt", bytes, RootPath::SaveData, true), FatalError);
			EXPECT_TRUE(log_.Contains("FATAL: Could not open file: " + SavePath("nope.txt") + "\n"));
			// A folder opens on this platform but holds nothing to read.
			fs::create_directories(SavePath("folder"));
			EXPECT_THROW(FileHandler::ReadFile("folder", bytes, RootPath::SaveData, true), FatalError);
		}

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
				std::vector<std::string> lines{"previous"};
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
			root_.Write("Bundle/fonts.txt", std::string("a\0b\r\n", 5));
			root_.Write("Bundle/empty.txt", "");
			Remount();
			std::string text = "previous";
			EXPECT_EQ(ReadTextFile("fonts.txt", text), 5);
			EXPECT_EQ(text, std::string("a\0b\r\n", 5));
			EXPECT_EQ(ReadTextFile("empty.txt", text), 0);
			EXPECT_EQ(ReadTextFile("missing.txt", text), 0);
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
				local.tm_year = c.year - 1900;
				local.tm_mon = c.month - 1;
				local.tm_mday = c.day;
				local.tm_hour = c.hour;
				local.tm_min = c.minute;
				local.tm_sec = c.second;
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
			EXPECT_FALSE(FileHandler::FileExists(RootPath::SaveData, "Slots/Sub"));
			EXPECT_FALSE(FileHandler::FileExists(RootPath::SaveData, "Slots/none.sav"));
		}

		TEST_F(FileHandlerTest, CreatingFoldersFailsOnAFileInTheWay)
		{
			EXPECT_TRUE(FileHandler::EnsureDirectory("a/b/c", RootPath::SaveData));
			EXPECT_TRUE(fs::is_directory(SavePath("a/b/c")));
			EXPECT_TRUE(FileHandler::EnsureDirectory("a/b/c/", RootPath::SaveData));
			root_.Write("Save/file", "x");
			EXPECT_FALSE(FileHandler::EnsureDirectory("file", RootPath::SaveData));
			EXPECT_FALSE(FileHandler::EnsureDirectory("file/below", RootPath::SaveData));
			EXPECT_TRUE(FileHandler::DeleteFile("file", RootPath::SaveData));
			EXPECT_FALSE(FileHandler::DeleteFile("file", RootPath::SaveData));
		}

		TEST(FileHandlerSetupTest, SaveFolderLiesInTheDocumentsFolder)
		{
			test::LogCapture log;
			test::TempFolder root;
			struct Environment
			{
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
			EXPECT_EQ(FileHandler::GetSaveDataFolder("Some Title"), root.String() + "/Docs/My Games/Some Title");
			EXPECT_TRUE(fs::is_directory(root.Path() / "Docs"));

			unsetenv("XDG_DOCUMENTS_DIR");
			const std::string save = FileHandler::GetSaveDataFolder("Some Title");
			EXPECT_EQ(save, root.String() + "/Home/Documents/My Games/Some Title");
			FileHandler::Initialize(root.String() + "/Bundle", save);
			EXPECT_TRUE(fs::is_directory(save));
			EXPECT_TRUE(log.Contains("INFO: Save data folder: " + save + "\n"));

			unsetenv("HOME");
			EXPECT_THROW(FileHandler::GetSaveDataFolder("Some Title"), FatalError);
			EXPECT_TRUE(log.Contains("FATAL: Could not get My Documents folder, error code: " + std::to_string(ENOENT)));

			root.Write("Blocked", "a file where the folder should go");
			EXPECT_THROW(FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Blocked/Save"), FatalError);
			EXPECT_TRUE(log.Contains("FATAL: Failed to find/create save data folder:\n\n" + root.String() + "/Blocked/Save"));
		}

		TEST_F(FileHandlerTest, NewFileIsWrittenDirectly)
		{
			ASSERT_TRUE(Write("slot.sav", "first", FileHandler::WriteKeepBackup));
			EXPECT_EQ(ReadSave("slot.sav"), "first");
			EXPECT_FALSE(SaveFileExists("slot.sav.temp"));
			EXPECT_FALSE(SaveFileExists("slot.sav.backup"));
			EXPECT_TRUE(log_.Contains("INFO: Succesfully written file: " + SavePath("slot.sav") + "\n"));
			EXPECT_FALSE(log_.Contains("replaced"));
		}

		TEST_F(FileHandlerTest, ReplacingKeepsTheBackupOnlyWhenAsked)
		{
			ASSERT_TRUE(Write("slot.sav", "one", FileHandler::WriteKeepBackup));
			ASSERT_TRUE(Write("slot.sav", "two", FileHandler::WriteKeepBackup));
			EXPECT_EQ(ReadSave("slot.sav"), "two");
			EXPECT_EQ(ReadSave("slot.sav.backup"), "one");
			EXPECT_FALSE(SaveFileExists("slot.sav.temp"));
			EXPECT_TRUE(log_.Contains("INFO: Succesfully written file: " + SavePath("slot.sav.temp") + "\n"));
			EXPECT_TRUE(log_.Contains("INFO: Successfully replaced file " + SavePath("slot.sav") + "\n"));
			// One generation: the older backup gives way.
			ASSERT_TRUE(Write("slot.sav", "three", FileHandler::WriteKeepBackup));
			EXPECT_EQ(ReadSave("slot.sav"), "three");
			EXPECT_EQ(ReadSave("slot.sav.backup"), "two");

			ASSERT_TRUE(Write("settings.xml", "old", FileHandler::WriteWithoutBackup));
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
			ASSERT_TRUE(Write("a\\d.dat", "backslash", FileHandler::WriteWithoutBackup));
			EXPECT_EQ(ReadSave("a/d.dat"), "backslash");
			SharedByteArray bytes;
			ASSERT_EQ(FileHandler::ReadFile("a/b/c.dat", bytes, RootPath::SaveData, true), 4);

			root_.Write("Save/blocker", "a file where the folder should go");
			EXPECT_FALSE(Write("blocker/x.dat", "x", FileHandler::WriteWithoutBackup));
			EXPECT_TRUE(log_.Contains("ERROR: EnsureDirectory failed for: blocker/x.dat\n"));
		}

		// Stand-ins for the system calls, as a read-only folder and a full disk
		// make them behave.
		int ReadOnlyFolderOpen(const char* path, int flags, mode_t mode)
		{
			if ((flags & O_EXCL) != 0 && ::access(path, F_OK) == 0)
				errno = EEXIST;
			else
				errno = EACCES;
			(void)mode;
			return -1;
		}

		std::atomic<std::size_t> diskRoom{0};
		ssize_t FullDiskWrite(int descriptor, const void* data, std::size_t count)
		{
			const std::size_t room = diskRoom.load();
			if (room == 0)
			{
				errno = ENOSPC;
				return -1;
			}
			const std::size_t taken = std::min(count, room);
			diskRoom -= taken;
			return ::write(descriptor, data, taken);
		}

		struct FileFunctionsGuard
		{
			FileFunctionsGuard(PlatformFiles::OpenFunction open, PlatformFiles::WriteFunction write)
			{
				PlatformFiles::SetFileFunctionsForTesting(open, write);
			}
			~FileFunctionsGuard() { PlatformFiles::SetFileFunctionsForTesting(nullptr, nullptr); }
		};

		TEST_F(FileHandlerTest, UnwritableFolderFailsAndKeepsWhatWasThere)
		{
			ASSERT_TRUE(Write("kept.sav", "previous", FileHandler::WriteKeepBackup));
			log_.Sink().Clear();
			const FileFunctionsGuard guard(&ReadOnlyFolderOpen, nullptr);

			EXPECT_FALSE(Write("new.sav", "data", FileHandler::WriteKeepBackup));
			const std::string code = std::to_string(EACCES);
			EXPECT_TRUE(log_.Contains("WARNING: Create file " + SavePath("new.sav") + " failed, error: " + code + "\n"));
			EXPECT_TRUE(log_.Contains("ERROR: Create file " + SavePath("new.sav") + ".temp failed, error: " + code + "\n"));
			EXPECT_FALSE(SaveFileExists("new.sav"));

			log_.Sink().Clear();
			EXPECT_FALSE(Write("kept.sav", "replacement", FileHandler::WriteKeepBackup));
			// The file is there: only the temporary file's failure is worth a word.
			EXPECT_EQ(log_.Lines(), std::vector<std::string>{"ERROR: Create file " + SavePath("kept.sav") +
															  ".temp failed, error: " + code + "\n"});
			EXPECT_EQ(ReadSave("kept.sav"), "previous");
			EXPECT_FALSE(SaveFileExists("kept.sav.backup"));
		}

		TEST_F(FileHandlerTest, WriteCutShortFailsAndLeavesNoTruncatedFile)
		{
			const std::string data(100000, 'n');
			ASSERT_TRUE(Write("kept.sav", "previous", FileHandler::WriteKeepBackup));
			const FileFunctionsGuard guard(nullptr, &FullDiskWrite);
			const std::string code = std::to_string(ENOSPC);

			diskRoom = 40000;
			EXPECT_FALSE(Write("new.sav", data, FileHandler::WriteKeepBackup));
			EXPECT_TRUE(log_.Contains("ERROR: Failed to write 100000 bytes to file " + SavePath("new.sav") +
				", error: " + code + ", wrote: 40000\n"));
			EXPECT_FALSE(SaveFileExists("new.sav")) << "a truncated file passes for a whole one";

			diskRoom = 40000;
			EXPECT_FALSE(Write("kept.sav", data, FileHandler::WriteKeepBackup));
			EXPECT_TRUE(log_.Contains("ERROR: Failed to write 100000 bytes to file " + SavePath("kept.sav.temp") +
				", error: " + code + ", wrote: 40000\n"));
			EXPECT_EQ(ReadSave("kept.sav"), "previous");
			EXPECT_FALSE(SaveFileExists("kept.sav.backup"));
			EXPECT_FALSE(log_.Contains("replaced"));

			// Room again: the next write goes through the same temporary name.
			diskRoom = data.size();
			EXPECT_TRUE(Write("kept.sav", data, FileHandler::WriteKeepBackup));
			EXPECT_TRUE(ReadSave("kept.sav") == data);
			EXPECT_EQ(ReadSave("kept.sav.backup"), "previous");
		}

		ssize_t SlowWrite(int descriptor, const void* data, std::size_t count)
		{
			std::this_thread::sleep_for(std::chrono::microseconds(300));
			return ::write(descriptor, data, std::min<std::size_t>(count, 256 * 1024));
		}

		// A process killed at any moment of a replacement leaves the old content
		// or the new one under the name, whole, never a mixture or a torn file.
		TEST_F(FileHandlerTest, KilledWriterLeavesOldOrNewContentWhole)
		{
			const std::string oldContent(4 * 1024 * 1024, 'o');
			std::string newContent(24 * 1024 * 1024, 'n');
			newContent.back() = 'e';
			// How many bytes of the temporary file to wait for before the kill;
			// -1 lets the writer finish first.
			const long long killPoints[] = {0, 1, 1024 * 1024, 12 * 1024 * 1024, 23 * 1024 * 1024, -1};
			int killedMidWrite = 0;
			for (const long long killPoint : killPoints)
			{
				ASSERT_TRUE(Write("big.sav", oldContent, FileHandler::WriteWithoutBackup));
				fs::remove(SavePath("big.sav.temp"));
				const pid_t child = ::fork();
				ASSERT_GE(child, 0);
				if (child == 0)
				{
					PlatformFiles::SetFileFunctionsForTesting(nullptr, &SlowWrite);
					const bool written = Write("big.sav", newContent, FileHandler::WriteKeepBackup);
					::_exit(written ? 0 : 1);
				}
				int status = 0;
				pid_t reaped = 0;
				if (killPoint >= 0)
				{
					const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
					std::error_code error;
					while (std::chrono::steady_clock::now() < deadline &&
						(reaped = ::waitpid(child, &status, WNOHANG)) == 0)
					{
						const auto size = fs::file_size(SavePath("big.sav.temp"), error);
						if (!error && static_cast<long long>(size) >= killPoint)
							break;
						std::this_thread::sleep_for(std::chrono::microseconds(100));
					}
					// Only a child not yet reaped: its number may already be another's.
					if (reaped == 0)
						::kill(child, SIGKILL);
				}
				if (reaped == 0)
					reaped = ::waitpid(child, &status, 0);
				ASSERT_EQ(reaped, child);
				if (killPoint < 0)
				{
					ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
				}

				const std::string content = ReadSave("big.sav");
				EXPECT_TRUE(content == oldContent || content == newContent)
					<< "kill point " << killPoint << ": " << content.size() << " bytes";
				std::error_code error;
				const auto tempSize = fs::file_size(SavePath("big.sav.temp"), error);
				if (!error && tempSize < newContent.size())
				{
					++killedMidWrite;
					EXPECT_TRUE(content == oldContent) << "kill point " << killPoint << ": the new content showed early";
				}
				if (content == newContent)
				{
					EXPECT_TRUE(ReadSave("big.sav.backup") == oldContent) << "kill point " << killPoint << ": no backup";
				}
			}
			EXPECT_GE(killedMidWrite, 2) << "the kills should land while the temporary file grows";
		}
	}
}
