// The frame a player gets, on the busiest level of the demo world (the
// Sentinel's arena, its fight started and the Sentinel in view) against the
// smallest by tile count (the challenge cave): the program started as its
// entry starts it, its window on the display, and each frame the main loop's
// pass with a frame due: SDL's events, the fixed update of 1/60 s (the input
// layer's poll with no key held, the system's step with the HUD, the menus
// and the input pass), and the drawn frame through the real OpenGL path into
// the window's back buffer (under Xvfb an offscreen one), then the swap.
//
// The time is the main thread's CPU per frame, which the other threads'
// work (the loader, the mixer, the rasteriser's) leaves out. The goals, once
// 600 frames have warmed the game up: the busiest level's frame within 1.5
// times the smallest's, and no heap allocation on the main thread in a
// frame on either level ("allocs", operator new on the main thread). The
// chapel's crypt and the waystation, whose entities come and go as they
// play, are measured too, for the same allocation goal.
//
// The program's services are process-wide: it is started once, on the
// first case, in a work folder of its own with the bundle the build
// assembles, an empty documents folder and OpenAL Soft playing into
// nothing; each case starts a new game and goes from the hub to its level.
// Skipped without a display.

#include "Common/System/Core/System.h"
#include "Desktop/System/Application.h"
#include "Desktop/System/DesktopLoopHost.h"
#include "Desktop/System/GameWindow.h"
#include "Desktop/System/SDLInput.h"
#include "Game/Core/GameEvents.h"
#include "Game/Definitions/Constants.h"
#include "Game/GameHooks.h"
#include "Game/Ingame.h"
#include "Physics/CountingAllocator.h"
#include "VekPaths.h"

#include <SDL2/SDL.h>

