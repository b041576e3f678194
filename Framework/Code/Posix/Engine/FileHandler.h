#pragma once

#include "Common/Engine/ZipFileSource.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"
#include "Posix/System/LocalTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class FileDirectory;
}

// Every file the program reads or writes goes through here, relative to one of
// two roots and written with '/'. Reads from the bundle are answered by the file
// directory (the bundle folder, the DLC folders beside it and the packages of
// both, as one tree); everything written goes into the save folder, and no
// file there is ever written in place.
//
// The roots and the directory are set up once, before other threads start, and
// only read afterwards: reads from several threads take no lock. Two writes of
// one file at the same time are not supported.
namespace vek::FileHandler
{
	enum class RootPath : std::int32_t
	{
		Bundle = 0,    // the game's data; reads go through the file directory
		SaveData = 1,  // the user's save folder; everything written goes here
	};

	// Flags of WriteFile.
	constexpr std::uint32_t WriteWithoutBackup = 0;
	// Keeps the previous content of a replaced file under its name plus ".backup".
	constexpr std::uint32_t WriteKeepBackup = 2;

	// The save folder of a game title: the documents folder, "My Games", the
	// title. LogFatal "Could not get My Documents folder, error code: " when
	// there is no documents folder.
	std::string GetSaveDataFolder(const std::string& gameTitle);

	// Sets both roots (the program passes "Bundle" and GetSaveDataFolder of its
	// title), creates the save folder (LogFatal "Failed to find/create save data
	// folder:\n\n" when it cannot) and mounts the bundle. Called once at start-up;
	// tests call it again for each temporary tree.
	void Initialize(const std::string& bundlePath, const std::string& saveFolder);

	// Builds a new directory from the bundle root, the folders in "DLC" beside it
	// and their packages, and makes it the mounted one.
	void RemapBundles();

	// The mounted directory (null before Initialize), and the folders of the DLC
	// contents that hold files: entry n - 1 for content number n.
	const FileDirectory* GetDirectory();
	const std::vector<mapped_const_string_ref>& GetContentRoots();

	const std::string& GetRootFolder(RootPath root);

	// The root's folder joined with the path, as a path of this platform.
	std::string GetFullPath(const_string_range path, RootPath root);
	// A path as this platform writes it: '\' becomes '/'.
	std::string MakePlatformPath(std::string text);

	// Bundle: the directory holds exactly this path (a loose file or a package
	// member). Save folder: a file, not a folder, is there.
	bool FileExists(RootPath root, const std::string& path);

	// Appends the paths of the folder's entries that match the pattern and
	// returns how many. Bundle: files only, the subfolders' too unless
	// topFolderOnly. Save folder: every entry of that one folder, "." and ".." and
	// folders included.
	int FindFiles(RootPath root, std::vector<std::string>& output, const_string_range folder, const char* pattern,
		bool topFolderOnly);

	// The file's bytes; returns their number, 0 on any failure (a zero-length
	// file reads as 0 too). A required file that is missing from the bundle is
	// LogFatal "File missing in bundle: "; one that cannot be opened
	// "Could not open file: ". A package member that cannot be read gives 0 even
	// when required (the package reader has logged why).
	int ReadFile(const std::string& path, SharedByteArray& output, RootPath root, bool required);

	// Creates the folder below the root and the missing ones above it.
	bool EnsureDirectory(const std::string& path, RootPath root);
	// Creates a folder given as a full path and every missing folder above it;
	// false as soon as one cannot be made (a file in the way included).
	bool CreateDirectories(const std::string& fullPath);

	bool DeleteFile(const std::string& path, RootPath root);

	// Writes count bytes to the path in the save folder, creating its folders.
	// The bytes go to the name plus ".temp", reach the disk, and are then put in
	// place in one step, so the name always holds what it held before (nothing,
	// for a new file) or the new content, whole, even when the process dies
	// part-way. With WriteKeepBackup the old content of a replaced file stays
	// under the name plus ".backup". False, with an ERROR logged, when the bytes
	// did not all reach the disk or the replacement failed; then the previous
	// content is untouched and the ".temp" file is gone.
	bool WriteFile(const std::string& path, std::size_t count, const void* data, std::uint32_t flags);

	// A commit: its id and whether its files reached the disk.
	struct Commit
	{
		std::int32_t id = 0;
		bool success = false;
	};
	// Writes the file as WriteFile does, as one commit with an id of its own
	// (2 and up: 0 and 1 stay free for a writer's own outcomes). When the
	// write has ended, FileCommitEvent fires once with the id and the outcome,
	// on the main thread at its queue's next pump, so a listener always hears
	// it there and never inside the writer's call; without a main-thread
	// queue (a tool, a test) it fires before the call returns. A write that
	// throws is announced as failed before the exception leaves.
	Commit CommitFile(const std::string& path, std::size_t count, const void* data, std::uint32_t flags);

	// "2017-03-05" and "07:04:09": a file time in local time.
	std::string FormatDate(FileTime time);
	std::string FormatTime(FileTime time);
}

namespace vek
{
	// The bytes of a bundle file (not required) as a string; returns their number.
	// Nothing read leaves the text as it was.
	int ReadTextFile(const std::string& path, std::string& text);

	// The lines of a file (a line ends at '\n' or '\r'; "\r\n" and "\n\r" are one
	// break); one empty last line, the one after a final break, is dropped. The
	// lines replace the vector's content only when something was read. Returns the
	// number of bytes.
	int ReadTextFileLines(const std::string& path, std::vector<std::string>& lines, FileHandler::RootPath root,
		bool required);
}
