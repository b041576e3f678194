// libFuzzer entry point for the font file reader: every input is read as a
// ".fnt" file. A crash, an overread or an allocation beyond the input's own
// size is a find; a damaged file that reads as fewer records is not. Every
// record read is touched, so that a table longer than its bytes shows up as
// an overread.

#include "Common/Graphics/FontFile.h"

#include "Fuzz/QuietLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	vek::fuzz::InstallQuietLog();
	const vek::FontFileData font = vek::ReadFontFileData(data, size, "fuzz.fnt");
	const std::size_t bytes = font.pageName.size() + font.glyphs.size() * sizeof(vek::FontGlyph) +
		font.kerning.size() * sizeof(vek::FontKerningPair);
	if (bytes > size)
		std::abort();
	volatile std::uint32_t sum = 0;
	for (const vek::FontGlyph& glyph : font.glyphs)
		sum = sum + glyph.code;
	for (const vek::FontKerningPair& pair : font.kerning)
		sum = sum + pair.key;
	return 0;
}
