// One drawn frame of the world particle handler (update the visible effects,
// the cyclic release check, the activation of new ones): with 10,000 live
// effects of which 100 are in view it should cost about what a frame with
// those 100 alone costs, since the culling tree keeps the rest untouched.

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Posix/Engine/FileHandler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
	using namespace vek;

	std::string Param(const char* name, const char* value)
	{
		return std::string("<Parameter><Name>") + name + "</Name><Value>" + value + "</Value></Parameter>";
	}

	std::string Effect(const char* name, const std::string& parameters)
	{
		return std::string("<ParticleEffect><Name>") + name + "</Name><Declaration>Emitter</Declaration><Parameters>" +
			parameters + "</Parameters></ParticleEffect>";
	}

	// A bundle of our own in a temporary folder: "bench_spark" emits a few
	// particles for ever, "bench_burst" once for a tenth of a second. Written
	// and its table read once; mounted for every run, since the handler reads
	// the effects from it and the program's other cases, interleaved with
	// these, mount bundles of their own.
	void MountBundle()
	{
		static const std::filesystem::path root = [] {
			char pattern[] = "/tmp/vek_particle_bench_XXXXXX";
			const std::filesystem::path root = mkdtemp(pattern);
			const std::filesystem::path bundle = root / "Bundle";
			std::filesystem::create_directories(bundle / "Effects");
			const std::string still = Param("EmitterInitialSpeed", "20") + Param("EmitterSpawnRate", "10");
			std::ofstream(bundle / "Effects" / "bench.pe")
				<< Effect("spark", Param("EmitterLoop", "1") + Param("ParticleLife", "0.5") + still)
				<< Effect("burst", Param("EmitterLife", "0.1") + Param("EmitterLoop", "2") +
									   Param("ParticleLife", "0.1") + still);
			DefinitionTableBase& table = DefinitionTable<ParticleEffectDefinition>::Instance();
			const std::filesystem::path definitions = bundle / table.GetFileName();
			std::filesystem::create_directories(definitions.parent_path());
			std::ofstream(definitions) << "<ParticleEffectDefinitions>"
									   << "<ParticleEffect Name=\"bench_spark\"><ParticleEffect>spark</ParticleEffect>"
										  "</ParticleEffect>"
									   << "<ParticleEffect Name=\"bench_burst\"><ParticleEffect>burst</ParticleEffect>"
										  "</ParticleEffect>"
									   << "</ParticleEffectDefinitions>";
			FileHandler::Initialize(bundle.string(), (root / "Save").string());
			table.Load(table.GetFileName());
			return root;
		}();
		FileHandler::Initialize((root / "Bundle").string(), (root / "Save").string());
	}

	// A view of 10 × 5 tiles at the origin, widened by half a unit per unit
	// of depth.
	FrameView View()
	{
		FrameView view;
		view.width = 1200.0f;
		view.height = 600.0f;
		view.parallaxX = 0.5f;
		view.parallaxY = 0.5f;
		return view;
	}

	struct World
	{
		// The table's asset type first: the handler loads the set at once.
		World()
		{
			RegisterParticleDefinitionTableAssetType(assets);
			handler = std::make_unique<WorldParticleHandler>(&assets);
		}

		void Frame()
		{
			handler->UpdateVisible(view, frame, false);
			handler->RecycleSlots();
			handler->ActivatePending(frame);
		}

		std::shared_ptr<ParticleEffect> Create(const char* name, float x, float y, bool standAlone)
		{
			ParticleEffectRequest request;
			request.name = InternString(name);
			request.standAlone = standAlone;
			std::shared_ptr<ParticleEffect> effect = handler->CreateEffect(request);
			if (effect)
				effect->SetPosition({x, y});
			return effect;
		}

		AssetHandler assets;
		std::unique_ptr<WorldParticleHandler> handler;
		FrameView view = View();
		FrameValues frame{1.0f / 60.0f, 0.0, {}, 0.0f, 0.0f};
		std::vector<std::shared_ptr<ParticleEffect>> held;
	};

	// 100 effects in a 10 × 10 grid in view, the rest in a grid far to the
	// right, each held by its owner.
	void Fill(World& world, int total)
	{
		for (int i = 0; i < 100; ++i)
			world.held.push_back(world.Create("bench_spark", 60.0f + 120.0f * float(i % 10), 30.0f + 60.0f * float(i / 10), false));
		for (int i = 100; i < total; ++i)
			world.held.push_back(
				world.Create("bench_spark", 6000.0f + 240.0f * float(i % 100), 240.0f * float(i / 100), false));
		world.Frame();
	}

	// The slots after 10,000 frames that each start a stand-alone effect off
	// screen: never updated, they never finish and are never released.
	double StrandedSlots()
	{
		World world;
		for (int i = 0; i < 10000; ++i)
		{
			world.Create("bench_burst", 6000.0f + 240.0f * float(i % 100), 240.0f * float(i / 100), true);
			world.Frame();
		}
		return double(world.handler->GetSlots().size());
	}

	void FrameOfMany(benchmark::State& state)
	{
		MountBundle();
		state.counters["strandedSlots"] = StrandedSlots();
		World world;
		Fill(world, 10000);
		for (auto _ : state)
			world.Frame();
	}

	void FrameOfHundred(benchmark::State& state)
	{
		MountBundle();
		World world;
		Fill(world, 100);
		for (auto _ : state)
			world.Frame();
	}

	// Goal: a frame among 10,000 effects within 1.5 times a frame of the
	// 100 in view alone (it measures about the same: a doubling shows).
	BENCHMARK(FrameOfMany)->Name("WorldParticleHandlerFrame/ours")->Unit(benchmark::kMicrosecond);
	BENCHMARK(FrameOfHundred)->Name("WorldParticleHandlerFrame/only100<=1.5")->Unit(benchmark::kMicrosecond);
}
