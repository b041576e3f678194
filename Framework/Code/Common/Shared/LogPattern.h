#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	// How a log sink lays out an entry: literal text with directives %1% to %7%
	// for the entry's fields (see LogField) and %% for a percent sign. A field
	// may appear any number of times or not at all. Formatting appends to a
	// caller's string, so a sink's line is built in a buffer that keeps its
	// room from one entry to the next and a warm log allocates nothing.
	class LogPattern
	{
	public:
		// The fields in directive order: %1% is the message.
		enum Field : std::int32_t
		{
			Message = 1,  // with its newline
			File,         // the source file's base name
			Line,
			Channel,
			Level,        // the level's name
			Place,        // "File.cpp:12", at most 25 characters
			Time,         // the local time of day
		};
		static constexpr std::int32_t FieldCount = 7;

		// Throws std::invalid_argument for a '%' that starts no directive, or a
		// directive outside 1 to 7.
		LogPattern(std::string_view text);
		LogPattern(const char* text) : LogPattern(std::string_view(text)) {}
		LogPattern(const std::string& text) : LogPattern(std::string_view(text)) {}

		// Pads every appearance of the field on the left with spaces to at least
		// width characters; longer values are never cut.
		LogPattern& RightAlign(Field field, std::int32_t width);

		// Appends the pattern with the fields' values (indexed by Field - 1).
		void AppendTo(std::string& out, const std::array<std::string_view, FieldCount>& fields) const;

	private:
		// A run of literal text of text_ (field 0) or one directive. Offsets, not
		// views, so that a copied pattern stays valid.
		struct Piece
		{
			std::int32_t field = 0;
			std::uint32_t offset = 0;
			std::uint32_t length = 0;
		};

		std::string text_;
		std::vector<Piece> pieces_;
		std::array<std::int32_t, FieldCount> widths_{};
	};
}
