/*
 * Opens the inventory through the menus and checks its slots, labels, prompts and discard
 * questions against a backpack that the test fills itself. SetUp supplies the texts, Layout puts a
 * real grid into the shared layout sets, and the resource and upgrade tables are loaded once for
 * the whole process. The tests call Carry before Show, so that the screen opens on that backpack.
 * A discard runs from AskDiscard through a popup to Answer, and its effect is read back from the
 * Persistent state, from the slot buttons and from Paid.
 */
#include "Code/Game/Menus/Screens/GameMenusFixture.h"

#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/Screens/InventoryScreen.h"
#include "Game/State/Persistent.h"
#include "Game/UI/InventorySlotButton.h"
#include "Support/DefinitionParsing.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		using ::testing::ElementsAre;

		// The inventory screen's layout: a grid of 400 × 300 with cells of
		// 100 × 100 (a quarter of its width), the description labels and the
		// total beside it.
		constexpr const char* InventoryLayout = R"(
			<Definition Name="grid" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 400 0 400 300 0 300</Points></Shape>
			</Definition>
			<Definition Name="inventory_slot" FrameCount="1">
				<Instance Name="dynimage_stacks" Definition="box"><Keyframe/></Instance>
				<Instance Name="dynimage_icon" Definition="box"><Keyframe/></Instance>
				<Instance Name="label_text" Definition="box" Y="50"><Keyframe/></Instance>
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 100 0 100 100 0 100</Points></Shape>
			</Definition>
			<Definition Name="filler_slot" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 100 0 100 100 0 100</Points></Shape>
			</Definition>
			<Definition Name="screen_inventory" FrameCount="1">
				<Instance Name="scrollarea_inventory" Definition="grid"><Keyframe/></Instance>
				<Instance Name="label_desc_header" Definition="box" X="500"><Keyframe/></Instance>
				<Instance Name="label_desc_value" Definition="box" X="500" Y="60"><Keyframe/></Instance>
				<Instance Name="label_description" Definition="box" X="500" Y="120"><Keyframe/></Instance>
				<Instance Name="label_inventoryvalue" Definition="box" X="500" Y="300"><Keyframe/></Instance>
			</Definition>)";

		// The resources: "iv_ore" worth 5 in stacks of 4, "iv_gem" a gem worth
		// 10 in stacks of 5, "iv_three" worth 1 in stacks of 3; the discard
		// upgrades pay the full value and 2 health a unit (3 a gem unit).
		class InventoryScreenTest : public GameMenusFixture
		{
		protected:
			// GoogleTest runs this for InventoryScreenTest and again for
			// InventoryScreenWithoutGridTest, which inherits it. The function-local static limits
			// the loading to the first run; the tables are shared instances, and a second load
			// would name the same resources and upgrades again.
			static void SetUpTestSuite()
			{
				GameMenusFixture::SetUpTestSuite();
				static const bool loaded = [] {
					// Only the EXPECT macros fit in here: ASSERT_EQ returns without a value, which
					// does not compile in a lambda returning bool. The lambda returns true even
					// after a failed load, so the load is not tried again for the second suite.
					EXPECT_EQ(LoadTableFromText(DefinitionTable<ResourceDefinition>::Instance(), R"(<ResourceDefinitions>
						<Resource Name="iv_ore"><NameStringId>iv_ore_name</NameStringId>
							<DescriptionStringId>iv_ore_desc</DescriptionStringId><InventoryIcon>ore_icon</InventoryIcon>
							<MoneyValue>5</MoneyValue><MaxCountPerStack>4</MaxCountPerStack></Resource>
						<Resource Name="iv_gem"><NameStringId>iv_gem_name</NameStringId><MoneyValue>10</MoneyValue>
							<MaxCountPerStack>5</MaxCountPerStack><IsGemstone>true</IsGemstone></Resource>
						<Resource Name="iv_three"><NameStringId>iv_three_name</NameStringId><MoneyValue>1</MoneyValue>
							<MaxCountPerStack>3</MaxCountPerStack></Resource>
						</ResourceDefinitions>)"),
						std::vector<std::string>{});
					// The values apply per unit: two ore give 2 × 5 × 1 = 10 money and 2 × 2 = 4
					// health.
					EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
						<Upgrade Name="backpack.discard_give_money"><Tier><Value>1</Value></Tier></Upgrade>
						<Upgrade Name="backpack.discard_give_health"><Tier><Value>2</Value><Value2>3</Value2></Tier></Upgrade>
						</UpgradeDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			void SetUp() override
			{
				GameMenusFixture::SetUp();
				// Each line is a key, a tab and the text. The placeholders are numbered per text:
				// the health amount is %3% in the health-only question but %5% in the combined
				// one, where two money amounts come before it.
				UseLines(
					"iv_ore_name\tOre\n"
					"iv_ore_desc\tA lump\n"
					"iv_gem_name\tGem\n"
					"menu_inventory_slot_value\t$%1%\n"
					"menu_inventory_totalvalue\tTotal %1%\n"
					"menu_inventory_infobox_header\t%1% x %2%\n"
					"menu_inventory_infobox_header_money\tWorth $%1%\n"
					"resource_description_value\tEach $%1%\n"
					"menu_inventory_infobox_header_empty\tEmpty slot\n"
					"menu_inventory_infobox_text_empty\tNothing here\n"
					"popup_inventory_discard_title\tDiscard\n"
					"popup_inventory_discard_text\t%1% %2%: nothing back\n"
					"popup_inventory_discard_give_health_text\t%1% %2%: %3% health\n"
					"popup_inventory_discard_give_money_text\t%1% %2%: $%3% of $%4%\n"
					"popup_inventory_discard_give_money_and_health_text\t%1% %2%: $%3% of $%4% and %5% health\n");
			}

			// Swaps the empty screen_inventory definition in Sets for the full one. The search
			// text must match Sets character for character: if it is not found, find gives npos
			// and replace throws std::out_of_range.
			std::string Layout() const override
			{
				std::string sets = Sets;
				const std::string empty = "<Definition Name=\"screen_inventory\" FrameCount=\"1\"/>";
				sets.replace(sets.find(empty), empty.size(), InventoryLayout);
				return sets;
			}

			Persistent& State() { return *game.world->persistent; }
			// Replaces the whole backpack. Empty entries count too: the number of entries decides
			// how many slots the screen builds, up to the cells of the grid.
			void Carry(const std::vector<ResourceSlot>& entries) { State().resourceInventory.slots = entries; }
			// Tier 1 is the only tier that the discard upgrades above define.
			void Own(const char* upgrade) { State().upgrades.tiers[InternString(upgrade)] = 1; }

			// The menus opened on the inventory.
			InventoryScreen& Show()
			{
				// The state has to be set before the toggle, which opens the menus on it.
				Handler().hintState = GameMenus::Inventory;
				Handler().ToggleGameMenus();
				return *menus->inventoryScreen;
			}
			InventoryScreen& Screen() { return *menus->inventoryScreen; }
			// An index past the slots throws instead of reading beyond them. Rebuild replaces the
			// buttons, so a reference from here must not be used after one; call Slot again.
			InventorySlotButton& Slot(std::size_t index) { return *Screen().slots.at(index); }
			std::vector<std::string> PromptActions() const
			{
				std::vector<std::string> actions;
				for (const IndicatorBarEntry& entry : menus->indicatorBar->entries)
					actions.push_back(entry.action);
				return actions;
			}
			// The money the discards paid, through the recording player.
			int32_t Paid() const
			{
				int32_t paid = 0;
				for (const auto& gain : game.fakes.player->money)
					paid += gain.amount;
				return paid;
			}
			// The newest popup. The list must not be empty, as back() is undefined then, and the
			// cast is unchecked, so that popup has to be a BasicPopup.
			BasicPopup& LastPopup() { return static_cast<BasicPopup&>(*GetPopups().back()); }
			// Plays the player's click: 0 is yes, 1 is no. The result is stored before Close, so
			// that the answer is in place when the popup closes.
			static void Answer(BasicPopup& popup, int32_t answer)
			{
				popup.result = answer;
				popup.Close();
			}
		};

		// The area of 400 × 300 counts as 4 × 3 = 12 cells, which leaves 12 − 8 = 4 fillers. The
		// lines hold only three cells, though, so there are four of them, and cell 11 lies at x =
		// 200, y = 300.
		TEST_F(InventoryScreenTest, EightEntriesInTwelveCellsGiveEightSlotsAndFourFrozenFillersThreeToALine)
		{
			Carry(std::vector<ResourceSlot>(8));
			State().resourceInventory.slots[1] = {InternString("iv_ore"), 2};
			InventoryScreen& screen = Show();
			ASSERT_EQ(screen.slots.size(), 8u);
			ASSERT_EQ(screen.fillers.size(), 4u);
			// This has to be fatal, because the loop below indexes the children up to 11 without a
			// bounds check.
			ASSERT_EQ(screen.slotArea->children.size(), 12u);
			// Cells a quarter of the width wide: one ending on the right edge
			// starts the next line.
			for (std::size_t i = 0; i < 12; ++i)
			{
				SCOPED_TRACE(i);
				const MenuItem& cell = *screen.slotArea->children[i];
				EXPECT_FLOAT_EQ(cell.localRect.x, float(i % 3) * 100.0f);
				EXPECT_FLOAT_EQ(cell.localRect.y, float(i / 3) * 100.0f);
				EXPECT_EQ(cell.alignment, 8);
				// The slots come before the fillers among the children, so the first 8 cells can
				// be selected and the last 4 cannot.
				EXPECT_EQ(cell.IsSelectable(), i < 8);
			}
			for (const auto& slot : screen.slots)
				EXPECT_TRUE(slot->frozen && slot->selectableWhileFrozen);
			for (const auto& filler : screen.fillers)
				EXPECT_TRUE(filler->frozen);
			EXPECT_EQ(Slot(1).GetCount(), 2);
			EXPECT_EQ(Slot(0).GetCount(), 0);
		}

		TEST_F(InventoryScreenTest, ABackpackLargerThanTheCellsShowsOnlyItsFirstEntries)
		{
			Carry(std::vector<ResourceSlot>(14));
			// Entries 11 and 12 lie on either side of the limit of 12 cells: the ore is the last
			// entry shown, the gem the first one left out.
			State().resourceInventory.slots[11] = {InternString("iv_ore"), 1};
			State().resourceInventory.slots[12] = {InternString("iv_gem"), 1};
			InventoryScreen& screen = Show();
			EXPECT_EQ(screen.slots.size(), 12u);
			EXPECT_TRUE(screen.fillers.empty());
			EXPECT_EQ(Slot(11).GetResource(), InternString("iv_ore"));
		}

		TEST_F(InventoryScreenTest, TheStackPictureShowsHowFullTheStackIs)
		{
			const struct
			{
				const char* resource;
				int32_t count;
				const char* picture;
			} cases[] = {
				{"iv_ore", 2, "resource_quantity_2of4"},
				{"iv_gem", 5, "resource_quantity_5of5"},
				// No pictures for a capacity of 3, nor for more than the capacity.
				{"iv_three", 3, "item_quantity"},
				{"iv_gem", 6, "item_quantity"},
				{"", 0, "item_quantity"},
			};
			// All cases share one backpack, so case i is also slot i, and the total further down
			// adds up every case.
			std::vector<ResourceSlot> entries;
			for (const auto& c : cases)
				entries.push_back({InternString(c.resource), c.count});
			Carry(entries);
			Show();
			for (std::size_t i = 0; i < std::size(cases); ++i)
			{
				SCOPED_TRACE(cases[i].picture);
				EXPECT_EQ(Slot(i).GetStackImage(), std::string("Icons/SlotsInventory/") + cases[i].picture);
			}
			// The label gives the worth of the stack, 2 × 5, not of a single unit.
			EXPECT_EQ(Slot(0).GetValueLabel()->GetDisplayText(), "$10");
			EXPECT_FALSE(Slot(0).GetValueLabel()->hidden);
			EXPECT_FALSE(Slot(0).GetIcon()->hidden);
			EXPECT_TRUE(Slot(4).GetValueLabel()->hidden);
			EXPECT_TRUE(Slot(4).GetIcon()->hidden);
			// 10 + 50 + 3 + 60.
			EXPECT_EQ(Screen().valueLabel->GetDisplayText(), "Total 123");
		}

		TEST_F(InventoryScreenTest, ASlotWhoseResourceHasNoDefinitionShowsEmpty)
		{
			// The entry holds 2 units, but no definition exists for the name. The button then
			// reports a count of 0, and the screen offers no discard, just as for an empty entry.
			Carry({{InternString("iv_unknown"), 2}});
			Show();
			EXPECT_EQ(Slot(0).GetCount(), 0);
			EXPECT_EQ(Slot(0).GetDefinition(), nullptr);
			EXPECT_EQ(Slot(0).GetStackImage(), "Icons/SlotsInventory/item_quantity");
			EXPECT_EQ(Screen().descHeaderLabel->GetDisplayText(), "Empty slot");
			EXPECT_THAT(PromptActions(), ElementsAre("menu_cancel"));
		}

		TEST_F(InventoryScreenTest, AFilledSlotDescribesItsStackAndOffersTheDiscardAnEmptyOneOnlyTheBackPrompt)
		{
			Carry({{InternString("iv_ore"), 3}, {}});
			InventoryScreen& screen = Show();
			EXPECT_TRUE(Slot(0).selected);
			EXPECT_EQ(screen.descHeaderLabel->GetDisplayText(), "3 x Ore");
			// The description and the unit value are joined by a blank line. The 5 here is for one
			// ore; the value label checked next gives the whole stack, 3 × 5 = 15.
			EXPECT_EQ(screen.descriptionLabel->GetDisplayText(), "A lump\n\nEach $5");
			EXPECT_EQ(screen.descValueLabel->GetDisplayText(), "Worth $15");
			EXPECT_THAT(PromptActions(), ElementsAre("menu_cancel", "menu_discard"));
			EXPECT_EQ(menus->indicatorBar->entries[1].textKey, "menu_inventory_discard_prompt");
			EXPECT_TRUE(menus->secondaryMenu->hidden);

			// The keys browse the disabled slots.
			UserInput right = Pressed({"menu_right"});
			EXPECT_TRUE(Handler().HandleInput(right));
			EXPECT_TRUE(Slot(1).selected);
			EXPECT_EQ(screen.descHeaderLabel->GetDisplayText(), "Empty slot");
			EXPECT_EQ(screen.descriptionLabel->GetDisplayText(), "Nothing here");
			// The label has to be cleared when the selection moves, or the "Worth $15" of the
			// previous slot would stay beside an empty one.
			EXPECT_EQ(screen.descValueLabel->GetDisplayText(), "");
			EXPECT_THAT(PromptActions(), ElementsAre("menu_cancel"));
		}

		TEST_F(InventoryScreenTest, TheDiscardQuestionSaysWhatTheDiscardGivesBack)
		{
			const struct
			{
				bool money;
				bool health;
				const char* text;
			} cases[] = {
				{false, true, "2 Ore: 4 health"},
				{false, false, "2 Ore: nothing back"},
				{true, true, "2 Ore: $10 of $10 and 4 health"},
				{true, false, "2 Ore: $10 of $10"},
			};
			Carry({{InternString("iv_ore"), 2}});
			// The screen opens once, before any upgrade is owned, so each question must be worded
			// from the upgrades as they stand when AskDiscard is called.
			InventoryScreen& screen = Show();
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.text);
				// Without this the upgrades would pile up: the second case expects nothing back
				// but would still own the health upgrade of the first.
				State().upgrades.tiers.clear();
				if (c.money)
					Own("backpack.discard_give_money");
				if (c.health)
					Own("backpack.discard_give_health");
				screen.AskDiscard();
				ASSERT_FALSE(GetPopups().empty());
				EXPECT_EQ(LastPopup().title, "Discard");
				EXPECT_EQ(LastPopup().text, c.text);
				EXPECT_EQ(LastPopup().buttonLabels.size(), 2u);
				// The question is dropped unanswered. The stack therefore stays at 2 for the next
				// case, and the check for a popup in the next round can only be met by a new one.
				GetPopups().clear();
			}
		}

		TEST_F(InventoryScreenTest, YesEmptiesTheSlotInPlaceAndLowersTheTotalNoChangesNothing)
		{
			Own("backpack.discard_give_money");
			// The backpack is worth 1 × 10 + 2 × 5 = 20. Discarding the ore pays 10 and leaves a
			// total of 10.
			Carry({{InternString("iv_gem"), 1}, {InternString("iv_ore"), 2}});
			InventoryScreen& screen = Show();
			UserInput right = Pressed({"menu_right"});
			Handler().HandleInput(right);
			ASSERT_TRUE(Slot(1).selected);
			// Kept to show further down that a discard updates the existing button instead of
			// building a new one.
			InventorySlotButton* asked = &Slot(1);

			screen.AskDiscard();
			Answer(LastPopup(), 1);
			EXPECT_EQ(State().resourceInventory.slots[1].count, 2);
			EXPECT_EQ(Paid(), 0);

			screen.AskDiscard();
			Answer(LastPopup(), 0);
			EXPECT_EQ(State().resourceInventory.slots[1].count, 0);
			EXPECT_EQ(Paid(), 10);
			// The emptied entry stays in the backpack with a count of 0, so no other entry moves
			// up and the selection keeps its place.
			ASSERT_EQ(screen.slots.size(), 2u);
			EXPECT_EQ(&Slot(1), asked);
			EXPECT_EQ(Slot(1).GetCount(), 0);
			EXPECT_TRUE(Slot(1).selected);
			EXPECT_EQ(screen.valueLabel->GetDisplayText(), "Total 10");
			EXPECT_EQ(screen.descHeaderLabel->GetDisplayText(), "Empty slot");
			EXPECT_THAT(PromptActions(), ElementsAre("menu_cancel"));

			// An empty slot is not asked about.
			GetPopups().clear();
			screen.AskDiscard();
			EXPECT_TRUE(GetPopups().empty());
		}

		// The answer acts on the stack the question named, not on the slot
		// selected when it comes, and not on a stack that changed meanwhile.
		TEST_F(InventoryScreenTest, TheAnswerDiscardsOnlyTheStackAskedAboutWhileItIsUnchanged)
		{
			Own("backpack.discard_give_money");
			Carry({{InternString("iv_gem"), 1}, {InternString("iv_ore"), 2}});
			InventoryScreen& screen = Show();
			// Two questions about the same gem stack are opened before either is answered.
			// LastPopup gives only the newest, so each reference is taken right after its
			// question.
			screen.AskDiscard();
			BasicPopup& first = LastPopup();
			screen.AskDiscard();
			BasicPopup& second = LastPopup();
			UserInput right = Pressed({"menu_right"});
			Handler().HandleInput(right);
			ASSERT_TRUE(Slot(1).selected);

			// Yes to the first question takes the gem from slot 0 although slot 1 is selected by
			// now, and pays 1 × 10.
			Answer(first, 0);
			EXPECT_EQ(State().resourceInventory.slots[0].count, 0);
			EXPECT_EQ(State().resourceInventory.slots[1].count, 2);
			EXPECT_EQ(Paid(), 10);

			// Cleared so that the single message counted below must come from the second answer.
			// That question was about 1 gem, and slot 0 now holds none.
			log_.Sink().Clear();
			Answer(second, 0);
			EXPECT_EQ(Paid(), 10);
			EXPECT_EQ(State().resourceInventory.slots[1].count, 2);
			EXPECT_EQ(log_.CountContaining("has changed; nothing is discarded"), 1u);

			// A stack that grew since the question is kept too.
			Slot(1).OnDeselected();
			screen.slotArea->selection->Select(screen.slots[1]);
			screen.AskDiscard();
			BasicPopup& third = LastPopup();
			// The backpack changes while the question is open: it asked about 2 ore and there are
			// now 3. Yes then discards neither 2 nor 3, and the sum paid stays at 10.
			State().resourceInventory.slots[1].count = 3;
			Answer(third, 0);
			EXPECT_EQ(State().resourceInventory.slots[1].count, 3);
			EXPECT_EQ(Paid(), 10);
		}

		TEST_F(InventoryScreenTest, ARebuildKeepsTheSelectedIndex)
		{
			Carry({{InternString("iv_gem"), 1}, {InternString("iv_ore"), 2}});
			InventoryScreen& screen = Show();
			UserInput right = Pressed({"menu_right"});
			Handler().HandleInput(right);
			const InventorySlotButton* before = &Slot(1);
			// Written straight to the state, so the "4 x Ore" below shows that Rebuild reads the
			// backpack again.
			State().resourceInventory.slots[1].count = 4;
			// The game's own rebuild: the recording player leaves the backpack's
			// size alone when the upgrades change.
			screen.Rebuild();
			// A rebuild makes new buttons. The old pointer is only compared here and must not be
			// dereferenced any more.
			EXPECT_NE(&Slot(1), before);
			EXPECT_TRUE(Slot(1).selected);
			EXPECT_EQ(screen.descHeaderLabel->GetDisplayText(), "4 x Ore");
			// Again 2 slots and 10 fillers: the cells of the first build have to leave the area,
			// or there would be 24 children.
			EXPECT_EQ(screen.slotArea->children.size(), 12u);
		}

		class InventoryScreenWithoutGridTest : public InventoryScreenTest
		{
		protected:
			// Renames two instances in the complete layout, so that the screen's lookup by name
			// fails for exactly these. The quotes in the search text make it match a whole
			// attribute value, and only the first match is replaced.
			std::string Layout() const override
			{
				std::string sets = InventoryScreenTest::Layout();
				for (const char* name : {"scrollarea_inventory", "label_inventoryvalue"})
				{
					const std::string text = std::string("\"") + name + "\"";
					sets.replace(sets.find(text), text.size(), "\"panel_elsewhere\"");
				}
				return sets;
			}
		};

		TEST_F(InventoryScreenWithoutGridTest, EachMissingRequiredPartIsAnErrorAndTheScreenStillOpens)
		{
			// Both errors are already in the log before Show, so they come from setting up the
			// menus and not from opening the screen.
			EXPECT_EQ(log_.CountContaining("has no 'scrollarea_inventory'"), 1u);
			EXPECT_EQ(log_.CountContaining("has no 'label_inventoryvalue'"), 1u);
			Carry({{InternString("iv_ore"), 2}});
			InventoryScreen& screen = Show();
			// Without the grid the carried ore gets no slot, so AskDiscard has no stack to ask
			// about and must return without a popup.
			EXPECT_TRUE(screen.slots.empty());
			EXPECT_TRUE(screen.fillers.empty());
			screen.AskDiscard();
			EXPECT_TRUE(GetPopups().empty());
		}
	}
}
