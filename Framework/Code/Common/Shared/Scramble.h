#pragma once

#include "Common/Shared/StringRange.h"

#include <cstddef>
#include <cstdint>

namespace vek
{
	// The keystream that keeps our stored binary files from being read or
	// edited by hand: every byte is XORed with the low 8 bits of a 32-bit
	// multiply-with-carry state that steps once before each byte (state =
	// ScrambleMultiplier × low 16 bits + high 16 bits). Scrambling twice with
	// one seed gives the bytes back, so the same call reads and writes. A seed
	// of 0 stays 0 and leaves the bytes as they are.
	inline constexpr uint32_t ScrambleMultiplier = 30903;

	void ScrambleBytes(void* data, size_t size, uint32_t seed);

	// The seed of a scrambled definition file (extension ".dat"): the CRC-32 of
	// its file name, extension included and folder left out, mixed with a
	// constant of ours, so that a file renamed or copied to another table's name
	// no longer reads. The definition loader and Tools/Scramble both use it.
	uint32_t GetDefinitionFileKey(const_string_range path);
}
