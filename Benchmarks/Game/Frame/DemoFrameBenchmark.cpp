// One frame of the demo world as the program plays it: the fixed update of
// 1/60 s and the drawing of the frame, on the busiest level, the Sentinel's
// arena with its fight started and the Sentinel in view, against the smallest
// level by tile count, the challenge cave. The frame is also printed as its
// share of the 1/60 s step. The goal: once 600 frames have warmed the game
// up, a frame allocates nothing on either level ("allocs").
//
// The game runs windowless over the bundle the build assembles, as the
// bundle's game tests run it, and draws through the CPU halves of the quad
// and primitive batches, which collect what they are given and forget it at
// their end: nothing reaches the screen. The frame's light buffer and the
// pictures are OpenGL objects all the same, so the case opens a hidden
// window's OpenGL context and is skipped where there is none (no display);
// what OpenGL does in the frame is the light buffer's bind and clear.

#include "Common/Definitions/DefinitionTables.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Shared/Random.h"
#include "Common/System/SystemComponents.h"
#include "Common/Thread/Thread.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/GameDefinitionTables.h"
#include "Game/Entities/BossSentinelComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Script/ScriptNodesGame.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/World/WorldAssetTypes.h"
#include "Physics/CountingAllocator.h"
#include "Posix/Engine/FileHandler.h"
#include "VekPaths.h"

#include <GL/glew.h>
#include <SDL.h>

