/*
 * Strips the blanks around a curve name by reading it as one word, then looks it up.
 */
#include "Game/Definitions/EasingWord.h"

#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Parse.h"

#include <string>

namespace vek
{
	MathTools::InterpolationMethodEnum ParseEasingWord(const char* text)
	{
		if (text == nullptr)
			return MathTools::Linear;
		std::string word;
		// When that fails the whole text is passed on, so the error quotes it in full.
		if (!ParseSafe::detail::IstreamParse(const_string_range(text), word))
			return EnumTools::ParseEnum(text, MathTools::Zero);
		return EnumTools::ParseEnum(word.c_str(), MathTools::Zero);
	}
}
