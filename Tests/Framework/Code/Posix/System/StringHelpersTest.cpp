/*
 * Checks conversion between UTF-8 and UTF-16 in both directions. Valid text must convert with a
 * true result, while malformed text must return false and still fill the output, with U+FFFD in
 * place of the bad parts and the good characters around them kept.
 */
#include "Posix/System/StringHelpers.h"

#include <gtest/gtest.h>

namespace vek
{
	TEST(StringHelpers, RoundTripKeepsEveryPlaneIncludingSurrogatePairs)
	{
		// a, e-acute, euro sign, G clef (outside the Basic Multilingual Plane).
		const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
		std::u16string utf16;
		ASSERT_TRUE(ConvertUtf8ToUtf16(utf8.data(), utf8.size(), utf16));
		// U+1D11E minus 0x10000 is 0xD11E: its upper bits, 0x34, give 0xD834 and its low ten bits,
		// 0x11E, give 0xDD1E.
		EXPECT_EQ(utf16, (std::u16string{u'a', 0x00E9, 0x20AC, 0xD834, 0xDD1E}));

		std::string back;
		ASSERT_TRUE(ConvertUtf16ToUtf8(utf16.data(), utf16.size(), back));
		EXPECT_EQ(back, utf8);
	}

	TEST(StringHelpers, CountBoundsTheInputAndEmptyIsValid)
	{
		// Starts non-empty so that a conversion that appended to the output, or left it alone on
		// empty input, would fail.
		std::u16string utf16 = u"stale";
		EXPECT_TRUE(ConvertUtf8ToUtf16("abcdef", 3, utf16));
		EXPECT_EQ(utf16, u"abc");
		EXPECT_TRUE(ConvertUtf8ToUtf16("", 0, utf16));
		EXPECT_TRUE(utf16.empty());
		EXPECT_TRUE(ConvertUtf8ToUtf16(nullptr, 0, utf16));

		std::string utf8 = "stale";
		EXPECT_TRUE(ConvertUtf16ToUtf8(u"", 0, utf8));
		EXPECT_TRUE(utf8.empty());
	}

	TEST(StringHelpers, InvalidUtf8BecomesReplacementCharacters)
	{
		struct Case
		{
			const char* name;
			std::string input;
			std::u16string expected;
		};
		// A bad sequence gives one U+FFFD, not one per byte: the four bytes F4 90 80 80 yield a
		// single one. "\x80" "b" is split because b would otherwise extend the hex escape.
		const Case cases[] = {
			{"stray continuation", "a\x80" "b", u"a\uFFFDb"},
			{"invalid lead byte", "\xFF", u"\uFFFD"},
			{"truncated at the end", "ok\xC3", u"ok\uFFFD"},
			{"truncated before ASCII", "\xE2\x82" "x", u"\uFFFDx"},
			{"overlong slash", "\xC0\xAF", u"\uFFFD"},
			{"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
			{"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
		};
		for (const Case& c : cases)
		{
			std::u16string result;
			EXPECT_FALSE(ConvertUtf8ToUtf16(c.input.data(), c.input.size(), result)) << c.name;
			EXPECT_EQ(result, c.expected) << c.name;
		}
	}

	TEST(StringHelpers, UnpairedSurrogatesBecomeReplacementCharacters)
	{
		struct Case
		{
			const char* name;
			std::u16string input;
			std::string expected;
		};
		// EF BF BD is U+FFFD in UTF-8. Two surrogates in the wrong order don't pair, so each gets
		// its own.
		const Case cases[] = {
			{"lone high at the end", std::u16string{u'a', char16_t(0xD834)}, "a\xEF\xBF\xBD"},
			{"high before a non-low", std::u16string{char16_t(0xD834), u'b'}, "\xEF\xBF\xBD" "b"},
			{"lone low", std::u16string{char16_t(0xDD1E), u'c'}, "\xEF\xBF\xBD" "c"},
			{"low before high", std::u16string{char16_t(0xDD1E), char16_t(0xD834)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
		};
		for (const Case& c : cases)
		{
			std::string result;
			EXPECT_FALSE(ConvertUtf16ToUtf8(c.input.data(), c.input.size(), result)) << c.name;
			EXPECT_EQ(result, c.expected) << c.name;
		}
	}
}
