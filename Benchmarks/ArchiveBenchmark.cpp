/*
 * Times writing and reading of varints and of pooled strings through the archives. Each case
 * prepares its values or names before the timed loop and makes a new archive in every iteration,
 * so the archive's construction counts in the result. The read cases write one archive first, then
 * go through its shared bytes again in each iteration.
 */
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
	// Values spread over every varint length from 1 to 5 bytes.
	std::vector<uint32_t> VarintValues()
	{
		std::vector<uint32_t> values;
		uint32_t seed = 1;
		for (int i = 0; i < 4096; ++i)
		{
			// The product wraps at 32 bits, and seed % 32 keeps the shift within 0 to 31, where it
			// is defined for a 32-bit value. A shift of 31 leaves just 0 or 1.
			seed = seed * 1664525u + 1013904223u;
			values.push_back(seed >> (seed % 32));
		}
		return values;
	}

	void ArchiveWriteVarints(benchmark::State& state)
	{
		const std::vector<uint32_t> values = VarintValues();
		for (auto _ : state)
		{
			vek::OutputArchive out(1024);
			for (uint32_t v : values)
				out.WriteVarint(v);
			benchmark::DoNotOptimize(out.GetData());
		}
		state.SetItemsProcessed(state.iterations() * values.size());
	}
	BENCHMARK(ArchiveWriteVarints);

	void ArchiveReadVarints(benchmark::State& state)
	{
		const std::vector<uint32_t> values = VarintValues();
		vek::OutputArchive out(1024);
		// Signed varints go first and plain ones second, and the timed loop has to read them in
		// that order. Values from 0x80000000 up are written as negative numbers.
		for (uint32_t v : values)
			out.WriteSignedVarint(static_cast<int32_t>(v));
		for (uint32_t v : values)
			out.WriteVarint(v);
		const auto bytes = out.ShareBytes();
		for (auto _ : state)
		{
			vek::InputArchive in(bytes, out.GetSize());
			// The 8192 values are each below 2^32, so their sum stays below 2^45.
			uint64_t sum = 0;
			for (std::size_t i = 0; i < values.size(); ++i)
				sum += static_cast<uint32_t>(in.ReadSignedVarint());
			for (std::size_t i = 0; i < values.size(); ++i)
				sum += in.ReadVarint();
			benchmark::DoNotOptimize(sum);
		}
		state.SetItemsProcessed(state.iterations() * values.size() * 2);
	}
	BENCHMARK(ArchiveReadVarints);

	// Names as a save writes them: a few distinct ones, each repeated many times,
	// so nearly every write is a back-reference found in the written-string set.
	std::vector<std::string> Names(int distinct)
	{
		std::vector<std::string> names;
		for (int i = 0; i < 4096; ++i)
			names.push_back("Component.Name." + std::to_string(i % distinct));
		return names;
	}

	void ArchiveWritePooledStrings(benchmark::State& state)
	{
		const std::vector<std::string> names = Names(static_cast<int>(state.range(0)));
		std::vector<vek::mapped_const_string_ref> interned;
		// Interned before the timing, so the loop measures the archive and not the interning.
		for (const std::string& name : names)
			interned.push_back(vek::InternStdString(name));
		for (auto _ : state)
		{
			vek::OutputArchive out(1024);
			for (const vek::mapped_const_string_ref& name : interned)
				out.WritePooledString(name);
			benchmark::DoNotOptimize(out.GetData());
		}
		state.SetItemsProcessed(state.iterations() * names.size());
	}
	// With 16, each name comes 256 times; with 4096 no name repeats, so every write is of a name
	// new to the archive.
	BENCHMARK(ArchiveWritePooledStrings)->Arg(16)->Arg(4096);

	void ArchiveReadPooledStrings(benchmark::State& state)
	{
		const std::vector<std::string> names = Names(static_cast<int>(state.range(0)));
		vek::OutputArchive out(1024);
		for (const std::string& name : names)
			out.WritePooledString(name);
		const auto bytes = out.ShareBytes();
		for (auto _ : state)
		{
			vek::InputArchive in(bytes, out.GetSize());
			vek::mapped_const_string_ref name;
			for (std::size_t i = 0; i < names.size(); ++i)
				in.ReadPooledString(name);
			benchmark::DoNotOptimize(name);
		}
		state.SetItemsProcessed(state.iterations() * names.size());
	}
	BENCHMARK(ArchiveReadPooledStrings)->Arg(16)->Arg(4096);
}
