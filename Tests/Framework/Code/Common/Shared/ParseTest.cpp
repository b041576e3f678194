/*
 * Pins down how text becomes numbers, truth values, vectors, colours, rectangles and enumeration
 * values. The cursor functions, ParseFloat and ParseDigits, move the caller's pointer past what
 * they read; the others take a whole text and skip leading white space. These lenient readers give
 * zero or false where no value is found. The ParseSafe functions are strict: the value must use up
 * the whole text, otherwise the parse fails or the caller's fallback is returned.
 */
#include "Common/Shared/Parse.h"

#include "Common/Shared/EnumTools.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

namespace vek
{
	// The count of consumed characters matters as much as the value, because a caller continues
	// reading at the cursor. In "1e+2x" it must stop at the x, after 4 characters; a lone "-" is
	// consumed although no digit follows.
	TEST(Parse, FloatReadsSignFractionAndExponentAndLeavesTheCursorAfterThem)
	{
		struct Case
		{
			const char* text;
			double expected;
			int consumed;
		};
		const Case cases[] = {
			{"1.25", 1.25, 4},
			{"-0.5", -0.5, 4},
			{".5", 0.5, 2},
			{"1.0", 1.0, 3},
			{"2e3", 2000.0, 3},
			{"2.5E-1", 0.25, 6},
			{"1e+2x", 100.0, 4},
			{"+-2", -2.0, 3},
			{"+7", 7.0, 2},
			{"3e", 3.0, 2},       // no exponent digits: exponent 0
			{"12;34", 12.0, 2},
			{"abc", 0.0, 0},      // not a number: 0, cursor unmoved
			{" 1", 0.0, 0},       // white space is the caller's to skip
			{"", 0.0, 0},
			{"-", 0.0, 1},
		};
		for (const Case& c : cases)
		{
			// ParseFloat moves the pointer it is given, so it gets a copy and the start stays
			// known.
			const char* cursor = c.text;
			EXPECT_DOUBLE_EQ(ParseFloat(cursor), c.expected) << c.text;
			EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
		}
	}

	// The exponents overflow as well: 2147483648 is one more than a 32-bit int holds, and must
	// still give infinity instead of wrapping to a negative power.
	TEST(Parse, FloatKeepsLongDigitRunsInRange)
	{
		// More digits than a 32-bit accumulator holds neither wrap nor flip the sign.
		struct Case
		{
			const char* text;
			double expected;
		};
		const Case cases[] = {
			{"0.3333333333", 0.3333333333},
			{"0.12345678901234567890123", 0.123456789012345678},
			{"3000000000", 3e9},
			{"-12345678901.5", -12345678901.5},
			{"1e2147483648", std::numeric_limits<double>::infinity()},
			{"1e-99999999999", 0.0},
		};
		for (const Case& c : cases)
		{
			const char* cursor = c.text;
			EXPECT_DOUBLE_EQ(ParseFloat(cursor), c.expected) << c.text;
			EXPECT_EQ(*cursor, '\0') << c.text;
		}
	}

	TEST(Parse, FloatIntegerPartRoundsAsReadDigitByDigit)
	{
		// Past 2^53 each digit's step rounds, so a long integer part is not
		// always the double nearest to it; every reader of numbers sees the
		// same value as before, whatever way the digits are gathered.
		struct Case
		{
			const char* text;
			double expected;
		};
		// In the third case the first 16 nines round to 1e16. The next step gives 1e17 + 9, and
		// doubles are 16 apart there, so it rounds up to 1e17 + 16, although 1e17 is nearer to the
		// text.
		const Case cases[] = {
			{"999999999999999", 999999999999999.0},
			{"9999999999999999", 1e16},
			{"99999999999999999", 1.0000000000000002e17},
			{"123456789012345678", 1.234567890123457e17},
			{"-123456789012345678.5", -1.234567890123457e17},
		};
		for (const Case& c : cases)
		{
			const char* cursor = c.text;
			// Compared exactly: EXPECT_DOUBLE_EQ accepts a few units in the last place and would
			// hide the very rounding tested here.
			EXPECT_EQ(ParseFloat(cursor), c.expected) << c.text;
			EXPECT_EQ(*cursor, '\0') << c.text;
		}
	}

