// One audiolizer update over the loops of many entities: every loop is found
// among the playing voices and moved, so the cost should grow with the
// number of loops and no faster; 500 looping entities stay within 12 times
// the cost of 50.

#include "Audio/EndlessSoundPlayer.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/AudioComponentDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Medializers/Presentation/AudiolizerImpl.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{
	using namespace vek;

	constexpr float StepTime = 1.0f / 60.0f;

	// A 100 × 60 tile level with the count of entities spread over it, each
	// with two loops of which one plays, the camera in the middle and the
	// update list holding every entity.
	struct LoopingLevel
	{
		explicit LoopingLevel(int32_t count)
			: level(100, 60, 1000.0f, [](ByteGrid& flags) { flags.Resize({100, 60}); })
		{
			auto record = std::make_shared<AudioComponentDefinition>();
			record->loops.push_back({"idle", "idle_cue", 8000.0f, 0.0f, 0.0f});
			record->loops.push_back({"hum", "hum_cue", 8000.0f, 0.0f, 0.0f});
			type.name = InternString("bench_hum");
			type.components.Set(0);
			type.components.Set(AudioComponent::ComponentTypeIndex);
			type.records.push_back({AudioComponent::ComponentTypeIndex, record});
			LevelState& state = level.world->levelState;
			for (int32_t i = 0; i < count; ++i)
			{
				Entity& entity = level.Spawn(
					type, {float((i * 37) % 12000), float((i * 53) % 7200)}, {-20.0f, -20.0f, 40.0f, 40.0f});
				LoopState loop;
				loop.loopName = InternString("hum");
				loop.currentVolume = 0.5f;
				loop.targetVolume = 0.5f;
				entity.GetComponentIfPresent<AudioComponent>()->activeLoops.push_back(loop);
			}
			state.updateList = state.entitySystem.GetAll<Entity>();
			state.camera.position = {6000.0f, 3600.0f};
			level.system.soundPlayer = player;
			components = std::make_shared<GameComponents>(level.system, menu, *level.world, *level.collection);
			audio = std::make_unique<AudiolizerImpl>(components);
			audio->Update(UpdateContext{StepTime, 0.0});
		}

		bench::SimulatorBenchLevel level;
		EntityDefinition type;
		MenuDefinition menu;
		std::shared_ptr<bench::EndlessSoundPlayer> player = std::make_shared<bench::EndlessSoundPlayer>();
		std::shared_ptr<GameComponents> components;
		std::unique_ptr<AudiolizerImpl> audio;
	};

	void Update(benchmark::State& state, int32_t entities)
	{
		LoopingLevel level(entities);
		for (auto _ : state)
			level.audio->Update(UpdateContext{StepTime, 0.0});
		benchmark::DoNotOptimize(level.player->Sum());
	}
}

BENCHMARK_CAPTURE(Update, ours, 500)->Name("AudiolizerUpdate/500/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Update, fifty, 50)->Name("AudiolizerUpdate/500/fifty<=12")->Unit(benchmark::kMicrosecond);
