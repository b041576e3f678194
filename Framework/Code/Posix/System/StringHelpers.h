#pragma once

#include <cstddef>
#include <string>

// UTF-8 <-> UTF-16 conversion for the places that need 16-bit text (language
// lookup, interfaces that take UTF-16). The program's text is UTF-8 std::string
// everywhere else.
//
// UTF-16 is held in std::u16string: wchar_t is 32 bits wide on Linux, so a
// std::wstring would hold UTF-32 and silently disagree with every 16-bit unit
// count the rest of the program relies on.
//
// This layer sits below the log, so it does not report: each conversion replaces
// every invalid sequence with U+FFFD and returns false when it had to, and the
// caller decides what to say (the shared ToWString/FromWString say nothing).
namespace vek
{
	// Converts count bytes of UTF-8. Invalid or truncated sequences, overlong
	// forms and encoded surrogates each become one U+FFFD. Never throws.
	bool ConvertUtf8ToUtf16(const char* text, std::size_t count, std::u16string& result);

	// Converts count UTF-16 units. An unpaired surrogate becomes U+FFFD. Never throws.
	bool ConvertUtf16ToUtf8(const char16_t* units, std::size_t count, std::string& result);
}
