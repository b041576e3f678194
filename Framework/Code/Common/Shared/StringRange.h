#pragma once

#include "Common/Containers/RobinHoodTable.h"
#include "Common/Shared/StringHash.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vek
{
	class mapped_const_string_ref;

	// A non-owning reference to a NUL-terminated string, one pointer wide.
	class const_string_ref
	{
	public:
		const_string_ref(const char* text) : text_(text) {}
		const_string_ref(const mapped_const_string_ref& name);

		const char* c_str() const { return text_; }

	private:
		const char* text_;
	};

	// A non-owning view of size characters that need not be terminated.
	class const_string_range
	{
	public:
		// Returned by the searches when nothing is found.
		static constexpr uint32_t npos = 0xFFFFFFFFu;

		constexpr const_string_range() = default;
		constexpr const_string_range(const char* data, uint32_t size) : data_(data), size_(size) {}
		// A C string: its characters up to the NUL.
		const_string_range(const char* text);
		// Throws std::length_error for strings of 4 GB or more, which a view can't span.
		const_string_range(const std::string& text);
		const_string_range(std::string_view text);

		constexpr const char* data() const { return data_; }
		constexpr uint32_t size() const { return size_; }
		constexpr bool empty() const { return size_ == 0; }
		constexpr const char* begin() const { return data_; }
		constexpr const char* end() const { return data_ + size_; }
		constexpr char operator[](uint32_t i) const { return data_[i]; }

		std::string ToStdString() const { return std::string(data_, size_); }
		std::string_view ToStringView() const { return std::string_view(data_, size_); }

		// The view from pos of at most count characters (count is clipped to what is
		// left). pos == size() gives an empty view; pos > size() throws
		// std::out_of_range "string_range::substr".
		const_string_range substr(uint32_t pos, uint32_t count = npos) const;

		// The searches over a set take a C string of characters. A NUL inside the view
		// counts as occurring in every set: the set's own terminator matches it.
		uint32_t find_first_of(const char* set) const;
		uint32_t find_first_not_of(const char* set, uint32_t start = 0) const;
		uint32_t FindLastOf(const char* set) const;
		uint32_t FindLastNotOf(const char* set) const;

		// The view without its leading characters that occur in set; trimming all of
		// it gives an empty view at its end.
		const_string_range TrimLeft(const char* set) const;

		// Index of the first occurrence of the needle starting at or after start, or
		// npos. An empty needle is found at start when start does not pass the end.
		uint32_t Find(const char* needle, uint32_t needleLength, uint32_t start = 0) const;
		uint32_t Find(const_string_range needle, uint32_t start = 0) const
		{
			return Find(needle.data(), needle.size(), start);
		}

		// strcmp-like comparison with a C string, bytes taken as signed chars: the
		// first difference decides (view's char minus the C string's); when the view
		// ends first, 0 if the C string ends there too, else minus its next char; when
		// the C string ends first, 1.
		int Compare(const_string_ref text) const;

	private:
		const char* data_ = "";
		uint32_t size_ = 0;
	};

	// Equal when the lengths and all the characters agree.
	bool operator==(const_string_range a, const_string_range b);

	// Writes exactly the view's characters; no terminator is looked for.
	std::ostream& operator<<(std::ostream& out, const_string_range range);

	inline uint32_t hash_value(const_string_range range) { return HashRange(range.data(), range.size()); }

	// Tables keyed by text that is not pooled hash with the tables' fast byte hash;
	// its values stay inside the table.
	template<>
	struct RHHash<const_string_range>
	{
		uint32_t operator()(const_string_range range) const { return RHHashBytes(range.data(), range.size()); }
	};

	// Maps keyed by std::string can then be searched with a const_string_range.
	template<>
	struct RHHash<std::string> : RHHash<const_string_range>
	{
	};
}
