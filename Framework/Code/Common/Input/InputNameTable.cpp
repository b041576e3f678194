/*
 * Maps names to their positions in a given array regardless of letter case, and positions back to
 * the array's own spelling, which Name reads from the array itself, so the array must outlive the
 * table.
 */
#include "Common/Input/InputNameTable.h"

#include "Common/Shared/StringHash.h"

#include <cctype>

namespace vek
{
	namespace
	{
		char Upper(char c)
		{
			return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
		}
	}

	// Folds case just as UpperEqual does: names that compare equal must hash alike, or looking up
	// "key.space" could miss "Key.Space".
	uint32_t InputNameTable::UpperHash::operator()(std::string_view name) const
	{
		uint32_t h = 0;
		for (char c : name)
			h = HashStep(h, Upper(c));
		return h;
	}

	bool InputNameTable::UpperEqual::operator()(std::string_view a, std::string_view b) const
	{
		if (a.size() != b.size())
			return false;
		for (std::size_t i = 0; i < a.size(); ++i)
			if (Upper(a[i]) != Upper(b[i]))
				return false;
		return true;
	}

	InputNameTable::InputNameTable(const char* const* names, std::size_t count) : names_(names), count_(count)
	{
		for (std::size_t i = 0; i < count; ++i)
			values_.Insert(std::string_view(names[i]), static_cast<int32_t>(i));
	}

	int32_t InputNameTable::Find(std::string_view name, int32_t none) const
	{
		const auto it = values_.find(name);
		return it == values_.end() ? none : it->second;
	}

	std::string InputNameTable::Name(int32_t value) const
	{
		if (value < 0 || static_cast<std::size_t>(value) >= count_)
			return {};
		return names_[value];
	}
}
