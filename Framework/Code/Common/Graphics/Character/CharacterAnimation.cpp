/*
 * Pairs each playback mode with its name in files and reads modes from streams.
 */
#include "Common/Graphics/Character/CharacterAnimation.h"

namespace vek
{
	// The unnamed argument only selects the overload; its value is never read.
	const EnumNameTable& GetEnumNameTable(CharacterAnimation::PlaybackMode)
	{
		static const EnumNameTable table{
			{CharacterAnimation::OnceStop, "OnceStop"},
			{CharacterAnimation::OnceRemove, "OnceRemove"},
			{CharacterAnimation::Loop, "Loop"},
			{CharacterAnimation::Stop, "Stop"},
		};
		return table;
	}

	std::istream& operator>>(std::istream& in, CharacterAnimation::PlaybackMode& value)
	{
		return EnumTools::ReadEnum(in, value);
	}
}
