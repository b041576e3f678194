#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Support/AllocationWatch.h"
#include "Support/TestLevelWorld.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/System/SystemComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CellComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Level/LevelTilemap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vek::test
{
	namespace
	{
		constexpr float StepTime = 1.0f / 60.0f;

		// A frame that allocates is a hitch waiting for the allocator: once
		// the first frames have grown the lists, the simulator collection
		// runs from the capacity it kept.
		class FrameAllocationTest : public GameComponentTypesFixture
		{
		protected:
			// The allocations of ten frames of run() after a warm-up of a
			// second. The pooled query lists swap roles between the first
			// frames (the pool hands out the last list given back), so a few
			// of them still grow then.
			template<class Frame>
			static std::size_t AllocationsAfterWarmUp(Frame&& run)
			{
				for (int i = 0; i < 60; ++i)
					run();
				AllocationWatch watch;
				for (int i = 0; i < 10; ++i)
					run();
				return watch.Count();
			}
		};

		// The level of the collection's benchmark, smaller: texture areas on
		// and off screen over a wide tile level, with every real simulator.
		TEST_F(FrameAllocationTest, CollectionOverAnEntityLevelAllocatesNothingOnceWarm)
		{
			if (!AllocationWatch::Available())
				GTEST_SKIP() << "allocations are counted in the sanitizer builds only";
			Constants constants;
			Constants::Current = &constants;
			LevelDefinition definition;
			SystemComponents system;
			EnvironmentFader fader;
			auto world = std::make_unique<GameWorld>(system, fader);
			LevelState& level = world->levelState;
			auto layer = std::make_shared<TilemapLayer>();
			layer->width = 200;
			layer->height = 40;
			level.level.layers.push_back(layer);
			level.level.foregroundIndex = 0;
			level.level.definition = &definition;
			level.tileFlags.Resize({200, 40});
			level.camera.visibleWorldRect = {0.0f, 0.0f, 1280.0f, 720.0f};
			auto collection = std::make_unique<SimulatorCollection>(*world);

			auto area = std::make_shared<CellComponentDefinition>();
			area->filter = CollisionType::Texture;
			area->bounds = {0.0f, 0.0f, 40.0f, 40.0f};
			EntityDefinition type;
			type.name = InternString("frame_area");
			type.components.Set(0);
			type.components.Set(CellComponent::ComponentTypeIndex);
			type.records.push_back({CellComponent::ComponentTypeIndex, area});
			EntitySystem& entities = level.entitySystem;
			for (int32_t i = 0; i < 300; ++i)
			{
				Entity& entity = *entities.CreateComponents(++entities.lastId, type);
				entity.position = i < 100 ? fpVector2{float(i % 25) * 48.0f, float(i / 25) * 34.0f}
										  : fpVector2{4000.0f + float(i % 50) * 300.0f, float(i / 50 % 40) * 110.0f};
				entity.bounds = area->bounds;
				entity.spawnState = 1;
				entities.FireComponentsAdded(entity);
				entity.spawnState = 3;
			}

			double total = 0.0;
			EXPECT_EQ(AllocationsAfterWarmUp([&] {
				total += StepTime;
				const UpdateContext step{StepTime, total};
				collection->Update(step, step);
			}),
				0u);
			collection.reset();
			world.reset();
			Constants::Current = nullptr;
		}

		// The test level world: real physics and movement among recording
		// neighbours, bodies falling onto a floor and resting there.
		TEST_F(FrameAllocationTest, CollectionOverTheTestLevelWorldAllocatesNothingOnceWarm)
		{
			if (!AllocationWatch::Available())
				GTEST_SKIP() << "allocations are counted in the sanitizer builds only";
			TestLevelWorld world{20, 15, true, true};
			world.SetSolid(0, 12, 19, 14);
			const EntityDefinition& crate = world.Define(
				"frame_crate", {{PhysicsComponent::ComponentTypeIndex,
								   TestLevelWorld::Body(CollisionType::Block, CollisionType::Hard,
									   {-30.0f, -30.0f, 60.0f, 60.0f})}});
			for (int i = 0; i < 12; ++i)
				world.Spawn(crate, {200.0f + float(i) * 150.0f, 300.0f + float(i % 3) * 200.0f});
			// The fakes' record of the collection's steps copies each step's
			// name, which is the fakes' allocation, not the collection's.
			world.fakes.overrides.trace = nullptr;
			world.calls.calls.reserve(world.calls.calls.size() + 4096);

			double total = 0.0;
			const auto frame = [&] {
				total += StepTime;
				const UpdateContext step{StepTime, total};
				world.collection->Update(step, step);
			};
			// A second of falling and landing first, then a second's warm-up.
			for (int i = 0; i < 120; ++i)
				frame();
			const std::size_t recorded = world.calls.calls.size();
			AllocationWatch watch;
			for (int i = 0; i < 10; ++i)
				frame();
			const std::size_t allocations = watch.Count();
			// The recording camera still writes a name too long to be kept in
			// place, one allocation of the fake per call.
			std::size_t byFakes = 0;
			for (std::size_t i = recorded; i < world.calls.calls.size(); ++i)
				byFakes += world.calls.calls[i].what.capacity() > std::string().capacity();
			EXPECT_EQ(allocations, byFakes);
		}
	}
}
