#include "Common/Shared/Parse.h"

#include <array>

namespace vek
{
	namespace
	{
		bool IsDigit(char c) { return c >= '0' && c <= '9'; }
		// White space of the C locale, which the program never leaves: a call
		// into the C library per byte was a measurable part of reading levels.
		bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

		void SkipSpace(const char*& cursor)
		{
			while (IsSpace(*cursor))
				++cursor;
		}

		// The wrap-around of the digit readers is done in unsigned arithmetic,
		// where it is defined, and only turned into a signed value at the end.
		uint32_t ParseDigitsUnsigned(const char*& cursor)
		{
			uint32_t value = 0;
			while (IsDigit(*cursor))
				value = value * 10u + static_cast<uint32_t>(*cursor++ - '0');
			return value;
		}

		int32_t Negate(uint32_t value) { return static_cast<int32_t>(0u - value); }

		// One '+' if present, then an optional '-', then the digits.
		int32_t ParseSignedDigits(const char*& cursor)
		{
			if (*cursor == '+')
				++cursor;
			if (*cursor == '-')
			{
				++cursor;
				return Negate(ParseDigitsUnsigned(cursor));
			}
			return static_cast<int32_t>(ParseDigitsUnsigned(cursor));
		}

		// 10^n by repeated squaring.
		double PowerOfTen(uint32_t n)
		{
			double result = 1.0;
			double base = 10.0;
			for (; n != 0; n >>= 1)
			{
				if (n & 1u)
					result *= base;
				base *= base;
			}
			return result;
		}

		// The digits of a float's fraction, as many as carry precision; the rest
		// are read past and dropped. A 32-bit accumulator would wrap at the tenth
		// digit and turn "0.3333333333" negative.
		constexpr uint32_t MaxFractionDigits = 18;
		// Beyond this exponent a double is infinite or zero anyway; a cap keeps a
		// long run of exponent digits from wrapping into a small exponent.
		constexpr uint32_t MaxExponent = 400;
		// Digits of an integer part whose every prefix a double holds exactly.
		constexpr uint32_t MaxExactWholeDigits = 15;
	}

	void SkipSeparator(const char*& cursor)
	{
		SkipSpace(cursor);
		const char c = *cursor;
		if (c != '\0' && c != '+' && c != '-' && c != '.' && !IsDigit(c))
			++cursor;
		SkipSpace(cursor);
	}

	int32_t ParseDigits(const char*& cursor) { return static_cast<int32_t>(ParseDigitsUnsigned(cursor)); }

	double ParseFloat(const char*& cursor)
	{
		if (*cursor == '+')
			++cursor;
		bool negative = false;
		if (*cursor == '-')
		{
			negative = true;
			++cursor;
		}

		// The integer part is gathered in double, so that a large value keeps
		// its magnitude instead of wrapping like a 32-bit int. Its first
		// digits go through an integer: below 10^15 every step in double is
		// exact, so the value is the same, without a multiply and an add in
		// double waiting on each other for every digit.
		uint64_t whole = 0;
		for (uint32_t n = 0; n < MaxExactWholeDigits && IsDigit(*cursor); ++n)
			whole = whole * 10u + static_cast<uint64_t>(*cursor++ - '0');
		double value = static_cast<double>(whole);
		while (IsDigit(*cursor))
			value = value * 10.0 + (*cursor++ - '0');

		if (*cursor == '.')
		{
			++cursor;
			uint64_t fraction = 0;
			uint32_t digits = 0;
			for (; IsDigit(*cursor); ++cursor)
			{
				if (digits < MaxFractionDigits)
				{
					fraction = fraction * 10u + static_cast<uint64_t>(*cursor - '0');
					++digits;
				}
			}
			if (fraction != 0)
				value += static_cast<double>(fraction) * (1.0 / PowerOfTen(digits));
		}

		if (*cursor == 'e' || *cursor == 'E')
		{
			++cursor;
			if (*cursor == '+')
				++cursor;
			bool negativeExponent = false;
			if (*cursor == '-')
			{
				negativeExponent = true;
				++cursor;
			}
			uint32_t exponent = 0;
			for (; IsDigit(*cursor); ++cursor)
				if (exponent < MaxExponent)
					exponent = exponent * 10u + static_cast<uint32_t>(*cursor - '0');
			if (exponent > MaxExponent)
				exponent = MaxExponent;
			// A zero mantissa stays zero: times an infinite power it would be NaN.
			if (value != 0.0)
				value = negativeExponent ? value / PowerOfTen(exponent) : value * PowerOfTen(exponent);
		}

		return negative ? -value : value;
	}

	float ParseFloatText(const char* text)
	{
		SkipSpace(text);
		return static_cast<float>(ParseFloat(text));
	}

	int32_t ParseInt(const char* text)
	{
		SkipSpace(text);
		return ParseSignedDigits(text);
	}

	bool ParseBool(const char* text)
	{
		SkipSpace(text);
		return *text == '1' || *text == 'T' || *text == 't';
	}

	TriBool ParseTriBool(const char* text)
	{
		SkipSpace(text);
		switch (*text)
		{
		case '0':
		case 'F':
		case 'f':
			return TriBoolFalse;
		case '1':
		case 'T':
		case 't':
			return TriBoolTrue;
		default:
			return TriBoolUndetermined;
		}
	}

	fpVector2 ParseFpVector2(const char* text)
	{
		fpVector2 v;
		SkipSpace(text);
		v.x = static_cast<float>(ParseFloat(text));
		SkipSeparator(text);
		v.y = static_cast<float>(ParseFloat(text));
		return v;
	}

	iVector2 ParseIVector2(const char* text)
	{
		iVector2 v;
		SkipSpace(text);
		v.x = ParseSignedDigits(text);
		SkipSeparator(text);
		v.y = ParseSignedDigits(text);
		return v;
	}

	Color32 ParseColor32(const char* text)
	{
		uint8_t components[4] = {0, 0, 0, 0};
		SkipSpace(text);
		for (int i = 0; i < 4; ++i)
		{
			if (i > 0)
				SkipSeparator(text);
			components[i] = static_cast<uint8_t>(static_cast<uint32_t>(ParseSignedDigits(text)) & 0xFFu);
		}
		return {components[0], components[1], components[2], components[3]};
	}

	namespace
	{
		// Four floats after leading white space, separated as SkipSeparator allows.
		std::array<float, 4> ParseFourFloats(const char* text)
		{
			std::array<float, 4> components{};
			SkipSpace(text);
			for (size_t i = 0; i < components.size(); ++i)
			{
				if (i > 0)
					SkipSeparator(text);
				components[i] = static_cast<float>(ParseFloat(text));
			}
			return components;
		}
	}

	Color4 ParseColor4(const char* text)
	{
		const std::array<float, 4> c = ParseFourFloats(text);
		return {c[0], c[1], c[2], c[3]};
	}

	fpRect ParseFpRect(const char* text)
	{
		const std::array<float, 4> c = ParseFourFloats(text);
		return {c[0], c[1], c[2], c[3]};
	}
}
