// One frame of the demo world's simulation: the fixed update of 1/60 s and
// the drawing of the frame, on the busiest level, the chapel's crypt with
// its gallery flooding (the acolytes, the bats and the two ghosts about, the
// water rising and the drips falling), against the smallest level by tile
// count, the challenge cave. The frame is also printed as its share of the
// 1/60 s step. The goals: the busiest level's frame within 3 times the
// smallest's, and once 600 frames have warmed the game up, a frame
// allocates nothing on either level ("allocs").
//
// The crypt warms up in its nave; then the player steps into the gallery,
// the flood comes in and two seconds more warm its water and drips. The
// flood rises for 8 s: the crypt's case times a fixed 300 frames, all of
// them while it rises (the case fails when it has stopped by then).
//
// It is the simulation alone, not the frame a player gets (RealFrame is
// that): the in-game screen runs without the program's system, so without
// its HUD and menus, no input pass runs, and the drawing goes through the
// CPU halves of the quad and primitive batches, which collect what they are
// given and forget it at their end: nothing reaches the screen. The frame's
// light buffer and the pictures are OpenGL objects all the same, so the case
// opens a hidden window's OpenGL context and is skipped where there is none
// (no display); what OpenGL does in the frame is the light buffer's bind and
// clear.

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/AssetSet.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Random.h"
#include "Common/System/SystemComponents.h"
#include "Game/Ingame.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/World/WorldAssetTypes.h"
#include "Physics/CountingAllocator.h"

#include <GL/glew.h>
#include <SDL.h>

