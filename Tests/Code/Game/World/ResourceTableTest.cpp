/*
 * Checks which ore a resource table picks at a given depth and how many random numbers that costs.
 * Groups are built in code, and the generator is loaded so that its next output is known. The
 * picks are then compared by name, cluster size and generator state. The later tests cover an
 * empty group, a group that shrinks under its table, and reuse of the candidate list.
 */
#include "Game/World/ResourceTable.h"

#include "Common/Shared/Random.h"
#include "Support/RecordingLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;

		// A generator whose next output is u: with the low halves of both words
		// 0, one step leaves z = the old high half of z and w = that of w.
		Random WithNextOutput(uint32_t u)
		{
			// The first word carries the low 16 bits of u and the second the high 16. For
			// 0x7FFFFF80 they are 0xFF800000 and 0x7FFF0000.
			return Random((u & 0xFFFFu) << 16, (u >> 16) << 16);
		}

		ResourceTableDefinition::Group MakeGroup(float scatter, std::vector<float> depths)
		{
			ResourceTableDefinition::Group group;
			group.scatterVariance = scatter;
			// Names and cluster sizes both follow the index, so entry 2 is "ore2" with size 12 and
			// a test can derive one from the other.
			for (std::size_t i = 0; i < depths.size(); ++i)
				group.entries.push_back({InternStdString("ore" + std::to_string(i)), int32_t(10 + i), depths[i]});
			return group;
		}

		TEST(ResourceTable, PicksByDepthDrawingAtMostOnce)
		{
			constexpr uint32_t Half = 0x80000000u;
			// That is 0.5 less 2^-25, so a pick that turns the output into a float still sees a
			// value under one half.
			constexpr uint32_t BelowHalf = 0x7FFFFF80u;  // the float just below 0.5
			struct Case
			{
				const char* name;
				float scatter;
				std::vector<float> depths;
				float x;
				uint32_t u;
				const char* picked;
				bool draws;
			};
			// A window reaches three times the scatter to each side of a depth: 2.0 around 10
			// gives 4 to 16, both ends included. Outside all windows the nearest depth wins
			// without a draw, and the first entry wins a tie, as with 5 and 9 at 7. With no
			// scatter an exact hit still draws, while 7.75 goes to 8, which is 0.25 away.
			const Case cases[] = {
				{"the window's top", 2.0f, {10}, 4.0f, 0, "ore0", true},
				{"the window's bottom", 2.0f, {10}, 16.0f, 0, "ore0", true},
				{"inside the window, any draw", 2.0f, {10}, 11.0f, 0xFFFFFFFFu, "ore0", true},
				{"just above the window", 2.0f, {10}, 3.9f, 0, "ore0", false},
				{"just below the window", 2.0f, {10}, 16.1f, 0, "ore0", false},
				{"equal weights, u below one half", 2.0f, {10, 20}, 15.0f, BelowHalf, "ore0", true},
				{"equal weights, u at one half", 2.0f, {10, 20}, 15.0f, Half, "ore1", true},
				{"equal weights, u near 1", 2.0f, {10, 20}, 15.0f, 0xFFFFFF00u, "ore1", true},
				{"same depth, far away", 2.0f, {30, 30}, 100.0f, 0, "ore0", false},
				{"between windows, tied distances", 0.5f, {5, 9}, 7.0f, 0, "ore0", false},
				{"no scatter, exact depths", 0.0f, {7, 3, 7}, 7.0f, 0, "ore2", true},
				{"no scatter, the nearest", 0.0f, {7, 3, 8}, 7.75f, 0, "ore2", false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				const ResourceTableDefinition::Group group = MakeGroup(c.scatter, c.depths);
				ResourceTable table(group);
				Random random = WithNextOutput(c.u);
				// The copy is advanced by one output, so matching it afterwards proves exactly one
				// draw, and matching the untouched state proves none.
				Random stepped = random;
				stepped.Next();

				ResourceTable::Result result;
				table.PickResource(result, c.x, random);
				EXPECT_STREQ(result.name.c_str(), c.picked);
				const Random& expected = c.draws ? stepped : WithNextOutput(c.u);
				EXPECT_EQ(random.GetW(), expected.GetW());
				EXPECT_EQ(random.GetZ(), expected.GetZ());
				// The digit after "ore" is the entry's index, and MakeGroup gave that entry a size
				// of 10 plus the index.
				EXPECT_EQ(result.clusterSize, 10 + (c.picked[3] - '0'));
			}
		}

		TEST(ResourceTable, AnEmptyGroupGivesTheEmptyNameWithoutADraw)
		{
			test::LogCapture log;
			const ResourceTableDefinition::Group group = MakeGroup(2.0f, {});
			ResourceTable table(group);
			Random random(5);
			// The old values show what a failed pick overwrites: the name is cleared, but the
			// cluster size stays 3.
			ResourceTable::Result result{InternString("old"), 3};
			table.PickResource(result, 1.0f, random);
			EXPECT_TRUE(result.name.empty());
			EXPECT_EQ(result.clusterSize, 3);
			EXPECT_EQ(random.GetW(), Random(5).GetW());
			EXPECT_THAT(log.Problems(), IsEmpty());
		}

		TEST(ResourceTable, AnEntryTheGroupNoLongerHasIsReported)
		{
			test::LogCapture log;
			ResourceTableDefinition::Group group = MakeGroup(2.0f, {10, 20});
			ResourceTable table(group);
			// The table still knows the depth 20 but looks the entry up in the caller's group, so
			// the group must stay alive and unchanged while the table is used. Depth 30 lies
			// outside both windows (4 to 16 and 14 to 26), so the nearest depth, index 1, is
			// chosen and no longer found.
			group.entries.pop_back();
			Random random;
			ResourceTable::Result result{InternString("old"), 3};
			table.PickResource(result, 30.0f, random);
			EXPECT_TRUE(result.name.empty());
			EXPECT_EQ(result.clusterSize, 3);
			EXPECT_THAT(log.Problems(), ElementsAre("WARNING: Bad depthIndex: 1\n"));
		}

		TEST(ResourceTable, TheScratchListKeepsItsCapacity)
		{
			const ResourceTableDefinition::Group group = MakeGroup(2.0f, {10, 11, 12, 40});
			ResourceTable table(group);
			Random random;
			ResourceTable::Result result;
			// The windows around 10, 11 and 12 contain 11, but the one around 40 starts at 34,
			// which leaves three candidates.
			table.PickResource(result, 11.0f, random);
			ASSERT_EQ(table.GetCandidates().size(), 3u);
			const auto* storage = table.GetCandidates().data();
			const std::size_t capacity = table.GetCandidates().capacity();
			// Nothing reaches 100, so the list is emptied. The same storage and capacity after the
			// next pick show that emptying it did not release the memory.
			table.PickResource(result, 100.0f, random);
			EXPECT_TRUE(table.GetCandidates().empty());
			table.PickResource(result, 11.5f, random);
			EXPECT_EQ(table.GetCandidates().data(), storage);
			EXPECT_EQ(table.GetCandidates().capacity(), capacity);
		}
	}
}
