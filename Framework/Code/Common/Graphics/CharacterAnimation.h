#pragma once

#include "Common/Shared/EnumTools.h"

#include <cstdint>
#include <istream>

namespace vek
{
	// The animation of a rigid character. So far it holds the ways an animation
	// is played, which the game's animation state machines name per state; the
	// playing itself comes with the rigid characters.
	class CharacterAnimation
	{
	public:
		// Files name them "OnceStop", "OnceRemove", "Loop" and "Stop".
		enum PlaybackMode : int32_t
		{
			// Plays once and holds its last frame.
			OnceStop = 0,
			// Plays once and then leaves its channel.
			OnceRemove = 1,
			Loop = 2,
			// Holds the frame it starts at.
			Stop = 3,
		};
	};

	const EnumNameTable& GetEnumNameTable(CharacterAnimation::PlaybackMode);
	std::istream& operator>>(std::istream& in, CharacterAnimation::PlaybackMode& value);
}
