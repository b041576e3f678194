// The text layout's costs: the optimal line breaker should grow near-linearly
// with the words of a paragraph, and a layout of a dialogue page and its
// drawing should stay far below a frame.

#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/ITextureBatch.h"
#include "Common/Graphics/LineBreaking.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{
	// Printable ASCII, 10 wide, spaces 6, lines 20 apart.
	const vek::Font& BenchmarkFont()
	{
		// Built once, on the first call, and never deleted, so the address that Paragraph stores
		// in its result stays valid for the whole run.
		static const vek::Font* font = [] {
			auto* made = new vek::Font;
			vek::FontFileData data;
			data.lineHeight = 20;
			data.defaultCode = '?';
			data.glyphs.push_back({' ', 0, 0, 0, 0, 0, 0, 6});
			for (std::uint32_t code = '!'; code <= '~'; ++code)
				data.glyphs.push_back({code, 0, 0, 8, 16, 1, 2, 10});
			vek::ApplyFontFileData(data, "Fonts/benchmark.fnt", *made);
			return made;
		}();
		return *font;
	}

	// Words of 1 to 9 letters, as a text would give them.
	vek::TextParagraph Paragraph(std::int64_t words)
	{
		vek::TextParagraph paragraph;
		paragraph.font = &BenchmarkFont();
		std::int32_t x = 0;
		for (std::int64_t i = 0; i < words; ++i)
		{
			vek::TextWord& word = paragraph.words.emplace_back();
			word.startX = x;
			// Since 7 and 9 share no factor, nine words in a row take each length once: 1, 8, 6,
			// 4, 2, 9, 7, 5, 3 letters. At 10 a letter, the first word spans 0 to 10 and the
			// second 16 to 96.
			word.endX = x + 10 * static_cast<std::int32_t>(1 + (i * 7) % 9);
			// The gap must match the font's space advance of 6.
			x = word.endX + 6;
		}
		return paragraph;
	}

	void BM_BreakLinesOptimal(benchmark::State& state)
	{
		const vek::TextParagraph paragraph = Paragraph(state.range(0));
		std::vector<vek::TextLine> lines;
		for (auto _ : state)
		{
			vek::BreakLinesOptimal(static_cast<std::int32_t>(state.range(0)), lines, paragraph, 400);
			benchmark::DoNotOptimize(lines.data());
		}
		state.SetComplexityN(state.range(0));
	}
	// Runs 16, 64, 256, 1024 and 4096 words; Complexity() fits a growth curve to the times, using
	// the N each run sets.
	BENCHMARK(BM_BreakLinesOptimal)->RangeMultiplier(4)->Range(16, 4096)->Complexity();

	void BM_BreakLinesBalanced(benchmark::State& state)
	{
		const vek::TextParagraph paragraph = Paragraph(state.range(0));
		std::vector<vek::TextLine> lines;
		for (auto _ : state)
		{
			vek::BreakLinesBalanced(lines, paragraph, static_cast<std::int32_t>(state.range(0)), 400);
			benchmark::DoNotOptimize(lines.data());
		}
	}
	BENCHMARK(BM_BreakLinesBalanced)->Arg(16)->Arg(64);

	// The second reset tag is split across two literals, which join without a separator, so the
	// space before the closing quote belongs to the tag.
	const std::string DialoguePage =
		"{color 1,0,0,1}Careful{color reset}, the tunnels below the old mine are {color 1,0.5,0,1}unstable{color "
		"reset}. Bring rope, a lamp and enough money for the ferry back; the smith in town sells all three, and "
		"nobody else will come looking for you if the ceiling gives way.";

	void BM_LayoutDialoguePage(benchmark::State& state)
	{
		const vek::Font& font = BenchmarkFont();
		for (auto _ : state)
		{
			vek::FontLayoutPtr layout;
			std::string continuation = "...";
			// The box has room for four lines of 20, but the words need about 1960 units even
			// without their tags, so at least five lines of 400. Both the layout pointer and the
			// continuation are made anew in every pass, so no pass starts from an earlier result.
			vek::FontLayout::Layout(nullptr, font, layout, DialoguePage, {0, 0, 400, 80}, 8, 0, &continuation, nullptr);
			benchmark::DoNotOptimize(layout.get());
		}
	}
	BENCHMARK(BM_LayoutDialoguePage);

	void BM_DrawDialoguePage(benchmark::State& state)
	{
		vek::FontLayoutPtr layout;
		// Laid out once, before the timing. A height of 400 has room for twenty lines, so the page
		// needs no continuation text.
		vek::FontLayout::Layout(nullptr, BenchmarkFont(), layout, DialoguePage, {0, 0, 400, 400}, 8, 0, nullptr, nullptr);
		vek::NullTextureBatch batch;
		for (auto _ : state)
			vek::FontLayout::Draw(*layout, batch, vek::Color32::White(), vek::fpMatrix4::Identity());
		state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(layout->entries.size()));
	}
	BENCHMARK(BM_DrawDialoguePage);
}
