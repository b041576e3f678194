// libFuzzer entry point for the sprite-set reader: every input is read as a
// "spriteset.dat" and initialised, and its runs are walked. A crash, an
// overread or a leak is a find; a logged error and the fatal "Not enough
// SpriteShape data" are not.

#include "Fuzz/QuietLog.h"
#include "Fuzz/SpriteSetFuzzReaders.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	vek::fuzz::InstallQuietLog();
	vek::fuzz::ReadSpriteSet(data, size);
	return 0;
}
