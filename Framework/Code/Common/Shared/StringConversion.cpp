#include "Common/Shared/StringConversion.h"

#include "Posix/System/StringHelpers.h"

#include <cstring>

namespace vek
{
	// The platform conversion says whether it had to repair the text, and the
	// answer is dropped on purpose: a repaired text is not a failure. A player's
	// file with Latin-1 names would otherwise log an ERROR for every name read.
	// The conversion itself cannot come up short, so there is no failure left
	// to report.
	std::u16string ToWString(const char* text, std::size_t count)
	{
		std::u16string result;
		ConvertUtf8ToUtf16(text, count, result);
		return result;
	}

	std::u16string ToWString(const char* text)
	{
		return ToWString(text, text != nullptr ? std::strlen(text) : 0);
	}

	std::u16string ToWString(const std::string& text)
	{
		return ToWString(text.data(), text.size());
	}

	std::string FromWString(const char16_t* units, std::size_t count)
	{
		std::string result;
		ConvertUtf16ToUtf8(units, count, result);
		return result;
	}

	std::string FromWString(const char16_t* units)
	{
		return FromWString(units, units != nullptr ? std::char_traits<char16_t>::length(units) : 0);
	}

	std::string FromWString(const std::u16string& units)
	{
		return FromWString(units.data(), units.size());
	}
}
