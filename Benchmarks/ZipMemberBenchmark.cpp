/*
 * Measures two costs over the same megabyte of generated text: inflating it with vek::InflateRaw
 * and running zlib's crc32 over it. The text comes from a fixed seed and is prepared before the
 * timed loops. Both count uncompressed bytes, so the two throughputs can be set side by side.
 */
#include "Common/Engine/ZipCompression.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace
{
	// A megabyte of level-like data: compressible, but not trivially.
	std::string MemberData()
	{
		std::string data;
		std::uint32_t seed = 7;
		while (data.size() < 1024 * 1024)
		{
			// A linear congruential step that relies on unsigned arithmetic wrapping at 32 bits.
			seed = seed * 1664525u + 1013904223u;
			data += "tile " + std::to_string(seed % 97) + ";";
		}
		data.resize(1024 * 1024);
		return data;
	}

	// The member as a zip stores it: a raw deflate stream.
	std::vector<unsigned char> DeflateRaw(const std::string& data)
	{
		z_stream stream{};
		// Negative window bits make zlib write a raw stream, without its header and checksum,
		// using a 32 KB window.
		deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
		// The bound covers the worst case, so one deflate call with Z_FINISH can complete the
		// stream; total_out then trims the vector.
		std::vector<unsigned char> packed(deflateBound(&stream, data.size()));
		stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
		stream.avail_in = static_cast<uInt>(data.size());
		stream.next_out = packed.data();
		stream.avail_out = static_cast<uInt>(packed.size());
		deflate(&stream, Z_FINISH);
		packed.resize(stream.total_out);
		deflateEnd(&stream);
		return packed;
	}

	// What a deflated package member costs to unpack...
	void ZipMemberInflate(benchmark::State& state)
	{
		const std::string data = MemberData();
		const std::vector<unsigned char> packed = DeflateRaw(data);
		std::vector<unsigned char> out(data.size());
		for (auto _ : state)
		{
			vek::InflateRaw(static_cast<std::uint32_t>(out.size()), out.data(), packed.data(),
				static_cast<std::uint32_t>(packed.size()));
			benchmark::DoNotOptimize(out.data());
		}
		state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
	}
	BENCHMARK(ZipMemberInflate);

	// ...and what checking its CRC-32 adds to that.
	void ZipMemberCrc32(benchmark::State& state)
	{
		const std::string data = MemberData();
		for (auto _ : state)
		{
			uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()),
				static_cast<uInt>(data.size()));
			benchmark::DoNotOptimize(crc);
		}
		state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
	}
	BENCHMARK(ZipMemberCrc32);
}
