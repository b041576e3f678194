/*
 * Times one event firing to 1, 16 or 256 listeners, connected as lambdas or as delegates to a
 * member function. The listeners are connected before the timed loop, and all add to one shared
 * total, which is used at the end so that the work is kept.
 */
#include "Common/Shared/Event.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
	struct Counter
	{
		long total = 0;
		void Add(int n) { total += n; }
	};

	// One fire reaching N listeners, as callables and as delegates.
	void EventFireCallables(benchmark::State& state)
	{
		vek::Event<int> event;
		long total = 0;
		std::vector<vek::EventConnection> handles;
		for (int i = 0; i < state.range(0); ++i)
			handles.push_back(event.Connect([&total](int n) { total += n; }));
		for (auto _ : state)
			event.Fire(1);
		benchmark::DoNotOptimize(total);
		// Counts listener calls and not fires: with 16 listeners, each fire is 16 items.
		state.SetItemsProcessed(state.iterations() * state.range(0));
	}
	BENCHMARK(EventFireCallables)->Arg(1)->Arg(16)->Arg(256);

	void EventFireDelegates(benchmark::State& state)
	{
		vek::Event<int> event;
		Counter counter;
		std::vector<vek::EventConnection> handles;
		// Every delegate is bound to the same counter, which must outlive the firing.
		for (int i = 0; i < state.range(0); ++i)
			handles.push_back(event.Connect(vek::fastdelegate::MakeDelegate(&counter, &Counter::Add)));
		for (auto _ : state)
			event.Fire(1);
		benchmark::DoNotOptimize(counter.total);
		state.SetItemsProcessed(state.iterations() * state.range(0));
	}
	BENCHMARK(EventFireDelegates)->Arg(1)->Arg(16)->Arg(256);
}
