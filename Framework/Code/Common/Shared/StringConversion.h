#pragma once

#include <cstddef>
#include <string>

// Conversion between the program's UTF-8 text and UTF-16, held in
// std::u16string (wchar_t is 32 bits wide on Linux, so std::wstring would be
// UTF-32). A text that is not valid gets U+FFFD for each bad sequence, quietly:
// the conversions never throw and never log.
namespace vek
{
	std::u16string ToWString(const char* text, std::size_t count);
	std::u16string ToWString(const char* text);
	std::u16string ToWString(const std::string& text);

	std::string FromWString(const char16_t* units, std::size_t count);
	std::string FromWString(const char16_t* units);
	std::string FromWString(const std::u16string& units);
}
