#pragma once

#include "Common/Shared/Vector3.h"

#include <cstdint>
#include <string>

namespace vek
{
	// The program's player of short sound effects, as the rest of the program
	// sees it; held by std::shared_ptr. Callers never see a failure: a cue that
	// cannot play gives the handle 0.
	class ISoundPlayer
	{
	public:
		virtual ~ISoundPlayer() = default;

		// Starts the named cue at the position with the volume and pitch factor,
		// looped when loop is exactly 1; the last argument is reserved (callers
		// pass 0). Returns the voice handle: the voice index in bits 0 to 15 and
		// the voice's play count in bits 16 to 31; 0 when nothing played.
		virtual std::int32_t Play(const std::string& cue, std::int32_t loop, const fpVector3& position, float volume,
			float pitch, std::int32_t reserved) = 0;

		// Loads the sounds of the audio group (the game's own with an empty name,
		// "menus" for the front end); "Failed to load sound " for each that
		// fails. Players that load everything up front do nothing here.
		virtual void LoadGroup(const std::string& /*group*/) {}

		// Stops the voice of that handle; a handle that no longer plays (or 0)
		// is ignored.
		virtual void Stop(std::int32_t /*handle*/) {}
		// Stops every playing sound effect.
		virtual void StopAll() {}
	};
}
