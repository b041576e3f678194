#pragma once

#include <cstddef>
#include <cstdint>

namespace vek
{
	// The CRC-32 of IEEE 802.3, the one zlib and zip files use: reflected
	// polynomial 0xEDB88320, start 0xFFFFFFFF, final complement. It guards save
	// games, the achievement progress file and definition files.
	uint32_t ComputeCrc32(const void* data, size_t length);
}
