/*
 * Times one update step of an indicator bar holding three prompts, once with the same entries
 * handed over again before each update and once with the update alone. Both cases share one
 * routine, which loads a minimal menu table, builds the bar and runs a first update before timing
 * begins. A counting subclass shows whether repeated entries lead to new buttons.
 */
#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Menus/IndicatorBar.h"
#include "Menus/IndicatorBarButton.h"
#include "Posix/Engine/FileHandler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
	using namespace vek;

	// The menu table the prompts read their colours from, from a file of our
	// own in a temporary folder.
	void LoadMenuDefinitions()
	{
		// The static initialiser runs the load once per process, however often the benchmark
		// library calls the cases.
		static const bool loaded = [] {
			char pattern[] = "/tmp/vek_indicator_bench_XXXXXX";
			const std::filesystem::path root = mkdtemp(pattern);
			DefinitionTableBase& menus = DefinitionTable<MenuDefinition>::Instance();
			const std::filesystem::path file = root / "Bundle" / menus.GetFileName();
			std::filesystem::create_directories(file.parent_path());
			// The temporary stream closes at the end of this statement, so the text is on disk
			// before the table loads it.
			std::ofstream(file) << "<MenuDefinitions><MenuDefinition Name=\"default\"/></MenuDefinitions>";
			FileHandler::Initialize((root / "Bundle").string(), (root / "Save").string());
			menus.Load(menus.GetFileName());
			return true;
		}();
		(void)loaded;
	}

	// Counts the buttons the bar makes: none after the first update.
	class CountingBar : public IndicatorBar
	{
	public:
		explicit CountingBar(MenuComponents& components)
			: IndicatorBar(components, nullptr, MenuProperties(), SpriteRef())
		{
			localRect = fpRect{0.0f, 0.0f, 1280.0f, 80.0f};
			UpdateLayout();
		}

		std::int64_t made = 0;

	protected:
		std::shared_ptr<IndicatorBarButton> MakeButton(std::int32_t displayOnly, bool peekInput) override
		{
			++made;
			return IndicatorBar::MakeButton(displayOnly, peekInput);
		}
	};

	std::vector<IndicatorBarEntry> ThreePrompts()
	{
		std::vector<IndicatorBarEntry> entries;
		for (const char* action : {"menu_cancel", "menu_accept", "menu_discard"})
		{
			IndicatorBarEntry entry(action, "", [] {});
			entry.text = action;
			entries.push_back(entry);
		}
		return entries;
	}

	// A menu hands its bar the same three prompts every update, as menus do.
	void Run(benchmark::State& state, bool setEntries)
	{
		LoadMenuDefinitions();
		const SystemComponents system;
		MenuComponents components(system, MenuSounds{});
		CountingBar bar(components);
		const std::vector<IndicatorBarEntry> entries = ThreePrompts();
		bar.SetEntries(entries);
		UpdateContext step{1.0f / 60.0f, 0.0};
		bar.Update(step);
		// Read after the first update, so buttons made during setup don't count: 3 before and 3
		// after the loop would report 0.
		const std::int64_t before = bar.made;
		for (auto _ : state)
		{
			if (setEntries)
				bar.SetEntries(entries);
			step.totalTime += step.timeStep;
			bar.Update(step);
			benchmark::DoNotOptimize(bar.buttons.data());
		}
		// A total over all iterations, not a figure per step.
		state.counters["buttons_made"] = static_cast<double>(bar.made - before);
	}

	void SetEntriesEachStep(benchmark::State& state) { Run(state, true); }
	void UpdateOnly(benchmark::State& state) { Run(state, false); }

	BENCHMARK(SetEntriesEachStep)->Name("IndicatorBarStep/3/ours");
	// The baseline: setting the entries as well should take at most twice this time.
	BENCHMARK(UpdateOnly)->Name("IndicatorBarStep/3/update_only<=2");
}
