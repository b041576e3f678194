/*
 * Pairs each playback mode with its name in files and reads modes from streams.
 */
#include "Common/Graphics/Character/CharacterAnimationModes.h"

namespace vek
{
	const EnumNameTable& GetEnumNameTable(CharacterAnimationModes::PlaybackMode)
	{
		// Built on the first call and kept, so the returned reference stays valid.
		static const EnumNameTable table{
			{CharacterAnimationModes::OnceStop, "OnceStop"},
			{CharacterAnimationModes::OnceRemove, "OnceRemove"},
			{CharacterAnimationModes::Loop, "Loop"},
			{CharacterAnimationModes::Stop, "Stop"},
		};
		return table;
	}

	std::istream& operator>>(std::istream& in, CharacterAnimationModes::PlaybackMode& value)
	{
		return EnumTools::ReadEnum(in, value);
	}
}
