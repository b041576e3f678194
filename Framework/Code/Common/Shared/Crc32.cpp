#include "Common/Shared/Crc32.h"

#include <zlib.h>

#include <algorithm>

namespace vek
{
	// zlib computes this very CRC with sliced tables, several times faster than a
	// byte-at-a-time loop. Its length is a uInt, so longer buffers go in pieces.
	uint32_t ComputeCrc32(const void* data, size_t length)
	{
		const auto* bytes = static_cast<const Bytef*>(data);
		uLong crc = crc32(0L, Z_NULL, 0);
		while (length > 0)
		{
			const size_t piece = std::min<size_t>(length, 0x40000000u);
			crc = crc32(crc, bytes, static_cast<uInt>(piece));
			bytes += piece;
			length -= piece;
		}
		return static_cast<uint32_t>(crc);
	}
}