	TEST(Parse, FloatZeroMantissaReadsZeroWhateverTheExponent)
	{
		// Zero times an infinite power would be NaN; any other overflow stays infinite.
		struct Case
		{
			const char* text;
			double expected;
		};
		const double infinity = std::numeric_limits<double>::infinity();
		const Case cases[] = {
			{"0e400", 0.0},
			{"0e999", 0.0},
			{"-0e999", -0.0},
			{"0.0e309", 0.0},
			{"0e-999", 0.0},
			{"1e999", infinity},
			{"-1e999", -infinity},
		};
		for (const Case& c : cases)
		{
			const char* cursor = c.text;
			const double value = ParseFloat(cursor);
			EXPECT_EQ(value, c.expected) << c.text;
			// -0.0 equals 0.0 in a comparison, so the sign needs a check of its own.
			EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << c.text;
			EXPECT_EQ(*cursor, '\0') << c.text;
		}
	}

	// The value is kept modulo 2^32 and then read as signed: 4294967297 - 4294967296 = 1, and
	// 2147483648 becomes the smallest int. All digits are consumed even after the value has
	// wrapped.
	TEST(Parse, DigitsWrapAroundLikeTwosComplement)
	{
		struct Case
		{
			const char* text;
			int32_t expected;
		};
		const Case cases[] = {
			{"0", 0},
			{"2147483647", std::numeric_limits<int32_t>::max()},
			{"2147483648", std::numeric_limits<int32_t>::min()},
			{"4294967295", -1},
			{"4294967297", 1},
			{"99999999999", 1215752191},  // 99999999999 mod 2^32
		};
		for (const Case& c : cases)
		{
			const char* cursor = c.text;
			EXPECT_EQ(ParseDigits(cursor), c.expected) << c.text;
			EXPECT_EQ(*cursor, '\0') << c.text;
		}
		// Without a digit the result is 0 and the cursor stays put, so a caller can tell this from
		// a real "0".
		const char* letters = "x1";
		EXPECT_EQ(ParseDigits(letters), 0);
		EXPECT_EQ(*letters, 'x');
	}

	// Several signs in a row are accepted, but white space after a sign ends the number, so "- 4"
	// is 0. Digits wrap as in ParseDigits: 4294967297 becomes 1, and the sign makes it -1.
	TEST(Parse, IntSkipsWhiteSpaceAndSignsAndStopsAtTheFirstNonDigit)
	{
		struct Case
		{
			const char* text;
			int32_t expected;
		};
		const Case cases[] = {
			{"  -12x", -12},
			{"+-3", -3},
			{"+5", 5},
			{"x", 0},
			{"", 0},
			{"- 4", 0},
			{"\t\n42", 42},
			{"-2147483648", std::numeric_limits<int32_t>::min()},
			{"-4294967297", -1},
		};
		for (const Case& c : cases)
			EXPECT_EQ(ParseInt(c.text), c.expected) << c.text;
	}

	// After white space, t, T or 1 means true and f, F or 0 means false, so "10" is true and "2"
	// is neither.
	TEST(Parse, BoolAndTriBoolLookAtTheFirstCharacterOnly)
	{
		struct Case
		{
			const char* text;
			bool expected;
			// Keeps apart what ParseBool merges: a clear false and a text that says nothing.
			TriBool tri;
		};
		const Case cases[] = {
			{" true", true, TriBoolTrue},
			{"True", true, TriBoolTrue},
			{"1", true, TriBoolTrue},
			{"10", true, TriBoolTrue},
			{"false", false, TriBoolFalse},
			{"F", false, TriBoolFalse},
			{"0", false, TriBoolFalse},
			{"", false, TriBoolUndetermined},
			{"yes", false, TriBoolUndetermined},
			{"on", false, TriBoolUndetermined},
			{"2", false, TriBoolUndetermined},
		};
		for (const Case& c : cases)
		{
			EXPECT_EQ(ParseBool(c.text), c.expected) << c.text;
			EXPECT_EQ(ParseTriBool(c.text), c.tri) << c.text;
		}
	}

