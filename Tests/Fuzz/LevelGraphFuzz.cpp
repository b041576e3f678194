// libFuzzer entry point for the level-graph reader: every input is read as a
// level-graph file from memory, then its links are followed and searched. A
// crash, an overread, a leak or a huge allocation is a find; a file that loads
// with its error or cut short is not.

#include "Fuzz/LevelGraphFuzzReaders.h"
#include "Fuzz/QuietLog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	vek::fuzz::InstallQuietLog();
	vek::fuzz::ReadLevelGraphBytes(data, size);
	return 0;
}
