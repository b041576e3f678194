/*
 * Merges loose files and package members into one tree, kept as a map of records by full path and
 * a map of folder listings. Loose files and package members both pass through GetOrAddRecord,
 * which enters a path in the folder map only when its key is new, so a path supplied twice still
 * has one listing. The listings are views into the stored keys, so a key must not be erased or
 * replaced while the folder map lives. Exact lookups use the file map alone; folder and wildcard
 * searches walk the listings.
 */
#include "Common/Engine/FileDirectory.h"

#include "Common/Containers/ContainerCheck.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/StringTools.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace vek
{
	namespace
	{
		bool EndsWith(const std::string& text, const char* suffix)
		{
			// The size test comes first because the subtraction is unsigned and would wrap for a
			// text shorter than the suffix.
			const std::size_t length = std::strlen(suffix);
			return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
		}

		// The folder of a path: the part before its last '/' or '\', the top
		// folder (empty) when there is none.
		const_string_range FolderOf(const_string_range path)
		{
			// The result shares the characters of the argument, so the folder of a stored key is
			// itself a view into that key. "a/b.txt" gives "a", and "b.txt" gives the empty range.
			const std::uint32_t separator = path.FindLastOf("/\\");
			return separator == const_string_range::npos ? const_string_range() : path.substr(0, separator);
		}

		// The mount folder of a package: its path up to and including the last
		// '/' or '\'.
		std::string MountFolderOf(const std::string& packagePath)
		{
			// "packs/base.vekpak" gives "packs/", and a package at the top of its content gives an
			// empty mount folder.
			const std::size_t separator = packagePath.find_last_of("/\\");
			return separator == std::string::npos ? std::string() : packagePath.substr(0, separator + 1);
		}
	}

	int CompareRanges(const_string_range a, const_string_range b)
	{
		const std::uint32_t common = std::min(a.size(), b.size());
		for (std::uint32_t i = 0; i < common; ++i)
		{
			// Plain char may be signed, which would sort bytes from 128 up before the ASCII
			// letters.
			const unsigned char x = static_cast<unsigned char>(a[i]);
			const unsigned char y = static_cast<unsigned char>(b[i]);
			if (x != y)
				return x < y ? -1 : 1;
		}
		// Widened before subtracting, as the sizes are unsigned: for lengths 2 and 4 the result
		// must be -2, not a huge positive number. The clamp keeps the sign when the difference
		// does not fit an int.
		const std::int64_t difference = static_cast<std::int64_t>(a.size()) - static_cast<std::int64_t>(b.size());
		return static_cast<int>(std::clamp<std::int64_t>(
			difference, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
	}

	void FileDirectory::AddContent(const ZipFileSourceCreator& creator, std::int32_t contentNumber,
		const std::vector<std::string>& files, const ContentPathFunction& pathFunction)
	{
		// Points into files, which stays unchanged for the whole call, so the paths need no
		// copies.
		std::vector<const std::string*> packages;
		for (const std::string& path : files)
		{
			// ".z" alone would be a file without a name: it stays what it is.
			if (EndsWith(path, ".z") && path.size() > 2)
				AddFile(pathFunction(path), path.substr(0, path.size() - 2), true);
			else if (EndsWith(path, ".vekpak"))
				packages.push_back(&path);
			else
				AddFile(pathFunction(path), path, false);
		}
		for (const std::string* package : packages)
		{
			// Without a creator the source is null and MountPackage skips the package, while the
			// loose files stay listed.
			std::shared_ptr<ZipFileSource> source = creator ? creator(*package, contentNumber) : nullptr;
			MountPackage(MountFolderOf(*package), source);
		}
	}

	FileRecord& FileDirectory::GetOrAddRecord(const std::string& key)
	{
		// An existing record is left as it is, so the callers can replace just their own half of
		// it. The folders get a view of where->first, the stored key, because the key argument may
		// be a temporary.
		const auto [where, inserted] = files_.try_emplace(key);
		if (inserted)
			RegisterInFolders(const_string_range(where->first), false);
		return where->second;
	}

	void FileDirectory::AddFile(const std::string& diskPath, const std::string& key, bool compressed)
	{
		FileRecord& record = GetOrAddRecord(key);
		record.diskPath = diskPath;
		record.compressed = compressed;
		VEK_CHECK_CONSISTENCY(*this);
	}

	void FileDirectory::AddZipEntry(const ZipEntry& entry, const std::string& key)
	{
		GetOrAddRecord(key).member = entry;
		VEK_CHECK_CONSISTENCY(*this);
	}

	void FileDirectory::MountPackage(const std::string& mountFolder, const std::shared_ptr<ZipFileSource>& source)
	{
		if (!source)
			return;
		auto package = std::make_shared<ZipFile>();
		std::vector<ZipEntry> entries;
		if (!package->Open(source, entries))
			return;
		for (const ZipEntry& entry : entries)
		{
			// Folder entries name no file; the files below them bring their folders.
			if (entry.name.empty() || entry.source == nullptr || entry.name.back() == '/')
				continue;
			AddZipEntry(entry, JoinPath(mountFolder, entry.name));
		}
		// The entries just added point at a byte source that this object keeps alive; dropping it
		// would leave their source pointers dangling.
		packages_.push_back(std::move(package));
	}

	void FileDirectory::RegisterInFolders(const_string_range path, bool isFolder)
	{
		// Climbs from the new path towards the top. In an empty directory "a/b/c.txt" is listed in
		// "a/b", then "a/b" in "a", then "a" in the top folder; a later "a/b/d.txt" is only added
		// to "a/b".
		for (;;)
		{
			const const_string_range folder = FolderOf(path);
			const auto [where, inserted] = folders_.TryEmplace(folders_.hash_function()(folder), folder);
			where->second.Files.push_back(path);
			where->second.IsFolders.push_back(isFolder);
			// A folder that already existed is already listed in its parent, so going on would
			// list it twice. The top folder has no parent: without the second test it would be
			// entered in itself, and a recursive search would never end.
			if (!inserted || folder.empty())
				return;
			path = folder;
			isFolder = true;
		}
	}

	const FileRecord* FileDirectory::Find(const std::string& path) const
	{
		const auto where = files_.find(path);
		return where == files_.end() ? nullptr : &where->second;
	}

	const DirRecord* FileDirectory::FindFolder(const_string_range folder) const
	{
		// "maps/" and "maps" find the same record, and "/" alone becomes the top folder.
		if (!folder.empty() && folder[folder.size() - 1] == '/')
			folder = folder.substr(0, folder.size() - 1);
		const auto where = folders_.find(folder);
		return where == folders_.end() ? nullptr : &where->second;
	}

	void FileDirectory::FindFiles(const char* pattern, bool recursive, std::vector<std::string>& output,
		const_string_range folder) const
	{
		// An unknown folder adds nothing, and whatever output already held is kept.
		if (const DirRecord* dirRecord = FindFolder(folder))
			FindFilesIn(*dirRecord, pattern, recursive, output);
	}

	void FileDirectory::FindFilesIn(const DirRecord& dirRecord, const char* pattern, bool recursive,
		std::vector<std::string>& output) const
	{
		assert(dirRecord.Files.size() == dirRecord.IsFolders.size());
		for (std::size_t i = 0; i < dirRecord.Files.size(); ++i)
		{
			const const_string_range path = dirRecord.Files[i];
			if (dirRecord.IsFolders[i])
			{
				if (!recursive)
					continue;
				// The pattern is not applied to folder names: with "*.txt" a recursive search
				// still descends into every subfolder.
				const auto where = folders_.find(path);
				if (where != folders_.end())
					FindFilesIn(where->second, pattern, recursive, output);
				continue;
			}
			const std::uint32_t separator = path.FindLastOf("/\\");
			const const_string_range name = separator == const_string_range::npos ? path : path.substr(separator + 1);
			if (MatchWildcard(name.data(), name.size(), pattern))
				output.push_back(path.ToStdString());
		}
	}

	bool FileDirectory::CheckConsistency() const
	{
		// Compares addresses, not text: two entries for one key view the same characters and count
		// once here.
		std::unordered_set<const char*> listedKeys;
		std::size_t fileEntries = 0;
		for (const auto& [folder, dirRecord] : folders_)
		{
			// A folder record is made only while something is being entered in it, so an empty one
			// means the maps have drifted apart.
			if (dirRecord.Files.size() != dirRecord.IsFolders.size() || dirRecord.Files.empty())
				return false;
			for (std::size_t i = 0; i < dirRecord.Files.size(); ++i)
			{
				const const_string_range path = dirRecord.Files[i];
				if (CompareRanges(FolderOf(path), folder) != 0)
					return false;
				if (dirRecord.IsFolders[i])
				{
					if (!folders_.contains(path))
						return false;
					continue;
				}
				// A file entry must view the stored key itself, not a copy.
				const auto where = files_.find(path.ToStdString());
				if (where == files_.end() || where->first.data() != path.data())
					return false;
				listedKeys.insert(path.data());
				++fileEntries;
			}
		}
		// Both counts are needed. With two files, one listed twice and the other missing,
		// fileEntries is 2 but listedKeys holds 1.
		return fileEntries == files_.size() && listedKeys.size() == files_.size();
	}
}
