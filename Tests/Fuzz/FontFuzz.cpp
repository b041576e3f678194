// libFuzzer entry point for the font file reader: every input is read as a
// ".fnt" file. A crash, an overread or an allocation beyond the input's own
// size is a find; a damaged file that reads as fewer records is not. Every
// record read is touched, so that a table longer than its bytes shows up as
// an overread.

#include "Common/Graphics/FontFile.h"

#include "Common/Shared/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	// A log without sinks: damaged inputs log warnings, and the fuzzer should
	// not spend its time writing them out.
	static vek::LogHandler* log = [] {
		auto* handler = new vek::LogHandler([] { return std::uint64_t(0); }, false);
		vek::LogHandler::SetInstance(handler);
		return handler;
	}();
	(void)log;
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
