/*
 * Checks the text helpers that split, trim, tokenize and match strings, then the set of changed
 * files and the string table read from a binary archive. The splitting functions differ mainly in
 * what they do with empty pieces and with separators of several characters, so similar inputs
 * recur with different expectations. The token functions take the front off a range that the
 * caller passes in, which makes their calls order-dependent. The table tests build their bytes by
 * hand and cut them short at chosen places to see what a failed read leaves behind.
 */
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/StringTable.h"
#include "Common/Shared/StringTools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Pieces = std::vector<std::string>;

		// Copies the views into owned strings so that they compare by content with the expected
		// pieces and print readably when a test fails.
		Pieces ToStrings(const std::vector<const_string_range>& ranges)
		{
			Pieces out;
			for (const const_string_range& r : ranges)
				out.push_back(r.ToStdString());
			return out;
		}
	}

	TEST(StringTools, SplitStringKeepsEmptyPiecesWhereSplitStringIntoDropsThem)
	{
		// One row holds both expectations for the same input. "x::y:z" at "::" is cut once by
		// SplitString, giving "x" and "y:z". SplitStringInto cuts at each colon and drops the
		// empty piece between the first two.
		struct Case
		{
			std::string text;
			std::string separator;
			Pieces split;
			Pieces into;
		};
		const Case cases[] = {
			{"a,,b", ",", {"a", "", "b"}, {"a", "b"}},
			{"a,", ",", {"a", ""}, {"a"}},
			{",a,,b,", ",", {"", "a", "", "b", ""}, {"a", "b"}},
			{"", ",", {""}, {}},
			{"abc", ",", {"abc"}, {"abc"}},
			// A two-character separator is one string to SplitString and two
			// separate characters to SplitStringInto.
			{"a;.b;c.d", ";.", {"a", "b;c.d"}, {"a", "b", "c", "d"}},
			{"x::y:z", "::", {"x", "y:z"}, {"x", "y", "z"}},
			{"Game.Audio.Volume", ".", {"Game", "Audio", "Volume"}, {"Game", "Audio", "Volume"}},
			{"abc", "", {"abc"}, {"abc"}},
		};
		for (const Case& c : cases)
		{
			EXPECT_EQ(SplitString(c.text, c.separator), c.split) << '"' << c.text << "\" at \"" << c.separator << '"';
			// The element already present shows that SplitStringInto appends to its output and
			// does not clear it.
			Pieces into = {"kept"};
			SplitStringInto(into, c.text, c.separator);
			Pieces expected = {"kept"};
			expected.insert(expected.end(), c.into.begin(), c.into.end());
			EXPECT_EQ(into, expected) << '"' << c.text << "\" at \"" << c.separator << '"';
		}
	}

	// Two different break characters in a row pair up, while two equal ones are two breaks.
	// "a\r\n\r\nb" is therefore two pairs with one empty line between them, and "a\n\nb" gives the
	// same lines. A break at the very end leaves a last empty line.
	TEST(StringTools, CarriageReturnAndLineFeedInEitherOrderAreOneBreak)
	{
		struct Case
		{
			std::string text;
			Pieces lines;
		};
		const Case cases[] = {
			{"a\nb", {"a", "b"}},
			{"a\r\nb", {"a", "b"}},
			{"a\n\rb", {"a", "b"}},
			{"a\rb", {"a", "b"}},
			{"a\n\nb", {"a", "", "b"}},
			{"a\r\rb", {"a", "", "b"}},
			{"a\r\n\r\nb", {"a", "", "b"}},
			{"a\r\n", {"a", ""}},
			{"a\n", {"a", ""}},
			{"\n", {"", ""}},
			{"", {""}},
			{"one line", {"one line"}},
		};
		for (const Case& c : cases)
		{
			EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
			// The overload that takes a range returns views and must cut at the same places as the
			// one returning strings.
			EXPECT_EQ(ToStrings(SplitLines(const_string_range(c.text))), c.lines) << testing::PrintToString(c.text);
		}
	}

	TEST(StringTools, NextTokenTrimsTheTokenAndConsumesTheWholeSeparatorRun)
	{
		// The first call takes " k " up to the comma, trims it to "k" and removes both commas,
		// leaving " v". The blank after the separators stays in the range until the next call
		// trims it. The last token has no separator behind it and empties the range.
		const std::string text = " k ,, v";
		const_string_range range(text);
		EXPECT_EQ(NextToken(range, ",", " ").ToStdString(), "k");
		EXPECT_EQ(range.ToStdString(), " v");
		EXPECT_EQ(NextToken(range, ",", " ").ToStdString(), "v");
		EXPECT_TRUE(range.empty());

		// Without trim characters the token stays as it is; a token of trim
		// characters only becomes empty.
		const std::string padded = " a ;   ;b";
		range = const_string_range(padded);
		EXPECT_EQ(NextToken(range, ";", "").ToStdString(), " a ");
		// The range is now "   ;b". The token is three blanks, which trim to nothing, yet its
		// semicolon is still consumed.
		EXPECT_EQ(NextToken(range, ";", " ").ToStdString(), "");
		EXPECT_EQ(range.ToStdString(), "b");
	}

	// The tokens are those that repeated NextToken calls would give until the range is empty. For
	// ",,a" the first token is empty and both commas go with it, leaving "a". For "a,," nothing is
	// left after the commas, so no trailing token appears. The separator text is a set: either
	// character cuts.
	TEST(StringTools, SplitRangeGivesALeadingEmptyTokenButNoInnerOrTrailingOnes)
	{
		struct Case
		{
			const char* text;
			Pieces tokens;
		};
		const Case cases[] = {
			{"a,b", {"a", "b"}},
			{",a", {"", "a"}},
			{",,a", {"", "a"}},
			{"a,,,b", {"a", "b"}},
			{"a,,", {"a"}},
			{"", {}},
			{"a;b,c", {"a", "b", "c"}},
		};
		for (const Case& c : cases)
		{
			std::vector<const_string_range> tokens;
			SplitRange(const_string_range(c.text), ",;", tokens);
			EXPECT_EQ(ToStrings(tokens), c.tokens) << c.text;
		}
	}

	TEST(StringTools, SplitAtTabTakesFieldsSeparatedByRunsOfTabs)
	{
		const std::string line = "key\t\tfont\tSome text with blanks";
		const_string_range range(line);
		EXPECT_EQ(SplitAtTab(range).ToStdString(), "key");
		EXPECT_EQ(SplitAtTab(range).ToStdString(), "font");
		EXPECT_EQ(SplitAtTab(range).ToStdString(), "Some text with blanks");
		EXPECT_TRUE(range.empty());
		// A used-up range keeps giving empty fields, so a loop has to test range.empty() and not
		// the field to know when to stop.
		EXPECT_EQ(SplitAtTab(range).ToStdString(), "");
	}

	TEST(StringTools, StartsWithNeedsTheWholePrefixAndTheEmptyPrefixAlwaysFits)
	{
		EXPECT_TRUE(StartsWith("Fonts/debug", "Fonts/"));
		EXPECT_TRUE(StartsWith("abc", ""));
		EXPECT_TRUE(StartsWith("", ""));
		EXPECT_FALSE(StartsWith("ab", "abc"));
		EXPECT_FALSE(StartsWith("fonts/x", "Fonts/"));
	}

	TEST(StringTools, WildcardStarMatchesAnyRunAndQuestionMarkOneCharacter)
	{
		// A star may match nothing, as in ".xml", but a question mark needs one character, so "?b"
		// refuses "b". The pattern must cover the whole text. In "mississippi" the first star of
		// "m*iss*ppi" takes nothing and the second takes "issi".
		struct Case
		{
			std::string text;
			const char* pattern;
			bool matches;
		};
		const Case cases[] = {
			{"a.xml", "*.xml", true},
			{".xml", "*.xml", true},
			{"a.xm", "*.xml", false},
			{"a.xml.bak", "*.xml", false},
			{"ab", "?b", true},
			{"b", "?b", false},
			{"", "*", true},
			{"", "", true},
			{"a", "", false},
			{"", "?", false},
			{"anything", "*", true},
			{"abcabd", "*abd", true},  // needs a second attempt after the first 'ab'
			{"mississippi", "m*iss*ppi", true},
			{"mississippi", "m*iss*ppx", false},
			{"a.b.c", "*.*.*", true},
			{"abc", "a**c", true},
			{"abc", "a*", true},
			{"ABC.XML", "*.xml", false},  // case matters
			{"level_01.dat", "level_??.dat", true},
			{"level_1.dat", "level_??.dat", false},
			{"x", "x***", true},
		};
		for (const Case& c : cases)
			EXPECT_EQ(MatchWildcard(c.text.data(), c.text.size(), c.pattern), c.matches)
				<< '"' << c.text << "\" ~ \"" << c.pattern << '"';

		// The text is bounded by its length, not by a terminator.
		const char text[] = "abc.xml.bak";
		// The first seven characters are "abc.xml"; reading on into ".bak" would make the match
		// fail.
		EXPECT_TRUE(MatchWildcard(text, 7, "*.xml"));
		// A NUL inside the text is an ordinary character, never the pattern's end.
		const std::string withNul("a\0b", 3);
		// A match that stopped at the NUL would accept the pattern "a" here.
		EXPECT_FALSE(MatchWildcard(withNul.data(), withNul.size(), "a"));
		EXPECT_TRUE(MatchWildcard(withNul.data(), withNul.size(), "a?b"));
	}

	TEST(StringTools, ChangedFilesAnswerByExtensionAndByFolder)
	{
		// "Fontsmith/readme" shares its first letters with "Fonts" to catch a plain prefix
		// comparison. "noextension" has no dot, and asking for the empty extension must not find
		// it.
		const std::vector<std::string> changed = {"Fonts/debug.fnt", "Definitions/items.xml", "Atlases/a.png",
			"Fontsmith/readme", "noextension"};
		std::vector<const_string_range> ranges(changed.begin(), changed.end());
		const ChangedFileSet changes(ranges);

		EXPECT_TRUE(ContainsExtension(changes, const_string_range("xml")));
		// One leading dot in the requested extension is optional. A second one is not dropped, so
		// "..png" finds nothing.
		EXPECT_TRUE(ContainsExtension(changes, const_string_range(".png")));
		EXPECT_FALSE(ContainsExtension(changes, const_string_range("..png")));
		EXPECT_FALSE(ContainsExtension(changes, const_string_range("dat")));
		EXPECT_FALSE(ContainsExtension(changes, const_string_range("")));

		struct Case
		{
			const char* folder;
			bool contains;
		};
		// A trailing slash on the folder makes no difference, and the empty name does not stand
		// for the root.
		const Case cases[] = {
			{"Fonts", true},
			{"Fonts/", true},
			{"Definitions", true},
			{"Font", false},  // "Fonts/..." and "Fontsmith/..." lie in no folder "Font"
			{"Atlases/Backup", false},
			{"Sounds", false},
			{"", false},
		};
		for (const Case& c : cases)
			EXPECT_EQ(ContainsFolder(changes, c.folder, std::strlen(c.folder)), c.contains) << c.folder;
	}

	namespace
	{
		// The bytes of a string table: 16-bit count, then each string as a 16-bit
		// length and its characters.
		std::vector<unsigned char> TableBytes(uint16_t count, const std::vector<std::string>& strings)
		{
			// Low byte first. The count is written as given and not taken from the strings, so the
			// caller has to keep the two in step.
			std::vector<unsigned char> bytes = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8)};
			for (const std::string& s : strings)
			{
				// A length of 300 becomes the bytes 0x2C, 0x01. A string longer than 65535
				// characters would lose the upper part of its length.
				bytes.push_back(static_cast<unsigned char>(s.size()));
				bytes.push_back(static_cast<unsigned char>(s.size() >> 8));
				bytes.insert(bytes.end(), s.begin(), s.end());
			}
			return bytes;
		}

		// Gives the archive its own copy of the bytes but tells it that only the first keep of
		// them exist, which is how the tests cut data short. keep must not exceed bytes.size().
		InputArchive ArchiveOf(const std::vector<unsigned char>& bytes, std::size_t keep)
		{
			std::shared_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + 1]);
			std::copy(bytes.begin(), bytes.end(), copy.get());
			return InputArchive(copy, static_cast<uint32_t>(keep));
		}
	}

	TEST(StringTable, ReadsCountedStrings)
	{
		const std::string longName(300, 'n');  // a length above 255 uses both bytes
		const auto bytes = TableBytes(3, {"root", "", longName});
		InputArchive archive = ArchiveOf(bytes, bytes.size());
		StringTable table;
		// Reading replaces what the table held, so this entry must be gone afterwards.
		table.push_back("stale");
		EXPECT_EQ(table.Read(archive), 3u);
		EXPECT_FALSE(archive.HasFailed());
		EXPECT_EQ(table, (std::vector<std::string>{"root", "", longName}));
		EXPECT_EQ(archive.GetRemaining(), 0u);
	}

	TEST(StringTable, ShortDataKeepsTheDeclaredCountAndFailsTheArchiveWithoutThrowing)
	{
		const auto bytes = TableBytes(4, {"alpha", "beta", "gamma", "delta"});
		// The third string starts at byte 15: 2 for the count, 7 for "alpha" and 6 for "beta",
		// lengths included.
		const std::size_t thirdStart = 2 + (2 + 5) + (2 + 4);
		struct Case
		{
			const char* where;
			std::size_t keep;
			uint32_t count;
			std::vector<std::string> strings;
		};
		// In the first row 20 bytes remain, which end after "gam". The partly present string comes
		// back empty, not shortened, and the strings after it are empty too. With only one byte
		// the count itself cannot be read, so the table has no entries.
		const Case cases[] = {
			{"inside the third string", thirdStart + 2 + 3, 4, {"alpha", "beta", "", ""}},
			{"inside the third length", thirdStart + 1, 4, {"alpha", "beta", "", ""}},
			{"after the count", 2, 4, {"", "", "", ""}},
			{"inside the count", 1, 0, {}},
			{"before anything", 0, 0, {}},
		};
		for (const Case& c : cases)
		{
			InputArchive archive = ArchiveOf(bytes, c.keep);
			StringTable table;
			uint32_t count = 0;
			EXPECT_NO_THROW(count = table.Read(archive)) << c.where;
			EXPECT_EQ(count, c.count) << c.where;
			EXPECT_EQ(table, c.strings) << c.where;
			EXPECT_TRUE(archive.HasFailed()) << c.where;
		}
	}

	TEST(StringTable, HugeDeclaredLengthsEndTheTableInsteadOfAllocating)
	{
		// 65535 strings declared, the first claiming 65535 bytes of a 6-byte
		// archive.
		const std::vector<unsigned char> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'};
		InputArchive archive = ArchiveOf(bytes, bytes.size());
		StringTable table;
		EXPECT_EQ(table.Read(archive), 65535u);
		EXPECT_TRUE(archive.HasFailed());
		EXPECT_EQ(table.size(), 65535u);
		// After the count and the first length only two bytes remain, so the claimed 65535 cannot
		// be met and the string stays empty. The entries themselves still exist, one for each
		// declared string.
		EXPECT_TRUE(table.front().empty());
	}

	TEST(TrimString, CutsTheGivenCharactersAtBothEndsOnly)
	{
		struct Case
		{
			const char* text;
			const char* characters;
			const char* expected;
		} cases[] = {
			{"  a b \t\r\n", " \t\r\n\v\f", "a b"},
			{" \t ", " \t", ""},
			{"", " ", ""},
			{"[x]", "[]", "x"},
		};
		for (const Case& c : cases)
			EXPECT_EQ(TrimString(c.text, c.characters), c.expected) << c.text;
		// Without a second argument the blank, vertical tab and form feed are cut as well.
		EXPECT_EQ(TrimString("\v key \f"), "key");
	}
}
