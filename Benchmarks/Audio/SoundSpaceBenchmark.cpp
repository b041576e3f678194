// One update of a sound space re-sends every tracked sound: the cost should
// grow with the number of sounds and no faster, so 256 sounds against 16 stay
// within 20 times.

#include "Common/Audio/SoundSpace.h"
#include "Common/Engine/UpdateContext.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
	// Every sound plays for ever; each move is only summed, so it is not
	// optimised away.
	class EndlessPlayer : public vek::ISoundPlayer
	{
	public:
		std::int32_t Play(const std::string&, std::int32_t, const vek::fpVector3&, float, float, std::int32_t) override
		{
			return ++last_;
		}
		void Stop(std::int32_t) override {}
		void StopAll() override {}
		void SetPitch(std::int32_t, float) override {}
		void SetVolumeAndPosition(std::int32_t, const vek::fpVector3& position, float volume) override
		{
			sum_ += position.x + volume;
		}
		bool IsPlaying(std::int32_t handle) const override { return handle != 0; }

		float Sum() const { return sum_; }

	private:
		std::int32_t last_ = 0;
		float sum_ = 0.0f;
	};

	void Update(benchmark::State& state, int sounds)
	{
		EndlessPlayer inner;
		vek::SoundSpace space(inner);
		space.nearDistance = 100.0f;
		space.farDistance = 900.0f;
		space.farVolume = 0.0f;
		for (int i = 0; i < sounds; ++i)
			space.Play("loop", 1, {float(i * 7 % 1000), float(i * 13 % 700), 0.0f}, 1.0f, 1.0f, 0);
		vek::UpdateContext update;
		float x = 0.0f;
		for (auto _ : state)
		{
			x += 1.0f;
			space.SetListener({x, 0.0f, 0.0f}, vek::fpQuaternion::Identity());
			space.Update(update);
		}
		benchmark::DoNotOptimize(inner.Sum());
	}
}

BENCHMARK_CAPTURE(Update, ours, 256)->Name("SoundSpaceUpdate/ours");
BENCHMARK_CAPTURE(Update, sixteen, 16)->Name("SoundSpaceUpdate/sixteen<=20");
