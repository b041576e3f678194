/*
 * Packs and unpacks deflate data through zlib, either as a raw stream whose size the caller
 * supplies or as a zlib stream behind a 4-byte size. Both unpacking paths know the size
 * beforehand, give zlib exactly that much room and reject a result of another length.
 */
#include "Common/Engine/ZipCompression.h"

#include "Common/Shared/Log.h"

#include <zlib.h>

#include <cstdlib>
#include <limits>

namespace vek
{
	namespace
	{
		// zlib's own worst case for compress2 output, in 64 bits.
		std::uint64_t CompressionBound(std::uint64_t n)
		{
			// For 100000 bytes this gives 100000 + 24 + 6 + 0 + 13 = 100043.
			return n + (n >> 12) + (n >> 14) + (n >> 25) + 13;
		}
	}

	bool InflateRaw(std::uint32_t expected, unsigned char* destination, const unsigned char* source,
		std::uint32_t length)
	{
		// Zeroed, so that zlib uses its default allocator.
		z_stream stream{};
		stream.next_in = const_cast<unsigned char*>(source);
		stream.avail_in = length;
		stream.next_out = destination;
		stream.avail_out = expected;
		// Negative window bits: a raw deflate stream, no zlib header or checksum.
		if (inflateInit2(&stream, -15) != Z_OK)
		{
			VEK_LOG_ERROR("Corrupted compressed data");
			return false;
		}
		// All input and the whole destination at once: one call finishes the
		// stream, or the stream does not fit.
		const int result = inflate(&stream, Z_NO_FLUSH);
		const uLong produced = stream.total_out;
		// Released before the checks, so the failure returns below leak nothing; the byte count
		// was read first.
		inflateEnd(&stream);
		if (result != Z_STREAM_END)
		{
			VEK_LOG_ERROR("Corrupted compressed data");
			return false;
		}
		if (produced != expected)
		{
			VEK_LOG_ERROR("Mismatching compressed size " << produced << " != " << expected);
			return false;
		}
		return true;
	}

	bool UncompressBuffer(SharedByteArray& output, std::size_t& outputSize, const unsigned char* source,
		std::size_t length)
	{
		if (!source || length < 9)
			return false;
		// Each byte is widened before its shift, so a high top byte cannot reach a sign bit. The
		// bytes 0, 1, 0, 0 give 256.
		const std::uint32_t size = static_cast<std::uint32_t>(source[0]) | static_cast<std::uint32_t>(source[1]) << 8 |
			static_cast<std::uint32_t>(source[2]) << 16 | static_cast<std::uint32_t>(source[3]) << 24;
		if (!IsPlausibleUncompressedSize(size, length - 4))
			return false;
		SharedByteArray bytes(new unsigned char[size]);
		// Goes in as the room available and comes back as the number of bytes written.
		uLongf produced = size;
		if (uncompress(bytes.get(), &produced, source + 4, length - 4) != Z_OK || produced != size)
			return false;
		output = bytes;
		outputSize = size;
		return true;
	}

	bool CompressBuffer(std::size_t length, const unsigned char* source, std::size_t& outputSize,
		SharedByteArray& output)
	{
		if (length > std::numeric_limits<std::uint32_t>::max())
			return false;
		const std::uint64_t bound = CompressionBound(length);
		// Taken with malloc because realloc shrinks it later; the 4 extra bytes hold the size
		// field.
		unsigned char* block = static_cast<unsigned char*>(std::malloc(bound + 4));
		if (!block)
			return false;
		block[0] = static_cast<unsigned char>(length);
		block[1] = static_cast<unsigned char>(length >> 8);
		block[2] = static_cast<unsigned char>(length >> 16);
		block[3] = static_cast<unsigned char>(length >> 24);
		uLongf compressed = bound;
		if (compress2(block + 4, &compressed, source, length, Z_BEST_SPEED) != Z_OK)
		{
			std::free(block);
			return false;
		}
		const std::size_t total = 4 + compressed;
		// Shrinking may fail; the larger block then serves as well.
		if (unsigned char* shrunk = static_cast<unsigned char*>(std::realloc(block, total)))
			block = shrunk;
		// The block came from malloc, so the array needs a deleter that calls free instead of
		// delete[].
		output = SharedByteArray(block, [](unsigned char* bytes) { std::free(bytes); });
		outputSize = total;
		return true;
	}
}
