#pragma once

#include "Common/Shared/StringRange.h"
#include "Common/Shared/StringTools.h"

#include <cstdint>

namespace vek
{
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
