#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

// Comparisons with the libraries a user would choose instead. Each case is
// registered once for our code ("<case>/ours") and once for each peer
// ("<case>/<peer><goal>"), where the goal is the largest ratio of our time to the
// peer's that the case allows: "<1" faster than the peer, "<=1.5" within 1.5
// times. scripts/bench.sh runs them interleaved, takes the medians and prints
// the ratios against their goals.
namespace vek::bench
{
	using Body = std::function<void(benchmark::State&)>;

	inline void Register(const std::string& name, Body body)
	{
		benchmark::RegisterBenchmark(name.c_str(), [body = std::move(body)](benchmark::State& state) { body(state); })
			->Unit(benchmark::kNanosecond);
	}

	// "/" and the number, for case names. (Built by appending: g++ 12 warns
	// wrongly about "/" + std::to_string(n).)
	inline std::string SizePart(std::size_t n)
	{
		std::string part = "/";
		part += std::to_string(n);
		return part;
	}

	inline void Ours(const std::string& name, Body body) { Register(name + "/ours", std::move(body)); }

	// peer: the library's short name; goal: "<1", "<=1.5" and the like.
	inline void Peer(const std::string& name, const std::string& peer, const std::string& goal, Body body)
	{
		Register(name + "/" + peer + goal, std::move(body));
	}
}
