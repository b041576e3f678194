#pragma once

#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include <unistd.h>

namespace vek::fuzz
{
	// A bundle of a few files under the temporary folder, mounted once with a
	// log without sinks (rejected inputs log, and the fuzzer should not spend
	// its time writing that out): the directory knows every path, so each input
	// only rewrites their bytes.
	class FuzzBundle
	{
	public:
		FuzzBundle(const std::string& name, std::initializer_list<const char*> paths)
		{
			LogHandler::SetInstance(new LogHandler([] { return std::uint64_t(0); }, false));
			root_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
			for (const char* path : paths)
				Write(path, "x");
			FileHandler::Initialize((root_ / "Bundle").string(), (root_ / "Save").string());
		}
		~FuzzBundle() { std::filesystem::remove_all(root_); }
		FuzzBundle(const FuzzBundle&) = delete;
		FuzzBundle& operator=(const FuzzBundle&) = delete;

		void Write(const char* path, const std::string& bytes) const
		{
			const std::filesystem::path file = root_ / "Bundle" / path;
			std::filesystem::create_directories(file.parent_path());
			std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
		}

		// A file of the save folder, as a player's folder holds it.
		void WriteSave(const char* path, const std::string& bytes) const
		{
			const std::filesystem::path file = root_ / "Save" / path;
			std::filesystem::create_directories(file.parent_path());
			std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
		}

	private:
		std::filesystem::path root_;
	};
}
