/*
 * Places sounds around a listener and passes them to the wrapped player. SetListener builds a
 * world-to-listener matrix, and Transform uses it to turn a world position and the caller's volume
 * into the values the inner player gets. Those untransformed inputs are kept in tracked_, so
 * Update can work out every playing sound afresh after the listener, the sound or the falloff has
 * changed. SetListener and SetVolumeAndPosition only store values; nothing reaches the inner
 * player until the next Update.
 */
#include "Common/Audio/SoundSpace.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr float HalfPi = 1.5707964f;
	}

	// This calls into the inner player, which therefore still has to be alive here.
	SoundSpace::~SoundSpace() { StopAll(); }

	void SoundSpace::SetListener(const fpVector3& position, const fpQuaternion& orientation)
	{
		// The conjugate equals the inverse only for a quaternion of unit length, so the
		// orientation has to be normalized.
		listenerPosition_ = position;
		// The conjugate's rotation: the inverse of the listener's.
		const float x = -orientation.x;
		const float y = -orientation.y;
		const float z = -orientation.z;
		const float w = orientation.w;
		const float r[3][3] = {
			{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w)},
			{2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w)},
			{2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)},
		};
		for (int row = 0; row < 3; ++row)
		{
			for (int column = 0; column < 3; ++column)
				listenerMatrix_[column * 4 + row] = r[row][column];
			// The translation is the negated position turned into the listener's frame, so the
			// listener itself lands on the origin. Without rotation, a listener at (10, 0, 0)
			// places a sound at (12, 0, 0) at (2, 0, 0).
			listenerMatrix_[12 + row] =
				-(r[row][0] * position.x + r[row][1] * position.y + r[row][2] * position.z);
			listenerMatrix_[row * 4 + 3] = 0.0f;
		}
		listenerMatrix_[15] = 1.0f;
	}

	void SoundSpace::Transform(const fpVector3& position, float volume, float distanceScale, fpVector3& placed,
		float& scaled) const
	{
		const std::array<float, 16>& m = listenerMatrix_;
		placed.x = m[0] * position.x + m[4] * position.y + m[8] * position.z + m[12];
		placed.y = m[1] * position.x + m[5] * position.y + m[9] * position.z + m[13];
		placed.z = m[2] * position.x + m[6] * position.y + m[10] * position.z + m[14];

		const float scale = distanceScale > 0.0f ? distanceScale : 1.0f;
		// The height is left out of the distance, so it doesn't change the volume, though the
		// placed position still carries it.
		const float distance = std::sqrt(placed.x * placed.x + placed.y * placed.y) / scale;
		float t = 0.0f;
		// With the far distance not beyond the near one the falloff is a step
		// at the far distance rather than a division by zero or less.
		if (farDistance <= nearDistance)
			t = distance >= farDistance ? 1.0f : 0.0f;
		else
			t = std::clamp((distance - nearDistance) / (farDistance - nearDistance), 0.0f, 1.0f);
		// At t = 0 this gives the near volume, at t = 1 the far one. With distances 0 and 10 and
		// volumes 1 and 0, a sound 5 away has t = 0.5, a sine of about 0.707 and a factor of about
		// 0.293.
		const float factor = farVolume + (1.0f - std::sin(t * HalfPi)) * (nearVolume - farVolume);
		scaled = volume * factor;
		// A position or falloff that is not a number never reaches the device.
		if (!std::isfinite(scaled))
			scaled = 0.0f;
	}

	std::int32_t SoundSpace::PlayScaled(const std::string& cue, std::int32_t loop, const fpVector3& position,
		float volume, float pitch, float distanceScale, std::int32_t reserved)
	{
		fpVector3 placed;
		float scaled = 0.0f;
		// Applied before the start, so the sound is placed and scaled from its first moment rather
		// than from the next Update.
		Transform(position, volume, distanceScale, placed, scaled);
		const std::int32_t handle = inner_->Play(cue, loop, placed, scaled, pitch, reserved);
		// The caller's own position and volume are stored, not the results: Update would otherwise
		// apply the listener and falloff twice.
		if (handle != 0)
			tracked_.push_back({handle, position, volume, distanceScale});
		return handle;
	}

	std::int32_t SoundSpace::Play(const std::string& cue, std::int32_t loop, const fpVector3& position, float volume,
		float pitch, std::int32_t reserved)
	{
		return PlayScaled(cue, loop, position, volume, pitch, 1.0f, reserved);
	}

	void SoundSpace::Stop(std::int32_t handle)
	{
		inner_->Stop(handle);
		// This may leave searchStart_ beyond the shortened list; SetVolumeAndPosition clamps it
		// before use.
		std::erase_if(tracked_, [handle](const Tracked& sound) { return sound.handle == handle; });
	}

	void SoundSpace::StopAll()
	{
		for (const Tracked& sound : tracked_)
			inner_->Stop(sound.handle);
		tracked_.clear();
	}

	void SoundSpace::SetPitch(std::int32_t handle, float pitch) { inner_->SetPitch(handle, pitch); }

	void SoundSpace::SetVolumeAndPosition(std::int32_t handle, const fpVector3& position, float volume)
	{
		// Owners move their sounds in about the order they started them: the
		// search starts behind the last sound moved, so a pass over many sounds
		// does not search the whole list for each.
		const auto matches = [handle](const Tracked& sound) { return sound.handle == handle; };
		// After the last of three sounds was found, searchStart_ is 3: this first search covers
		// nothing, and the second one starts again at the front.
		const auto first = tracked_.begin() + static_cast<std::ptrdiff_t>(std::min(searchStart_, tracked_.size()));
		auto found = std::find_if(first, tracked_.end(), matches);
		if (found == tracked_.end())
		{
			found = std::find_if(tracked_.begin(), first, matches);
			// Reaching first again means the handle is not tracked, and the call changes nothing.
			if (found == first)
				return;
		}
		searchStart_ = static_cast<std::size_t>(found - tracked_.begin()) + 1;
		found->position = position;
		found->volume = volume;
	}

	bool SoundSpace::IsPlaying(std::int32_t handle) const { return inner_->IsPlaying(handle); }

	void SoundSpace::Update(UpdateContext&)
	{
		// Ended sounds go first, so that the loop below sends values only for handles the inner
		// player still reports as playing.
		std::erase_if(tracked_, [this](const Tracked& sound) { return !inner_->IsPlaying(sound.handle); });
		for (const Tracked& sound : tracked_)
		{
			fpVector3 placed;
			float scaled = 0.0f;
			Transform(sound.position, sound.volume, sound.distanceScale, placed, scaled);
			inner_->SetVolumeAndPosition(sound.handle, placed, scaled);
		}
	}
}
