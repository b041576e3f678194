// libFuzzer entry point for the zip package reader and the size-prefixed
// buffers: every input is mounted as a package with all its members read, and
// read as a compressed buffer. A crash or an overread is a find; a rejected
// input is not.

#include "Fuzz/ZipFuzzReaders.h"

#include "Common/Shared/Log.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	// A log without sinks: rejected inputs log errors, and the fuzzer should
	// not spend its time writing them out.
	static vek::LogHandler* log = [] {
		auto* handler = new vek::LogHandler([] { return std::uint64_t(0); }, false);
		vek::LogHandler::SetInstance(handler);
		return handler;
	}();
	(void)log;
	vek::fuzz::ReadZipPackage(data, size);
	vek::fuzz::ReadSizePrefixed(data, size);
	return 0;
}
