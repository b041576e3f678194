/*
 * Checks a value that can hold an int, a float, owned text, unowned characters, a vector, a
 * rectangle, a colour or nothing. Several ways of converting it are held against each other:
 * lenient conversions through the text form, a direct conversion to float, a judgement as a
 * boolean, a strict parse into the type already held, and a comparison with text. They treat the
 * same input differently on purpose, so the tables repeat inputs such as "12abc" and "3;4" with
 * other outcomes. The last test covers who owns the characters.
 */
#include "Common/Shared/Variant.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace vek
{
	namespace
	{
		// "type: text form", for failure messages.
		std::string Describe(const Variant& value)
		{
			// The empty value has no text form, so it is named here before anything is written.
			if (!value.HasValue())
				return "empty";
			std::ostringstream out;
			out << value.GetType() << ": ";
			std::visit([&](const auto& held) {
				// The visitor is compiled for every alternative, and std::monostate has no output
				// operator. The constant condition keeps that branch from being compiled for it.
				if constexpr (!std::is_same_v<std::decay_t<decltype(held)>, std::monostate>)
					out << held;
			}, value.GetStorage());
			return out.str();
		}

		// Variants are equal only when they hold the same alternative, so an int 5 does not pass
		// for a float 5.
		bool SameValue(const Variant& a, const Variant& b) { return a.GetStorage() == b.GetStorage(); }
	}

	TEST(Variant, LenientConversionsReadTheTextFormBackAsTheTarget)
	{
		// nullopt: the conversion is refused (Try... false). The To... results
		// of a refused conversion are checked too: 0, "" and the components read.
		struct Case
		{
			Variant value;
			std::optional<int32_t> asInt;
			std::optional<float> asFloat;
			std::optional<std::string> asText;
			std::optional<fpVector2> asVector;
			fpVector2 vectorComponents;
		};
		// The source is written out as text and read again as the target, which explains the less
		// obvious rows. 2.5f becomes "2.5", and an int read from that stops at the point with 2.
		// "1e999" likewise gives the int 1, because reading stops at the 'e'. As a float it is out
		// of range and refused, but the stream has by then stored the largest float, which is what
		// ToVector2 shows as its first component.
		const Case cases[] = {
			{int32_t(7), 7, 7.0f, "7", std::nullopt, {7, 0}},  // the second component is missing
			{int32_t(-3), -3, -3.0f, "-3", std::nullopt, {-3, 0}},
			{2.5f, 2, 2.5f, "2.5", std::nullopt, {2.5f, 0}},
			{0.1f, 0, 0.1f, "0.1", std::nullopt, {0.1f, 0}},
			{"12abc", 12, 12.0f, "12abc", std::nullopt, {12, 0}},  // trailing letters left unread
			{" 12", 12, 12.0f, " 12", std::nullopt, {12, 0}},  // a leading blank is skipped
			{"abc", std::nullopt, std::nullopt, "abc", std::nullopt, {0, 0}},
			{"3;4", 3, 3.0f, "3;4", fpVector2{3, 4}, {3, 4}},  // two numbers: int and float take the first
			{"3, 4", 3, 3.0f, "3, 4", fpVector2{3, 4}, {3, 4}},
			{"5", 5, 5.0f, "5", std::nullopt, {5, 0}},
			{"two words", std::nullopt, std::nullopt, "two words", std::nullopt, {0, 0}},  // text whole, blanks too
			{"", std::nullopt, std::nullopt, "", std::nullopt, {0, 0}},
			{fpVector2{1.5f, 2}, 1, 1.5f, "1.5;2", fpVector2{1.5f, 2}, {1.5f, 2}},
			{fpVector3{1, 2, 3}, 1, 1.0f, "1;2;3", fpVector2{1, 2}, {1, 2}},
			{fpRect{1, 2, 3, 4}, 1, 1.0f, "1;2;3;4", fpVector2{1, 2}, {1, 2}},
			{Color4{0.5f, 0.25f, 0, 1}, 0, 0.5f, "0.5;0.25;0;1", fpVector2{0.5f, 0.25f}, {0.5f, 0.25f}},
			// Characters not owned convert to their first word only.
			{Variant::FromCharPointer("first second"), std::nullopt, std::nullopt, "first", std::nullopt, {0, 0}},
			{Variant::FromCharPointer("8 9"), 8, 8.0f, "8", fpVector2{8, 9}, {8, 9}},
			// Out of range for the target: refused, not wrapped or saturated.
			{"99999999999", std::nullopt, 1e11f, "99999999999", std::nullopt, {1e11f, 0}},
			{"1e999", 1, std::nullopt, "1e999", std::nullopt, {std::numeric_limits<float>::max(), 0}},
			{Variant(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, {0, 0}},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(Describe(c.value));
			// The Try functions only tell whether the conversion works. The To functions return a
			// value in either case, so a result of 0 alone does not show that it was refused.
			EXPECT_EQ(c.value.TryInt(), c.asInt.has_value());
			EXPECT_EQ(c.value.ToInt(), c.asInt.value_or(0));
			EXPECT_EQ(c.value.TryFloat(), c.asFloat.has_value());
			EXPECT_EQ(c.value.TryString(), c.asText.has_value());
			EXPECT_EQ(c.value.ToString(), c.asText.value_or(""));
			EXPECT_EQ(VariantToString(c.value), c.asText.value_or(""));
			EXPECT_EQ(c.value.TryVector2(), c.asVector.has_value());
			// AsVector2 gives both components or nothing, while ToVector2 keeps what was read
			// before the failure and leaves the rest 0.
			EXPECT_EQ(c.value.AsVector2(), c.asVector);
			EXPECT_EQ(c.value.ToVector2(), c.vectorComponents);
		}
	}

	TEST(Variant, ColourConversionTakesFourNumbersAndKeepsThoseReadBeforeAFailure)
	{
		EXPECT_EQ(Variant(fpRect{1, 2, 3, 4}).AsColor4(), (Color4{1, 2, 3, 4}));
		EXPECT_EQ(Variant("0.5;0;0;1").AsColor4(), (Color4{0.5f, 0, 0, 1}));
		EXPECT_EQ(Variant(fpVector3{1, 2, 3}).AsColor4(), std::nullopt);
		// The missing fourth number leaves alpha at 0, so the colour is fully transparent and not
		// opaque.
		EXPECT_EQ(Variant(fpVector3{1, 2, 3}).ToColor4(), (Color4{1, 2, 3, 0}));
		EXPECT_EQ(Variant(int32_t(7)).ToColor4(), (Color4{7, 0, 0, 0}));
	}

	// Unlike TryFloat, this conversion does not go through the text form. A vector is refused here
	// although TryFloat would take its first number, and so are unowned characters. Owned text
	// gives a value even when it holds no number. -1e300 fits a double but not a float, hence the
	// infinity.
	TEST(Variant, DirectFloatConversionReadsTextLikeAtofAndRefusesVectors)
	{
		struct Case
		{
			Variant value;
			std::optional<float> expected;
		};
		const Case cases[] = {
			{int32_t(7), 7.0f},
			{1.5f, 1.5f},
			{"1.5", 1.5f},
			{"abc", 0.0f},  // a text always gives a value
			{" 2.5x", 2.5f},
			{"1e999", std::numeric_limits<float>::infinity()},  // beyond float: infinity, not undefined
			{"-1e300", -std::numeric_limits<float>::infinity()},
			{Variant::FromCharPointer("1.5"), std::nullopt},
			{fpVector2{1, 2}, std::nullopt},
			{fpVector3{1, 2, 3}, std::nullopt},
			{fpRect{1, 2, 3, 4}, std::nullopt},
			{Color4{1, 1, 1, 1}, std::nullopt},
			{Variant(), std::nullopt},
		};
		for (const Case& c : cases)
			EXPECT_EQ(c.value.ToFloat(), c.expected) << Describe(c.value);
	}

	// Only the first character counts, so "tx" is true and "yes" is no boolean.
	// PropertyValueToBool returns false both for a false value and for one that is no boolean;
	// TryBool tells the two apart.
	TEST(Variant, BooleansAreIntsOrTextsJudgedByTheirFirstCharacter)
	{
		struct Case
		{
			Variant value;
			bool isBool;
			bool truth;
		};
		const Case cases[] = {
			{true, true, true},
			{false, true, false},
			{int32_t(2), true, true},
			{"true", true, true},
			{"T", true, true},
			{"1", true, true},
			{"false", true, false},
			{"0", true, false},
			{"yes", false, false},
			{"", false, false},
			{" true", false, false},  // no white space is skipped
			{1.0f, false, false},
			{Variant::FromCharPointer("true"), false, false},
			{Variant(), false, false},
		};
		for (const Case& c : cases)
		{
			EXPECT_EQ(c.value.TryBool(), c.isBool) << Describe(c.value);
			EXPECT_EQ(PropertyValueToBool(c.value), c.truth) << Describe(c.value);
		}
		// There is no boolean alternative: true is stored as an int.
		EXPECT_EQ(Variant(true).GetType(), Variant::TypeInt);
		// An empty optional does not equal false, so this also proves that "f" was recognised.
		EXPECT_EQ(ParseBoolText("f"), false);
		EXPECT_EQ(ParseBoolText("tx"), true);
		EXPECT_EQ(ParseBoolText("x"), std::nullopt);
	}

	// The type held at the start selects the parser, and a successful parse does not change it.
	// Ints refuse a leading blank, while vectors accept one because their numbers are read with
	// white space skipped. After the last number nothing may follow, not even a blank. An empty
	// variant and one with unowned characters have no parser and refuse the texts given here.
	TEST(Variant, StrictParseNeedsTheWholeTextAndKeepsTheValueOnFailure)
	{
		struct Case
		{
			Variant start;
			const char* text;
			bool ok;
			Variant expected;
		};
		const Case cases[] = {
			{int32_t(5), "12", true, int32_t(12)},
			{int32_t(5), "-12", true, int32_t(-12)},
			{int32_t(5), " 12", false, int32_t(5)},  // a leading blank
			{int32_t(5), "12abc", false, int32_t(5)},  // trailing letters
			{int32_t(5), "12 ", false, int32_t(5)},
			{int32_t(5), "3;4", false, int32_t(5)},  // two numbers
			{int32_t(5), "", false, int32_t(5)},
			{int32_t(5), "99999999999", false, int32_t(5)},
			{1.0f, "0.5", true, 0.5f},
			{1.0f, "0.5x", false, 1.0f},
			{1.0f, "3;4", false, 1.0f},
			{"old", " any text ", true, " any text "},
			{"old", "", true, ""},
			{fpVector2{}, "3;4", true, fpVector2{3, 4}},
			{fpVector2{}, " 3, 4", true, fpVector2{3, 4}},
			{fpVector2{}, "3", false, fpVector2{}},
			{fpVector2{}, "3;4;5", false, fpVector2{}},
			{fpVector2{}, "3;4 ", false, fpVector2{}},  // even trailing white space is left over
			{fpVector3{}, "1;2;3", true, fpVector3{1, 2, 3}},
			{fpVector3{}, "1;2", false, fpVector3{}},
			{fpRect{}, "0;0;1280;720", true, fpRect{0, 0, 1280, 720}},
			{fpRect{}, "0;0;1280", false, fpRect{}},
			{Color4{}, "1;0.5;0;1", true, Color4{1, 0.5f, 0, 1}},
			{Color4{}, "1;0.5;0;1;9", false, Color4{}},
			{Variant::FromCharPointer("x"), "y", false, Variant::FromCharPointer("x")},
			{Variant(), "1", false, Variant()},
		};
		for (const Case& c : cases)
		{
			// A copy, because the rows are constant and the parse writes into the value.
			Variant value = c.start;
			SCOPED_TRACE(Describe(c.start) + " <- \"" + c.text + "\"");
			EXPECT_EQ(value.SetFromText(c.text), c.ok);
			EXPECT_TRUE(SameValue(value, c.expected)) << Describe(value);
		}
	}

	TEST(Variant, EqualsTextReadsTheTextAsTheHeldAlternative)
	{
		struct Case
		{
			Variant value;
			const char* text;
			bool equal;
		};
		// The held type decides how strict the comparison is. "abc" equals the int 0 because no
		// digits read as 0, while a float refuses "0.5x" and even a leading blank. 0.1f equals
		// "0.1", so the text must be taken at float precision; the double 0.1 is a different
		// number. An empty variant does not equal the empty text.
		const Case cases[] = {
			// An int compares with what atoi reads.
			{int32_t(12), "12", true},
			{int32_t(12), "12abc", true},
			{int32_t(12), " 12", true},
			{int32_t(12), "13", false},
			{int32_t(0), "abc", true},
			{int32_t(12), "4294967308", false},  // 2^32 + 12 is out of range, not 12
			// A float reads strictly.
			{0.5f, "0.5", true},
			{0.5f, "0.5x", false},
			{0.5f, " 0.5", false},
			{0.1f, "0.1", true},
			{"a b", "a b", true},
			{"a b", "a", false},
			{fpVector2{3, 4}, "3;4", true},
			{fpVector2{3, 4}, "3;5", false},
			{fpVector2{3, 4}, "3;4x", false},
			{fpVector3{1, 2, 3}, "1;2;3", true},
			{fpRect{0, 0, 1280, 720}, "0;0;1280;720", true},
			{Color4{1, 0, 0, 1}, "1;0;0;1", true},
			{Color4{1, 0, 0, 1}, "1;0;0", false},
			{Variant::FromCharPointer("abc"), "abc", false},
			{Variant(), "", false},
		};
		for (const Case& c : cases)
			EXPECT_EQ(c.value.EqualsText(c.text), c.equal) << Describe(c.value) << " vs \"" << c.text << "\"";
	}

	TEST(Variant, CopiesOwnTheirTextButNotUnownedCharacters)
	{
		char buffer[] = "abc";
		const Variant owned(buffer);
		const Variant unowned = Variant::FromCharPointer(buffer);
		// Copying the unowned variant copies the pointer and not the characters. The caller must
		// keep the buffer alive for as long as the variant or a copy of it is read.
		const Variant copy = unowned;
		// Changing the buffer afterwards separates the two: the owned text was taken at
		// construction and stays "abc", while the copy sees "xbc".
		buffer[0] = 'x';
		EXPECT_EQ(owned.GetType(), Variant::TypeString);
		EXPECT_EQ(owned.ToString(), "abc");
		EXPECT_EQ(copy.GetType(), Variant::TypeCharPointer);
		EXPECT_EQ(copy.ToString(), "xbc");

		Variant value = std::string("text");
		// Assignment may change the held type, in contrast to SetFromText, which keeps it.
		value = 3.0f;
		EXPECT_EQ(value.GetType(), Variant::TypeFloat);
		value.Clear();
		EXPECT_FALSE(value.HasValue());
		// A null pointer is accepted by both ways of construction and reads as empty text.
		EXPECT_EQ(Variant(static_cast<const char*>(nullptr)).ToString(), "");
		EXPECT_EQ(Variant::FromCharPointer(nullptr).ToString(), "");
	}
}
