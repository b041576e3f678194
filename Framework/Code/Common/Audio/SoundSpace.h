#pragma once

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Shared/Quaternion.h"
#include "Common/Shared/Vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	// A sound player that places sounds around a listener: it wraps another
	// player (not owned, it must outlive the space), hands it each sound's
	// position in the listener's frame and lowers the volume with the distance
	// in the listener's x-y plane along a quarter sine, from the near volume at
	// the near distance to the far volume at the far distance. Every Update
	// sends the position and volume of each sound it tracks again, so sounds
	// follow a moving listener. The defaults (near 0, far 1, both volumes 1)
	// keep the caller's volume.
	class SoundSpace : public ISoundPlayer
	{
	public:
		// Room for many sounds at once from the start: the first of a busy
		// moment come while the game plays, where growing the list would cost
		// the frame.
		explicit SoundSpace(ISoundPlayer& inner) : inner_(&inner) { tracked_.reserve(64); }
		// Stops this space's sounds.
		~SoundSpace() override;
		SoundSpace(const SoundSpace&) = delete;
		SoundSpace& operator=(const SoundSpace&) = delete;

		void SetListener(const fpVector3& position, const fpQuaternion& orientation);

		// Play with a distance scale: the falloff sees the distance divided by
		// it (a scale of 0 or less counts as 1). Returns the inner player's
		// handle; 0 when nothing plays, and such a sound is not tracked.
		std::int32_t PlayScaled(const std::string& cue, std::int32_t loop, const fpVector3& position, float volume,
			float pitch, float distanceScale, std::int32_t reserved);

		std::int32_t Play(const std::string& cue, std::int32_t loop, const fpVector3& position, float volume,
			float pitch, std::int32_t reserved) override;
		void Stop(std::int32_t handle) override;
		// Stops only the sounds this space plays.
		void StopAll() override;
		void SetPitch(std::int32_t handle, float pitch) override;
		// Takes the new world position and volume; the next Update sends them.
		void SetVolumeAndPosition(std::int32_t handle, const fpVector3& position, float volume) override;
		bool IsPlaying(std::int32_t handle) const override;
		// Forgets the sounds that ended, then re-sends every other one. The
		// inner player's own Update is its owner's to call.
		void Update(UpdateContext& update) override;

		std::size_t GetTrackedCount() const { return tracked_.size(); }

		// The falloff; the owner may change it at any time.
		float nearDistance = 0.0f;
		float farDistance = 1.0f;
		float nearVolume = 1.0f;
		float farVolume = 1.0f;

	private:
		struct Tracked
		{
			std::int32_t handle = 0;
			fpVector3 position;
			float volume = 1.0f;
			float distanceScale = 1.0f;
		};

		// The position in the listener's frame and the volume after the falloff.
		void Transform(const fpVector3& position, float volume, float distanceScale, fpVector3& placed,
			float& scaled) const;

		ISoundPlayer* inner_;
		std::vector<Tracked> tracked_;
		// Where SetVolumeAndPosition looks first: behind the last sound it found.
		std::size_t searchStart_ = 0;
		fpVector3 listenerPosition_;
		// World to listener, column-major: element (row r, column c) at c * 4 + r.
		std::array<float, 16> listenerMatrix_ = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
	};
}
