#include "Posix/Engine/FileHandler.h"

#include "Common/Engine/FileDirectory.h"
#include "Common/Engine/ZipCompression.h"
#include "Common/Engine/ZipFile.h"
#include "Common/Engine/ZipFileSourceFopen.h"
#include "Common/Engine/ZipFileSourceMemory.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/StringTools.h"
#include "Common/Thread/WorkQueues.h"
#include "Posix/Engine/FileCommitEvent.h"
#include "Posix/Engine/PlatformFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace vek::FileHandler
{
	namespace
	{
		// Packages of the bundle smaller than this are read whole into memory.
		constexpr std::uint64_t MemoryPackageLimit = 8 * 1024 * 1024;
		// Folders nested deeper than this are not listed: only a link that leads
		// back up the tree gets there, and following it would never end.
		constexpr int MaxFolderDepth = 64;

		struct State
		{
			std::string roots[2];
			std::unique_ptr<FileDirectory> directory;
			std::vector<mapped_const_string_ref> contentRoots;
		};

		State& GetState()
		{
			static State state;
			return state;
		}

		std::size_t RootIndex(RootPath root) { return root == RootPath::SaveData ? 1 : 0; }

		// Appends every file below a folder as a path relative to it, in listing
		// order, each subfolder's files where the subfolder comes. Names beginning
		// with '.' are hidden, files and folders alike; names holding a '\' are
		// left out, since the tree takes that character as a separator.
		void WalkFolder(const std::string& folder, const std::string& prefix, std::vector<std::string>& files,
			int depth)
		{
			if (depth > MaxFolderDepth)
			{
				VEK_LOG_WARNING("Folder nested too deeply, not listed: " << folder);
				return;
			}
			std::vector<PlatformFiles::FolderEntry> entries;
			if (!PlatformFiles::ListFolder(folder, "*", entries))
				return;
			for (const PlatformFiles::FolderEntry& entry : entries)
			{
				if (entry.name.empty() || entry.name[0] == '.' || entry.name.find('\\') != std::string::npos)
					continue;
				if (entry.isFolder)
					WalkFolder(folder + "/" + entry.name, JoinPath(prefix, entry.name), files, depth + 1);
				else
					files.push_back(JoinPath(prefix, entry.name));
			}
		}

		// The folder that holds the DLC folders: "DLC" beside the bundle folder,
		// worked out from the bundle path's text so that a link in its place does
		// not lead elsewhere.
		std::string GetDlcFolder(const std::string& bundlePath)
		{
			const std::filesystem::path beside = (std::filesystem::path(bundlePath) / "..").lexically_normal();
			std::string folder = (beside / "DLC").lexically_normal().string();
			while (folder.size() > 1 && folder.back() == '/')
				folder.pop_back();
			return folder;
		}

		std::shared_ptr<ZipFileSource> CreateBundleSource(const std::string& packagePath, std::int32_t)
		{
			const std::string fullPath = GetFullPath(packagePath, RootPath::Bundle);
			PlatformFiles::Attributes attributes;
			if (PlatformFiles::GetAttributes(fullPath, attributes) && attributes.size < MemoryPackageLimit)
			{
				const std::size_t size = static_cast<std::size_t>(attributes.size);
				SharedByteArray bytes(new unsigned char[size]);
				std::size_t read = 0;
				if (std::FILE* file = std::fopen(fullPath.c_str(), "rb"))
				{
					read = std::fread(bytes.get(), 1, size, file);
					std::fclose(file);
					if (read == size)
						return std::make_shared<ZipFileSourceMemory>(fullPath, std::move(bytes),
							static_cast<std::int64_t>(size));
				}
				VEK_LOG_WARNING("Failed to load " << fullPath << " for ZipFileSourceMemory.");
			}
			return std::make_shared<ZipFileSourceFopen>(fullPath);
		}

		// Reads a whole file from the disk; see ReadFile.
		int ReadDiskFile(const std::string& diskPath, SharedByteArray& output, bool compressed, bool required)
		{
			std::FILE* file = std::fopen(diskPath.c_str(), "rb");
			struct stat status;
			// A folder opens for reading here, but holds no bytes to read.
			if (file != nullptr && (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)))
			{
				std::fclose(file);
				file = nullptr;
			}
			if (file == nullptr)
			{
				if (required)
					VEK_LOG_FATAL("Could not open file: " << diskPath);
				return 0;
			}
			int result = 0;
			const bool sized = ::fseeko(file, 0, SEEK_END) == 0;
			const off_t end = sized ? ::ftello(file) : -1;
			// The result is an int: a larger file cannot be handed out.
			if (end >= 0 && end <= std::numeric_limits<int>::max() && ::fseeko(file, 0, SEEK_SET) == 0)
			{
				const std::size_t size = static_cast<std::size_t>(end);
				if (compressed)
				{
					auto packed = std::make_unique<unsigned char[]>(size);
					std::size_t unpackedSize = 0;
					SharedByteArray unpacked;
					if (std::fread(packed.get(), 1, size, file) == size &&
						UncompressBuffer(unpacked, unpackedSize, packed.get(), size) &&
						unpackedSize <= static_cast<std::size_t>(std::numeric_limits<int>::max()))
					{
						output = unpacked;
						result = static_cast<int>(unpackedSize);
					}
				}
				else
				{
					output = SharedByteArray(new unsigned char[size]);
					result = static_cast<int>(std::fread(output.get(), 1, size, file));
				}
			}
			std::fclose(file);
			return result;
		}
	}

	std::string GetSaveDataFolder(const std::string& gameTitle)
	{
		std::string documents;
		const int error = PlatformFiles::GetDocumentsFolder(documents);
		if (error != 0)
			VEK_LOG_FATAL("Could not get My Documents folder, error code: " << error);
		return JoinPath(documents, "My Games/" + MakePlatformPath(gameTitle));
	}

	void Initialize(const std::string& bundlePath, const std::string& saveFolder)
	{
		State& state = GetState();
		state.roots[RootIndex(RootPath::Bundle)] = bundlePath;
		state.roots[RootIndex(RootPath::SaveData)] = saveFolder;
		VEK_LOG_INFO("Save data folder: " << saveFolder);
		if (!CreateDirectories(saveFolder))
			VEK_LOG_FATAL("Failed to find/create save data folder:\n\n" << saveFolder);
		RemapBundles();
	}

	void RemapBundles()
	{
		State& state = GetState();
		const std::string& bundlePath = state.roots[RootIndex(RootPath::Bundle)];
		auto directory = std::make_unique<FileDirectory>();
		std::vector<mapped_const_string_ref> contentRoots;

		std::vector<std::string> files;
		WalkFolder(bundlePath, std::string(), files, 0);
		directory->AddContent(&CreateBundleSource, 0, files,
			[](const_string_range path) { return GetFullPath(path, RootPath::Bundle); });

		const ZipFileSourceCreator dlcCreator = [&contentRoots](const std::string& packagePath,
													std::int32_t contentNumber) -> std::shared_ptr<ZipFileSource> {
			if (contentNumber < 1 || static_cast<std::size_t>(contentNumber) > contentRoots.size())
				return nullptr;
			const char* root = contentRoots[static_cast<std::size_t>(contentNumber) - 1].c_str();
			return std::make_shared<ZipFileSourceFopen>(MakePlatformPath(JoinPath(root, packagePath)));
		};

		const std::string dlcFolder = GetDlcFolder(bundlePath);
		std::vector<PlatformFiles::FolderEntry> dlcEntries;
		PlatformFiles::ListFolder(dlcFolder, "*", dlcEntries);
		for (const PlatformFiles::FolderEntry& entry : dlcEntries)
		{
			if (!entry.isFolder || entry.name[0] == '.')
				continue;
			const std::string folder = JoinPath(dlcFolder, entry.name);
			files.clear();
			WalkFolder(folder, std::string(), files, 0);
			// A folder with nothing in it is no content and takes no number.
			if (files.empty())
				continue;
			contentRoots.push_back(InternStdString(folder));
			directory->AddContent(dlcCreator, static_cast<std::int32_t>(contentRoots.size()), files,
				[folder](const_string_range path) { return JoinPath(folder, path); });
		}

		state.directory = std::move(directory);
		state.contentRoots = std::move(contentRoots);
	}

	const FileDirectory* GetDirectory() { return GetState().directory.get(); }

	const std::vector<mapped_const_string_ref>& GetContentRoots() { return GetState().contentRoots; }

	const std::string& GetRootFolder(RootPath root) { return GetState().roots[RootIndex(root)]; }

	std::string GetFullPath(const_string_range path, RootPath root)
	{
		return MakePlatformPath(JoinPath(GetRootFolder(root), path));
	}

	std::string MakePlatformPath(std::string text)
	{
		std::replace(text.begin(), text.end(), '\\', '/');
		return text;
	}

	bool FileExists(RootPath root, const std::string& path)
	{
		if (root == RootPath::Bundle)
		{
			const FileDirectory* directory = GetDirectory();
			return directory != nullptr && !directory->IsEmpty() && directory->Find(path) != nullptr;
		}
		PlatformFiles::Attributes attributes;
		return PlatformFiles::GetAttributes(GetFullPath(path, root), attributes) && !attributes.isFolder;
	}

	int FindFiles(RootPath root, std::vector<std::string>& output, const_string_range folder, const char* pattern,
		bool topFolderOnly)
	{
		const std::size_t before = output.size();
		if (root == RootPath::Bundle)
		{
			if (const FileDirectory* directory = GetDirectory())
				directory->FindFiles(pattern, !topFolderOnly, output, folder);
			return static_cast<int>(output.size() - before);
		}
		// One search of one folder, as the pattern's own folder part leads.
		const std::string search = GetFullPath(JoinPath(folder, pattern), root);
		const std::size_t separator = search.find_last_of('/');
		const std::string searchFolder = separator == std::string::npos ? std::string() : search.substr(0, separator);
		const std::string namePattern = separator == std::string::npos ? search : search.substr(separator + 1);
		std::vector<PlatformFiles::FolderEntry> entries;
		PlatformFiles::ListFolder(searchFolder.empty() && separator == 0 ? "/" : searchFolder, namePattern.c_str(),
			entries);
		for (const PlatformFiles::FolderEntry& entry : entries)
			output.push_back(JoinPath(folder, entry.name));
		return static_cast<int>(output.size() - before);
	}

	int ReadFile(const std::string& path, SharedByteArray& output, RootPath root, bool required)
	{
		if (root != RootPath::Bundle)
			return ReadDiskFile(GetFullPath(path, root), output, false, required);

		const FileDirectory* directory = GetDirectory();
		const FileRecord* record = directory != nullptr ? directory->Find(path) : nullptr;
		if (record == nullptr)
		{
			if (required)
				VEK_LOG_FATAL("File missing in bundle: " << path);
			return 0;
		}
		// A loose file wins over a package member of the same path.
		if (!record->diskPath.empty())
			return ReadDiskFile(record->diskPath, output, record->compressed, required);
		if (record->member.source == nullptr)
			return 0;
		SharedByteArray bytes;
		if (!ZipFile::ReadEntry(record->member, *record->member.source, bytes) ||
			record->member.uncompressedSize > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
			return 0;
		output = bytes;
		return static_cast<int>(record->member.uncompressedSize);
	}

	bool EnsureDirectory(const std::string& path, RootPath root) { return CreateDirectories(GetFullPath(path, root)); }

	bool CreateDirectories(const std::string& fullPath)
	{
		std::string path = fullPath;
		if (!path.empty() && path.back() == '/')
			path.pop_back();
		// The missing folders, deepest first, up to the first that exists.
		std::vector<std::string> missing;
		PlatformFiles::Attributes attributes;
		while (!path.empty() && !(PlatformFiles::GetAttributes(path, attributes) && attributes.isFolder))
		{
			missing.push_back(path);
			const std::size_t separator = path.find_last_of('/');
			path.resize(separator == std::string::npos ? 0 : separator);
		}
		for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder)
		{
			int error = 0;
			if (PlatformFiles::CreateFolder(*folder, error))
				continue;
			// Someone else made it meanwhile: it is there, which is all we want.
			if (error == EEXIST && PlatformFiles::GetAttributes(*folder, attributes) && attributes.isFolder)
				continue;
			return false;
		}
		return true;
	}

	bool DeleteFile(const std::string& path, RootPath root)
	{
		int error = 0;
		return PlatformFiles::RemoveFile(GetFullPath(path, root), error);
	}

	bool WriteFile(const std::string& path, std::size_t count, const void* data, std::uint32_t flags)
	{
		const std::size_t separator = path.find_last_of("/\\");
		const std::string folderPart = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
		if (!EnsureDirectory(folderPart, RootPath::SaveData))
		{
			VEK_LOG_ERROR("EnsureDirectory failed for: " << path);
			return false;
		}

		// Every write, of a new file too, goes to the name plus ".temp" and is
		// renamed into place once its bytes are on the disk: killed part-way, a
		// first write would otherwise leave a cut-short file under the real name
		// that reads back as if whole. Only a file that was there is logged as
		// replaced, and only it can leave a backup.
		const std::string fullPath = GetFullPath(path, RootPath::SaveData);
		const std::string temporary = fullPath + ".temp";
		PlatformFiles::Attributes attributes;
		const bool replacing = PlatformFiles::GetAttributes(fullPath, attributes);
		int error = 0;
		const int descriptor = PlatformFiles::CreateOrTruncateFile(temporary, error);
		if (descriptor < 0)
		{
			VEK_LOG_ERROR("Create file " << temporary << " failed, error: " << error);
			return false;
		}

		std::size_t written = 0;
		bool success = PlatformFiles::WriteWhole(descriptor, data, count, written, error);
		int closeError = 0;
		if (!PlatformFiles::CloseFile(descriptor, closeError) && success)
		{
			success = false;
			error = closeError;
		}
		// A temporary file that did not make it holds disk space under a name
		// nobody reads; on a full disk it would make every other save fail too.
		const auto removeTemporary = [&temporary] {
			int removeError = 0;
			PlatformFiles::RemoveFile(temporary, removeError);
		};
		if (!success)
		{
			VEK_LOG_ERROR("Failed to write " << count << " bytes to file " << (replacing ? temporary : fullPath)
											 << ", error: " << error << ", wrote: " << written);
			removeTemporary();
			return false;
		}
		if (replacing)
			VEK_LOG_INFO("Succesfully written file: " << temporary);

		const std::string backup = fullPath + ".backup";
		const bool keepBackup = replacing && (flags & WriteKeepBackup) != 0;
		if (!PlatformFiles::ReplaceFile(fullPath, temporary, keepBackup ? &backup : nullptr, error))
		{
			VEK_LOG_ERROR("Failed to replace file " << fullPath << ", error: " << error);
			removeTemporary();
			return false;
		}
		if (replacing)
			VEK_LOG_INFO("Successfully replaced file " << fullPath);
		else
			VEK_LOG_INFO("Succesfully written file: " << fullPath);
		return true;
	}

	Commit CommitFile(const std::string& path, std::size_t count, const void* data, std::uint32_t flags)
	{
		// Any thread may commit; the ids wrap past the largest one back to 2.
		static std::atomic<std::int32_t> lastId{1};
		std::int32_t id = lastId.load(std::memory_order_relaxed);
		std::int32_t next = 0;
		do
			next = id >= std::numeric_limits<std::int32_t>::max() ? 2 : id + 1;
		while (!lastId.compare_exchange_weak(id, next, std::memory_order_relaxed));

		const auto announce = [](Commit commit) {
			WorkQueues::RunOnMainThread([commit] { FileCommitEvent.Fire(commit.id, commit.success); });
		};
		Commit commit{next, false};
		try
		{
			commit.success = WriteFile(path, count, data, flags);
		}
		catch (...)
		{
			// The commit has ended all the same: its listeners hear the failure.
			announce(commit);
			throw;
		}
		announce(commit);
		return commit;
	}

	std::string FormatDate(FileTime time) { return FormatLocalDate(time); }

	std::string FormatTime(FileTime time) { return FormatLocalTime(time); }
}

namespace vek
{
	int ReadTextFile(const std::string& path, std::string& text)
	{
		SharedByteArray bytes;
		const int size = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::Bundle, false);
		if (size > 0)
			text.assign(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(size));
		return size;
	}

	int ReadTextFileLines(const std::string& path, std::vector<std::string>& lines, FileHandler::RootPath root,
		bool required)
	{
		SharedByteArray bytes;
		const int size = FileHandler::ReadFile(path, bytes, root, required);
		if (size <= 0)
			return size;
		const std::vector<const_string_range> ranges =
			SplitLines(const_string_range(reinterpret_cast<const char*>(bytes.get()), static_cast<std::uint32_t>(size)));
		lines.clear();
		lines.reserve(ranges.size());
		for (const const_string_range& line : ranges)
			lines.push_back(line.ToStdString());
		if (!lines.empty() && lines.back().empty())
			lines.pop_back();
		return size;
	}
}
