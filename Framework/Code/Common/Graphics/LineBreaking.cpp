/*
 * Splits a paragraph's measured words into lines. The optimal way fills a table with the least
 * cost of setting the first j words, built from squared leftover widths, then walks it back from
 * the end. The balanced way breaks greedily at ever narrower widths, drops ragged results and
 * keeps an even one, or hands over to the optimal way. Both need word positions that rise with the
 * index.
 */
#include "Common/Graphics/LineBreaking.h"

#include "Common/Graphics/Font.h"

#include <algorithm>
#include <cstdlib>

namespace vek
{
	namespace
	{
		constexpr std::int64_t Unreached = 1000000000000;  // 10^12: no breaking known yet
		constexpr std::int64_t TooWide = 10000000000;      // 10^10: several words past the width

		std::int64_t SpanWidth(const TextParagraph& paragraph, std::int32_t first, std::int32_t last)
		{
			return std::int64_t{paragraph.words[last].endX} - paragraph.words[first].startX;
		}

		std::int32_t Truncate(double value)
		{
			// Written negated so that NaN lands here too; casting a value outside the int32 range
			// would be undefined.
			if (!(value > -2147483648.0))
				return value != value ? 0 : INT32_MIN;
			return value < 2147483647.0 ? static_cast<std::int32_t>(value) : INT32_MAX;
		}

		// Greedy breaking at the width: the first word of every line after the first.
		std::vector<std::int32_t> GreedyBreaks(const TextParagraph& paragraph, std::int32_t wordCount, std::int32_t width)
		{
			std::vector<std::int32_t> breaks;
			std::int32_t lineStart = 0;
			// Words at 0-40, 50-90 and 100-140 with width 100 give {2}. A word wider than the
			// width gets a line to itself.
			for (std::int32_t k = 1; k < wordCount; ++k)
				if (width < SpanWidth(paragraph, lineStart, k))
				{
					breaks.push_back(k);
					lineStart = k;
				}
			return breaks;
		}

		std::int64_t LineWidth(const TextParagraph& paragraph, const std::vector<std::int32_t>& breaks, std::size_t line,
			std::int32_t wordCount)
		{
			const std::int32_t first = line == 0 ? 0 : breaks[line - 1];
			const std::int32_t end = line < breaks.size() ? breaks[line] : wordCount;
			return SpanWidth(paragraph, first, end - 1);
		}
	}

	std::int64_t LineCost(std::int32_t width, const TextParagraph& paragraph, std::int32_t i, std::int32_t j,
		const LineBreakTable& table, std::int32_t& slack)
	{
		const std::int64_t w = SpanWidth(paragraph, i, std::max(i, j - 1));
		slack = width;
		if (w > width)
			return j - i == 1 ? 0 : TooWide;
		// Capped so that its square stays within 64 bits whatever the positions.
		const std::int64_t free = std::min<std::int64_t>(width - w, INT32_MAX);
		slack = static_cast<std::int32_t>(free);
		return free * free + table.minimum[i];
	}

	void BreakLinesOptimal(std::int32_t wordCount, std::vector<TextLine>& lines, const TextParagraph& paragraph,
		std::int32_t width)
	{
		lines.clear();
		const std::int32_t n = std::clamp<std::int32_t>(wordCount, 0, static_cast<std::int32_t>(paragraph.words.size()));
		if (n == 0)
			return;
		LineBreakTable table;
		table.minimum.assign(n + 1, Unreached);
		table.minimum[0] = 0;
		table.breakAt.assign(n + 1, 0);
		table.slack.assign(n + 1, 0);

		struct Window
		{
			std::int32_t i0, j0, i1, j1;
		};
		std::vector<Window> stack;
		auto search = [&](Window start) {
			stack.push_back(start);
			while (!stack.empty())
			{
				const Window w = stack.back();
				stack.pop_back();
				if (w.j0 >= w.j1)
					continue;
				const std::int32_t j = (w.j0 + w.j1) / 2;
				for (std::int32_t i = w.i0; i < w.i1; ++i)
				{
					std::int32_t slack = 0;
					const std::int64_t cost = LineCost(width, paragraph, i, j, table, slack);
					if (cost <= table.minimum[j])
					{
						table.minimum[j] = cost;
						table.breakAt[j] = i;
						table.slack[j] = slack;
					}
				}
				// The best i is taken never to move left as j grows, so columns right of j need
				// only rows from breakAt[j] on, and columns left of it only rows up to it.
				stack.push_back({table.breakAt[j], j + 1, w.i1, w.j1});
				stack.push_back({w.i0, w.j0, table.breakAt[j] + 1, j});
			}
		};

		std::int32_t remaining = n + 1;
		std::int32_t k = 0;
		std::int32_t offset = 0;
		for (;;)
		{
			const std::int32_t window = std::int32_t{1} << k;
			const std::int32_t r = std::min(remaining, window * 2);
			const std::int32_t edge = window + offset;
			// Rows are line starts, columns the word counts after them. With 5 words and no
			// restart: row 0 for column 1, rows 0-1 for columns 2-3, rows 0-3 for columns 4-5.
			search({offset, edge, edge, r + offset});
			const std::int64_t x = table.minimum[r - 1 + offset];
			bool restarted = false;
			// Tests the rows the search left out against the last column. If one is as cheap, the
			// doubling starts over from it; c is at least 1, so offset grows and the loop ends.
			for (std::int32_t c = window; c <= r - 2; ++c)
			{
				std::int32_t slack = 0;
				if (LineCost(width, paragraph, c + offset, r - 1 + offset, table, slack) <= x)
				{
					remaining -= c;
					k = 0;
					offset += c;
					restarted = true;
					break;
				}
			}
			if (restarted)
				continue;
			if (r == remaining)
				break;
			++k;
		}

		for (std::int32_t j = n; j > 0;)
		{
			// Keeps at least one word per line, so j falls each time round.
			const std::int32_t first = std::min(table.breakAt[j], j - 1);
			lines.push_back({first, j - first, table.slack[j]});
			j = first;
		}
		std::reverse(lines.begin(), lines.end());
	}

