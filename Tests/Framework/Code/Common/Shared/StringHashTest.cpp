/*
 * Pins the string hash to fixed values, for NUL-terminated text and for a pointer with a length,
 * including bytes above 0x7F and embedded NULs.
 */
#include "Common/Shared/StringHash.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	TEST(StringHash, GivesTheKnownValuesInBothForms)
	{
		struct Case
		{
			std::string text;
			uint32_t hash;
		};
		// A single character is added to 0x9E3779B9: 'a' is 0x61 and gives 0x9E377A1A.
		const Case cases[] = {
			{"", 0u},
			{"a", 0x9E377A1Au},
			{"abc", 0xFB515711u},
			{"Definitions", 0x3D184847u},
			{"\x80", 0x9E377939u}, // high bytes add negative values
			{"\xFF", 0x9E3779B8u},
			{"\xC3\xA9", 0xCD94CFBDu}, // UTF-8 e acute
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.text);
			EXPECT_EQ(HashCString(c.text.c_str()), c.hash);
			EXPECT_EQ(HashRange(c.text.data(), c.text.size()), c.hash);
		}
	}

	TEST(StringHash, EveryHighByteHashesAsASignedChar)
	{
		for (int byte = 0x80; byte <= 0xFF; ++byte)
		{
			const char text[2] = {static_cast<char>(byte), '\0'};
			// 0xFF counts as -1 and 0x80 as -128, whether or not the platform's char is signed.
			EXPECT_EQ(HashCString(text), 0x9E3779B9u - uint32_t(0x100 - byte)) << byte;
		}
	}

	TEST(StringHash, RangeHashesNulsWhereTheCStringStops)
	{
		const char text[] = {'a', '\0', 'b'};
		EXPECT_EQ(HashRange(text, 3), 0xFB516821u);
		EXPECT_EQ(HashCString(text), HashCString("a"));
	}
}
