/*
 * Makes a uniquely named directory, reads and writes whole files in it as raw bytes, and deletes
 * the tree on destruction.
 */
#include "Support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vek::test
{
	TempFolder::TempFolder()
	{
		// mkdtemp replaces the six X characters in place, so the string must be writable and
		// afterwards holds the real path.
		std::string pattern = (std::filesystem::temp_directory_path() / "vektest-XXXXXX").string();
		if (!mkdtemp(pattern.data()))
			throw std::runtime_error("could not create a temporary folder");
		path_ = pattern;
	}

	TempFolder::~TempFolder()
	{
		// The error_code overload keeps a failed removal from throwing out of the destructor.
		std::error_code ignored;
		std::filesystem::remove_all(path_, ignored);
	}

	std::filesystem::path TempFolder::Write(const std::string& relative, const std::string& content) const
	{
		std::filesystem::path file = path_ / relative;
		std::filesystem::create_directories(file.parent_path());
		std::ofstream out(file, std::ios::binary);
		out << content;
		if (!out)
			throw std::runtime_error("could not write " + file.string());
		return file;
	}

	std::string TempFolder::Read(const std::string& relative) const
	{
		std::ifstream in(path_ / relative, std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}
}
