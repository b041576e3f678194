#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// The Linux side of the file services the file handler needs beyond what the C
// library's streams give: the documents folder, attributes, the listing of one
// folder, creating one folder, creating files, whole writes that reach the
// disk, and replacing a file while keeping its previous version. Paths are UTF-8
// with '/'. Failures hand back the system's own error number (errno), which is
// what the file handler's messages show.
namespace vek::PlatformFiles
{
	// The user's documents folder, created when missing: $XDG_DOCUMENTS_DIR when it
	// is set and not empty, else $HOME/Documents. Returns 0, or the error number
	// (ENOENT when neither variable gives a folder).
	int GetDocumentsFolder(std::string& folder);

	struct Attributes
	{
		bool isFolder = false;
		std::uint64_t size = 0;
	};

	// False when nothing is at the path (or it cannot be examined). Symbolic links
	// are followed, so a link is what it points to.
	bool GetAttributes(const std::string& path, Attributes& attributes);

	struct FolderEntry
	{
		std::string name;
		bool isFolder = false;
	};

	// Every entry of one folder whose name matches the pattern ('*' any run of
	// characters, '?' any one; case-sensitive), "." and ".." included, sorted by
	// the bytes of their names so that whatever is built from a listing comes out
	// the same on every machine. Entries that are neither files nor folders
	// (devices, pipes, broken links) are left out: reading one could block. False
	// when the folder cannot be opened.
	bool ListFolder(const std::string& folder, const char* pattern, std::vector<FolderEntry>& entries);

	// Creates one folder; fails (EEXIST, ENOENT...) when anything is already at
	// the path or its parent is missing.
	bool CreateFolder(const std::string& path, int& error);

	// Opens a file for writing, creating it or cutting an existing one to nothing.
	// Returns the descriptor or -1.
	int CreateOrTruncateFile(const std::string& path, int& error);

	// Writes all count bytes, going on after short writes and interruptions, then
	// flushes them to the disk, so a later rename never exposes a file whose bytes
	// are still in flight. written is how many bytes the system took. False on the
	// first failure (a system call that failed, or one that took nothing).
	bool WriteWhole(int descriptor, const void* data, std::size_t count, std::size_t& written, int& error);

	bool CloseFile(int descriptor, int& error);

	// Makes the replacement's content appear under the replaced name in one step
	// (a rename), so the name always holds either the old or the new content;
	// the replaced name need not exist yet. With a backup name the old content is first linked there, replacing an older
	// backup: a second name for the same bytes, never a copy that could be torn.
	bool ReplaceFile(const std::string& replaced, const std::string& replacement, const std::string* backup,
		int& error);

	bool RemoveFile(const std::string& path, int& error);

	// Test seam: the system calls that create, write, flush and close files, so a
	// test can make them fail the way a read-only folder, a full disk or a failing
	// device does. A stand-in for close must still close the descriptor. A null
	// member restores the system's own call, so FileFunctions{} restores them
	// all; set them only while no other thread writes files.
	using OpenFunction = int (*)(const char* path, int flags, mode_t mode);
	using WriteFunction = ssize_t (*)(int descriptor, const void* data, std::size_t count);
	using SyncFunction = int (*)(int descriptor);
	using CloseFunction = int (*)(int descriptor);
	struct FileFunctions
	{
		OpenFunction open = nullptr;
		WriteFunction write = nullptr;
		SyncFunction sync = nullptr;
		CloseFunction close = nullptr;
	};
	void SetFileFunctionsForTesting(const FileFunctions& functions);
}
