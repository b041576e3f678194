// Goal: writing and reading 1e6 pooled strings, drawn from 1e3 and from 1e5
// distinct names, each within 2 times one hash-set lookup a string; the read,
// about as fast as the lookup, within 1.5 times.
#include "Compare.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/StringPool.h"

#ifdef VEK_BENCH_ABSL
#include <absl/container/flat_hash_set.h>
#endif

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vek::bench
{
	namespace
	{
		constexpr size_t stringCount = 1000000;

		// Each entry of order is an index into names, so a string drawn many times is stored once.
		struct Draw
		{
			std::vector<std::string> names;
			std::vector<uint32_t> order; // which name each string is
		};

		// The generator is seeded with the count, so the write, read and lookup cases of one size
		// all get the same sequence. The count must not be zero, as it is the divisor below.
		Draw MakeDraw(size_t distinct)
		{
			Draw draw;
			for (size_t i = 0; i < distinct; ++i)
			{
				std::string name = "Component.Name.";
				name += std::to_string(i);
				draw.names.push_back(std::move(name));
			}
			std::mt19937 random{static_cast<uint32_t>(distinct)};
			draw.order.resize(stringCount);
			for (auto& which : draw.order)
				which = uint32_t(random() % distinct);
			return draw;
		}

		void Cases(size_t distinct)
		{
			const std::string suffix = SizePart(distinct);
			// The count is captured by value because the body runs after Cases has returned.
			Ours("pooled_write" + suffix, [distinct](benchmark::State& state) {
				const Draw draw = MakeDraw(distinct);
				// Handles are in the order of the names, so an index from the draw fits both.
				std::vector<mapped_const_string_ref> handles;
				for (const auto& name : draw.names)
					handles.push_back(InternStdString(name));
				for (auto _ : state)
				{
					OutputArchive out(1024);
					for (uint32_t which : draw.order)
						out.WritePooledString(handles[which]);
					benchmark::DoNotOptimize(out.GetData());
				}
			});
			Ours("pooled_read" + suffix, [distinct](benchmark::State& state) {
				const Draw draw = MakeDraw(distinct);
				OutputArchive out(1024);
				// Filling the archive and interning are done once, outside the timing; the loop
				// below must read exactly as many strings as were written here.
				for (uint32_t which : draw.order)
					out.WritePooledString(InternStdString(draw.names[which]));
				const auto bytes = out.ShareBytes();
				for (auto _ : state)
				{
					InputArchive in(bytes, out.GetSize());
					mapped_const_string_ref name;
					for (size_t i = 0; i < stringCount; ++i)
						in.ReadPooledString(name);
					benchmark::DoNotOptimize(name);
				}
			});
#ifdef VEK_BENCH_ABSL
			// The set holds views into the draw's names, which therefore must outlive it and not
			// move. Every name looked up was inserted, so find never gives end(), which must not
			// be dereferenced. One iteration makes a million lookups, to match the million strings
			// of our cases.
			auto lookups = [distinct](benchmark::State& state) {
				const Draw draw = MakeDraw(distinct);
				absl::flat_hash_set<std::string_view> set;
				for (const auto& name : draw.names)
					set.insert(name);
				for (auto _ : state)
					for (uint32_t which : draw.order)
						benchmark::DoNotOptimize(*set.find(std::string_view(draw.names[which])));
			};
			Peer("pooled_write" + suffix, "absl_set_lookup", "<=2", lookups);
			Peer("pooled_read" + suffix, "absl_set_lookup", "<=1.5", lookups);
#endif
		}

		// Initialising this constant runs the registration before main; the value itself has no
		// use.
		const int registered = [] {
			Cases(1000);
			Cases(100000);
			return 0;
		}();
	}
}
