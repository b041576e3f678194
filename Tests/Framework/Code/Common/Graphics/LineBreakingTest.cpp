/*
 * Checks a breaker that picks the lines with the lowest total cost, one that evens the lines out
 * by trying narrower widths, and the cost function that charges the squared slack. Paragraphs are
 * made from bare word widths and a gap, with no text behind them. Results are compared as words
 * per line, and as slack where a case gives it.
 */
#include "Common/Graphics/LineBreaking.h"

#include "Common/Graphics/Font.h"

#include "TextLayoutFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// Words of the widths given, one gap apart, on one line from 0.
		TextParagraph Paragraph(const std::vector<std::int32_t>& widths, std::int32_t gap, const Font* font)
		{
			TextParagraph paragraph;
			// Only the pointer is kept, so the font must outlive the paragraph; it may be null
			// where only LineCost is called.
			paragraph.font = font;
			std::int32_t x = 0;
			for (std::int32_t width : widths)
			{
				TextWord& word = paragraph.words.emplace_back();
				// Widths 40 and 40 with a gap of 10 give words from 0 to 40 and from 50 to 90.
				word.startX = x;
				word.endX = x + width;
				x = word.endX + gap;
			}
			return paragraph;
		}

		// The number of words of each line.
		std::vector<std::int32_t> Counts(const std::vector<TextLine>& lines)
		{
			std::vector<std::int32_t> counts;
			std::int32_t next = 0;
			for (const TextLine& line : lines)
			{
				// An ASSERT cannot be used here, since it returns without a value and this
				// function has one to return.
				EXPECT_EQ(line.firstWord, next) << "every word once, in order";
				next += line.wordCount;
				counts.push_back(line.wordCount);
			}
			return counts;
		}

		TEST(LineBreakingTest, BreakersChooseTheseLines)
		{
			Font font;  // "m" advances 10
			MakeLayoutTestFont(font);
			const std::vector<std::int32_t> twenty(20, 20);
			const std::vector<std::int32_t> eight(8, 20);
			struct Case
			{
				const char* what;
				bool balanced;
				std::vector<std::int32_t> widths;
				std::int32_t gap;
				std::int32_t width;
				std::vector<std::int32_t> counts;
				std::vector<std::int32_t> slacks;  // empty: not checked
			};
			// With widths 40, 40, 30, breaking after one word costs 60² + 20² = 4000 and after two
			// 10² + 70² = 5000, so the first wins. With three words of 40 both breaks cost 3700,
			// and the later one is taken.
			const Case cases[] = {
				{"one word wider than the width", false, {150}, 10, 100, {1}, {100}},
				{"a wide word in the middle stands alone", false, {40, 150, 40}, 10, 100, {1, 1, 1}, {60, 100, 60}},
				{"the last line pays too", false, {40, 40, 30}, 10, 100, {1, 2}, {60, 20}},
				{"ties go to the later break", false, {40, 40, 40}, 10, 100, {2, 1}, {10, 60}},
				{"fits at the width", true, {20, 20, 20}, 10, 100, {3}, {}},
				{"one word, balanced", true, {150}, 10, 100, {1}, {}},
				// Greedy 7 + 1 leaves a last line of one "m"-sized word; 5 + 3 is even.
				{"balanced evens out a short last line", true, eight, 10, 200, {5, 3}, {60, 120}},
				// Narrower widths give more lines than the first kept: they stop the search.
				{"never more lines than the first kept", true, twenty, 10, 200, {7, 7, 6}, {}},
				// Every width leaves the last word alone: the optimal breaker decides.
				{"all rejected", true, {80, 20}, 10, 100, {1, 1}, {20, 80}},
			};
			for (const Case& c : cases)
			{
				const TextParagraph paragraph = Paragraph(c.widths, c.gap, &font);
				const std::int32_t n = static_cast<std::int32_t>(c.widths.size());
				// A leftover line in the output shows whether the breakers replace the contents or
				// append to them.
				std::vector<TextLine> lines{{5, 5, 5}};
				if (c.balanced)
					BreakLinesBalanced(lines, paragraph, n, c.width);
				else
					BreakLinesOptimal(n, lines, paragraph, c.width);
				EXPECT_EQ(Counts(lines), c.counts) << c.what;
				// Slack is measured against the full width even when the balanced breaker has
				// narrowed it: five words take 140 of 200 and leave 60, three take 80 and leave
				// 120.
				if (!c.slacks.empty())
				{
					std::vector<std::int32_t> slacks;
					for (const TextLine& line : lines)
						slacks.push_back(line.slack);
					EXPECT_EQ(slacks, c.slacks) << c.what;
				}
			}
		}

		TEST(LineBreakingTest, BalancedBreakerEndsWithAFontNarrowerThanAPixel)
		{
			// An "m" of 1 would narrow the width by 0 each step.
			Font narrow;
			MakeLayoutTestFont(narrow, 1.0f);
			std::vector<TextLine> lines;
			BreakLinesBalanced(lines, Paragraph({40, 40, 30, 40, 40, 30}, 10, &narrow), 6, 100);
			// Two words take 90 or 80 and a third would pass 100. That the call returns at all is
			// the other half of the test.
			EXPECT_EQ(Counts(lines), (std::vector<std::int32_t>{2, 2, 2}));
		}

		TEST(LineBreakingTest, LineCostChargesSquaredSlack)
		{
			const TextParagraph paragraph = Paragraph({40, 40, 150}, 10, nullptr);
			LineBreakTable table;
			// Entry k is the cost of the first k words: 60² = 3600 for one and 10² = 100 for two.
			// LineCost adds the entry of the line's first word to the 60² of word 1 alone, giving
			// 7200.
			table.minimum = {0, 3600, 100, 0};
			std::int32_t slack = 0;
			EXPECT_EQ(LineCost(100, paragraph, 1, 2, table, slack), 3600 + 3600);
			EXPECT_EQ(slack, 60);
			EXPECT_EQ(LineCost(100, paragraph, 0, 2, table, slack), 100);
			// Words 1 and 2 together take 200. The penalty does not fit into 32 bits, so costs
			// need a wider type.
			EXPECT_EQ(LineCost(100, paragraph, 1, 3, table, slack), 10000000000);
			EXPECT_EQ(slack, 100) << "too wide: the slack is the width";
			EXPECT_EQ(LineCost(100, paragraph, 2, 3, table, slack), 0) << "a single wide word costs nothing";
			EXPECT_EQ(LineCost(100, paragraph, 1, 1, table, slack), 3600 + 3600) << "i = j: the word alone";
		}
	}
}
