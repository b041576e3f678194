/*
 * Times area queries and refiling on a cell system filled with scattered objects. Level places the
 * objects from a fixed seed and files each one, so a given count gives the same layout in every
 * run. The query case then searches that fixed layout, while the refiling case moves every object
 * and files it again.
 */
#include "Common/Engine/CellSystem.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
	class BenchmarkObject final : public vek::CellObject
	{
	public:
		vek::fpRect GetBounds() const override { return bounds; }
		uint32_t GetFilter() const override { return filter; }
		vek::CellRegistration GetCellRegistration() const override { return registration; }
		void SetCellRegistration(const vek::CellRegistration& stored) override { registration = stored; }

		vek::fpRect bounds;
		uint32_t filter = 1;
		vek::CellRegistration registration;
	};

	// A level of 200 x 100 tiles with N entities of tile size and a few
	// large ones, as the cell simulator files them.
	struct Level
	{
		explicit Level(int64_t count) : cells({480.0f, 480.0f}, {0.0f, 0.0f, 24000.0f, 12000.0f}, 121.0f)
		{
			std::mt19937 random(7);
			std::uniform_real_distribution<float> x(0.0f, 24000.0f);
			std::uniform_real_distribution<float> y(0.0f, 12000.0f);
			// Sized once before anything is filed: queries hand out pointers to these objects, and
			// growing the vector later would move them.
			objects.resize(static_cast<std::size_t>(count));
			for (std::size_t i = 0; i < objects.size(); ++i)
			{
				// One object in 20 is large, so 100 objects include 5 large ones.
				const float side = i % 20 == 0 ? 900.0f : 120.0f;
				objects[i].bounds = {x(random), y(random), side, side};
				// The filters cycle through 1, 2, 4 and 8; the query's mask 0x3 shares a bit with
				// the first two, half of the objects.
				objects[i].filter = 1u << (i % 4);
				cells.UpdateObject(objects[i]);
			}
		}

		vek::CellSystem cells;
		std::vector<BenchmarkObject> objects;
	};

	// An interaction-sized area query somewhere in the level.
	void CellSystemQueryRect(benchmark::State& state)
	{
		Level level(state.range(0));
		std::vector<vek::CellObject*> found;
		std::mt19937 random(11);
		// The limits keep the 600-wide area inside the level: 23000 + 600 is below 24000, and
		// 11000 + 600 below 12000.
		std::uniform_real_distribution<float> x(0.0f, 23000.0f);
		std::uniform_real_distribution<float> y(0.0f, 11000.0f);
		for (auto _ : state)
		{
			found.clear();
			benchmark::DoNotOptimize(level.cells.QueryRect({x(random), y(random), 600.0f, 600.0f}, 0x3, found));
		}
		state.SetItemsProcessed(state.iterations());
	}
	BENCHMARK(CellSystemQueryRect)->Arg(100)->Arg(1000)->Arg(10000);

	// Refiling every object after a small move, as each frame does.
	void CellSystemRefileAll(benchmark::State& state)
	{
		Level level(state.range(0));
		float step = 1.0f;
		for (auto _ : state)
		{
			for (BenchmarkObject& object : level.objects)
			{
				object.bounds.x += step;
				level.cells.UpdateObject(object);
			}
			// The direction turns after each full pass, so objects swing by one unit and don't
			// drift out of the level over many iterations.
			step = -step;
		}
		state.SetItemsProcessed(state.iterations() * state.range(0));
	}
	BENCHMARK(CellSystemRefileAll)->Arg(100)->Arg(1000)->Arg(10000);
}
