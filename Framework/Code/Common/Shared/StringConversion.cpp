#include "Common/Shared/StringConversion.h"

#include "Common/Shared/Log.h"
#include "Posix/System/StringHelpers.h"

#include <cstring>

namespace vek
{
	// The platform conversion only says whether it had to repair the text; the
	// report is made here, where the log is within reach. The log's own debug
	// output never converts, so this can never call back into itself.
	std::u16string ToWString(const char* text, std::size_t count)
	{
		std::u16string result;
		if (!ConvertUtf8ToUtf16(text, count, result))
		{
			// The input as given, count bytes, never read past them.
			const std::string input = text != nullptr ? std::string(text, count) : std::string();
			VEK_LOG_ERROR("ToWString failed for string '" << input << "', result: " << result.size());
		}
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
		if (!ConvertUtf16ToUtf8(units, count, result))
			VEK_LOG_ERROR("FromWString failed for string of size " << count << ", result: " << result.size());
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
