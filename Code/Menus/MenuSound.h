#pragma once

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Shared/StringPool.h"
#include "Common/UserInterface/MenuComponents.h"

namespace vek
{
	// One of the components' menu cues (sounds.cancel, sounds.activate), once,
	// at the origin, at full volume; nothing without a player or a cue.
	inline void PlayMenuSound(const MenuComponents& components, const mapped_const_string_ref& cue)
	{
		if (!cue.empty() && components.soundPlayer)
			components.soundPlayer->Play(cue.c_str(), 0, fpVector3{}, 1.0f, 1.0f, 0);
	}
}
