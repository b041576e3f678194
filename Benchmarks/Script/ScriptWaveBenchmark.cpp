// One wave of a level-sized script graph against waves of a small one that
// evaluate as many nodes in all: the work per node must not grow with the
// graph (the queues keep their room, references are plain indices).

#include "Common/Engine/UpdateContext.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Script/ScriptGraph.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Shared/Data/PropertyMap.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace vek
{
	namespace
	{
		// Two roots that signal every wave, and Or gates each fed by one
		// earlier gate and one root: twice as many connections as nodes.
		std::unique_ptr<ScriptGraph> MakeGraph(int32_t nodeCount)
		{
			RegisterFrameworkScriptNodes();
			auto graph = std::make_unique<ScriptGraph>();
			const PropertyMap none;
			for (int32_t i = 0; i < nodeCount; ++i)
			{
				std::unique_ptr<ScriptNode> node = CreateScriptNode(i < 2 ? "Always" : "Or");
				ScriptNode& added = *node;
				graph->AddNode(std::move(node));
				added.ReadParameters(none);
				if (i >= 2)
				{
					graph->AddConnection(*graph->nodes[std::size_t(i / 2 - 1)], added);
					graph->AddConnection(*graph->nodes[std::size_t(i % 2)], added);
				}
			}
			return graph;
		}

		void RunWaves(benchmark::State& state, int32_t nodeCount, int32_t wavesPerIteration)
		{
			const std::unique_ptr<ScriptGraph> graph = MakeGraph(nodeCount);
			const UpdateContext time{1.0f / 60.0f, 0.0};
			graph->Run(time);
			for (auto _ : state)
				for (int32_t wave = 0; wave < wavesPerIteration; ++wave)
					graph->Run(time);
			state.SetItemsProcessed(state.iterations() * nodeCount * wavesPerIteration);
		}

		void LargeWave(benchmark::State& state) { RunWaves(state, 2000, 1); }
		void SmallWaves(benchmark::State& state) { RunWaves(state, 20, 100); }
	}

	BENCHMARK(LargeWave)->Name("ScriptWave/2000/ours")->Unit(benchmark::kMicrosecond);
	// A hundred waves of 20 nodes evaluate as many nodes as one of 2,000.
	BENCHMARK(SmallWaves)->Name("ScriptWave/2000/nodes_20<=2")->Unit(benchmark::kMicrosecond);
}
