#pragma once

#include "Common/Shared/StringRange.h"
#include "Common/Shared/StringTools.h"

#include <cstddef>
#include <cstdint>

namespace vek
{
	// One name of a bit-set vocabulary and its bits.
	struct NamedBits
	{
		const char* name;
		uint32_t value;
	};

	// The first entry whose name equals the text exactly (case and blanks
	// count), or null.
	template<std::size_t N>
	const NamedBits* FindNamedBits(const NamedBits (&names)[N], const_string_range text)
	{
		for (const NamedBits& entry : names)
			if (text.Compare(entry.name) == 0)
				return &entry;
		return nullptr;
	}

	// The OR of parseName over the pieces of a text cut at any of the
	// separator characters, each piece without the trim characters at its
	// ends. A run of separators is one break, so empty pieces (also at either
	// end) never reach parseName: they add nothing and say nothing.
	template<class ParseName>
	uint32_t ParseNameMask(
		const char* separators, const char* trimCharacters, const char* text, uint32_t length, ParseName parseName)
	{
		uint32_t mask = 0;
		const_string_range rest(text, length);
		while (!rest.empty())
		{
			const const_string_range piece = NextToken(rest, separators, trimCharacters);
			if (!piece.empty())
				mask |= parseName(piece);
		}
		return mask;
	}
}
