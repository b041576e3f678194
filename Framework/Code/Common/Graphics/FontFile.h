#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace vek
{
	// One glyph of a bitmap font, laid out as its 32-byte record in the file
	// (little-endian). Positions and sizes are page pixels; the offsets place
	// the image relative to the pen and the line top.
	struct FontGlyph
	{
		std::uint32_t code = 0;  // Unicode code point
		float x = 0.0f;          // left and top of the image on the page
		float y = 0.0f;
		float width = 0.0f;
		float height = 0.0f;
		float offsetX = 0.0f;  // from the pen to the image's left edge
		float offsetY = 0.0f;  // from the line top to the image's top edge
		float advance = 0.0f;  // pen advance after the glyph
	};

	// A kerning pair as its 8-byte record: the first character's code in the
	// high 16 bits of the key, the second's in the low 16; the amount is added
	// to the second character's advance.
	struct FontKerningPair
	{
		std::uint32_t key = 0;
		float amount = 0.0f;
	};

	static_assert(sizeof(FontGlyph) == 32 && std::is_trivially_copyable_v<FontGlyph>);
	static_assert(sizeof(FontKerningPair) == 8 && std::is_trivially_copyable_v<FontKerningPair>);

	// The kerning key of a pair of characters.
	constexpr std::uint32_t FontKerningKey(std::uint32_t first, std::uint32_t second)
	{
		return (first << 16) | (second & 0xFFFFu);
	}

	// What a ".fnt" file holds, as stored:
	//     4 bytes not interpreted, uint16 line height, uint32 default glyph code,
	//     uint16 L, L bytes of page texture name (relative to the file's folder),
	//     uint16 G, G glyph records sorted by code,
	//     uint32 K, K kerning records sorted by key.
	struct FontFileData
	{
		std::int32_t lineHeight = 0;
		std::uint32_t defaultCode = 0;
		std::string pageName;
		std::vector<FontGlyph> glyphs;
		std::vector<FontKerningPair> kerning;
	};

	// Reads a font file from memory; never throws and never reads outside the
	// bytes. A value that would pass the end reads as zero, and so does every
	// value after it: a short file gives what it holds and zeros or empty
	// tables for the rest, without a message. A name or table whose length was
	// read but whose data runs past the end is damaged: it keeps only the
	// whole records (or the bytes) present and logs a WARNING naming the path,
	// so no count in a file can ask for more memory than the file's own size.
	FontFileData ReadFontFileData(const unsigned char* bytes, std::size_t size, const std::string& path);

	// The bytes of a font file, as our font generator and the tests write it.
	std::vector<unsigned char> WriteFontFileData(const FontFileData& data);
}
