#pragma once

#include "Common/Shared/StringHash.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"

#include <cstddef>
#include <cstring>

namespace vek
{
	// Hash and equality of hash maps keyed by interned names that are also
	// searched with names that were never interned: a C string, or a view of
	// characters that need not end in a NUL. An interned key hashes by the
	// word stored in front of its characters, which is the HashCString value
	// of those characters, so all three forms of one name land in the same
	// bucket; a lookup then compares the characters. Both are transparent
	// (std::unordered_map::find takes any of the three).
	struct NameKeyHash
	{
		using is_transparent = void;

		std::size_t operator()(const mapped_const_string_ref& name) const { return name.GetHash(); }
		std::size_t operator()(const char* name) const { return HashCString(name); }
		std::size_t operator()(const_string_range name) const { return HashRange(name.data(), name.size()); }
	};

	struct NameKeyEqual
	{
		using is_transparent = void;

		bool operator()(const mapped_const_string_ref& a, const mapped_const_string_ref& b) const { return a == b; }
		bool operator()(const mapped_const_string_ref& key, const char* name) const { return key.Equals(name); }
		bool operator()(const char* name, const mapped_const_string_ref& key) const { return key.Equals(name); }
		bool operator()(const mapped_const_string_ref& key, const_string_range name) const { return Equals(key, name); }
		bool operator()(const_string_range name, const mapped_const_string_ref& key) const { return Equals(key, name); }

	private:
		// Walks both at once, so that a view longer than the pooled name is
		// never read past the name's NUL; a NUL inside the view matches
		// nothing, since a pooled name holds none.
		static bool Equals(const mapped_const_string_ref& key, const_string_range name)
		{
			const char* pooled = key.c_str();
			for (uint32_t i = 0; i < name.size(); ++i)
				if (pooled[i] == '\0' || pooled[i] != name[i])
					return false;
			return pooled[name.size()] == '\0';
		}
	};
}
