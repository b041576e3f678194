#include "Common/Shared/PolygonTools.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
	// A closed star of `count` corners alternating between two radii: half its
	// corners are reflex, so ear cutting and the flips both have work to do.
	std::vector<vek::fpVector2> Star(int count)
	{
		std::vector<vek::fpVector2> points;
		for (int i = 0; i < count; ++i)
		{
			const float angle = float(i) * 6.2831855f / float(count);
			const float radius = i % 2 == 0 ? 100.0f : 40.0f;
			points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
		}
		points.push_back(points.front());
		return points;
	}

	void TriangulateStar(benchmark::State& state)
	{
		const std::vector<vek::fpVector2> star = Star(int(state.range(0)));
		std::vector<vek::PolygonTriangle> triangles;
		for (auto _ : state)
		{
			triangles.clear();
			vek::TriangulatePolygon(star, triangles);
			benchmark::DoNotOptimize(triangles.data());
		}
		state.SetItemsProcessed(state.iterations() * state.range(0));
	}
	BENCHMARK(TriangulateStar)->Arg(200);
}
