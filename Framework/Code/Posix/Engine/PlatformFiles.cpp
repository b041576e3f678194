/*
 * Thin layer over the POSIX calls that find, list, create, write, replace and remove files.
 * Failures come back as errno values or a plain false, and nothing here logs. A whole-file write
 * runs in a fixed order: CreateOrTruncateFile on a temporary name, WriteWhole, CloseFile, then
 * ReplaceFile to move it over the real name. Open, write, sync and close on that path go through
 * four shared function pointers that a test can swap; the remaining calls go straight to the
 * system.
 */
#include "Posix/Engine/PlatformFiles.h"

#include "Common/Shared/StringTools.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vek::PlatformFiles
{
	namespace
	{
		int SystemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
		ssize_t SystemWrite(int descriptor, const void* data, std::size_t count)
		{
			return ::write(descriptor, data, count);
		}

		int SystemSync(int descriptor) { return ::fsync(descriptor); }
		int SystemClose(int descriptor) { return ::close(descriptor); }

		// Atomic, so a swap on one thread is no data race with file work on another. Relaxed order
		// is enough because each pointer stands alone and guards no other data.
		std::atomic<OpenFunction> openFunction{&SystemOpen};
		std::atomic<WriteFunction> writeFunction{&SystemWrite};
		std::atomic<SyncFunction> syncFunction{&SystemSync};
		std::atomic<CloseFunction> closeFunction{&SystemClose};

		int OpenForWriting(const std::string& path, int flags, int& error)
		{
			const int descriptor = openFunction.load(std::memory_order_relaxed)(
				path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
			error = descriptor < 0 ? errno : 0;
			return descriptor;
		}

		// A rename or link is only on the disk once the folder that holds the
		// names is. Failing here loses nothing that is already there, so it is
		// not reported.
		void SyncFolderOf(const std::string& path)
		{
			const std::size_t slash = path.find_last_of('/');
			// "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt" gives the current
			// folder.
			const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
			const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
			if (descriptor < 0)
				return;
			::fsync(descriptor);
			::close(descriptor);
		}
	}

	// Returns 0 or an errno value. The folder may already be assigned when an error is returned,
	// so check the result before using it.
	int GetDocumentsFolder(std::string& folder)
	{
		const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
		if (documents != nullptr && documents[0] != '\0')
			folder = documents;
		else
		{
			const char* home = std::getenv("HOME");
			if (home == nullptr || home[0] == '\0')
				return ENOENT;
			folder = std::string(home) + "/Documents";
		}
		std::error_code error;
		std::filesystem::create_directories(folder, error);
		if (error)
			return error.value() != 0 ? error.value() : EIO;
		Attributes attributes;
		if (!GetAttributes(folder, attributes) || !attributes.isFolder)
			return ENOTDIR;
		return 0;
	}

	bool GetAttributes(const std::string& path, Attributes& attributes)
	{
		struct stat status;
		// stat follows links, so a link to a folder counts as a folder and a dangling link as
		// absent.
		if (::stat(path.c_str(), &status) != 0)
			return false;
		attributes.isFolder = S_ISDIR(status.st_mode);
		attributes.size = attributes.isFolder ? 0 : static_cast<std::uint64_t>(status.st_size);
		return true;
	}

	bool ListFolder(const std::string& folder, const char* pattern, std::vector<FolderEntry>& entries)
	{
		DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
		if (listing == nullptr)
			return false;
		// Entries the caller already had stay in front, untouched; only those appended from here
		// on are sorted.
		const std::size_t first = entries.size();
		const int descriptor = ::dirfd(listing);
		while (const dirent* entry = ::readdir(listing))
		{
			const std::size_t length = std::strlen(entry->d_name);
			if (!MatchWildcard(entry->d_name, length, pattern))
				continue;
			struct stat status;
			// Resolved against the open folder, so the name needs no path in front. Flag 0 follows
			// links; an entry that vanished or dangles is skipped.
			if (::fstatat(descriptor, entry->d_name, &status, 0) != 0)
				continue;
			if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode))
				continue;
			entries.push_back(FolderEntry{std::string(entry->d_name, length), S_ISDIR(status.st_mode)});
		}
		::closedir(listing);
		// readdir promises no order; sorting by byte value makes the listing repeatable.
		std::sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(),
			[](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
		return true;
	}

	bool CreateFolder(const std::string& path, int& error)
	{
		if (::mkdir(path.c_str(), 0777) == 0)
			return true;
		error = errno;
		return false;
	}

	int CreateOrTruncateFile(const std::string& path, int& error) { return OpenForWriting(path, O_TRUNC, error); }

	bool WriteWhole(int descriptor, const void* data, std::size_t count, std::size_t& written, int& error)
	{
		written = 0;
		error = 0;
		const WriteFunction write = writeFunction.load(std::memory_order_relaxed);
		const char* bytes = static_cast<const char*>(data);
		while (written < count)
		{
			// A write may take fewer bytes than asked: with count 10 and 4 taken, the next call
			// passes the remaining 6 from offset 4.
			const ssize_t result = write(descriptor, bytes + written, count - written);
			if (result < 0 && errno == EINTR)
				continue;
			if (result <= 0)
			{
				// A write that takes nothing and reports nothing would loop forever;
				// the disk is as good as full.
				error = result < 0 ? errno : ENOSPC;
				return false;
			}
			written += static_cast<std::size_t>(result);
		}
		// Must succeed before the caller renames the file, or a crash could leave the new name
		// pointing at unwritten content. Runs for a count of 0 too.
		if (syncFunction.load(std::memory_order_relaxed)(descriptor) != 0)
		{
			error = errno;
			return false;
		}
		return true;
	}

	bool CloseFile(int descriptor, int& error)
	{
		if (closeFunction.load(std::memory_order_relaxed)(descriptor) == 0)
			return true;
		error = errno;
		return false;
	}

	bool ReplaceFile(const std::string& replaced, const std::string& replacement, const std::string* backup,
		int& error)
	{
		if (backup != nullptr)
		{
			// link refuses an existing name, so the old backup has to go first; having none is
			// fine.
			if (::unlink(backup->c_str()) != 0 && errno != ENOENT)
			{
				error = errno;
				return false;
			}
			// A target that has gone since the caller found it leaves nothing to
			// keep; the replacement still goes in.
			if (::link(replaced.c_str(), backup->c_str()) != 0 && errno != ENOENT)
			{
				error = errno;
				return false;
			}
		}
		// Swaps the name in one step, which requires both paths on one file system. The backup
		// link still holds the old content.
		if (::rename(replacement.c_str(), replaced.c_str()) != 0)
		{
			error = errno;
			return false;
		}
		SyncFolderOf(replaced);
		return true;
	}

	bool RemoveFile(const std::string& path, int& error)
	{
		if (::unlink(path.c_str()) == 0)
			return true;
		error = errno;
		return false;
	}

	// A null member puts the system call back, so passing all nulls undoes every swap.
	void SetFileFunctionsForTesting(const FileFunctions& functions)
	{
		openFunction.store(functions.open != nullptr ? functions.open : &SystemOpen, std::memory_order_relaxed);
		writeFunction.store(functions.write != nullptr ? functions.write : &SystemWrite, std::memory_order_relaxed);
		syncFunction.store(functions.sync != nullptr ? functions.sync : &SystemSync, std::memory_order_relaxed);
		closeFunction.store(functions.close != nullptr ? functions.close : &SystemClose, std::memory_order_relaxed);
	}
}
