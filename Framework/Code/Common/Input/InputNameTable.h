#pragma once

#include "Common/Containers/HashMapRH.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vek
{
	// The name table behind the button and axis codes: value i is named
	// names[i]. Names are matched without regard to letter case, since players
	// write controls files by hand; the hash is the program's string hash over
	// the upper-case characters (current locale), so "key.a" and "Key.A" meet
	// in one bucket.
	class InputNameTable
	{
	public:
		// The array must live as long as the table (the callers pass literals).
		InputNameTable(const char* const* names, std::size_t count);

		// The value of a name, or none when no name matches.
		int32_t Find(std::string_view name, int32_t none) const;
		// The name of a value as written in the list, or "" for a value outside it.
		std::string Name(int32_t value) const;

	private:
		struct UpperHash
		{
			uint32_t operator()(std::string_view name) const;
		};
		struct UpperEqual
		{
			bool operator()(std::string_view a, std::string_view b) const;
		};

		const char* const* names_;
		std::size_t count_;
		HashMapRH<std::string_view, int32_t, UpperHash, UpperEqual> values_;
	};
}