	// A separator may be a semicolon, a comma or just white space. Once a component cannot be read
	// it is 0, so the second ';' in "10;;20" costs the 20.
	TEST(Parse, SeparatorsBetweenComponentsAreOneCharacterAmidWhiteSpace)
	{
		struct Case
		{
			const char* text;
			fpVector2 expected;
		};
		const Case cases[] = {
			{"10;20", {10, 20}},
			{"10, 20", {10, 20}},
			{"10 20", {10, 20}},
			{"10 ; 20", {10, 20}},
			{"3 4", {3, 4}},
			{"  1.5;-2.5", {1.5f, -2.5f}},
			{"10 -20", {10, -20}},   // the '-' is the sign, not a separator
			{"10;;20", {10, 0}},     // one separator only; the second ';' is no number
			{"7", {7, 0}},
			{"", {0, 0}},
		};
		for (const Case& c : cases)
		{
			const fpVector2 v = ParseFpVector2(c.text);
			EXPECT_EQ(v.x, c.expected.x) << c.text;
			EXPECT_EQ(v.y, c.expected.y) << c.text;
		}
	}

	TEST(Parse, IntegerVectorsAndPackedColoursReadSignedIntegers)
	{
		EXPECT_EQ(ParseIVector2("3;-4"), (iVector2{3, -4}));
		EXPECT_EQ(ParseIVector2(" +-7, +8"), (iVector2{-7, 8}));
		EXPECT_EQ(ParseIVector2("1.9;2"), (iVector2{1, 0}));  // '.' is no separator: y starts at ".9"

		struct Case
		{
			const char* text;
			Color32 expected;
		};
		// Each component keeps its lowest 8 bits: 300 - 256 = 44, 256 gives 0 and -1 gives 255.
		// Nothing is clamped.
		const Case cases[] = {
			{"255, 128, 0, 255", {255, 128, 0, 255}},
			{"300,0,0,0", {44, 0, 0, 0}},
			{"256;-1;1;2", {0, 255, 1, 2}},
			{"10 20 30", {10, 20, 30, 0}},
			{"", {0, 0, 0, 0}},
		};
		for (const Case& c : cases)
			EXPECT_EQ(ParseColor32(c.text), c.expected) << c.text;
	}

	TEST(Parse, FloatColoursAndRectanglesFillMissingComponentsWithZero)
	{
		EXPECT_EQ(ParseColor4("1,0.5,0"), (Color4{1.0f, 0.5f, 0.0f, 0.0f}));
		EXPECT_EQ(ParseColor4("0.25 0.5 0.75 1"), (Color4{0.25f, 0.5f, 0.75f, 1.0f}));
		// No component can be read from a word, so all four are zero; colour names are not known
		// here.
		EXPECT_EQ(ParseColor4("red"), (Color4{0, 0, 0, 0}));
		EXPECT_EQ(ParseFpRect("0;0;1280;720"), (fpRect{0, 0, 1280, 720}));
		EXPECT_EQ(ParseFpRect(" -1.5, 2e1, 3 4"), (fpRect{-1.5f, 20, 3, 4}));
		EXPECT_EQ(ParseFpRect("5;6"), (fpRect{5, 6, 0, 0}));
	}

	namespace
	{
		enum class Shape
		{
			Circle,
			Box
		};

		std::istream& operator>>(std::istream& in, Shape& shape)
		{
			std::string name;
			// Nothing left to read: the failed extraction has already marked the stream, and the
			// shape is left alone.
			if (!(in >> name))
				return in;
			if (name == "circle")
				shape = Shape::Circle;
			else if (name == "box")
				shape = Shape::Box;
			else
				in.setstate(std::ios::failbit);
			return in;
		}
	}

	TEST(Parse, IstreamParseSucceedsOnlyWhenTheValueUsesTheWholeText)
	{
		Shape shape = Shape::Circle;
		EXPECT_TRUE(ParseSafe::detail::IstreamParse(const_string_range("box"), shape));
		EXPECT_EQ(shape, Shape::Box);
		// The blank after the word stays unread, so the text is not used up. A blank in front, as
		// in " circle" below, is skipped by the extraction itself.
		EXPECT_FALSE(ParseSafe::detail::IstreamParse(const_string_range("box "), shape));
		EXPECT_FALSE(ParseSafe::detail::IstreamParse(const_string_range("triangle"), shape));
		EXPECT_TRUE(ParseSafe::detail::IstreamParse(const_string_range(" circle"), shape));
		EXPECT_EQ(shape, Shape::Circle);

		unsigned int number = 0;
		EXPECT_TRUE(ParseSafe::detail::IstreamParse(const_string_range("42"), number));
		EXPECT_EQ(number, 42u);
		EXPECT_FALSE(ParseSafe::detail::IstreamParse(const_string_range("42x"), number));
		EXPECT_FALSE(ParseSafe::detail::IstreamParse(const_string_range(""), number));

		// The range need not be terminated: only its own characters are read.
		const char text[] = "1234";
		EXPECT_TRUE(ParseSafe::detail::IstreamParse(const_string_range(text, 2), number));
		EXPECT_EQ(number, 12u);

		std::string word;
		EXPECT_TRUE(ParseSafe::detail::IstreamParse(const_string_range("word"), word));
		EXPECT_EQ(word, "word");
		// Extracting a string stops at the blank, which leaves "words" over.
		EXPECT_FALSE(ParseSafe::detail::IstreamParse(const_string_range("two words"), word));
	}

