#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class Font;

	// What the word-wrapped layout measures a text into before it breaks its
	// paragraphs into lines.

	// Plain text, or a macro's trimmed text followed by "}" with its width
	// (positive only for inline images and indicators).
	struct TextPiece
	{
		std::string text;
		bool macro = false;
		std::int32_t width = 0;
	};

	// A run of pieces between spaces, with its pen positions on one unbroken
	// line of its paragraph and where it begins in the source text.
	struct TextWord
	{
		std::vector<TextPiece> pieces;
		std::int32_t startX = 0;
		std::int32_t endX = 0;
		bool spaceFollows = false;
		std::size_t sourceStart = 0;
	};

	// The words between two line feeds; the font gives the breakers its "m".
	struct TextParagraph
	{
		std::vector<TextWord> words;
		const Font* font = nullptr;
	};

	// A run of a paragraph's words and how much of the width it leaves free.
	struct TextLine
	{
		std::int32_t firstWord = 0;
		std::int32_t wordCount = 0;
		std::int32_t slack = 0;
	};

	// The working table of the optimal breaker, one entry per break position
	// 0 to n: the least cost of breaking the words before it, the first word of
	// the last line of that breaking and that line's slack.
	struct LineBreakTable
	{
		std::vector<std::int64_t> minimum;
		std::vector<std::int32_t> breakAt;
		std::vector<std::int32_t> slack;
	};

	// The cost of a line of words i to j - 1 after the best breaking up to i:
	// its squared slack plus that breaking's cost (the last line pays too). A
	// line wider than the width costs 10^10, except a single word, which costs
	// 0 with nothing added. Writes the slack (the width when the line is too
	// wide). For i = j the line is word i alone.
	std::int64_t LineCost(std::int32_t width, const TextParagraph& paragraph, std::int32_t i, std::int32_t j,
		const LineBreakTable& table, std::int32_t& slack);

	// The breaking of the first wordCount words (at least 1) into lines of the
	// width with the least total cost, found by divide and conquer over windows
	// of doubling size. Replaces the lines' contents; among equal costs later
	// breaks win.
	void BreakLinesOptimal(std::int32_t wordCount, std::vector<TextLine>& lines, const TextParagraph& paragraph,
		std::int32_t width);

	// A breaking whose lines are about equally long: greedy breakings at
	// narrowing widths, each kept when its last line is not too short and its
	// other lines stay close to one another, then the one whose lines deviate
	// least. Never more lines than the first breaking it keeps; falls back to
	// BreakLinesOptimal when it keeps none. Replaces the lines' contents.
	void BreakLinesBalanced(std::vector<TextLine>& lines, const TextParagraph& paragraph, std::int32_t wordCount,
		std::int32_t width);
}
