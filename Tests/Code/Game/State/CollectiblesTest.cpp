/*
 * Checks the list of collectibles a player holds and the map of relations with collectors. The
 * tests fill both through their public fields as well as their methods, which lets them set flags
 * and tiers directly. Names are interned before use, and warnings are read back from the log the
 * fixture captures.
 */
#include "Game/State/CollectiblesInventory.h"
#include "Game/State/CollectorStats.h"

#include "StateDefinitions.h"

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

		mapped_const_string_ref Name(const char* text) { return InternString(text); }

		class CollectiblesTest : public test::LoggedStateTest
		{
		};

		TEST_F(CollectiblesTest, AddingACollectibleTwiceKeepsOneEntry)
		{
			CollectiblesInventory inventory;
			inventory.AddIfMissing(Name("idol"));
			// Find points into the stored entry, so this changes the inventory itself. A second
			// add that replaced the entry would lose the Seen flag.
			inventory.Find("idol")->flags = CollectibleEntry::Seen;
			inventory.AddIfMissing(Name("idol"));
			ASSERT_EQ(inventory.entries.size(), 1u);
			EXPECT_EQ(inventory.entries[0].flags, CollectibleEntry::Seen);
			EXPECT_EQ(inventory.Find("coin"), nullptr);
		}

		TEST_F(CollectiblesTest, GiftsAreListedPerCollectorInEntryOrder)
		{
			CollectiblesInventory inventory;
			inventory.entries = {{Name("idol"), Name("ada"), CollectibleEntry::Gifted},
				{Name("mask"), Name("ada"), CollectibleEntry::Seen}, // not gifted, whatever the name says
				{Name("coin"), Name("bob"), CollectibleEntry::Gifted | CollectibleEntry::Seen},
				{Name("bowl"), Name("ada"), CollectibleEntry::Gifted}};
			// The stale name shows that the list is emptied first, even when the call finds
			// nothing and returns false, as it does for carl.
			std::vector<mapped_const_string_ref> names{Name("stale")};
			EXPECT_TRUE(inventory.CollectGiftedTo("ada", names));
			EXPECT_THAT(test::Texts(names), ElementsAre("idol", "bowl"));
			EXPECT_FALSE(inventory.CollectGiftedTo("carl", names));
			EXPECT_THAT(names, IsEmpty());
		}

		TEST_F(CollectiblesTest, CollectorsAreRegisteredOnceAndAnUnknownOneHasTierZero)
		{
			CollectorStats stats;
			stats.Register(Name(""));
			EXPECT_EQ(stats.relations.size(), 0u);
			stats.Register(Name("ada"));
			// Values that a fresh registration would not give, so a second Register that reset the
			// relation would be noticed.
			stats.relations[Name("ada")] = {30, 2, true};
			stats.Register(Name("ada"));
			EXPECT_EQ(stats.relations.size(), 1u);
			EXPECT_EQ(stats.relations[Name("ada")].relationPoints, 30);
			EXPECT_EQ(stats.GetRelationTier(Name("ada")), 2);
			EXPECT_THAT(test::Problems(Log()), IsEmpty());

			EXPECT_EQ(stats.GetRelationTier(Name("bob")), 0);
			EXPECT_THAT(test::Problems(Log()),
				ElementsAre("WARNING: CollectorStats::GetRelationTier: Collector 'bob' was not found."));
			// The lookup of bob must not insert him, as indexing the map would.
			EXPECT_EQ(stats.relations.size(), 1u);
		}
	}
}