#include "BuiltBundle.h"
#include "DemoRoutes.h"
#include "Game/HiddenGLContext.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
	using namespace vek;

	constexpr float Step = 1.0f / 60.0f;
	constexpr int WarmUpFrames = 600;
	// What the gallery's flood gets of warm-up once it rises: two seconds.
	constexpr int FloodWarmUpFrames = 120;

	// Collects the quads of a batch and forgets them at its end.
	class DiscardingQuadBatch : public GenericBatch
	{
	public:
		DiscardingQuadBatch() : GenericBatch(4096) {}
		void End() override
		{
			ClearBatch();
			CloseBatch();
		}
	};

	// Collects the lines and triangles of a batch; the next Begin forgets them.
	class DiscardingPrimitiveBatch : public CommonPrimitiveBatch
	{
	public:
		void End() override { CloseBatch(); }
	};

	// A new game through the in-game state, stepped and drawn frame by frame.
	class DemoGame
	{
	public:
		DemoGame()
		{
			bench::LoadBuiltBundleTables();
			settings_.LoadSettingDefinitions();
			SettingsHandler::SetInstance(&settings_);
			assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
			// As the program's start-up: a level's set brings the pictures
			// its entities look up as they come.
			assets_->RegisterAssetType<AssetSet>("AssetSet");
			RegisterWorldAssetTypes(*assets_);
			RegisterRigidCharacterAssetType(*assets_);
			RegisterParticleDefinitionTableAssetType(*assets_);
			ResetViewports();
			Viewport& view = GetViewports().front();
			view.marginRect = view.fillRect = fpRect{0.0f, 0.0f, 1280.0f, 720.0f};
			view.marginScale = view.fillScale = 1.0f;
			components_.assetHandler = assets_.get();
			components_.gameSession = &session_;
			previousRandom_ = GetGlobalRandom();
			SetGlobalRandom(&random_);
			AchievementSystem::Init();
			ingame_ = std::make_unique<Ingame>([](const SystemRequest&) { return 0; }, &components_, nullptr);
			context_.quadBatch = &quads_;
			context_.primitiveBatch = &primitives_;
			context_.frameTime = Step;
			context_.interpolation = 1.0f;
			Update(3);
		}

		~DemoGame()
		{
			ingame_.reset();
			assets_.reset();
			SetGlobalRandom(previousRandom_);
			SettingsHandler::SetInstance(nullptr);
		}

		DemoGame(const DemoGame&) = delete;
		DemoGame& operator=(const DemoGame&) = delete;

		// Fixed steps alone, as while a level loads.
		void Update(int frames)
		{
			for (int i = 0; i < frames; ++i)
			{
				clock_ += Step;
				UpdateContext update;
				update.timeStep = Step;
				update.totalTime = clock_;
				ingame_->Update(update);
			}
		}

		// One whole frame: the fixed step, the frame's own update and the draw.
		void Frame()
		{
			Update(1);
			ingame_->FrameUpdate(context_);
			ingame_->Draw(context_);
			bench::KeepPlaying(*ingame_);
		}

		Ingame& Screen() const { return *ingame_; }
		bench::Step Stepper()
		{
			return [this] { Update(1); };
		}

	private:
		static inline double clock_ = 0.0;
		Random random_{20261218};
		Random* previousRandom_ = nullptr;
		SettingsHandler settings_;
		// After the tables: the texture handler reads the bundle's texture rules.
		std::unique_ptr<AssetHandler> assets_;
		GameSession session_;
		SystemComponents components_;
		std::unique_ptr<Ingame> ingame_;
		DiscardingQuadBatch quads_;
		DiscardingPrimitiveBatch primitives_;
		DrawContext context_;
	};

	using Route = std::string (*)(Ingame&, const bench::Step&);

	// Times frames of the game, warmed up first (and, with then, warmed up
	// again after it), with the allocations per frame and the frame's share
	// of the fixed step.
	void TimeFrames(benchmark::State& state, DemoGame& game, Route then)
	{
		for (int i = 0; i < WarmUpFrames; ++i)
			game.Frame();
		if (then != nullptr)
		{
			const bench::Step frame = [&game] { game.Frame(); };
			if (const std::string problem = then(game.Screen(), frame); !problem.empty())
			{
				state.SkipWithError(problem.c_str());
				return;
			}
			for (int i = 0; i < FloodWarmUpFrames; ++i)
				game.Frame();
		}
		if (!bench::Playing(game.Screen()))
		{
			state.SkipWithError("the level stopped playing during the warm-up");
			return;
		}
		const int64_t before = bench::AllocationCount();
		const auto start = std::chrono::steady_clock::now();
		for (auto _ : state)
		{
			game.Frame();
			benchmark::ClobberMemory();
		}
		const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
		const double frames = double(state.iterations());
		state.counters["allocs"] = double(bench::AllocationCount() - before) / frames;
		// The wall time of a frame over the step it stands for: 1 would leave
		// no time for the GPU's half and the swap.
		state.counters["share"] = elapsed.count() / frames / double(Step);
		if (then != nullptr && !game.Screen().GetGame()->GetSimulators().GetLiquidSimulator().IsAnyLiquidFlowing())
			state.SkipWithError("the flood was at rest before the timed frames ended");
	}

	void Level(benchmark::State& state, Route enter, Route then = nullptr)
	{
		if (!bench::OpenGLReady())
		{
			state.SkipWithError("needs an OpenGL context, and so a display");
			return;
		}
		DemoGame game;
		if (const std::string problem = enter(game.Screen(), game.Stepper()); !problem.empty())
		{
			state.SkipWithError(problem.c_str());
			return;
		}
		TimeFrames(state, game, then);
	}

	void CryptFlood(benchmark::State& state)
	{
		Level(state, &bench::EnterCrypt, &bench::FloodTheGallery);
	}

	void SmallestLevel(benchmark::State& state)
	{
		Level(state, &bench::EnterSmallestLevel);
	}

	// 5 s of the flood's 8 s rise, after its two seconds of warm-up.
	BENCHMARK(CryptFlood)->Name("DemoFrame/ours")->Unit(benchmark::kMicrosecond)->Iterations(300);
	BENCHMARK(SmallestLevel)->Name("DemoFrame/smallest_level<=3")->Unit(benchmark::kMicrosecond);
}
