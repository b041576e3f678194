#include "Common/Engine/CellSystem.h"
#include "Game/Physics/MotionState.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Physics/CountingAllocator.h"
#include "Physics/LedgeLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <memory>

namespace
{
	using namespace vek;

	constexpr uint32_t Solid = 0x1;
	constexpr uint32_t Body = 0x2;
	constexpr int32_t TilesWide = bench::LedgeLevel::TilesWide;
	constexpr int32_t TilesHigh = bench::LedgeLevel::TilesHigh;
	constexpr float Tile = bench::LedgeLevel::Tile;
	constexpr float FrameTime = 1.0f / 60.0f;

	// A 200 x 150 tile level walled in, with scattered ledges, its cell grid
	// as the level builds it, the two world objects and N awake bodies that
	// fall, bounce and pile up on each other.
	struct Level
	{
		explicit Level(int64_t count)
		{
			bench::LedgeLevel layout(tiles);
			const fpRect area{0.0f, 0.0f, TilesWide * Tile, TilesHigh * Tile};
			cellSystem = std::make_shared<CellSystem>(fpVector2{480.0f, 480.0f}, area, 121.0f);
			physics = std::make_unique<PhysicsSystem>(cellSystem);

			AddWorldObject(ShapeRef(new TilemapShape(&tiles)), -1);
			AddWorldObject(ShapeRef(new BoundsShape(area)), -2);

			layout.PlaceBodies(count, [this](const fpVector2& position, const fpVector2& velocity) {
				PhysicalObject& o = Add(position, int32_t(bodies.size()) + 1);
				o.AddBody(ShapeRef(new RectShape({0.0f, 0.0f, 60.0f, 60.0f}, true)), Body, Solid | Body);
				o.motion->velocity = velocity;
				o.motion->gravity = {0.0f, 1500.0f};
				o.bounce = 0.3f;
				o.groundFriction = 0.2f;
				physics->AttachObject(o);
				bodies.push_back(&o);
			});
		}

		~Level()
		{
			for (auto& o : objects)
				physics->RemoveObject(*o);
		}

		PhysicalObject& Add(const fpVector2& at, int32_t id)
		{
			motions.emplace_back();
			positions.push_back(at);
			objects.push_back(std::make_unique<PhysicalObject>(&motions.back(), &positions.back(), id));
			return *objects.back();
		}

		void AddWorldObject(const ShapeRef& shape, int32_t id)
		{
			PhysicalObject& o = Add({}, id);
			o.AddBody(shape, Solid, 0);
			physics->AttachObject(o);
		}

		void Step()
		{
			for (PhysicalObject* o : bodies)
				physics->StepObject(*o, FrameTime);
		}

		ByteGrid tiles;
		std::shared_ptr<CellSystem> cellSystem;
		std::unique_ptr<PhysicsSystem> physics;
		std::deque<MotionState> motions;
		std::deque<fpVector2> positions;
		std::deque<std::unique_ptr<PhysicalObject>> objects;
		std::vector<PhysicalObject*> bodies;
	};

	// One step of every body. Goal: 1000 bodies within 6 times the time of
	// 200 ("bodies200"), and "allocs" (per step) 0 once warm.
	void PhysicsStep(benchmark::State& state, int64_t count)
	{
		Level level(count);
		// Twenty seconds of play: the bodies have landed and piled up, and the
		// lists and cells the steps use have grown to their size (after two
		// seconds a few cells still grow now and then).
		for (int i = 0; i < 1200; ++i)
			level.Step();
		level.physics->ReportDebugCounts();
		int64_t tests = 0;
		const int64_t allocationsBefore = bench::AllocationCount();
		for (auto _ : state)
		{
			level.Step();
			tests += level.physics->GetMoveTestCount();
			level.physics->ReportDebugCounts();
		}
		// Counted before the counters are set: the counter map's own nodes
		// are allocations too.
		const int64_t allocations = bench::AllocationCount() - allocationsBefore;
		const double steps = double(state.iterations());
		state.counters["tests"] = double(tests) / steps;
		state.counters["allocs"] = double(allocations) / steps;
		state.SetItemsProcessed(state.iterations() * count);
	}
	BENCHMARK_CAPTURE(PhysicsStep, 1000, 1000)->Name("PhysicsStep/1000/ours")->Unit(benchmark::kMicrosecond);
	BENCHMARK_CAPTURE(PhysicsStep, 200, 200)->Name("PhysicsStep/1000/bodies200<=6")->Unit(benchmark::kMicrosecond);
	BENCHMARK_CAPTURE(PhysicsStep, 500, 500)->Name("PhysicsStep/500")->Unit(benchmark::kMicrosecond);
}
