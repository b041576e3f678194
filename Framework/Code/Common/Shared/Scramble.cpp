/*
 * XORs a buffer in place with a keystream grown from a seed, and derives such a seed from a file's
 * name.
 */
#include "Common/Shared/Scramble.h"

#include "Common/Shared/Crc32.h"
#include "Common/Shared/Path.h"

namespace vek
{
	namespace
	{
		constexpr uint32_t DefinitionFileKeyMix = 0x5EC7D3A1u;
	}

	void ScrambleBytes(void* data, size_t size, uint32_t seed)
	{
		auto* bytes = static_cast<unsigned char*>(data);
		// The keystream restarts here on each call, so a block must be restored from its first
		// byte.
		uint32_t state = seed;
		for (size_t i = 0; i < size; ++i)
		{
			// The multiplier is below 2^16, so the product and the carry fit.
			state = ScrambleMultiplier * (state & 0xFFFFu) + (state >> 16);
			bytes[i] ^= static_cast<unsigned char>(state & 0xFFu);
		}
	}

	uint32_t GetDefinitionFileKey(const_string_range path)
	{
		const const_string_range name = GetFileName(path);
		return ComputeCrc32(name.data(), name.size()) ^ DefinitionFileKeyMix;
	}
}
