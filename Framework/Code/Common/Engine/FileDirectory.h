#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Engine/ZipFile.h"
#include "Common/Shared/StringRange.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek
{
	// Bytes of the common length compared as unsigned values, the first
	// difference giving -1 or 1; when that part is equal, a's length minus b's.
	// 0 means equal, a negative value that a sorts first.
	int CompareRanges(const_string_range a, const_string_range b);

	// One path of the directory: a loose file, a package member, or both (a
	// package supplied the path and a loose file did too; the loose file wins).
	struct FileRecord
	{
		// The package member; its source is null when no package supplied the path.
		ZipEntry member;
		// The full disk path of the loose file; empty when there is none.
		std::string diskPath;
		// The loose file is a size-prefixed zlib buffer (a ".z" file), unpacked on read.
		bool compressed = false;
	};

	// The entries of one folder, in the order they were registered. Each views the
	// entry's full path: a file's key, or the leading part of a key for a subfolder.
	struct DirRecord
	{
		std::vector<const_string_range> Files;
		// Parallel to Files: set for subfolders.
		std::vector<bool> IsFolders;
	};

	// Makes the byte source of one package of a content: (package path relative to
	// its content, content number).
	using ZipFileSourceCreator = std::function<std::shared_ptr<ZipFileSource>(const std::string&, std::int32_t)>;
	// Turns a path relative to a content into the full disk path of the file.
	using ContentPathFunction = std::function<std::string(const_string_range)>;

	// The read-only tree that the bundle folder, the DLC folders and the packages
	// found in them look like together. Built once, on one thread, then only read:
	// lookups from several threads need no lock.
	class FileDirectory
	{
	public:
		FileDirectory() = default;
		FileDirectory(const FileDirectory&) = delete;
		FileDirectory& operator=(const FileDirectory&) = delete;

		// Mounts one content from the list of its files (relative paths with '/'):
		// the loose files first, a ".z" file under its name without ".z", then the
		// ".vekpak" packages of the list in order, each under its own folder. So a
		// package member is never unpacked as a ".z" file nor mounted as a package.
		void AddContent(const ZipFileSourceCreator& creator, std::int32_t contentNumber,
			const std::vector<std::string>& files, const ContentPathFunction& pathFunction);

		// Creates or updates the record of key: the loose-file part is replaced, a
		// member already there is kept.
		void AddFile(const std::string& diskPath, const std::string& key, bool compressed);
		// Creates or updates the record of key: the member part is replaced, a loose
		// file already there is kept.
		void AddZipEntry(const ZipEntry& entry, const std::string& key);

		// Opens one package and adds its members below mountFolder. A package that
		// does not open contributes nothing, not even the members read before the
		// error; the reader has logged why.
		void MountPackage(const std::string& mountFolder, const std::shared_ptr<ZipFileSource>& source);

		// The record whose key is exactly path (case-sensitive, '/' only), or null.
		const FileRecord* Find(const std::string& path) const;

		// The entries of a folder, one trailing '/' ignored; null when the directory
		// holds nothing below it. The top folder is the empty range.
		const DirRecord* FindFolder(const_string_range folder) const;

		// Appends the full paths of the files of folder whose names (the part after
		// the last '/' or '\') match the wildcard pattern, in registration order,
		// with those of each subfolder where it was met when recursive. Folders
		// are never listed.
		void FindFiles(const char* pattern, bool recursive, std::vector<std::string>& output,
			const_string_range folder) const;

		bool IsEmpty() const { return files_.empty(); }
		std::size_t GetFileCount() const { return files_.size(); }
		std::size_t GetPackageCount() const { return packages_.size(); }

		// Whether the folder map agrees with the file map: every folder's lists have
		// one length, every file entry is a key in its own folder, every subfolder
		// entry has a record, every key is listed once in its folder. For tests and
		// debug checks after a build.
		bool CheckConsistency() const;

	private:
		struct KeyHash
		{
			std::size_t operator()(const std::string& key) const { return hash_value(const_string_range(key)); }
		};

		struct RangeEqual
		{
			bool operator()(const_string_range a, const_string_range b) const { return CompareRanges(a, b) == 0; }
		};

		// Enters path (a view of a stored key) in its folder, and each new folder
		// in its parent, up to the first folder that already existed.
		void RegisterInFolders(const_string_range path, bool isFolder);

		// The record of key, made empty and registered in its folders when new.
		FileRecord& GetOrAddRecord(const std::string& key);

		void FindFilesIn(const DirRecord& dirRecord, const char* pattern, bool recursive,
			std::vector<std::string>& output) const;

		// Node-based on purpose: the folder map views the characters of these keys,
		// which therefore must never move while the directory lives.
		std::unordered_map<std::string, FileRecord, KeyHash> files_;
		HashMapRH<const_string_range, DirRecord, RHHash<const_string_range>, RangeEqual> folders_;
		// Keeps each mounted package's byte source alive for the entries that
		// point at it.
		std::vector<std::shared_ptr<ZipFile>> packages_;
	};
}
