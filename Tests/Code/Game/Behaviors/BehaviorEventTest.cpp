/*
 * Checks how a map of entity ids to event bits is saved and loaded. Written turns a map into
 * bytes, which the tests compare with literal chunks, read back into another map, or replace with
 * damaged ones. The chunk depends only on the entries, not on how the table was filled, so equal
 * maps can be compared by their bytes.
 */
#include "Game/Behaviors/BehaviorEvent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>

namespace vek::test
{
	namespace
	{
		Bytes Written(const BehaviorEventMap& events)
		{
			OutputArchive out(16);
			WriteBehaviorEvents(out, events);
			return BytesOf(out);
		}

		TEST(BehaviorEventTest, OneEntryIsTheIdAsAVarintAndTheBitsRaw)
		{
			BehaviorEventMap events;
			events.Insert(EntityId{300}, uint32_t{0x80000001u});
			// Id 300 takes two varint bytes: its low seven bits 0x2C with the continuation bit
			// give 0xAC, and the rest is 0x02. The bits always take four bytes, lowest first.
			EXPECT_EQ(Written(events), (Bytes{'B', 'e', 'h', 'a', 0x00, 0x01, 0xAC, 0x02, 0x01, 0x00, 0x00, 0x80}));
			EXPECT_EQ(Written(BehaviorEventMap{}), (Bytes{'B', 'e', 'h', 'a', 0x00, 0x00}));
		}

		TEST(BehaviorEventTest, ReadingReplacesTheMapWithTheStoredEntries)
		{
			BehaviorEventMap events;
			for (EntityId id = 1; id < 200; id += 7)
				events.Insert(id, id * 3u);
			InputArchive in = ArchiveOf(Written(events));
			BehaviorEventMap read;
			// An entry the chunk lacks; it would survive if reading merged instead of replacing.
			read.Insert(EntityId{999}, uint32_t{1});
			ReadBehaviorEvents(in, read);
			using Sorted = std::map<EntityId, uint32_t>;
			// Sorted copies are compared because the two tables may iterate in different orders.
			EXPECT_EQ(Sorted(read.begin(), read.end()), Sorted(events.begin(), events.end()));
			EXPECT_EQ(in.GetRemaining(), 0u);
			EXPECT_EQ(Written(read), Written(events)) << "the same events make the same bytes";
		}

		TEST(BehaviorEventTest, EntriesAreWrittenByIdWhateverTheFillOrder)
		{
			// Large ids that share their low bits collide in the table, so the
			// two fill orders leave them in different buckets.
			const EntityId ids[] = {0x18C1A, 0x32, 0x61, 0x40032, 0x80061};
			BehaviorEventMap forward;
			BehaviorEventMap backward;
			for (EntityId id : ids)
				forward.Insert(id, id + 1u);
			for (auto it = std::rbegin(ids); it != std::rend(ids); ++it)
				backward.Insert(*it, *it + 1u);
			const Bytes bytes = Written(forward);
			EXPECT_EQ(Written(backward), bytes);
			// The first entry is the smallest id, 0x32.
			ASSERT_GT(bytes.size(), 7u);
			// Index 6 follows four tag bytes, the version and the one-byte count 5. An id below
			// 0x80 is a single varint byte.
			EXPECT_EQ(bytes[6], 0x32);
		}

		TEST(BehaviorEventTest, DamagedChunksThrowCorruptData)
		{
			struct Case
			{
				const char* name;
				Bytes bytes;
				const char* message;
			};
			// The oversized count is 0xFFFFFFFF with no entry behind it, and the cut entry has
			// three of its four bit bytes.
			const Case cases[] = {
				{"tag", {'B', 'e', 'h', 'o', 0x00, 0x00}, "Invalid tag"},
				{"version", {'B', 'e', 'h', 'a', 0x01, 0x00}, "Invalid version"},
				{"repeated id", {'B', 'e', 'h', 'a', 0x00, 0x02, 0x05, 1, 0, 0, 0, 0x05, 2, 0, 0, 0}, "Duplicate key in map"},
				{"count beyond the bytes", {'B', 'e', 'h', 'a', 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, "Unexpected end of stream"},
				{"cut bits", {'B', 'e', 'h', 'a', 0x00, 0x01, 0x05, 1, 0, 0}, "Unexpected end of stream"},
			};
			for (const Case& c : cases)
			{
				InputArchive in = ArchiveOf(c.bytes);
				BehaviorEventMap events;
				try
				{
					ReadBehaviorEvents(in, events);
					ADD_FAILURE() << c.name << " was read";
				}
				catch (const InputArchive::CorruptData& error)
				{
					EXPECT_STREQ(error.what(), c.message) << c.name;
				}
			}
		}
	}
}
