#include "Game/Simulators/Presentation/FowSimulator.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
	using namespace vek;

	// An open cave of the size: every tile open, none seen yet.
	struct OpenCave
	{
		explicit OpenCave(int32_t size)
			: level(size, size, 1000.0f, [size](ByteGrid& flags) { flags.Resize({size, size}); })
		{}

		// Clears the seen marks and fills the whole cave from its middle.
		void Fill()
		{
			ByteGrid& flags = level.world->levelState.tileFlags;
			flags.Fill(0);
			level.collection->GetFowSimulator().Reveal(flags.GetWidth() / 2, flags.GetHeight() / 2);
		}

		bench::SimulatorBenchLevel level;
	};

	// One fill of 262,144 tiles. Goal: within 1.5 times 64 fills of 4,096
	// tiles each, the same tile count: the fill's cost per tile must not grow
	// with the cave (no deep stacks, no allocation once the stack is warm).
	void Reveal512(benchmark::State& state)
	{
		OpenCave cave(512);
		for (auto _ : state)
			cave.Fill();
	}
	BENCHMARK(Reveal512)->Name("Reveal/512/ours")->Unit(benchmark::kMicrosecond);

	void Reveal64Times64(benchmark::State& state)
	{
		OpenCave cave(64);
		for (auto _ : state)
			for (int i = 0; i < 64; ++i)
				cave.Fill();
	}
	BENCHMARK(Reveal64Times64)->Name("Reveal/512/cave64times64<=1.5")->Unit(benchmark::kMicrosecond);
}
