// libFuzzer entry point for the PNG reader: every input is decoded as a
// picture file. A crash, an overread or a leak is a find; a rejected input is
// not. A decoded picture's whole buffer is read, so that a buffer smaller than
// the size it reports shows up as an overread.

#include "Desktop/Graphics/ImageFileHelper.h"

#include "Fuzz/QuietLog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	vek::fuzz::InstallQuietLog();
	vek::SharedByteArray pixels;
	vek::ImageInfo info;
	if (vek::DecodePng(data, size, "fuzz.png", pixels, info))
	{
		const std::size_t count = static_cast<std::size_t>(info.bufferWidth) *
			static_cast<std::size_t>(info.bufferHeight) * static_cast<std::size_t>(info.channels);
		volatile unsigned sum = 0;
		for (std::size_t i = 0; i < count; ++i)
			sum = sum + pixels[static_cast<std::ptrdiff_t>(i)];
	}
	return 0;
}
