#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringRange.h"
#include "Common/Shared/Vector2.h"

#include <cctype>
#include <cstdint>
#include <exception>
#include <istream>
#include <streambuf>

namespace vek
{
	// The readers of numbers, vectors, colours and rectangles in definition, level
	// and settings texts. They work in place, allocate nothing and ignore the
	// locale; they never fail and never log: what is not a number reads as 0 and a
	// missing component reads as 0. Texts are NUL-terminated.

	// Skips white space, then one character unless it is the end, a sign, '.' or
	// a digit, then white space again: "10;20", "10, 20", "10 20" and "10 ; 20"
	// separate alike, while in "10 -20" the '-' stays with the second number.
	void SkipSeparator(const char*& cursor);

	// The value of the digits at the cursor, which is left after them; 0 with the
	// cursor unmoved when there is no digit. More digits than 32 bits hold wrap
	// around (two's complement) instead of saturating: "4294967297" reads as 1.
	int32_t ParseDigits(const char*& cursor);

	// An optional '+', an optional '-', digits, an optional fraction after '.' and
	// an optional exponent after 'e' or 'E'; the cursor is left after the last
	// character read. Leading white space is not skipped.
	double ParseFloat(const char*& cursor);

	// ParseFloat of a whole text after its leading white space; 0 when there is
	// no number.
	float ParseFloatText(const char* text);

	// White space, an optional '+', an optional '-', then the digits; 0 when
	// there are none.
	int32_t ParseInt(const char* text);

	// After white space, true for '1', 'T' or 't'; false for anything else.
	bool ParseBool(const char* text);

	enum TriBool : int32_t
	{
		TriBoolFalse = 0,
		TriBoolTrue = 1,
		TriBoolUndetermined = 2,
	};
	// After white space, '0', 'F' or 'f' give false, '1', 'T' or 't' true, and
	// anything else undetermined.
	TriBool ParseTriBool(const char* text);

	// Components in order, separated as SkipSeparator allows: "3;4", "3, 4", "3 4".
	fpVector2 ParseFpVector2(const char* text);
	iVector2 ParseIVector2(const char* text);
	// r, g, b, a as integers, each keeping its low 8 bits: 256 reads as 0, -1 as 255.
	Color32 ParseColor32(const char* text);
	// r, g, b, a as floats; a text of three numbers gives alpha 0, not 1.
	Color4 ParseColor4(const char* text);
	// x, y, width, height.
	fpRect ParseFpRect(const char* text);

	namespace ParseSafe::detail
	{
		// A read-only stream buffer whose get area is the range itself.
		class RangeStreamBuffer : public std::streambuf
		{
		public:
			explicit RangeStreamBuffer(const_string_range range)
			{
				// The buffer never writes: there is no put area and no putback
				// into a changed character.
				char* begin = const_cast<char*>(range.data());
				setg(begin, begin, begin + range.size());
			}
		};

		// Reads a T with its stream extraction operator and succeeds only when
		// the extraction used the text up to its end: anything left after the
		// value fails, trailing white space too. For enumeration names and the
		// types whose text form is their stream form.
		template<class T>
		bool IstreamParse(const_string_range text, T& out)
		{
			RangeStreamBuffer buffer(text);
			std::istream in(&buffer);
			in >> out;
			while (in.good())
			{
				const int c = in.get();
				if (c != std::char_traits<char>::eof() && !std::isspace(static_cast<unsigned char>(c)))
					in.setstate(std::ios::failbit);
			}
			return !in.fail() && !in.bad();
		}
	}

	namespace ParseSafe
	{
		// The T that IstreamParse reads from the whole text, or the fallback when
		// the read fails or the extraction throws: for optional values whose
		// text, when present, must be exactly one value.
		template<class T>
		T ParseOr(const T& fallback, const_string_range text)
		{
			try
			{
				T value = fallback;
				if (detail::IstreamParse(text, value))
					return value;
			}
			catch (const std::exception&)
			{
			}
			return fallback;
		}
	}
}
