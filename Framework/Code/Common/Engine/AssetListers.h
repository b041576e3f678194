#pragma once

#include <string>
#include <utility>
#include <vector>

// The folder listers of the asset registry: each finds the files of a pattern
// below a bundle folder, subfolders included, and turns each root-relative
// path into the name of an asset of its class. They convert to
// AssetTypeInfo::FolderLister.
namespace vek
{
	// The path without its extension: cut at the last '.' when no '/' or '\'
	// comes after it.
	std::string DropPathEnding(const std::string& path);
	// Everything before the last '/' or '\'; "" when there is none.
	std::string ParentFolderOfPath(const std::string& path);

	// Every file ending in "." + ending, by its path.
	class FileEndingAssetLister
	{
	public:
		explicit FileEndingAssetLister(const std::string& ending) : pattern_("*." + ending) {}
		std::vector<std::string> operator()(const std::string& folder) const;

	private:
		std::string pattern_;
	};

	// Every file matching the pattern, by its path without the extension.
	class FileEndingDropEndingAssetLister
	{
	public:
		explicit FileEndingDropEndingAssetLister(std::string pattern) : pattern_(std::move(pattern)) {}
		std::vector<std::string> operator()(const std::string& folder) const;

	private:
		std::string pattern_;
	};

	// The folder of every file matching the pattern ("spriteset.dat" names the
	// folders that hold a sprite set).
	class FilePatternParentFolderAssetLister
	{
	public:
		explicit FilePatternParentFolderAssetLister(std::string pattern) : pattern_(std::move(pattern)) {}
		std::vector<std::string> operator()(const std::string& folder) const;

	private:
		std::string pattern_;
	};
}
