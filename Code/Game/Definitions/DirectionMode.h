#pragma once

#include "Common/Shared/StringRange.h"

#include <cstdint>

namespace vek
{
	// How an entity shows which way it faces. Stored as a 32-bit integer
	// (the framework's entity record keeps it so); the values are fixed.
	enum class DirectionMode : int32_t
	{
		// Mirrored.
		Flip = 0,
		// Rotated.
		Rotate = 1,
	};

	// The mode of one name, compared exactly: "flip" or "rotate". The empty
	// name is Flip without a message; any other name is Flip after ERROR
	// "Invalid DirectionMode: <name>".
	DirectionMode ParseDirectionMode(const_string_range name);
}
