#include "Common/Shared/Crc32.h"

#include <array>

namespace vek
{
	namespace
	{
		constexpr std::array<uint32_t, 256> MakeTable()
		{
			std::array<uint32_t, 256> table{};
			for (uint32_t n = 0; n < 256; ++n)
			{
				uint32_t c = n;
				for (int bit = 0; bit < 8; ++bit)
					c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
				table[n] = c;
			}
			return table;
		}

		constexpr std::array<uint32_t, 256> table = MakeTable();
	}

	uint32_t ComputeCrc32(const void* data, size_t length)
	{
		const auto* bytes = static_cast<const uint8_t*>(data);
		uint32_t crc = 0xFFFFFFFFu;
		for (size_t i = 0; i < length; ++i)
			crc = table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
		return ~crc;
	}
}