#include "DemoRoutes.h"
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
	using namespace vek;
	namespace fs = std::filesystem;

	constexpr float Step = 1.0f / 60.0f;
	constexpr int WarmUpFrames = 600;

	// The running program, started on first use.
	class Program
	{
	public:
		static Program& Get()
		{
			static Program program;
			return program;
		}

		// Ends the program as its entry does, when it was started.
		static void Stop();

		const std::string& Problem() const { return problem_; }

		// One pass of the main loop with a frame due.
		void Frame()
		{
			host_->PumpEvents();
			KeepFocus();
			host_->Update(Step);
			host_->DrawFrame(1.0f, Step);
		}

		// A new game from its hub, on the in-game screen; null when none
		// came within the limit.
		Ingame* NewGame()
		{
			// The state switches' triggers, as a player goes: the menus,
			// which load the front end's tables (the game's constants among
			// them), then the in-game screen, which plays the save or a new
			// game; then a new game in it as the main menu starts one.
			if (dynamic_cast<Ingame*>(System::GetActiveScreen()) == nullptr)
			{
				GetGameHookState().debugFlags[2] = true;
				for (int i = 0; i < 3000 && Constants::Current == nullptr; ++i)
					Frame();
				if (Constants::Current == nullptr)
					return nullptr;
				for (int i = 0; i < 60; ++i)
					Frame();
				GetGameHookState().debugFlags[1] = true;
			}
			Ingame* game = nullptr;
			for (int i = 0; i < 3000 && !game; ++i)
			{
				Frame();
				game = dynamic_cast<Ingame*>(System::GetActiveScreen());
				if (game && !bench::Playing(*game))
					game = nullptr;
			}
			if (!game)
				return nullptr;
			const int32_t loads = game->GetLoadCount();
			GameEvents::NewGameEvent.Fire(Constants::Current->startOutset);
			for (int i = 0; i < 3000; ++i)
			{
				Frame();
				if (game->GetLoadCount() > loads && bench::Playing(*game))
					return game;
			}
			return nullptr;
		}

	private:
		Program()
		{
			if (SDL_getenv("DISPLAY") == nullptr)
			{
				problem_ = "needs a display";
				return;
			}
			std::string pattern = (fs::temp_directory_path() / "vek-bench-frame-XXXXXX").string();
			if (mkdtemp(pattern.data()) == nullptr)
			{
				problem_ = "no work folder";
				return;
			}
			work_ = pattern;
			fs::create_directory_symlink(VEK_BUILT_BUNDLE_DIR, work_ / "Bundle");
			std::ofstream(work_ / "alsoft.conf") << "[general]\ndrivers = null\n";
			fs::current_path(work_);
			fs::create_directories(work_ / "Documents");
			setenv("XDG_DOCUMENTS_DIR", (work_ / "Documents").c_str(), 1);
			setenv("ALSOFT_CONF", (work_ / "alsoft.conf").c_str(), 1);
			setenv("ALSOFT_LOGLEVEL", "0", 1);
			setenv("VEK_ERRORS_TO_STDERR", "1", 1);
			InstallGameHooks();
			InitApplication();
			GetSDLInput().Init(GetApplication().inputHandler);
			host_ = std::make_unique<DesktopLoopHost>(GetApplication().quit);
			started_ = true;
		}

		~Program() = default;

		// As a player clicks back into the window: the game runs only while
		// its window has the focus, which another window on the display may
		// have taken.
		static void KeepFocus()
		{
			if (GetSDLInput().IsFocused())
				return;
			SDL_RaiseWindow(GetGameWindow().window);
			SDL_SetWindowInputFocus(GetGameWindow().window);
		}

		bool started_ = false;
		std::string problem_;
		fs::path work_;
		std::unique_ptr<DesktopLoopHost> host_;

	};

	bool& ProgramStarted()
	{
		static bool started = false;
		return started;
	}

	void Program::Stop()
	{
		if (!ProgramStarted())
			return;
		Program& program = Get();
		if (!program.started_)
			return;
		program.host_.reset();
		ShutdownApplication();
		std::error_code ignored;
		fs::current_path(fs::temp_directory_path(), ignored);
		fs::remove_all(program.work_, ignored);
	}

	void RealFrame(benchmark::State& state, std::string (*enter)(Ingame&, const bench::Step&))
	{
		ProgramStarted() = true;
		Program& program = Program::Get();
		if (!program.Problem().empty())
		{
			state.SkipWithError(program.Problem().c_str());
			return;
		}
		Ingame* game = program.NewGame();
		if (game == nullptr)
		{
			state.SkipWithError("no new game started");
			return;
		}
		if (const std::string problem = enter(*game, [&program] { program.Frame(); }); !problem.empty())
		{
			state.SkipWithError(problem.c_str());
			return;
		}
		for (int i = 0; i < WarmUpFrames; ++i)
		{
			program.Frame();
			bench::KeepPlaying(*game);
		}
		if (!bench::Playing(*game))
		{
			state.SkipWithError("the level stopped playing during the warm-up");
			return;
		}
		const int64_t before = bench::ThreadAllocationCount();
		for (auto _ : state)
		{
			program.Frame();
			bench::KeepPlaying(*game);
		}
		state.counters["allocs"] = double(bench::ThreadAllocationCount() - before) / double(state.iterations());
	}

	void Arena(benchmark::State& state)
	{
		RealFrame(state, &bench::EnterArenaFight);
	}

	void SmallestLevel(benchmark::State& state)
	{
		RealFrame(state, &bench::EnterSmallestLevel);
	}

	// The levels that spawn as they play, each from its entry: the crypt's
	// roost sends out its bats and its ghosts take bodies, the waystation's
	// crystals spread. Their frames are counted for allocations as well.
	void Crypt(benchmark::State& state)
	{
		RealFrame(state, &bench::EnterCrypt);
	}

	void Waystation(benchmark::State& state)
	{
		RealFrame(state, &bench::EnterWaystation);
	}

	BENCHMARK(Arena)->Name("RealFrame/ours")->Unit(benchmark::kMicrosecond);
	BENCHMARK(SmallestLevel)->Name("RealFrame/smallest_level<=1.5")->Unit(benchmark::kMicrosecond);
	BENCHMARK(Crypt)->Name("RealFrame/chapel_crypt")->Unit(benchmark::kMicrosecond);
	BENCHMARK(Waystation)->Name("RealFrame/waystation")->Unit(benchmark::kMicrosecond);
}

// The benchmarks, then the orderly end of the program the real frame's cases
// started: its worker threads and its window go before the process does.
int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	Program::Stop();
	return 0;
}
