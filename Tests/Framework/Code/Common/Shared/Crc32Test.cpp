/*
 * Compares ComputeCrc32 with known checksums, including one of zero bytes alone, which must not
 * come out as zero.
 */
#include "Common/Shared/Crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	TEST(Crc32, MatchesTheIeeeChecksumOfKnownTexts)
	{
		struct Case
		{
			std::string text;
			uint32_t expected;
		} cases[] = {
			{"123456789", 0xCBF43926u},
			{"a", 0xE8B7BE43u},
			{"The quick brown fox jumps over the lazy dog", 0x414FA339u},
			{std::string(4, '\0'), 0x2144DF1Cu},
		};
		for (const Case& c : cases)
			EXPECT_EQ(ComputeCrc32(c.text.data(), c.text.size()), c.expected) << c.text;
	}

	TEST(Crc32, OfNothingIsZero)
	{
		// A null pointer is accepted when the length is 0.
		EXPECT_EQ(ComputeCrc32(nullptr, 0), 0u);
	}
}
