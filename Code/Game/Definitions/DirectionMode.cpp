/*
 * Turns a name into a facing mode, testing for the empty name first so that only unknown words are
 * logged.
 */
#include "Game/Definitions/DirectionMode.h"

#include "Common/Shared/Log.h"

namespace vek
{
	DirectionMode ParseDirectionMode(const_string_range name)
	{
		if (name.empty() || name.Compare("flip") == 0)
			return DirectionMode::Flip;
		if (name.Compare("rotate") == 0)
			return DirectionMode::Rotate;
		VEK_LOG_ERROR("Invalid DirectionMode: " << name);
		return DirectionMode::Flip;
	}
}
