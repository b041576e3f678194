/*
 * Parses a layout once and replays it for each entry. The constructor cuts the text into literal
 * runs and field numbers, RightAlign records a width per field, and AppendTo walks the pieces in
 * order. Literal pieces are offsets into text_, so text_ must stay unchanged after parsing.
 */
#include "Common/Shared/LogPattern.h"

#include <stdexcept>

namespace vek
{
	LogPattern::LogPattern(std::string_view text) : text_(text)
	{
		const std::string_view all(text_);
		std::size_t literalStart = 0;
		auto addLiteral = [&](std::size_t start, std::size_t end) {
			if (end > start)
				pieces_.push_back({0, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)});
		};
		std::size_t i = 0;
		while (i < all.size())
		{
			if (all[i] != '%')
			{
				++i;
				continue;
			}
			addLiteral(literalStart, i);
			// The first '%' of the pair becomes a literal piece of its own: "50%%" gives "50" and
			// "%".
			if (i + 1 < all.size() && all[i + 1] == '%')
			{
				addLiteral(i, i + 1);
				i += 2;
				literalStart = i;
				continue;
			}
			std::size_t end = i + 1;
			std::int32_t number = 0;
			// Stopping once number passes FieldCount keeps a long run of digits from overflowing:
			// "%123%" stops at 12, finds '3' where '%' must be, and throws.
			while (end < all.size() && all[end] >= '0' && all[end] <= '9' && number <= FieldCount)
				number = number * 10 + (all[end++] - '0');
			if (end == i + 1 || end >= all.size() || all[end] != '%' || number < 1 || number > FieldCount)
				throw std::invalid_argument("Bad log pattern directive at " + std::to_string(i) + ": " + text_);
			pieces_.push_back({number, 0, 0});
			i = end + 1;
			literalStart = i;
		}
		addLiteral(literalStart, all.size());
	}

	LogPattern& LogPattern::RightAlign(Field field, std::int32_t width)
	{
		if (field < 1 || field > FieldCount)
			throw std::invalid_argument("Bad log pattern field " + std::to_string(field));
		widths_[static_cast<std::size_t>(field - 1)] = width;
		return *this;
	}

	void LogPattern::AppendTo(std::string& out, const std::array<std::string_view, FieldCount>& fields) const
	{
		for (const Piece& piece : pieces_)
		{
			if (piece.field == 0)
			{
				out.append(text_, piece.offset, piece.length);
				continue;
			}
			const std::size_t index = static_cast<std::size_t>(piece.field - 1);
			const std::string_view value = fields[index];
			const std::size_t width = static_cast<std::size_t>(widths_[index]);
			// The test keeps the unsigned subtraction from wrapping: at width 7, "INFO" gets three
			// spaces and "WARNING" none.
			if (value.size() < width)
				out.append(width - value.size(), ' ');
			out += value;
		}
	}
}
