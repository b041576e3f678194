#pragma once

#include "Common/Shared/EnumTools.h"

#include <cstdint>
#include <istream>

namespace vek
{
	// How a character animation plays to its end: what the game's definitions
	// name, apart from the player itself (CharacterAnimation, which derives
	// from this), so that definitions need not link the renderer.
	struct CharacterAnimationModes
	{
		// Files name them "OnceStop", "OnceRemove", "Loop" and "Stop".
		enum PlaybackMode : int32_t
		{
			// Plays once, then holds its last time and becomes Stop.
			OnceStop = 0,
			// Plays once, then leaves its layer.
			OnceRemove = 1,
			Loop = 2,
			// The clock stands: the current frame is held.
			Stop = 3,
		};
	};

	const EnumNameTable& GetEnumNameTable(CharacterAnimationModes::PlaybackMode);
	std::istream& operator>>(std::istream& in, CharacterAnimationModes::PlaybackMode& value);
}
