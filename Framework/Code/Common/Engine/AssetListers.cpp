/*
 * Lists a bundle folder's files through one shared search, after which each lister keeps the paths
 * or cuts them down to asset names in place, one name per file found.
 */
#include "Common/Engine/AssetListers.h"

#include "Posix/Engine/FileHandler.h"

namespace vek
{
	namespace
	{
		std::vector<std::string> FindBundleFiles(const std::string& folder, const std::string& pattern)
		{
			std::vector<std::string> paths;
			FileHandler::FindFiles(FileHandler::RootPath::Bundle, paths, const_string_range(folder), pattern.c_str(),
				false);
			return paths;
		}
	}

	std::string DropPathEnding(const std::string& path)
	{
		// Searching for dots and separators together tells an extension from a dotted folder:
		// "a.b/c" stops at '/' and stays whole, while "a/b.c.d" becomes "a/b.c".
		const std::size_t last = path.find_last_of("./\\");
		if (last != std::string::npos && path[last] == '.')
			return path.substr(0, last);
		return path;
	}

	std::string ParentFolderOfPath(const std::string& path)
	{
		const std::size_t last = path.find_last_of("/\\");
		return last == std::string::npos ? std::string() : path.substr(0, last);
	}

	std::vector<std::string> FileEndingAssetLister::operator()(const std::string& folder) const
	{
		return FindBundleFiles(folder, pattern_);
	}

	std::vector<std::string> FileEndingDropEndingAssetLister::operator()(const std::string& folder) const
	{
		std::vector<std::string> names = FindBundleFiles(folder, pattern_);
		// Files that differ only in extension give the same name twice if the pattern matches
		// both.
		for (std::string& name : names)
			name = DropPathEnding(name);
		return names;
	}

	std::vector<std::string> FilePatternParentFolderAssetLister::operator()(const std::string& folder) const
	{
		std::vector<std::string> names = FindBundleFiles(folder, pattern_);
		// Duplicates stay: a folder with two matching files is named twice.
		for (std::string& name : names)
			name = ParentFolderOfPath(name);
		return names;
	}
}
