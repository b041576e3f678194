/*
 * Checks how ResourceInventory spreads resources over a fixed row of slots, and how it limits,
 * removes, values and archives them. Holding builds an inventory from plain Slot values, a test
 * calls one or more operations on it, and SlotsOf turns the result back into Slot values for
 * comparison. Order and empty slots are part of each such comparison, so a change in which slot is
 * filled or drained first fails here. Stack limits and money values come from the resource table
 * that the fixture loads.
 */
#include "Game/State/ResourceInventory.h"

#include "StateDefinitions.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;

		// Holds its own string, so expected and actual slots compare by text and count. An empty
		// slot is written as an empty name with count 0.
		struct Slot
		{
			std::string name;
			int32_t count;
			bool operator==(const Slot&) const = default;
		};

		// Fills the slots without going through Add, so a test can start above a limit, for
		// example with 12 iron where a stack takes 10.
		ResourceInventory Holding(const std::vector<Slot>& slots)
		{
			ResourceInventory inventory;
			for (const Slot& slot : slots)
				inventory.slots.push_back({InternString(slot.name.c_str()), slot.count});
			return inventory;
		}

		std::vector<Slot> SlotsOf(const ResourceInventory& inventory)
		{
			std::vector<Slot> slots;
			for (const ResourceSlot& slot : inventory.slots)
				slots.push_back({slot.name.c_str(), slot.count});
			return slots;
		}

		// gtest finds this by argument-dependent lookup when a comparison fails, so it has to stay
		// in Slot's namespace.
		void PrintTo(const Slot& slot, std::ostream* out) { *out << slot.name << " " << slot.count; }

		class ResourceInventoryTest : public test::StateTest
		{
		};

		TEST_F(ResourceInventoryTest, AddFillsTheKindsSlotsThenEmptyOnesUpToTheLimit)
		{
			// In the first case 15 iron meet a stack of 7: 3 top it up to 10, the next slot takes
			// 10 and the last one 2. In the case over the limit, the 2 surplus units of the 12
			// join the 1 added, which puts 3 into the empty slot.
			struct Case
			{
				const char* what;
				std::vector<Slot> before;
				const char* name;
				int32_t amount;
				bool placed;
				std::vector<Slot> after;
			} cases[] = {
				{"spills into empty slots", {{"iron", 7}, {"", 0}, {"", 0}}, "iron", 15, true,
					{{"iron", 10}, {"iron", 10}, {"iron", 2}}},
				{"no room", {{"ruby", 5}, {"copper", 10}}, "iron", 1, false, {{"ruby", 5}, {"copper", 10}}},
				{"a slot over the limit drops to it", {{"iron", 12}, {"", 0}}, "iron", 1, true,
					{{"iron", 10}, {"iron", 3}}},
				{"part placed", {{"iron", 9}, {"ruby", 1}}, "iron", 4, false, {{"iron", 10}, {"ruby", 1}}},
				{"nothing to add", {{"iron", 7}, {"", 0}}, "iron", 0, true, {{"iron", 7}, {"", 0}}},
				{"a negative amount", {{"iron", 7}, {"", 0}}, "iron", -3, false, {{"iron", 7}, {"", 0}}},
				{"no slots", {}, "iron", 1, false, {}},
				{"a kind without room in a stack", {{"", 0}}, "dust", 1, false, {{"", 0}}},
				{"a kind without room, nothing to add", {{"", 0}}, "dust", 0, false, {{"", 0}}},
			};
			for (const Case& c : cases)
			{
				ResourceInventory inventory = Holding(c.before);
				// The result is true only if the whole amount found room, but a false does not
				// mean nothing changed: of 4 iron offered to a stack of 9, 1 is kept. A stack
				// limit of 0 gives false even for an amount of 0.
				EXPECT_EQ(inventory.Add(InternString(c.name), c.amount), c.placed) << c.what;
				EXPECT_EQ(SlotsOf(inventory), c.after) << c.what;
			}
		}

		TEST_F(ResourceInventoryTest, TheUpgradeBonusRaisesTheLimitOfTheKindsThatNameIt)
		{
			ResourceInventory inventory = Holding({{"", 0}, {"", 0}});
			// The key is the name in the Upgrade attribute of iron's MaxCountPerStack, which gives
			// 10 + 5 = 15. Copper names no upgrade and stays at 10.
			inventory.stackBonuses[InternString("backpack.extra_ore")] = 5;
			EXPECT_EQ(inventory.GetStackLimit(InternString("iron")), 15);
			EXPECT_EQ(inventory.GetStackLimit(InternString("copper")), 10);
			EXPECT_EQ(inventory.GetStackLimit(InternString("no_such_ore")), 0);
			EXPECT_TRUE(inventory.Add(InternString("iron"), 16));
			EXPECT_EQ(SlotsOf(inventory), (std::vector<Slot>{{"iron", 15}, {"iron", 1}}));

			// The bonus taken away: the surplus goes, from the first slots of the kind.
			inventory.stackBonuses.clear();
			inventory.TrimToStackLimits();
			EXPECT_EQ(SlotsOf(inventory), (std::vector<Slot>{{"iron", 10}, {"iron", 1}}));
		}

		TEST_F(ResourceInventoryTest, TrimTakesTheExcessFromTheFirstSlotsOfTheKind)
		{
			ResourceInventory inventory = Holding({{"iron", 3}, {"iron", 12}, {"ruby", 6}});
			inventory.TrimToStackLimits();
			// The second iron slot is 2 over its limit of 10, but those 2 come off the first iron
			// slot, 3 to 1, and the 12 stays. Ruby has a single slot, which drops from 6 to 5
			// itself.
			EXPECT_EQ(SlotsOf(inventory), (std::vector<Slot>{{"iron", 1}, {"iron", 12}, {"ruby", 5}}));
		}

		TEST_F(ResourceInventoryTest, RemovingMoreThanIsCarriedEmptiesTheSlotsAndWarns)
		{
			test::LogCapture log;
			ResourceInventory inventory = Holding({{"iron", 3}, {"ruby", 2}, {"iron", 4}});
			inventory.Remove(InternString("iron"), 5);
			// Removal runs from the front: 3 from the first iron slot, then 2 of the 4 in the
			// last. The drained slot loses its name but keeps its place, so ruby does not move.
			EXPECT_EQ(SlotsOf(inventory), (std::vector<Slot>{{"", 0}, {"ruby", 2}, {"iron", 2}}));
			EXPECT_TRUE(log.Problems().empty());

			inventory.Remove(InternString("iron"), 5);
			// Only 2 iron were left for the 5 asked. They are taken all the same, and the
			// shortfall shows up as a warning.
			EXPECT_EQ(SlotsOf(inventory), (std::vector<Slot>{{"", 0}, {"ruby", 2}, {"", 0}}));
			EXPECT_EQ(test::Problems(log), std::vector<std::string>{
				"WARNING: Took away more of resource 'iron' than player had in inventory"});
		}

		TEST_F(ResourceInventoryTest, CanAddSaysWhetherOneMoreUnitFits)
		{
			// An empty slot helps only a kind with a stack limit above 0, so dust and the unknown
			// kind do not fit even there.
			struct Case
			{
				std::vector<Slot> slots;
				const char* name;
				bool fits;
			} cases[] = {
				{{{"iron", 9}, {"ruby", 5}}, "iron", true},
				{{{"iron", 10}, {"", 0}}, "iron", true},
				{{{"iron", 10}, {"ruby", 5}}, "iron", false},
				{{}, "iron", false},
				{{{"", 0}}, "dust", false},
				{{{"", 0}}, "no_such_ore", false},
			};
			for (const Case& c : cases)
				EXPECT_EQ(Holding(c.slots).CanAdd(InternString(c.name)), c.fits) << c.name;
		}

		TEST_F(ResourceInventoryTest, AnUnknownKindIsAnErrorAndChangesNothing)
		{
			test::LogCapture log;
			// The empty slot makes sure that the refusal comes from the unknown kind and not from
			// a lack of room.
			ResourceInventory inventory = Holding({{"", 0}});
			EXPECT_FALSE(inventory.Add(InternString("no_such_ore"), 2));
			EXPECT_EQ(SlotsOf(inventory), (std::vector<Slot>{{"", 0}}));
			EXPECT_EQ(test::Problems(log), std::vector<std::string>{"ERROR: No such resource: no_such_ore"});
		}

		TEST_F(ResourceInventoryTest, ValuesSumCountTimesMoneyValue)
		{
			const ResourceInventory inventory = Holding({{"iron", 4}, {"", 0}, {"ruby", 2}, {"copper", 5}});
			// That is 12 + 40 + 5 = 57. Ruby alone is marked as a gemstone, so the gem value is
			// its 40.
			EXPECT_EQ(inventory.GetTotalValue(), 4 * 3 + 2 * 20 + 5);
			EXPECT_EQ(inventory.GetGemValue(), 2 * 20);
			EXPECT_EQ(ResourceInventory().GetTotalValue(), 0);
			EXPECT_EQ(ResourceInventory().GetGemValue(), 0);

			// A kind whose definition is gone is worth the default record's nothing.
			test::LogCapture log;
			// The unknown kind adds 3 * 0 and the iron 1 * 3. The missing definition is logged
			// once.
			EXPECT_EQ(Holding({{"no_such_ore", 3}, {"iron", 1}}).GetTotalValue(), 3);
			EXPECT_EQ(test::Problems(log).size(), 1u);

			// Works on a copy because inventory is const. Clear empties the slots but keeps all
			// four.
			ResourceInventory clear = inventory;
			clear.Clear();
			EXPECT_EQ(SlotsOf(clear), (std::vector<Slot>(4, Slot{"", 0})));
		}

		TEST_F(ResourceInventoryTest, ChunkWritesEverySlotEmptyOnesToo)
		{
			const ResourceInventory inventory = Holding({{"iron", 7}, {"", 0}});
			const Bytes bytes = test::Written([&](OutputArchive& out) { inventory.Write(out); });
			EXPECT_EQ(bytes, (Bytes{0x4D, 0x69, 0x6E, 0x49, 0x00, 0x02, 0x00, 0x04, 0x00, 0x69, 0x72, 0x6F, 0x6E,
								 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));

			// Starts with three slots while the archive holds two, so equality afterwards shows
			// that Read replaces the whole row, its length included.
			ResourceInventory read = Holding({{"ruby", 1}, {"ruby", 1}, {"ruby", 1}});
			InputArchive in = test::ArchiveOf(bytes);
			read.Read(in);
			EXPECT_EQ(SlotsOf(read), SlotsOf(inventory));
			EXPECT_EQ(in.GetRemaining(), 0u);
		}
	}
}
