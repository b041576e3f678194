/*
 * Pins down how the non-owning string view behaves at its edges: positions at and past the end,
 * empty views and needles, and views holding a NUL. The tests are independent of one another, and
 * those with many inputs run a table of cases through one loop. A failed search reports npos,
 * whereas a start position past the end makes substr throw. The view's length decides where it
 * ends, so several views here are not followed by a terminator.
 */
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace vek
{
	namespace
	{
		constexpr uint32_t npos = const_string_range::npos;
	}

	TEST(StringRange, SubstrClipsTheCountAndThrowsPastTheEnd)
	{
		const const_string_range text("abcdef");
		struct Case
		{
			uint32_t pos;
			uint32_t count;
			std::string expected;
		};
		const Case cases[] = {
			{0, npos, "abcdef"},
			{2, 3, "cde"},
			{4, 10, "ef"},
			{5, 1, "f"},
			{6, 1, ""},
			{6, npos, ""},
			{0, 0, ""},
		};
		for (const Case& c : cases)
			EXPECT_EQ(text.substr(c.pos, c.count).ToStdString(), c.expected) << c.pos << "," << c.count;
		// The empty tail still points into the source text, one past its last character, and is
		// not a null view.
		EXPECT_EQ(text.substr(6).data(), text.data() + 6);
		try
		{
			(void)text.substr(7, 0);
			FAIL() << "no exception";
		}
		catch (const std::out_of_range& e)
		{
			EXPECT_STREQ(e.what(), "string_range::substr");
		}
	}

	// The result is the exact difference, not only its sign. When the view ends first, the text's
	// next character is subtracted from zero, so "ab" against "abc" gives -99. When the text ends
	// first the result is plain 1. As a signed char 0xE9 is -23, so against 'e' (101) it gives
	// -124.
	TEST(StringRange, CompareWorksLikeStrcmpOnSignedChars)
	{
		struct Case
		{
			const_string_range view;
			const char* text;
			int expected;
		};
		const char withNul[] = {'a', '\0', 'b'};
		const Case cases[] = {
			{"abc", "abc", 0},
			{"", "", 0},
			{"abd", "abc", 1},
			{"abb", "abc", -1},
			{"ab", "abc", -'c'},
			{"", "x", -'x'},
			{"abc", "ab", 1},
			{"abc", "", 1},
			{"\xE9", "e", static_cast<signed char>('\xE9') - 'e'}, // a high byte is below ASCII
			{"a", "\xE9", 'a' - static_cast<signed char>('\xE9')},
			{const_string_range("abcdef").substr(0, 3), "abc", 0},
			{const_string_range(withNul, 3), "a", 1}, // the C string ended, the view did not
		};
		for (const Case& c : cases)
			EXPECT_EQ(c.view.Compare(c.text), c.expected) << c.view << " vs " << c.text;
		EXPECT_EQ(const_string_range("name").Compare(InternString("name")), 0);
	}

	TEST(StringRange, SetSearchesFindCharactersInAndOutOfTheSet)
	{
		const const_string_range text("  key = value ;");
		EXPECT_EQ(text.find_first_of("=;"), 6u);
		EXPECT_EQ(text.find_first_of("#"), npos);
		EXPECT_EQ(text.find_first_not_of(" "), 2u);
		EXPECT_EQ(text.find_first_not_of(" ", 5), 6u);
		EXPECT_EQ(text.find_first_not_of(" ", 20), npos);
		EXPECT_EQ(text.FindLastOf("e"), 12u);
		EXPECT_EQ(text.FindLastNotOf(" ;"), 12u);
		EXPECT_EQ(const_string_range("   ").FindLastNotOf(" "), npos);
		EXPECT_EQ(const_string_range("").FindLastOf(" "), npos);
		EXPECT_EQ(text.TrimLeft(" ").ToStdString(), "key = value ;");

		const const_string_range blank("   ");
		const const_string_range trimmed = blank.TrimLeft(" \t");
		EXPECT_TRUE(trimmed.empty());
		// Trimming everything away leaves an empty view at the end of the source, not at its
		// start.
		EXPECT_EQ(trimmed.data(), blank.end());
	}

	// Index 1 holds the NUL. It stops find_first_of("abc") there, and find_first_not_of("x")
	// passes over it to index 2.
	TEST(StringRange, ANulInTheViewIsInEverySet)
	{
		const char raw[] = {'x', '\0', 'y'};
		const const_string_range view(raw, 3);
		EXPECT_EQ(view.find_first_of("abc"), 1u);
		EXPECT_EQ(view.find_first_not_of("x"), 2u);
		EXPECT_EQ(view.FindLastOf("q"), 1u);
		EXPECT_EQ(view.TrimLeft("x").ToStdString(), "y"); // the NUL is trimmed too
	}

	// An empty needle is found at the start position itself up to and including the length, 6, but
	// not at 7.
	TEST(StringRange, FindLooksForTheNeedleFromTheStart)
	{
		const const_string_range text("abcabc");
		struct Case
		{
			const char* needle;
			uint32_t start;
			uint32_t expected;
		};
		const Case cases[] = {
			{"abc", 0, 0},
			{"abc", 1, 3},
			{"bc", 5, npos},
			{"abcabcd", 0, npos},
			{"c", 6, npos},
			{"", 0, 0},
			{"", 4, 4},
			{"", 6, 6},
			{"", 7, npos},
		};
		for (const Case& c : cases)
			EXPECT_EQ(text.Find(c.needle, uint32_t(std::strlen(c.needle)), c.start), c.expected)
				<< '"' << c.needle << "\" from " << c.start;
	}

	TEST(StringRange, WritesExactlyItsCharacters)
	{
		const char raw[] = {'a', '\0', 'b', 'c', 'd'};
		std::ostringstream out;
		out << const_string_range(raw, 3) << '|' << const_string_range("name").substr(1, 2);
		// The expected text needs its explicit length of 6, since a plain literal would be cut at
		// the NUL.
		EXPECT_EQ(out.str(), std::string("a\0b|am", 6));
	}

	TEST(StringRange, EqualityAndHashFollowTheCharacters)
	{
		const std::string owned = "assets/fonts";
		// Cutting 12 characters out of the middle leaves an 'x' after the view, so equality and
		// hash must stop at its length.
		const const_string_range view = const_string_range("xassets/fontsx").substr(1, 12);
		EXPECT_TRUE(view == owned);
		EXPECT_FALSE(view == const_string_range("assets/font"));
		EXPECT_EQ(hash_value(view), HashCString("assets/fonts"));
		const char* text = "abc";
		EXPECT_EQ(const_string_ref(text).c_str(), text);
	}
}
