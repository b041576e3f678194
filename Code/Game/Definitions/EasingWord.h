#pragma once

#include "Common/Shared/MathTools.h"

namespace vek
{
	// The easing curve of a field that records do not inherit: read from the
	// text of its element or attribute at every read, "Linear" when there is
	// none (a null text). The text must be one curve name, blanks around it
	// allowed; anything else logs ERROR "Failed to parse enum: <text>" and
	// gives Zero, so a misspelt curve shows as no easing at all.
	MathTools::InterpolationMethodEnum ParseEasingWord(const char* text);
}