	// Unlike ParseFloat this skips white space, takes the text itself instead of a cursor and
	// ignores what follows the number. 1e40 fits a double but exceeds the largest float, about
	// 3.4e38, so it becomes infinity.
	TEST(Parse, FloatTextSkipsLeadingWhiteSpaceAndReadsZeroWithoutANumber)
	{
		struct Case
		{
			const char* text;
			float expected;
		} cases[] = {
			{"2.5", 2.5f},
			{"  \t-1e2", -100.0f},
			{"+.5rest", 0.5f},
			{"", 0.0f},
			{"   ", 0.0f},
			{"abc", 0.0f},
			{" 1e40", std::numeric_limits<float>::infinity()},
		};
		for (const Case& c : cases)
			EXPECT_EQ(ParseFloatText(c.text), c.expected) << '"' << c.text << '"';
	}

	namespace
	{
		// A value whose extraction throws, as a reader may when it meets a text
		// it cannot take at all.
		struct Throwing
		{
			int value = 0;
		};

		std::istream& operator>>(std::istream&, Throwing&) { throw std::runtime_error("unreadable"); }
	}

	TEST(Parse, ParseOrGivesTheValueOfAWholeTextOrTheFallback)
	{
		// The type of the fallback decides what is parsed: an int here, a string or a type with
		// its own extraction operator below.
		EXPECT_EQ(ParseSafe::ParseOr(7, "42"), 42);
		EXPECT_EQ(ParseSafe::ParseOr(7, " -3"), -3);
		EXPECT_EQ(ParseSafe::ParseOr(7, "42x"), 7);
		EXPECT_EQ(ParseSafe::ParseOr(7, ""), 7);
		EXPECT_EQ(ParseSafe::ParseOr(7, "x"), 7);
		EXPECT_EQ(ParseSafe::ParseOr(std::string("none"), "word"), "word");
		EXPECT_EQ(ParseSafe::ParseOr(std::string("none"), "two words"), "none");
		// The exception from the operator must not reach the caller; it counts as a failed parse
		// and the fallback with its 5 comes back.
		EXPECT_EQ(ParseSafe::ParseOr(Throwing{5}, "1").value, 5);
	}

	TEST(Parse, ParseOrOfAnEnumerationMapsEveryWordThroughItsNameTable)
	{
		// Must exist before the first parse, since the checks below count what was logged from
		// here on.
		test::LogCapture log;
		using MathTools::InterpolationMethodEnum;
		EXPECT_EQ(ParseSafe::ParseOr(InterpolationMethodEnum::Cubic, "SmoothStep"), InterpolationMethodEnum::SmoothStep);
		EXPECT_TRUE(log.Problems().empty());
		// A word that is not a name reads as the first value, not the fallback:
		// the stream took the word whole.
		EXPECT_EQ(ParseSafe::ParseOr(InterpolationMethodEnum::Cubic, "Bouncy"), InterpolationMethodEnum::Linear);
		EXPECT_EQ(log.CountContaining("Failed to parse enum: Bouncy"), 1u);
		// The empty text fails and keeps the fallback, after logging the empty word.
		EXPECT_EQ(ParseSafe::ParseOr(InterpolationMethodEnum::Cubic, ""), InterpolationMethodEnum::Cubic);
		// One problem for "Bouncy" and one for the empty word; "SmoothStep" added none.
		EXPECT_EQ(log.Problems().size(), 2u);
	}
}
