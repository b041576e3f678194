/*
 * Converts text between UTF-8 and UTF-16, replacing what is invalid and reporting that through the
 * return value. Both directions clear the result first, so old content never survives, even for
 * empty input.
 */
#include "Posix/System/StringHelpers.h"

#include <utf8cpp/utf8.h>

#include <cstdint>
#include <iterator>

namespace vek
{
	bool ConvertUtf8ToUtf16(const char* text, std::size_t count, std::u16string& result)
	{
		result.clear();
		// Null with a count of 0 is valid empty text; null with any other count returns false.
		if (text == nullptr || count == 0)
			return text != nullptr || count == 0;

		const char* end = text + count;
		if (utf8::find_invalid(text, end) == end)
		{
			// UTF-8 never has fewer bytes than UTF-16 has units, so count is enough.
			result.reserve(count);
			utf8::unchecked::utf8to16(text, end, std::back_inserter(result));
			return true;
		}

		// Repair first, then convert the repaired text, which is valid by construction.
		std::string repaired;
		repaired.reserve(count + 8);
		utf8::replace_invalid(text, end, std::back_inserter(repaired));
		result.reserve(repaired.size());
		utf8::unchecked::utf8to16(repaired.begin(), repaired.end(), std::back_inserter(result));
		return false;
	}

	bool ConvertUtf16ToUtf8(const char16_t* units, std::size_t count, std::string& result)
	{
		result.clear();
		if (units == nullptr || count == 0)
			return units != nullptr || count == 0;

		// utfcpp's own utf16to8 throws on an unpaired surrogate; pairing here lets
		// us replace instead.
		constexpr std::uint32_t replacement = 0xFFFD;
		bool valid = true;
		// A single unit needs at most three bytes, and a surrogate pair four for its two units.
		result.reserve(count * 3);
		auto out = std::back_inserter(result);
		for (std::size_t i = 0; i < count; ++i)
		{
			std::uint32_t unit = units[i];
			std::uint32_t codePoint = unit;
			if (unit >= 0xD800 && unit <= 0xDBFF)
			{
				const std::uint32_t next = i + 1 < count ? units[i + 1] : 0;
				if (next >= 0xDC00 && next <= 0xDFFF)
				{
					// For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
					// step of i then skips the low half, which would otherwise count as unpaired.
					codePoint = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
					++i;
				}
				else
				{
					codePoint = replacement;
					valid = false;
				}
			}
			else if (unit >= 0xDC00 && unit <= 0xDFFF)
			{
				codePoint = replacement;
				valid = false;
			}
			out = utf8::unchecked::append(codePoint, out);
		}
		return valid;
	}
}
