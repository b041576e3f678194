// libFuzzer entry point for the zip package reader and the size-prefixed
// buffers: every input is mounted as a package with all its members read, and
// read as a compressed buffer. A crash or an overread is a find; a rejected
// input is not.

#include "Fuzz/ZipFuzzReaders.h"

#include "Fuzz/QuietLog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	vek::fuzz::InstallQuietLog();
	vek::fuzz::ReadZipPackage(data, size);
	vek::fuzz::ReadSizePrefixed(data, size);
	return 0;
}
