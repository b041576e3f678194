/*
 * Checks how a graph spreads a wave: which nodes run, in what order, and which connections are
 * written. Probe nodes append their index to a shared list, and the tests compare that list with
 * the graph's generation and the connections' stamps. The generation goes up after a wave, and a
 * stamp holds the generation in which its connection was last written, so old values are told
 * apart without being cleared. Further tests cover allocation in repeated waves and the callback
 * on destruction.
 */
#include "Common/Script/ScriptGraph.h"

#include "Framework/Code/Common/Script/ScriptTestNodes.h"
#include "Support/AllocationWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		// Node numbers follow the order in kinds. The generation starts at 1 and rises by one for
		// a wave that has roots, so after two such waves it is 3 and a connection written in both
		// carries 2. A stamp of 0 means never written.
		struct WaveCase
		{
			const char* name;
			// Per node: 0 a plain node, 1 a root, 2 a root that asks twice.
			std::vector<int> kinds;
			std::vector<std::pair<int32_t, int32_t>> connections;
			int waves;
			// The nodes in the order they were evaluated, over all waves.
			std::vector<int32_t> order;
			uint32_t generation;
			// The stamp of every connection after the last wave.
			std::vector<uint32_t> stamps;
		};

		TEST(ScriptGraphTest, WavesRunEveryReachableNodeOnceAfterItsInputs)
		{
			// In the case of the unreached feeder, node 2 waits for nodes 0 and 1, but 1 is
			// neither a root nor fed. Node 0 runs in both waves and stamps its connection with 2,
			// while nodes 2 and 3 never run and the other stamps stay 0.
			const WaveCase cases[] = {
				{"no roots, nothing runs", {0, 0}, {{0, 1}}, 2, {}, 1, {0}},
				{"a node fed by two roots runs once, after both", {1, 1, 0}, {{0, 2}, {1, 2}}, 1, {1, 0, 2}, 2,
					{1, 1}},
				{"roots run in reverse order", {1, 1, 1}, {}, 1, {2, 1, 0}, 2, {}},
				{"a feeder the wave never reaches stops its target", {1, 0, 0, 0}, {{0, 2}, {1, 2}, {2, 3}}, 2,
					{0, 0}, 3, {2, 0, 0}},
				{"a root asked for twice is held once", {2, 0}, {{0, 1}}, 2, {0, 1, 0, 1}, 3, {2}},
				{"a chain runs in order each wave", {1, 0, 0}, {{0, 1}, {1, 2}}, 2, {0, 1, 2, 0, 1, 2}, 3, {2, 2}},
			};
			for (const WaveCase& c : cases)
			{
				SCOPED_TRACE(c.name);
				ScriptGraph graph;
				std::vector<int32_t> order;
				std::vector<ScriptNode*> nodes;
				for (const int kind : c.kinds)
					nodes.push_back(&test::AddNode<test::ProbeNode>(graph, order, kind != 0));
				// The kind doubles as the number of times AddRoot is called, so 2 asks twice for
				// the same node.
				for (std::size_t i = 0; i < c.kinds.size(); ++i)
					for (int ask = 0; ask < c.kinds[i]; ++ask)
						graph.AddRoot(*nodes[i]);
				for (const auto& [from, to] : c.connections)
					graph.AddConnection(*nodes[std::size_t(from)], *nodes[std::size_t(to)]);
				std::string failure;
				ASSERT_TRUE(graph.CheckConsistency(&failure)) << failure;
				for (int wave = 0; wave < c.waves; ++wave)
					graph.Run(UpdateContext{0.25f, 0.0});
				EXPECT_EQ(order, c.order);
				EXPECT_EQ(graph.generation, c.generation);
				std::vector<uint32_t> stamps;
				for (const ScriptConnection& connection : graph.connections)
					stamps.push_back(connection.stamp);
				EXPECT_EQ(stamps, c.stamps);
				EXPECT_TRUE(graph.CheckConsistency(&failure)) << failure;
			}
		}

		TEST(ScriptGraphTest, InputWrittenInAnEarlierWaveCountsAsNotWritten)
		{
			ScriptGraph graph;
			std::vector<int32_t> order;
			ScriptNode& root = test::AddNode<test::ProbeNode>(graph, order, true);
			ScriptNode& node = test::AddNode<test::ProbeNode>(graph, order, false);
			graph.AddRoot(root);
			graph.AddConnection(root, node);
			graph.Run(UpdateContext{0.25f, 0.0});
			// The value stays true after the wave, so the false expected below can come only from
			// comparing stamps: the connection was written in generation 1 and the later context
			// asks for 2.
			ASSERT_TRUE(graph.connections[0].value);

			std::vector<int32_t> next;
			const UpdateContext time{0.25f, 0.0};
			const ScriptEvaluationContext later{time, graph.generation, &next};
			EXPECT_FALSE(node.AnyInputTrue(later));
			const ScriptEvaluationContext same{time, graph.generation - 1, &next};
			EXPECT_TRUE(node.AnyInputTrue(same));
		}

		TEST(ScriptGraphTest, WavesAfterTheFirstAllocateNothing)
		{
			if (!test::AllocationWatch::Available())
				GTEST_SKIP() << "allocations are watched in the sanitizer builds only";
			// A tree of 1,000 nodes under two roots, every inner node fed twice.
			ScriptGraph graph;
			std::vector<int32_t> order;
			// Keeps the log's own growth out of the measurement: clear() keeps the capacity, so
			// the watched wave can append its 1000 entries without allocating.
			order.reserve(4000);
			ScriptNode& first = test::AddNode<test::ProbeNode>(graph, order, true);
			ScriptNode& second = test::AddNode<test::ProbeNode>(graph, order, true);
			graph.AddRoot(first);
			graph.AddRoot(second);
			for (int32_t i = 2; i < 1000; ++i)
			{
				ScriptNode& node = test::AddNode<test::ProbeNode>(graph, order, false);
				// i / 2 - 1 is always below i, so the feeder already exists: node 4 hangs on node
				// 1, node 999 on node 498. The second feed comes from one of the two roots, by
				// parity.
				graph.AddConnection(*graph.nodes[std::size_t(i / 2 - 1)], node);
				graph.AddConnection(*graph.nodes[std::size_t(i % 2)], node);
			}
			// Left unwatched, as the first wave may still allocate.
			graph.Run(UpdateContext{0.25f, 0.0});
			ASSERT_EQ(order.size(), 1000u);
			order.clear();
			{
				test::AllocationWatch watch;
				graph.Run(UpdateContext{0.25f, 0.0});
				EXPECT_EQ(watch.Largest(), 0u);
			}
			EXPECT_EQ(order.size(), 1000u);
		}

		TEST(ScriptGraphTest, DestroyingTheGraphTellsItsOwnerTheId)
		{
			// Lives outside the inner scope because the callback writes to it while the graph is
			// being destroyed. Comparing with a list of one id also shows that the callback ran
			// just once.
			std::vector<int32_t> told;
			int32_t id = 0;
			{
				ScriptGraph graph;
				ScriptGraph other;
				EXPECT_NE(graph.id, other.id);
				id = graph.id;
				graph.onDestroy = [&](int32_t destroyed) { told.push_back(destroyed); };
			}
			EXPECT_EQ(told, std::vector<int32_t>{id});
		}
	}
}
