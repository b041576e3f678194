/*
 * Implements the parts of the non-owning view that need checks or loops: construction, slicing,
 * searching and comparing. Searches work on 32-bit indices below the size and report a miss as
 * npos, while a slice past the end throws. The views made here point into the caller's characters,
 * so they last only as long as that text does.
 */
#include "Common/Shared/StringRange.h"

#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace vek
{
	namespace
	{
		uint32_t CheckedSize(std::size_t size)
		{
			if (size > std::numeric_limits<uint32_t>::max())
				throw std::length_error("string_range: string too long");
			return static_cast<uint32_t>(size);
		}

		// strchr finds the set's terminator for a NUL, so a NUL is in every set.
		bool InSet(const char* set, char c) { return std::strchr(set, c) != nullptr; }
	}

	const_string_range::const_string_range(const char* text) : data_(text), size_(CheckedSize(std::strlen(text))) {}

	const_string_range::const_string_range(const std::string& text)
		: data_(text.data()), size_(CheckedSize(text.size()))
	{
	}

	// A default string_view has a null data pointer; "" takes its place so that later memcmp and
	// stream writes get a real pointer even for zero characters.
	const_string_range::const_string_range(std::string_view text)
		: data_(text.data() ? text.data() : ""), size_(CheckedSize(text.size()))
	{
	}

	const_string_range const_string_range::substr(uint32_t pos, uint32_t count) const
	{
		if (pos > size_)
			throw std::out_of_range("string_range::substr");
		// Comparing count with what is left avoids computing pos + count, which would wrap for the
		// default npos.
		const uint32_t left = size_ - pos;
		return const_string_range(data_ + pos, count < left ? count : left);
	}

	uint32_t const_string_range::find_first_of(const char* set) const
	{
		for (uint32_t i = 0; i < size_; ++i)
			if (InSet(set, data_[i]))
				return i;
		return npos;
	}

	uint32_t const_string_range::find_first_not_of(const char* set, uint32_t start) const
	{
		for (uint32_t i = start; i < size_; ++i)
			if (!InSet(set, data_[i]))
				return i;
		return npos;
	}

	uint32_t const_string_range::FindLastOf(const char* set) const
	{
		// The test runs before the decrement, so the body sees size - 1 down to 0 and an empty
		// view never enters it.
		for (uint32_t i = size_; i-- > 0;)
			if (InSet(set, data_[i]))
				return i;
		return npos;
	}

	uint32_t const_string_range::FindLastNotOf(const char* set) const
	{
		for (uint32_t i = size_; i-- > 0;)
			if (!InSet(set, data_[i]))
				return i;
		return npos;
	}

	const_string_range const_string_range::TrimLeft(const char* set) const
	{
		uint32_t i = 0;
		while (i < size_ && InSet(set, data_[i]))
			++i;
		return const_string_range(data_ + i, size_ - i);
	}

	uint32_t const_string_range::Find(const char* needle, uint32_t needleLength, uint32_t start) const
	{
		// Subtracting avoids an overflow in start + needleLength. With size 5, start 3 and a
		// needle of 3, only 2 characters are left, so the answer is npos.
		if (start > size_ || needleLength > size_ - start)
			return npos;
		if (needleLength == 0)
			return start;
		const uint32_t last = size_ - needleLength;
		for (uint32_t i = start; i <= last; ++i)
			if (data_[i] == needle[0] && std::memcmp(data_ + i, needle, needleLength) == 0)
				return i;
		return npos;
	}

	int const_string_range::Compare(const_string_ref text) const
	{
		const char* c = text.c_str();
		uint32_t i = 0;
		for (; i < size_; ++i)
		{
			// Checked before the characters are compared, so the loop can't run past the C
			// string's NUL, even when the view holds a NUL there too.
			if (c[i] == '\0')
				return 1;
			if (data_[i] != c[i])
				return static_cast<signed char>(data_[i]) - static_cast<signed char>(c[i]);
		}
		return c[i] == '\0' ? 0 : -static_cast<signed char>(c[i]);
	}

	bool operator==(const_string_range a, const_string_range b)
	{
		return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
	}

	std::ostream& operator<<(std::ostream& out, const_string_range range)
	{
		return out.write(range.data(), range.size());
	}
}
