#pragma once

#include <cstddef>
#include <cstdint>

namespace vek
{
	// The 32-bit string hash of every name-keyed table, also stored in front of each
	// pooled string. Each character is taken as a signed byte sign-extended to 32
	// bits, on every platform whatever the signedness of char, so bytes 0x80 to
	// 0xFF add negative values; the arithmetic wraps around.
	constexpr uint32_t HashStep(uint32_t h, char c)
	{
		const uint32_t value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
		return h ^ (value + 0x9E3779B9u + (h << 6) + (h >> 2));
	}

	// Hash of a NUL-terminated string (the NUL is not hashed). "" hashes to 0.
	constexpr uint32_t HashCString(const char* text)
	{
		uint32_t h = 0;
		for (; *text != '\0'; ++text)
			h = HashStep(h, *text);
		return h;
	}

	// Hash of length characters; NULs among them are hashed like any other.
	constexpr uint32_t HashRange(const char* data, std::size_t length)
	{
		uint32_t h = 0;
		for (std::size_t i = 0; i < length; ++i)
			h = HashStep(h, data[i]);
		return h;
	}
}
