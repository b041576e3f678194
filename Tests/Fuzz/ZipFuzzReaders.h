#pragma once

// The package reader driven by arbitrary bytes, shared by the libFuzzer target
// and the deterministic run in the unit tests. Whatever the bytes, opening and
// reading must either work or fail with a logged error: no overread, no
// allocation beyond the caps, no crash.

#include "Common/Engine/ZipCompression.h"
#include "Common/Engine/ZipFile.h"
#include "Common/Engine/ZipFileSourceMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vek::fuzz
{
	struct ZipReadResult
	{
		bool opened = false;
		std::size_t membersRead = 0;
		// Sum of every byte read, so that each promised byte is touched.
		std::uint32_t byteSum = 0;
	};

	// Mounts the bytes as an in-memory package, exactly as large as the input
	// so that the sanitizer sees any read past it, and reads every member.
	inline ZipReadResult ReadZipPackage(const std::uint8_t* data, std::size_t size)
	{
		ZipReadResult result;
		SharedByteArray bytes(new unsigned char[size]);
		if (size > 0)
			std::memcpy(bytes.get(), data, size);
		auto source = std::make_shared<ZipFileSourceMemory>("fuzz.vekpak", std::move(bytes),
			static_cast<std::int64_t>(size));
		ZipFile zip;
		std::vector<ZipEntry> entries;
		result.opened = zip.Open(source, entries);
		if (!result.opened)
			return result;
		for (const ZipEntry& entry : entries)
		{
			SharedByteArray member;
			if (!ZipFile::ReadEntry(entry, *entry.source, member))
				continue;
			for (std::uint32_t i = 0; i < entry.uncompressedSize; ++i)
				result.byteSum += member[i];
			++result.membersRead;
		}
		return result;
	}

	// The same bytes as a size-prefixed buffer; the sum of the bytes it gave,
	// touching each.
	inline std::uint32_t ReadSizePrefixed(const std::uint8_t* data, std::size_t size)
	{
		SharedByteArray output;
		std::size_t outputSize = 0;
		std::uint32_t sum = 0;
		if (UncompressBuffer(output, outputSize, data, size))
			for (std::size_t i = 0; i < outputSize; ++i)
				sum += output[i];
		return sum;
	}
}
