// The credits draw only the rows on screen: a long file must cost about as
// much per frame as a short one, since drawing stops at the first row below
// the area.

#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontFile.h"
#include "Common/Graphics/ITextureBatch.h"
#include "Common/Graphics/Viewport.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Menus/CreditsMenu.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
	using namespace vek;

	// Printable ASCII, 10 wide, lines 20 apart.
	const Font& BenchmarkFont()
	{
		static const Font* font = [] {
			auto* made = new Font;
			FontFileData data;
			data.lineHeight = 20;
			data.defaultCode = '?';
			data.glyphs.push_back({' ', 0, 0, 0, 0, 0, 0, 6});
			for (std::uint32_t code = '!'; code <= '~'; ++code)
				data.glyphs.push_back({code, 0, 0, 8, 16, 1, 2, 10});
			ApplyFontFileData(data, "Fonts/benchmark.fnt", *made);
			return made;
		}();
		return *font;
	}

	// A credits menu over a 1280 by 720 view, its rows from the lines, a
	// tenth of the way into its scrolling.
	void Draw(benchmark::State& state, std::int32_t lineCount)
	{
		ResetViewports();
		Viewport& view = GetViewports().front();
		view.marginRect = view.fillRect = fpRect{0.0f, 0.0f, 1280.0f, 720.0f};
		const SystemComponents system;
		MenuComponents components(system, MenuSounds{});
		CreditsMenu menu(components, nullptr);
		menu.textWidth = 600.0f;
		menu.currentFont = &BenchmarkFont();
		// A macro lasts for the lines after it: each line names its columns,
		// so that every line is a row of its own and the short file, too,
		// reaches past the bottom of the area. Without that, all its lines
		// went two to a row and ended above the bottom, so it drew fewer
		// rows a frame than the long one, and the ratio measured that.
		std::vector<std::string> lines;
		for (std::int32_t i = 0; i < lineCount; ++i)
			lines.push_back((i % 3 == 0 ? "$c:2 " : "$c:1 ") + std::string("Name ") + std::to_string(i));
		menu.ReadLines(lines);
		menu.scroll = 400.0f;
		NullTextureBatch batch;
		for (auto _ : state)
		{
			menu.DrawRows(batch, 0.0f);
			benchmark::ClobberMemory();
		}
	}

	void Draw2000(benchmark::State& state) { Draw(state, 2000); }
	void Draw100(benchmark::State& state) { Draw(state, 100); }

	BENCHMARK(Draw2000)->Name("CreditsDraw/2000lines/ours");
	BENCHMARK(Draw100)->Name("CreditsDraw/2000lines/100lines<=1.2");
}
