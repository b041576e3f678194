/*
 * Checks a set of pools that are found by byte size and shared by the whole program. The test
 * classes send their new and delete to AllocateFromPool and FreeToPool, and the tests then look up
 * the pool with FindPool to read its live count. Since the pools outlive a single test, the
 * fixture drops empty ones before each test and afterwards demands that none is still in use. A
 * test must therefore free all it allocates before it ends.
 */
#include "Common/Shared/PooledObject.h"

#include "Support/AllocationWatch.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		// Sizes no other test of this program uses, so each test sees its own pools.
		template <std::size_t Size, std::uint32_t InitialCount>
		struct Pooled : PooledObjectThreadSafe
		{
			// InitialCount goes along with every allocation but takes effect only when that
			// allocation creates the pool for its size.
			static void* operator new(std::size_t size) { return AllocateFromPool(size, InitialCount); }
			// The size is what leads back to the pool, so an object must be deleted through the
			// type it was created as.
			static void operator delete(void* object, std::size_t size) { FreeToPool(object, size); }
			char bytes[Size] = {};
		};

		using SharedSizeA = Pooled<173, 7>;
		using SharedSizeB = Pooled<173, 50>;
		using Lone = Pooled<181, 4>;
		using Kept = Pooled<191, 4>;
		using Roomy = Pooled<197, 4>;

		// The virtual destructor makes common ABIs store the element count in front of a new[]
		// array. Its byte size is then more than count * sizeof, which is no key to find its pool
		// by.
		struct PooledArrayElement : PooledObjectThreadSafe, PooledObjectArraysThreadSafe
		{
			virtual ~PooledArrayElement() = default;
			std::uint32_t value = 5;
		};

		class PooledObjectTest : public ::testing::Test
		{
		protected:
			// The result is ignored: this call only clears out empty pools, so that tests may
			// compare CountPools with exact numbers.
			void SetUp() override { PooledObjectThreadSafe::ShutdownCheck(); }
			// Fails a test that leaves an object alive in a pool.
			void TearDown() override { EXPECT_TRUE(PooledObjectThreadSafe::ShutdownCheck()); }

			// As a member it is built before SetUp and destroyed after TearDown, so it covers both
			// shutdown checks.
			test::LogCapture log_;
		};

		TEST_F(PooledObjectTest, ClassesOfOneSizeShareThePoolOfTheFirstAllocation)
		{
			// The order matters: SharedSizeA comes first, so its 7 becomes the pool's initial
			// count and the 50 of SharedSizeB is ignored.
			auto* a = new SharedSizeA;
			auto* b = new SharedSizeB;
			ObjectPool* pool = PooledObjectThreadSafe::FindPool(sizeof(SharedSizeA));
			ASSERT_NE(pool, nullptr);
			EXPECT_EQ(pool->GetInitialCount(), 7u);
			EXPECT_EQ(pool->GetLiveCount(), 2u);
			// Asking for the same size with another initial count returns the existing pool.
			EXPECT_EQ(PooledObjectThreadSafe::GetPool(sizeof(SharedSizeB), 50), pool);
			delete a;
			delete b;
			EXPECT_EQ(pool->GetLiveCount(), 0u);
		}

		TEST_F(PooledObjectTest, FreeingNullDoesNothing)
		{
			// One live object gives the count something to lose: a null wrongly counted as a free
			// would take it from 1 to 0.
			auto* object = new Lone;
			ObjectPool* pool = PooledObjectThreadSafe::FindPool(sizeof(Lone));
			pool->Free(nullptr);
			PooledObjectThreadSafe::FreeToPool(nullptr, sizeof(Lone));
			Lone* none = nullptr;
			delete none;
			EXPECT_EQ(pool->GetLiveCount(), 1u);
			delete object;
		}

		TEST_F(PooledObjectTest, ShutdownCheckDestroysEmptyPoolsAndWarnsOnceForBusyOnes)
		{
			// Leaves an empty pool behind, while the next line leaves one in use.
			delete new Lone;
			auto* kept = new Kept;
			ObjectPool* busy = PooledObjectThreadSafe::FindPool(sizeof(Kept));
			EXPECT_EQ(PooledObjectThreadSafe::CountPools(), 2u);

			// One busy pool is enough for false, yet the empty pool of Lone is still destroyed, so
			// the count drops from 2 to 1.
			EXPECT_FALSE(PooledObjectThreadSafe::ShutdownCheck());
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"WARNING: One or more object pools wasn't empty.\n"});
			EXPECT_EQ(PooledObjectThreadSafe::CountPools(), 1u);
			EXPECT_EQ(PooledObjectThreadSafe::FindPool(sizeof(Lone)), nullptr);
			// The object alive is still freed through its pool.
			EXPECT_EQ(PooledObjectThreadSafe::FindPool(sizeof(Kept)), busy);
			delete kept;
			// The pointer is still valid here because a pool that becomes empty stays until the
			// next ShutdownCheck.
			EXPECT_EQ(busy->GetLiveCount(), 0u);

			// Drops the first warning so that the last expectation sees only what the second check
			// logs.
			log_.Sink().Clear();
			EXPECT_TRUE(PooledObjectThreadSafe::ShutdownCheck());
			EXPECT_EQ(PooledObjectThreadSafe::CountPools(), 0u);
			EXPECT_TRUE(log_.Lines().empty());
		}

		TEST_F(PooledObjectTest, ReleasedPoolStaysRegisteredAndGrowsAgain)
		{
			std::vector<Lone*> objects;
			// Twenty objects exceed the initial count of 4, so the pool has grown before it is
			// emptied.
			for (int i = 0; i < 20; ++i)
				objects.push_back(new Lone);
			for (Lone* object : objects)
				delete object;
			ObjectPool* pool = PooledObjectThreadSafe::FindPool(sizeof(Lone));
			PooledObjectThreadSafe::ReleaseMemory();
			// Only the memory goes; the pool object keeps its address, so pointers to it stay
			// usable.
			EXPECT_EQ(PooledObjectThreadSafe::FindPool(sizeof(Lone)), pool);
			auto* again = new Lone;
			// Writes to the chunk, which would touch freed memory if the pool still handed out a
			// released block.
			again->bytes[0] = 1;
			EXPECT_EQ(pool->GetLiveCount(), 1u);
			delete again;
		}

		// After the reserve, a pool holds room for a quarter of its live chunks
		// again, at least MinimumRoom: that many more come without a new block,
		// each distinct and unharmed by the others.
		TEST_F(PooledObjectTest, ReservedRoomTakesNewPeaksWithoutTheHeap)
		{
			struct Case
			{
				int live;
				// A quarter of live, but at least 8: 4 gives 1 and 9 gives 2, both raised to 8,
				// while 40 gives 10.
				int room;
			};
			// Live chunks filling the first block (4) exactly, past it, and well
			// past the minimum.
			const Case cases[] = {{4, 8}, {9, 8}, {40, 10}};
			for (const Case& c : cases)
			{
				std::vector<Roomy*> objects;
				for (int i = 0; i < c.live; ++i)
					objects.push_back(new Roomy);
				// The vector gets its own storage before the watch starts, or its growth would be
				// counted as a heap allocation.
				objects.reserve(objects.size() + static_cast<std::size_t>(c.room));
				PooledObjectThreadSafe::ReserveRoom();
				std::size_t allocations = 0;
				{
					test::AllocationWatch watch;
					for (int i = 0; i < c.room; ++i)
						objects.push_back(new Roomy);
					allocations = watch.Count();
				}
				// Where allocations can't be watched the count proves nothing, so only the checks
				// below apply.
				if (test::AllocationWatch::Available())
				{
					EXPECT_EQ(allocations, 0u) << c.live;
				}
				// All chunks are written before any is read, so two that overlap would show the
				// later value in the earlier one. At most 50 objects keep the values distinct in a
				// char.
				for (std::size_t i = 0; i < objects.size(); ++i)
					objects[i]->bytes[0] = static_cast<char>(i);
				for (std::size_t i = 0; i < objects.size(); ++i)
					EXPECT_EQ(objects[i]->bytes[0], static_cast<char>(i)) << c.live;
				EXPECT_EQ(PooledObjectThreadSafe::FindPool(sizeof(Roomy))->GetLiveCount(), objects.size());
				for (Roomy* object : objects)
					delete object;
			}
		}

		TEST_F(PooledObjectTest, ArraysComeFromThePoolOfTheirByteSize)
		{
			std::unique_ptr<PooledArrayElement[]> three(new PooledArrayElement[3]);
			std::unique_ptr<PooledArrayElement[]> five(new PooledArrayElement[5]);
			// The last element has its default value, so the constructors ran over the whole
			// array.
			EXPECT_EQ(five[4].value, 5u);
			// Two lengths, two pools, each with one live array.
			EXPECT_EQ(PooledObjectThreadSafe::CountPools(), 2u);
			three.reset();
			five.reset();
		}

		// A vector's storage and a shared object's single block come from the
		// pools of their byte sizes, and go back to them.
		TEST_F(PooledObjectTest, PooledVectorsAndSharedObjectsTakeNothingFromTheHeap)
		{
			struct Element
			{
				char bytes[211] = {};
			};
			{
				PooledVector<Element> elements;
				// Room for exactly one element asks for sizeof(Element) bytes, which names the
				// pool looked up below.
				elements.reserve(1);
				elements.emplace_back();
				ObjectPool* one = PooledObjectThreadSafe::FindPool(sizeof(Element));
				ASSERT_NE(one, nullptr);
				EXPECT_EQ(one->GetLiveCount(), 1u);
				// Three elements exceed the capacity of 1, so the vector moves to a larger block
				// and returns the old one to its pool.
				elements.resize(3);
				EXPECT_EQ(one->GetLiveCount(), 0u);
				// Uses capacity() and not 3, as the library may choose to grow further than asked.
				ASSERT_NE(PooledObjectThreadSafe::FindPool(elements.capacity() * sizeof(Element)), nullptr);
				EXPECT_EQ(PooledObjectThreadSafe::FindPool(elements.capacity() * sizeof(Element))->GetLiveCount(), 1u);

				const std::size_t before = PooledObjectThreadSafe::CountPools();
				std::shared_ptr<Element> shared = MakePooledShared<Element>();
				shared->bytes[0] = 1;
				// The single block holds the element and its reference counts, so it is larger
				// than an Element and needs a pool of its own.
				EXPECT_EQ(PooledObjectThreadSafe::CountPools(), before + 1);
			}
			// The pools are all empty again: the tear-down's check passes.
		}

		TEST_F(PooledObjectTest, ThreadsAllocateAndFreeConcurrently)
		{
			std::vector<std::thread> threads;
			for (int t = 0; t < 4; ++t)
				threads.emplace_back([] {
					std::vector<std::unique_ptr<Lone>> objects;
					for (int round = 0; round < 50; ++round)
					{
						// Four threads with 40 objects each can hold 160 at once, far over the
						// initial 4, so the pool grows while other threads use it.
						for (int i = 0; i < 40; ++i)
							objects.emplace_back(new Lone);
						objects.clear();
					}
				});
			for (std::thread& thread : threads)
				thread.join();
			// Read after the joins. An update lost among the 8000 allocations and frees would
			// leave a count other than 0.
			EXPECT_EQ(PooledObjectThreadSafe::FindPool(sizeof(Lone))->GetLiveCount(), 0u);
		}
	}
}
