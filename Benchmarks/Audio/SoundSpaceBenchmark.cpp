// One update of a sound space re-sends every tracked sound: the cost should
// grow with the number of sounds and no faster, so 256 sounds against 16 stay
// within 20 times.

#include "EndlessSoundPlayer.h"

#include "Common/Audio/SoundSpace.h"
#include "Common/Engine/UpdateContext.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
	void Update(benchmark::State& state, int sounds)
	{
		vek::bench::EndlessSoundPlayer inner;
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
