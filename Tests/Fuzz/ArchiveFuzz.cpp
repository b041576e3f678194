// libFuzzer entry point for the archive readers: every input is read once with
// every reader chosen by its own bytes, and once as the sample record layout.
// Anything but CorruptData (a crash, an overread, another exception) is a find.

#include "Fuzz/ArchiveFuzzReaders.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	vek::fuzz::ReadWithEveryReader(data, size);
	vek::fuzz::ReadSampleRecords(data, size);
	return 0;
}
