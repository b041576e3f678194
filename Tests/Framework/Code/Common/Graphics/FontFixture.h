#pragma once

#include "Common/Graphics/FontFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek::test
{
	// A glyph of the test fonts: 10 by 20 pixels at (code, 0), advance 12,
	// 5 below the line top.
	inline FontGlyph TestGlyph(std::uint32_t code)
	{
		return FontGlyph{code, static_cast<float>(code), 0.0f, 10.0f, 20.0f, 1.0f, 5.0f, 12.0f};
	}

	// The bytes of a font whose glyphs are the codes first to last.
	inline std::string TestFontBytes(std::uint32_t first, std::uint32_t last, std::uint32_t defaultCode = 63,
		const std::string& page = "page_0", std::int32_t lineHeight = 24)
	{
		FontFileData data;
		data.lineHeight = lineHeight;
		data.defaultCode = defaultCode;
		data.pageName = page;
		for (std::uint32_t code = first; code <= last; ++code)
			data.glyphs.push_back(TestGlyph(code));
		const std::vector<unsigned char> bytes = WriteFontFileData(data);
		return std::string(bytes.begin(), bytes.end());
	}
}
