#pragma once

#include <filesystem>
#include <string>

namespace vek::test
{
	// A fresh folder under the system's temporary directory, removed with
	// everything in it when the object goes. Tests that need a bundle root or a
	// save folder make one of these, never touching the user's folders.
	class TempFolder
	{
	public:
		TempFolder();
		~TempFolder();
		TempFolder(const TempFolder&) = delete;
		TempFolder& operator=(const TempFolder&) = delete;

		const std::filesystem::path& Path() const { return path_; }
		std::string String() const { return path_.string(); }

		// Writes a file below the folder, creating the folders on its way.
		std::filesystem::path Write(const std::string& relative, const std::string& content) const;
		std::string Read(const std::string& relative) const;

	private:
		std::filesystem::path path_;
	};
}
