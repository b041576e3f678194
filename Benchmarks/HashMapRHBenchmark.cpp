/*
 * Times lookups in HashMapRH against std::unordered_map, and the interning of strings. The lookup
 * cases build their keys and fill their map before the timed loop, so only the finds are measured;
 * each pair draws its keys from the same helper, which keeps the data equal on both sides.
 * BM_InternNewStrings differs in that the filling itself is what it times.
 */
#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/StringPool.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
	using namespace vek;

	// The same count and seed give the same keys on every run. Duplicates stay in: a million
	// 32-bit draws hold roughly a hundred repeated pairs, so a map can end up slightly smaller
	// than count.
	std::vector<uint32_t> RandomKeys(size_t count, uint32_t seed)
	{
		std::mt19937 random(seed);
		std::vector<uint32_t> keys(count);
		for (auto& key : keys)
			key = random();
		return keys;
	}

	// Half of the lookups hit, half miss.
	void BM_HashMapRHLookup(benchmark::State& state)
	{
		const auto keys = RandomKeys(size_t(state.range(0)), 1);
		// Another seed, but not checked against keys: at a million entries a few hundred of these
		// are present after all.
		const auto misses = RandomKeys(size_t(state.range(0)), 2);
		HashMapRH<uint32_t, uint32_t> map(0.9f, 0);
		for (uint32_t key : keys)
			map.Insert(key, key);
		size_t i = 0;
		for (auto _ : state)
		{
			// Odd i takes a key, even i a miss, and i >> 1 moves on once per pair: misses[0],
			// keys[0], misses[1], keys[1], wrapping at the end.
			const uint32_t key = (i & 1) ? keys[(i >> 1) % keys.size()] : misses[(i >> 1) % misses.size()];
			benchmark::DoNotOptimize(map.find(key));
			++i;
		}
	}
	BENCHMARK(BM_HashMapRHLookup)->Arg(100)->Arg(10000)->Arg(1000000);

	void BM_UnorderedMapLookup(benchmark::State& state)
	{
		const auto keys = RandomKeys(size_t(state.range(0)), 1);
		const auto misses = RandomKeys(size_t(state.range(0)), 2);
		std::unordered_map<uint32_t, uint32_t> map;
		for (uint32_t key : keys)
			map.emplace(key, key);
		size_t i = 0;
		for (auto _ : state)
		{
			// Keep this in step with BM_HashMapRHLookup, so that both loops carry the same
			// indexing cost.
			const uint32_t key = (i & 1) ? keys[(i >> 1) % keys.size()] : misses[(i >> 1) % misses.size()];
			benchmark::DoNotOptimize(map.find(key));
			++i;
		}
	}
	BENCHMARK(BM_UnorderedMapLookup)->Arg(100)->Arg(10000)->Arg(1000000);

	std::vector<std::string> Names(size_t count)
	{
		std::vector<std::string> names;
		// Names differ only after 26 shared characters, so comparing two of equal length has to
		// read past that prefix.
		for (size_t i = 0; i < count; ++i)
			names.push_back("Benchmark.Definitions.Name" + std::to_string(i));
		return names;
	}

	// Maps keyed by interned names read the stored hash and compare pointers.
	void BM_HashMapRHInternedNameLookup(benchmark::State& state)
	{
		std::vector<mapped_const_string_ref> names;
		for (const auto& text : Names(size_t(state.range(0))))
			names.push_back(InternStdString(text));
		HashMapRH<mapped_const_string_ref, uint32_t> map(0.9f, 0);
		for (uint32_t i = 0; i < names.size(); ++i)
			map.Insert(names[i], i);
		size_t i = 0;
		for (auto _ : state)
			benchmark::DoNotOptimize(map.find(names[i++ % names.size()]));
	}
	BENCHMARK(BM_HashMapRHInternedNameLookup)->Arg(1000)->Arg(100000);

	void BM_UnorderedMapStdStringLookup(benchmark::State& state)
	{
		const auto names = Names(size_t(state.range(0)));
		std::unordered_map<std::string, uint32_t> map;
		// The map copies each string, so a hit has to compare characters, not just addresses.
		for (uint32_t i = 0; i < names.size(); ++i)
			map.emplace(names[i], i);
		size_t i = 0;
		for (auto _ : state)
			benchmark::DoNotOptimize(map.find(names[i++ % names.size()]));
	}
	BENCHMARK(BM_UnorderedMapStdStringLookup)->Arg(1000)->Arg(100000);

	// Interning a name that is pooled already: hash, lock, probe.
	void BM_InternPooledString(benchmark::State& state)
	{
		const auto names = Names(1000);
		for (const auto& name : names)
			InternStdString(name);
		size_t i = 0;
		for (auto _ : state)
			benchmark::DoNotOptimize(InternString(names[i++ % names.size()].c_str()));
	}
	BENCHMARK(BM_InternPooledString);

	// Filling a fresh pool: block packing and set growth.
	void BM_InternNewStrings(benchmark::State& state)
	{
		const auto names = Names(size_t(state.range(0)));
		for (auto _ : state)
		{
			// The pool is made and destroyed inside the timed loop, so its teardown counts too.
			StringPool pool;
			for (const auto& name : names)
				benchmark::DoNotOptimize(pool.Intern(const_string_range(name)));
		}
		state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
	}
	BENCHMARK(BM_InternNewStrings)->Arg(20000);
}
