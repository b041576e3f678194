#pragma once

#include "Common/Audio/ISoundPlayer.h"

#include <cstdint>
#include <string>

namespace vek::bench
{
	// Every sound plays for ever; each move and pitch is only summed, so it is
	// not optimised away.
	class EndlessSoundPlayer : public ISoundPlayer
	{
	public:
		std::int32_t Play(const std::string&, std::int32_t, const fpVector3&, float, float, std::int32_t) override
		{
			return ++last_;
		}
		void Stop(std::int32_t) override {}
		void StopAll() override {}
		void SetPitch(std::int32_t, float pitch) override { sum_ += pitch; }
		void SetVolumeAndPosition(std::int32_t, const fpVector3& position, float volume) override
		{
			sum_ += position.x + volume;
		}
		bool IsPlaying(std::int32_t handle) const override { return handle != 0; }

		float Sum() const { return sum_; }

	private:
		std::int32_t last_ = 0;
		float sum_ = 0.0f;
	};
}
