#pragma once

#include "Common/Engine/ZipFileSource.h"

#include <cstddef>
#include <cstdint>

namespace vek
{
	// The largest number of bytes a size-prefixed buffer or a package member may
	// unpack to. A size field of a damaged or hostile file must not make us
	// allocate whatever it claims.
	constexpr std::uint32_t MaxUncompressedSize = 280'000'000;

	// Deflate gives at most 1032 bytes per byte of stream (a 258-byte match
	// coded in two bits). A size beyond that can never be reached, so it is
	// refused before its array is allocated.
	constexpr std::uint64_t MaxDeflateRatio = 1032;

	// True when packedLength bytes of deflate data could unpack to size bytes
	// and size is below MaxUncompressedSize.
	constexpr bool IsPlausibleUncompressedSize(std::uint64_t size, std::uint64_t packedLength)
	{
		return size < MaxUncompressedSize && size <= (packedLength + 1) * MaxDeflateRatio;
	}

	// Inflates one raw deflate stream (a zip member's data) of length bytes into
	// destination, which has room for exactly expected bytes. True only when the
	// stream ends and gave exactly that many; otherwise an ERROR is logged.
	bool InflateRaw(std::uint32_t expected, unsigned char* destination, const unsigned char* source,
		std::uint32_t length);

	// Reads a size-prefixed buffer: the uncompressed size s as 4 little-endian
	// bytes, then one zlib stream of the s bytes. Used for ".z" files of the
	// bundle and compressed save data. On success output holds the s bytes and
	// outputSize is s. Fails, without a message, on fewer than 9 bytes, a size
	// of MaxUncompressedSize or more or more than the stream could hold, or a
	// stream that is damaged or does not give exactly s bytes; output and
	// outputSize are then unchanged.
	bool UncompressBuffer(SharedByteArray& output, std::size_t& outputSize, const unsigned char* source,
		std::size_t length);

	// Writes length source bytes as a size-prefixed buffer, compressed at zlib's
	// fastest level: save data is written often and read rarely. outputSize is
	// the whole buffer's length, size field included. The array releases with
	// free. Fails for more bytes than the 4-byte size field can count.
	bool CompressBuffer(std::size_t length, const unsigned char* source, std::size_t& outputSize,
		SharedByteArray& output);
}
