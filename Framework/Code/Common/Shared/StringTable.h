#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class InputArchive;

	// A list of strings kept in binary assets (the level graph keeps its names in
	// one): a 16-bit little-endian count, then each string as a 16-bit
	// little-endian length and its bytes, without terminator.
	class StringTable : public std::vector<std::string>
	{
	public:
		virtual ~StringTable() = default;

		// Replaces the contents with the table read from the archive and returns
		// the count it declares. Never throws on short data: a read past the end
		// sets the archive's failed flag and reading stops there, leaving that
		// string and the ones after it empty. The caller checks HasFailed().
		virtual uint32_t Read(InputArchive& archive);
	};
}
