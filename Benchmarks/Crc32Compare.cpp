// Goal: ComputeCrc32 within 1.5 times zlib's crc32 on 64 KB and on 16 MB.
#include "Compare.h"

#include "Common/Shared/Crc32.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vek::bench
{
	namespace
	{
		// Takes the top byte of each step, since the low bits of such a generator repeat quickly:
		// the lowest just alternates. The fixed seed gives both cases the same bytes.
		std::vector<unsigned char> Bytes(size_t size)
		{
			std::vector<unsigned char> bytes(size);
			uint32_t seed = 12345;
			for (auto& b : bytes)
			{
				seed = seed * 1664525u + 1013904223u;
				b = static_cast<unsigned char>(seed >> 24);
			}
			return bytes;
		}

		void Cases(size_t size, const char* label)
		{
			// Gives names such as "crc32/64KB/ours" and "crc32/64KB/zlib<=1.5".
			const std::string name = std::string("crc32/") + label;
			Ours(name, [size](benchmark::State& state) {
				const auto bytes = Bytes(size);
				for (auto _ : state)
					benchmark::DoNotOptimize(ComputeCrc32(bytes.data(), bytes.size()));
				state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
			});
			Peer(name, "zlib", "<=1.5", [size](benchmark::State& state) {
				const auto bytes = Bytes(size);
				// The inner call with Z_NULL returns zlib's starting value. The size is narrowed
				// to uInt, which 16 MB fits easily.
				for (auto _ : state)
					benchmark::DoNotOptimize(crc32(crc32(0L, Z_NULL, 0), bytes.data(), uInt(bytes.size())));
				state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
			});
		}

		const int registered = [] {
			Cases(64 * 1024, "64KB");
			Cases(16 * 1024 * 1024, "16MB");
			return 0;
		}();
	}
}