	void BreakLinesBalanced(std::vector<TextLine>& lines, const TextParagraph& paragraph, std::int32_t wordCount,
		std::int32_t width)
	{
		const std::int32_t n = std::clamp<std::int32_t>(wordCount, 0, static_cast<std::int32_t>(paragraph.words.size()));
		// Without a font m is 0, minWidth is then no less than width, and the optimal breaking is
		// used.
		const double m = paragraph.font ? paragraph.font->GetGlyph('m').advance : 0.0;
		const std::int64_t shortLast = Truncate(6.0 * m);
		const std::int64_t maxDeviation = Truncate(3.0 * m);
		// Width 300 and m 10 give minWidth 230 and step 7, so the widths tried run 300, 293 and so
		// on down to 237.
		const std::int32_t minWidth = std::max(Truncate(2.0 * width / 3.0), Truncate(double(width) - Truncate(7.0 * m)));
		// A font narrower than a pixel per "m" would not narrow the width at all.
		const std::int32_t step = std::max(Truncate(0.75 * m), 1);
		const std::int64_t tolerance = Truncate(m);
		if (n == 0 || minWidth >= width)
		{
			BreakLinesOptimal(n, lines, paragraph, width);
			return;
		}

		std::vector<std::vector<std::int32_t>> candidates;
		for (std::int64_t v = width; minWidth < v; v -= step)
		{
			const std::vector<std::int32_t> breaks = GreedyBreaks(paragraph, n, static_cast<std::int32_t>(v));
			bool rejected = false;
			if (!breaks.empty())
			{
				rejected = LineWidth(paragraph, breaks, breaks.size(), n) <= shortLast;
				if (!rejected && breaks.size() >= 2)
				{
					// Compares each line but the last with a running mean that favours recent
					// lines. Widths 280, 260, 300 with a limit of 30: 20 passes, the mean becomes
					// 270, then 30 rejects.
					std::int64_t o = LineWidth(paragraph, breaks, 0, n);
					for (std::size_t line = 1; line < breaks.size() && !rejected; ++line)
					{
						const std::int64_t wi = LineWidth(paragraph, breaks, line, n);
						rejected = std::llabs(o - wi) >= maxDeviation;
						o = (wi + o) / 2;
					}
				}
			}
			if (rejected)
				continue;
			// Narrowing stops once it costs an extra line.
			if (!candidates.empty() && candidates.back().size() < breaks.size())
				break;
			candidates.push_back(breaks);
			if (breaks.size() < 2)
				break;
		}
		if (candidates.empty())
		{
			BreakLinesOptimal(n, lines, paragraph, width);
			return;
		}

		const std::vector<std::int32_t>* best = &candidates.front();
		std::int64_t bestDeviation = 10000000;
		for (const std::vector<std::int32_t>& breaks : candidates)
		{
			// Text on one line has no breaks, and the average would divide by zero.
			if (breaks.empty())
				break;
			const std::int64_t b = static_cast<std::int64_t>(breaks.size());
			std::int64_t sum = 0;
			for (std::size_t line = 0; line < breaks.size(); ++line)
				sum += LineWidth(paragraph, breaks, line, n);
			const std::int64_t average = sum / b;
			std::int64_t deviation = 0;
			for (std::size_t line = 0; line < breaks.size(); ++line)
				deviation += std::llabs(average - LineWidth(paragraph, breaks, line, n));
			// Near ties stay with the wider breaking: at tolerance 10, 40 does not replace 50 but
			// 39 does.
			if (deviation < bestDeviation - tolerance)
			{
				best = &breaks;
				bestDeviation = deviation;
			}
		}

		lines.clear();
		std::int32_t first = 0;
		for (std::size_t line = 0; line <= best->size(); ++line)
		{
			const std::int32_t end = line < best->size() ? (*best)[line] : n;
			// Measured against the full width, not the narrowed one that chose the breaks;
			// negative when a lone word is too wide.
			const std::int64_t slack = std::int64_t{width} + paragraph.words[first].startX - paragraph.words[end - 1].endX;
			lines.push_back({first, end - first, static_cast<std::int32_t>(std::clamp<std::int64_t>(slack, INT32_MIN, INT32_MAX))});
			first = end;
		}
	}
}
