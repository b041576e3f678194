#pragma once

#include "Common/Shared/Vector3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vek
{
	struct UpdateContext;

	// The program's player of short sound effects, as the rest of the program
	// sees it; held by std::shared_ptr. Callers never see a failure: a cue that
	// cannot play gives the handle 0.
	//
	// A voice handle holds the voice index in bits 0 to 15 and the voice's play
	// count in bits 16 to 31. It is valid while the voice has not been played
	// again since; every call with a stale handle (or 0) does nothing, and
	// IsPlaying answers false for it.
	class ISoundPlayer
	{
	public:
		virtual ~ISoundPlayer() = default;

		// Starts the named cue at the position with the volume and pitch factor,
		// looped when loop is exactly 1; the last argument is reserved (callers
		// pass 0). Returns the voice handle; 0 when nothing played.
		virtual std::int32_t Play(const std::string& cue, std::int32_t loop, const fpVector3& position, float volume,
			float pitch, std::int32_t reserved) = 0;

		// Stops the voice of that handle.
		virtual void Stop(std::int32_t handle) = 0;
		// Stops every playing sound effect.
		virtual void StopAll() = 0;
		// The cue's own pitch times the factor, in place of the pitch given to
		// Play.
		virtual void SetPitch(std::int32_t handle, float pitch) = 0;
		// The cue's own volume times the volume, and the new position.
		virtual void SetVolumeAndPosition(std::int32_t handle, const fpVector3& position, float volume) = 0;
		virtual bool IsPlaying(std::int32_t handle) const = 0;

		// Once per system update: applies the volume setting and the focus.
		virtual void Update(UpdateContext&) {}

		// Loads the sounds of the audio group (every group with an empty name,
		// "menus" for the front end); "Failed to load sound " for each that
		// fails. Players that load everything up front do nothing here.
		virtual void LoadGroup(const std::string& /*group*/) {}
	};

	// The job that loads the group on the work queue's worker. It holds the
	// player weakly: a job that runs after the player is gone does nothing, so
	// it never reaches the audio device of a player already shut down.
	inline std::function<void()> MakeLoadGroupJob(const std::shared_ptr<ISoundPlayer>& player, std::string group)
	{
		return [weak = std::weak_ptr<ISoundPlayer>(player), group = std::move(group)] {
			if (const std::shared_ptr<ISoundPlayer> held = weak.lock())
				held->LoadGroup(group);
		};
	}

	// The player when there is no sound: nothing plays, nothing is playing.
	class NullSoundPlayer : public ISoundPlayer
	{
	public:
		std::int32_t Play(const std::string&, std::int32_t, const fpVector3&, float, float, std::int32_t) override
		{
			return 0;
		}
		void Stop(std::int32_t) override {}
		void StopAll() override {}
		void SetPitch(std::int32_t, float) override {}
		void SetVolumeAndPosition(std::int32_t, const fpVector3&, float) override {}
		bool IsPlaying(std::int32_t) const override { return false; }
	};
}
