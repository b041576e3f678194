#include "Common/Containers/NodePool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

		TEST(NodePoolTest, NodesMadeInTurnLieSideBySideAndAFreedOneComesBackFirst)
		{
			NodePool pool(16);
			std::vector<void*> nodes;
			for (int i = 0; i < 5; ++i)
				nodes.push_back(pool.Allocate(24, 8));
			EXPECT_EQ(pool.NodeSize(), 24u);
			for (std::size_t i = 1; i < nodes.size(); ++i)
				EXPECT_EQ(Address(nodes[i]), Address(nodes[0]) + 24 * i) << i;

			pool.Deallocate(nodes[3], 24, 8);
			pool.Deallocate(nodes[1], 24, 8);
			EXPECT_EQ(pool.Allocate(24, 8), nodes[1]) << "the last freed first";
			EXPECT_EQ(pool.Allocate(24, 8), nodes[3]);
			EXPECT_EQ(Address(pool.Allocate(24, 8)), Address(nodes[0]) + 24 * 5) << "then carving goes on";
		}

		// The nodes a reserve makes room for, the rest of the chunk it leaves
		// among them, are each handed out once, apart from the live ones.
		TEST(NodePoolTest, AReserveHandsOutEveryNodeOnceWhateverTheChunkHadLeft)
		{
			struct Case
			{
				int live;
				int freed;
				std::size_t reserved;
			};
			// The first chunk holds 8: part used, full, and room enough already.
			for (const Case& c : {Case{3, 1, 20}, Case{8, 0, 1}, Case{8, 3, 40}, Case{2, 0, 4}})
			{
				NodePool pool(16);
				std::vector<std::uint64_t*> live;
				for (int i = 0; i < c.live; ++i)
					live.push_back(static_cast<std::uint64_t*>(pool.Allocate(24, 8)));
				for (int i = 0; i < c.freed; ++i)
				{
					pool.Deallocate(live.back(), 24, 8);
					live.pop_back();
				}
				pool.Reserve(c.reserved);
				for (std::size_t i = 0; i < c.reserved + 10; ++i)
					live.push_back(static_cast<std::uint64_t*>(pool.Allocate(24, 8)));
				// Each node marked with its number; a node handed out twice, or
				// overlapping another, shows as a wrong mark.
				for (std::size_t i = 0; i < live.size(); ++i)
					*live[i] = i;
				for (std::size_t i = 0; i < live.size(); ++i)
					EXPECT_EQ(*live[i], i) << c.live << " live, " << c.freed << " freed, " << c.reserved << " reserved";
				for (std::uint64_t* node : live)
					pool.Deallocate(node, 24, 8);
			}

			NodePool unused(16);
			unused.Reserve(10);
			EXPECT_EQ(unused.NodeSize(), 0u) << "before the first node nothing is known of the size";
			void* first = unused.Allocate(40, 8);
			EXPECT_EQ(unused.NodeSize(), 40u);
			unused.Deallocate(first, 40, 8);
		}

		TEST(NodePoolTest, OtherSizesAndLargerAlignmentsGoToTheHeapAndLeaveTheChunksAlone)
		{
			NodePool pool(16);
			// Smaller than a node before the first node: it fixes nothing.
			void* small = pool.Allocate(8, 8);
			EXPECT_EQ(pool.NodeSize(), 0u);
			void* first = pool.Allocate(40, 8);
			EXPECT_EQ(pool.NodeSize(), 40u);
			void* other = pool.Allocate(48, 8);
			void* aligned = pool.Allocate(40, 64);
			EXPECT_EQ(Address(aligned) % 64, 0u);
			void* second = pool.Allocate(40, 8);
			EXPECT_EQ(Address(second), Address(first) + 40);
			for (void* p : {small, other})
				pool.Deallocate(p, p == small ? 8 : 48, 8);
			pool.Deallocate(aligned, 40, 64);
			pool.Deallocate(first, 40, 8);
			EXPECT_EQ(pool.Allocate(40, 8), first);
		}

		TEST(NodePoolTest, NodesKeepTheirAlignmentAcrossChunks)
		{
			struct alignas(32) Wide
			{
				char bytes[40];
			};
			NodePool pool(1);
			NodePoolAllocator<Wide> allocator(&pool);
			std::vector<Wide*> nodes;
			for (int i = 0; i < 100; ++i)
			{
				nodes.push_back(allocator.allocate(1));
				EXPECT_EQ(Address(nodes.back()) % 32, 0u) << i;
			}
			for (Wide* node : nodes)
				allocator.deallocate(node, 1);
		}

		// The order a map walks its entries in follows its keys, its buckets
		// and the order of its changes, never where its nodes lie: what a table
		// saves in its order stays the same over the pool.
		TEST(NodePoolTest, AMapOverThePoolWalksInThePlainMapsOrderThroughEveryChange)
		{
			struct Hash
			{
				std::size_t operator()(std::uint32_t id) const noexcept { return id; }
			};
			using Pooled = std::unordered_map<std::uint32_t, int, Hash, std::equal_to<std::uint32_t>,
				NodePoolAllocator<std::pair<const std::uint32_t, int>>>;
			using Plain = std::unordered_map<std::uint32_t, int, Hash>;
			auto pool = std::make_unique<NodePool>(sizeof(Pooled::value_type));
			Pooled pooled(11, Hash{}, std::equal_to<std::uint32_t>{}, Pooled::allocator_type(pool.get()));
			Plain plain(11);
			std::vector<Pooled::node_type> spare;
			std::mt19937 random(7);
			const auto sameOrder = [&] {
				if (pooled.size() != plain.size())
					return false;
				auto a = pooled.begin();
				for (auto b = plain.begin(); b != plain.end(); ++a, ++b)
					if (a->first != b->first || a->second != b->second)
						return false;
				return true;
			};
			for (int step = 0; step < 4000; ++step)
			{
				const std::uint32_t id = 1 + random() % 900;
				switch (random() % 4)
				{
				case 0:
				case 1:
					pooled.try_emplace(id, step);
					plain.try_emplace(id, step);
					break;
				case 2:
					if (Pooled::node_type node = pooled.extract(id))
						spare.push_back(std::move(node));
					plain.erase(id);
					break;
				default:
					// A spare node taken again under another key, as a table's
					// next component takes a removed one's.
					if (!spare.empty() && !pooled.contains(id))
					{
						spare.back().key() = id;
						spare.back().mapped() = step;
						pooled.insert(std::move(spare.back()));
						spare.pop_back();
						plain.emplace(id, step);
					}
				}
				ASSERT_TRUE(sameOrder()) << "step " << step;
			}

			// A copy has a heap of its own and outlives the pool.
			Pooled copy = pooled;
			EXPECT_EQ(copy.get_allocator().Pool(), nullptr);
			// The pooled map's nodes go back first; its buckets never were the
			// pool's.
			spare.clear();
			pooled.clear();
			pool.reset();
			copy.try_emplace(100000, 1);
			EXPECT_EQ(copy.size(), plain.size() + 1);
		}
	}
}