#include "HiddenGLContext.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
	using namespace vek;

	constexpr float Step = 1.0f / 60.0f;
	constexpr int WarmUpFrames = 600;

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

	const std::filesystem::path& SaveFolder()
	{
		static const std::filesystem::path saves = std::filesystem::temp_directory_path() / "vek_bench_demoframe";
		return saves;
	}

	// Empty, so that a new game starts from nothing: a game before it saved
	// its progress there as it went through the doors.
	void EmptySaveFolder()
	{
		std::filesystem::remove_all(SaveFolder());
		std::filesystem::create_directories(SaveFolder());
	}

	// The program-wide part of the start-up, once: the save folder, the
	// component types, the script and behaviour node kinds and every
	// definition table.
	void LoadTables()
	{
		static const bool loaded = [] {
			Thread::Init();
			EmptySaveFolder();
			FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, SaveFolder().string());
			ECComponentType::ResetRegistration();
			RegisterGameComponentTypes();
			ECComponentType::FinalizeRegistration();
			RegisterFrameworkScriptNodes();
			RegisterGameScriptNodes();
			RegisterBehaviorNodes();
			DefinitionTableBase::ClearRegistrations();
			RegisterGameDefinitionTables();
			RegisterFrameworkDefinitionTables();
			for (int32_t group = 0; group <= 4; ++group)
				DefinitionTableBase::LoadAll(group);
			return true;
		}();
		(void)loaded;
	}

	// A new game through the in-game state, stepped and drawn frame by frame.
	class DemoGame
	{
	public:
		DemoGame()
		{
			LoadTables();
			EmptySaveFolder();
			settings_.LoadSettingDefinitions();
			SettingsHandler::SetInstance(&settings_);
			assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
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
			// The player stands whatever the Sentinel throws, and the lamp
			// stays lit (the step caps it at its capacity): the frame measured
			// is the fight's and the level's, not the end of either.
			if (PlayerComponent* player = Level().GetPlayerComponent(); player && player->health)
				player->health->health = player->health->definition->health;
			ingame_->GetPersistent()->lamp = 1.0e6f;
		}

		LevelState& Level() const { return ingame_->GetGame()->GetWorld().levelState; }
		const std::string Current() const { return ingame_->GetPersistent()->level.ToStdString(); }
		bool Playing() const
		{
			return ingame_->IsLoaded() && ingame_->GetGame() && ingame_->GetScreenState() == Ingame::Playing;
		}

		// Through the door of the editor name, once the doors' cooldown after
		// an entry has passed; false when there is no such door or the next
		// level never loads.
		bool TakeDoor(const std::string& name)
		{
			Entity* door = nullptr;
			const ComponentListHandle editors = Level().entitySystem.GetAll<EditorComponent>();
			for (const ComponentList::Entry& entry : *editors)
				if (entry.Get<EditorComponent>().name == name)
					door = entry.Get<EditorComponent>().owner;
			if (!door)
				return false;
			while (ingame_->GetPersistent()->timeInLevel <= Constants::Current->doorCooldown)
				Update(1);
			const int32_t loads = ingame_->GetLoadCount();
			ingame_->GetGame()->GetSimulators().GetInteractableSimulator().ActivateById(door->id);
			for (int i = 0; i < 600; ++i)
			{
				Update(1);
				if (ingame_->GetLoadCount() > loads && ingame_->IsLoaded() && ingame_->GetGame())
					return true;
			}
			return false;
		}

		// Puts the player where the physics will have it next step.
		bool PlacePlayer(fpVector2 at)
		{
			PlayerComponent* player = Level().GetPlayerComponent();
			if (!player || !player->physics || !player->physics->physicalObject)
				return false;
			player->physics->physicalObject->SetPosition(at);
			return true;
		}

		// The phase of the level's Sentinel's script, -1 without one.
		int32_t SentinelPhase() const
		{
			const ComponentListHandle bosses = Level().entitySystem.GetAll<BossSentinelComponent>();
			if (bosses->Size() != 1)
				return -1;
			return (*bosses->begin()).Get<BossSentinelComponent>().script.phaseIndex;
		}

		// Whether the Sentinel stands within the camera's visible rectangle.
		bool SentinelInView() const
		{
			const ComponentListHandle bosses = Level().entitySystem.GetAll<BossSentinelComponent>();
			if (bosses->Size() != 1)
				return false;
			const fpVector2 at = (*bosses->begin()).Get<BossSentinelComponent>().owner->position;
			const LevelState::CameraView& view = Level().cameraViews.currentView;
			return at.x >= view.origin.x && at.x <= view.origin.x + view.size.x && at.y >= view.origin.y &&
				at.y <= view.origin.y + view.size.y;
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

	// Times frames of the game, warmed up first, with the allocations per
	// frame and the frame's share of the fixed step.
	void TimeFrames(benchmark::State& state, DemoGame& game)
	{
		for (int i = 0; i < WarmUpFrames; ++i)
			game.Frame();
		if (!game.Playing())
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
	}

	// The arena from the town, its fight started: the arena's script starts it
	// when the player steps into the middle, the Sentinel within the view.
	void Arena(benchmark::State& state)
	{
		if (!bench::OpenGLReady())
		{
			state.SkipWithError("needs an OpenGL context, and so a display");
			return;
		}
		DemoGame game;
		if (!game.TakeDoor("to_arena") || game.Current() != "sentinel_arena")
		{
			state.SkipWithError("the arena did not load");
			return;
		}
		game.Update(30);
		if (!game.PlacePlayer({1080.0f, 960.0f}))
		{
			state.SkipWithError("no player in the arena");
			return;
		}
		game.Update(60);
		if (game.SentinelPhase() < 2)
		{
			state.SkipWithError("the Sentinel's fight did not start");
			return;
		}
		// Near enough for the camera to hold both.
		game.PlacePlayer({1900.0f, 960.0f});
		game.Update(120);
		if (!game.SentinelInView())
		{
			state.SkipWithError("the Sentinel is not in view");
			return;
		}
		TimeFrames(state, game);
		state.counters["sentinelPhase"] = double(game.SentinelPhase());
		state.counters["sentinelInView"] = game.SentinelInView() ? 1.0 : 0.0;
	}

	// The challenge cave, 12 by 14 tiles, down through the ore cave.
	void SmallestLevel(benchmark::State& state)
	{
		if (!bench::OpenGLReady())
		{
			state.SkipWithError("needs an OpenGL context, and so a display");
			return;
		}
		DemoGame game;
		if (!game.TakeDoor("to_cave") || !game.TakeDoor("to_trial") || game.Current() != "trial_cave")
		{
			state.SkipWithError("the challenge cave did not load");
			return;
		}
		game.Update(30);
		TimeFrames(state, game);
	}

	BENCHMARK(Arena)->Name("DemoFrame/ours")->Unit(benchmark::kMicrosecond);
	BENCHMARK(SmallestLevel)->Name("DemoFrame/smallest_level<=3")->Unit(benchmark::kMicrosecond);
}
