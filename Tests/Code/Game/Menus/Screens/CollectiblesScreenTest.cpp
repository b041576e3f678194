/*
 * Tests the collectibles screen inside the real game menus: how it lays out its slots, which one
 * it selects, how it marks entries as seen and how it gives a collectible away. A test fills the
 * inventory first, then opens the menus either in the normal mode, where slots can only be
 * browsed, or in the gift mode with a callback that notes the given names. From there it acts
 * through the handler's input, the slots or the popup, and reads the result from the widgets and
 * the inventory entries. Labels are mostly compared by text key, so few language lines are needed.
 */
#include "Code/Game/Menus/Screens/GameMenusFixture.h"

#include "Game/Core/GameEvents.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/Screens/CollectibleSlotButton.h"
#include "Game/Menus/Screens/CollectiblesScreen.h"
#include "Game/State/Persistent.h"
#include "Game/UI/EdgeMarkerSet.h"
#include "Support/DefinitionParsing.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		using ::testing::ElementsAre;

		// The collectibles screen's layout: a grid of the suite's width with
		// slots of 100 × 100, the four text labels and the total, whose key the
		// layout gives; the markers' five sprites.
		std::string CollectiblesLayout(int gridWidth)
		{
			// The width is put in twice, for the two right-hand corners: 300 gives the outline 0
			// 0, 300 0, 300 300, 0 300.
			const std::string w = std::to_string(gridWidth);
			return R"(
			<Definition Name="collectibles_grid" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 )" + w + " 0 " + w + R"( 300 0 300</Points></Shape>
			</Definition>
			<Definition Name="collectible_slot" FrameCount="1">
				<Instance Name="dynimage_icon" Definition="box"><Keyframe/></Instance>
				<Instance Name="giftedindicator" Definition="box" Y="50"><Keyframe/></Instance>
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 100 0 100 100 0 100</Points></Shape>
			</Definition>
			<Definition Name="new_dot" FrameCount="1"/>
			<Definition Name="arrow_new_left" FrameCount="1"/>
			<Definition Name="arrow_new_right" FrameCount="1"/>
			<Definition Name="arrow_new_up" FrameCount="1"/>
			<Definition Name="arrow_new_down" FrameCount="1"/>
			<Definition Name="screen_collectibles" FrameCount="1">
				<Instance Name="scrollarea_inventory" Definition="collectibles_grid"><Keyframe/></Instance>
				<Instance Name="label_empty" Definition="box" X="100" Y="100"><Keyframe/></Instance>
				<Instance Name="label_desc_header" Definition="box" X="500"><Keyframe/></Instance>
				<Instance Name="label_description" Definition="box" X="500" Y="60"><Keyframe/></Instance>
				<Instance Name="label_description_flavor" Definition="box" X="500" Y="120"><Keyframe/></Instance>
				<Instance Name="label_totalcollect__text$menu_collectibles_total" Definition="box" X="500" Y="300"><Keyframe/></Instance>
			</Definition>)";
		}

		// The collectibles "co_cup" (with a flavour text), "co_coin" and
		// "co_bell"; 42 of them in the game.
		class CollectiblesScreenTest : public GameMenusFixture
		{
		protected:
			// This hides the fixture's function of the same name, so it has to call it. The narrow
			// suite below inherits it and runs it again; the static keeps the definitions from
			// being loaded twice in one process.
			static void SetUpTestSuite()
			{
				GameMenusFixture::SetUpTestSuite();
				static const bool loaded = [] {
					EXPECT_EQ(LoadTableFromText(DefinitionTable<CollectibleDefinition>::Instance(),
								  R"(<CollectibleDefinitions>
						<Collectible Name="co_cup"><NameStringId>co_cup_name</NameStringId>
							<DescStringId>co_cup_desc</DescStringId><FlavorStringId>co_cup_flavor</FlavorStringId>
							<Icon>cup_icon</Icon></Collectible>
						<Collectible Name="co_coin"><NameStringId>co_coin_name</NameStringId>
							<DescStringId>co_coin_desc</DescStringId><Icon>coin_icon</Icon></Collectible>
						<Collectible Name="co_bell"><NameStringId>co_bell_name</NameStringId>
							<DescStringId>co_bell_desc</DescStringId><Icon>bell_icon</Icon></Collectible>
						</CollectibleDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			void SetUp() override
			{
				GameMenusFixture::SetUp();
				game.constants.totalCollectibleCountInGame = 42;
				// Just the popup's texts are given, as the gift test compares them as shown.
				UseLines(
					"popup_collectibles_gift_title\tGive\n"
					"popup_collectibles_gift_text\tGive it away?\n");
			}

			// Asked while the fixture's set-up builds the layout, when the test object is
			// complete, so a derived suite's width takes effect.
			virtual int GridWidth() const { return 300; }
			std::string Layout() const override
			{
				std::string sets = Sets;
				const std::string empty = "<Definition Name=\"screen_collectibles\" FrameCount=\"1\"/>";
				// Swaps the fixture's empty screen for the full one. The text must match the one
				// in the fixture's sets character for character: if it is not found, replace
				// throws out_of_range.
				sets.replace(sets.find(empty), empty.size(), CollectiblesLayout(GridWidth()));
				return sets;
			}

			CollectiblesInventory& Inventory() { return game.world->persistent->collectibles; }
			void Own(std::initializer_list<const char*> names)
			{
				// Starts from nothing, so the names given are all that is owned, in that order. A
				// repeated name is added once; a test that needs doubles has to push the entries
				// itself.
				Inventory().entries.clear();
				for (const char* name : names)
					Inventory().AddIfMissing(InternString(name));
			}
			// The name must be in the inventory, as the result of the search is dereferenced
			// unchecked.
			CollectibleEntry& Entry(const char* name) { return *Inventory().Find(name); }

			// The menus opened in the normal mode and then the collectibles tab;
			// newest: opened on them, as just after an artifact pickup.
			CollectiblesScreen& Show(bool newest = false)
			{
				// The hint is written for both cases, so that one left by an earlier opening
				// cannot decide where this one starts.
				Handler().hintState = newest ? GameMenus::Collectibles : GameMenus::Map;
				Handler().ToggleGameMenus();
				menus->ShowScreen(GameMenus::Collectibles);
				return Screen();
			}
			CollectiblesScreen& ShowGift(std::vector<std::string>& gifts)
			{
				// Set before the menus open in the gift mode, so the request is pending when the
				// screen shows. The callback refers to the caller's vector, which has to be alive
				// whenever it is called.
				Screen().giftCallback = [&gifts](const std::string& name) { gifts.push_back(name); };
				Handler().OpenGameMenus(GameMenus::Gift);
				return Screen();
			}
			CollectiblesScreen& Screen() { return *menus->collectiblesScreen; }
			CollectibleSlotButton& Slot(std::size_t index) { return *Screen().slots.at(index); }
			// Index of the first selected slot, or the number of slots when none is selected.
			std::size_t Selected()
			{
				for (std::size_t i = 0; i < Screen().slots.size(); ++i)
					if (Slot(i).selected)
						return i;
				return Screen().slots.size();
			}
			// Goes through the scroll area's selection, so the screen reacts as it does to a
			// selection made by input.
			void Select(std::size_t index) { Screen().scrollArea->selection->Select(Screen().slots.at(index)); }
			std::vector<std::string> PromptActions() const
			{
				std::vector<std::string> actions;
				for (const IndicatorBarEntry& entry : menus->indicatorBar->entries)
					actions.push_back(entry.action);
				return actions;
			}
			// Needs at least one open popup, and the newest has to be a BasicPopup, as the cast
			// does not check it.
			BasicPopup& LastPopup() { return static_cast<BasicPopup&>(*GetPopups().back()); }
			static void Answer(BasicPopup& popup, int32_t answer)
			{
				// The result has to be in place before the popup closes, because closing is what
				// delivers the answer. For the gift question 0 is yes and 1 is no.
				popup.result = answer;
				popup.Close();
			}
		};

		TEST_F(CollectiblesScreenTest, AnEmptyInventoryShowsTheEmptyTextsAndNoneOfTheTotal)
		{
			Own({});
			CollectiblesScreen& screen = Show();
			EXPECT_TRUE(screen.slots.empty());
			EXPECT_FALSE(screen.emptyLabel->hidden);
			EXPECT_EQ(screen.descHeaderLabel->textKey, "menu_collectibles_empty_header");
			EXPECT_EQ(screen.descriptionLabel->textKey, "menu_collectibles_empty_text");
			EXPECT_EQ(screen.flavorLabel->GetDisplayText(), "");
			EXPECT_THAT(screen.totalLabel->arguments, ElementsAre("0", "42"));
		}

		TEST_F(CollectiblesScreenTest, ASlotReachingTheRightEdgeStartsTheNextRow)
		{
			Own({"co_cup", "co_coin", "co_bell"});
			// Pushed directly because adding by name skips what is already owned, and there are
			// three definitions for the five slots wanted.
			Inventory().entries.push_back({InternString("co_coin"), {}, 0});
			Inventory().entries.push_back({InternString("co_cup"), {}, 0});
			CollectiblesScreen& screen = Show();
			ASSERT_EQ(screen.slots.size(), 5u);
			// A third slot would end at 300, the width: two to a row.
			const fpVector2 corners[] = {{0, 0}, {100, 0}, {0, 100}, {100, 100}, {0, 200}};
			for (std::size_t i = 0; i < 5; ++i)
			{
				SCOPED_TRACE(i);
				EXPECT_FLOAT_EQ(Slot(i).localRect.x, corners[i].x);
				EXPECT_FLOAT_EQ(Slot(i).localRect.y, corners[i].y);
				EXPECT_EQ(Slot(i).alignment, 8);
			}
			EXPECT_TRUE(screen.emptyLabel->hidden);
			EXPECT_THAT(screen.totalLabel->arguments, ElementsAre("5", "42"));
		}

		// The same tests' fixture with a grid exactly as wide as one slot.
		class NarrowCollectiblesScreenTest : public CollectiblesScreenTest
		{
		protected:
			int GridWidth() const override { return 100; }
		};

		TEST_F(NarrowCollectiblesScreenTest, ASlotAsWideAsTheGridMovesDownEvenFirst)
		{
			Own({"co_cup", "co_coin"});
			Show();
			// A slot from 0 to 100 already reaches the edge at 100, so even the first is moved
			// down and the top row stays empty: the slots stand at 100 and 200.
			EXPECT_FLOAT_EQ(Slot(0).localRect.y, 100.0f);
			EXPECT_FLOAT_EQ(Slot(1).localRect.y, 200.0f);
			EXPECT_FLOAT_EQ(Slot(1).localRect.x, 0.0f);
		}

		TEST_F(CollectiblesScreenTest, OutsideGiftModeSlotsAreBrowsedButNeverPressed)
		{
			Own({"co_cup", "co_coin"});
			CollectiblesScreen& screen = Show();
			for (const auto& slot : screen.slots)
			{
				// Frozen bars the press but not the selection, so the player can still read about
				// each collectible.
				EXPECT_TRUE(slot->frozen);
				EXPECT_TRUE(slot->IsSelectable());
				EXPECT_TRUE(slot->giftedIndicator->hidden);
				EXPECT_FALSE(slot->icon->hidden);
			}
			EXPECT_EQ(Selected(), 0u);
			EXPECT_EQ(screen.descHeaderLabel->textKey, "co_cup_name");
			EXPECT_EQ(screen.descriptionLabel->textKey, "co_cup_desc");
			EXPECT_EQ(screen.flavorLabel->textKey, "co_cup_flavor");

			// Sent through the menu handler, so this covers the whole way from the input to the
			// selection and the labels.
			UserInput right = Pressed({"menu_right"});
			EXPECT_TRUE(Handler().HandleInput(right));
			EXPECT_EQ(Selected(), 1u);
			EXPECT_EQ(screen.descHeaderLabel->textKey, "co_coin_name");
			// No flavour text clears the label.
			EXPECT_EQ(screen.flavorLabel->GetDisplayText(), "");
			UserInput accept = Pressed({"menu_accept"});
			Handler().HandleInput(accept);
			EXPECT_TRUE(GetPopups().empty());
			// The back prompt stands alone: outside the gift mode no gift is offered, even on a
			// collectible that is still free.
			EXPECT_THAT(PromptActions(), ElementsAre("menu_cancel"));
		}

		TEST_F(CollectiblesScreenTest, AGiftedCollectibleIsMarkedAndDisabledInBothModes)
		{
			Own({"co_cup", "co_coin"});
			Entry("co_coin").flags |= CollectibleEntry::Gifted;
			CollectiblesScreen& screen = Show();
			EXPECT_FALSE(Slot(1).giftedIndicator->hidden);
			EXPECT_TRUE(Slot(1).frozen);
			// Closes the normal opening, so that the gift mode starts with a fresh showing of the
			// screen.
			Handler().ToggleGameMenus();

			std::vector<std::string> gifts;
			ShowGift(gifts);
			EXPECT_FALSE(Slot(0).frozen);
			EXPECT_TRUE(Slot(1).frozen);
			EXPECT_TRUE(Slot(1).IsSelectable());
			// The free one offers the gift, shown only: the slot takes the accept.
			EXPECT_THAT(PromptActions(), ElementsAre("menu_cancel", "menu_accept"));
			EXPECT_EQ(menus->indicatorBar->entries[1].textKey, "menu_collectibles_gift_prompt");
			EXPECT_EQ(menus->indicatorBar->entries[1].displayOnly, 1);
			Select(1);
			EXPECT_THAT(PromptActions(), ElementsAre("menu_cancel"));
			// Activating the slot directly passes by the input and the prompts, and a frozen one
			// still asks nothing.
			Slot(1).Activate();
			EXPECT_TRUE(GetPopups().empty());
			EXPECT_EQ(screen.descHeaderLabel->textKey, "co_coin_name");
		}

		TEST_F(CollectiblesScreenTest, SelectingMarksSeenAtOnceAndFadesItsMarkerWhichDoesNotComeBack)
		{
			Own({"co_cup", "co_coin", "co_bell"});
			CollectiblesScreen& screen = Show();
			// The first slot was selected on showing.
			EXPECT_NE(Entry("co_cup").flags & CollectibleEntry::Seen, 0);
			EXPECT_EQ(Entry("co_coin").flags & CollectibleEntry::Seen, 0);
			// All three were unseen when the markers were made, so the cup has one too although it
			// is selected at once; that marker has started to fade, which its t above zero shows.
			ASSERT_EQ(screen.markers->markers.size(), 3u);
			EXPECT_FLOAT_EQ(screen.markers->markers[0].t, 0.01f);
			// An id of 0 means that the slot has no marker of its own any more. The others count
			// up from FirstId in slot order, so the third slot has FirstId + 2.
			EXPECT_EQ(Slot(0).markerId, 0);
			EXPECT_EQ(Slot(2).markerId, EdgeMarkerSet::FirstId + 2);
			// With two slots to a row the third stands at 0, 100; its marker lies 40 to the right
			// and 40 below that corner.
			EXPECT_FLOAT_EQ(screen.markers->markers[2].x, 40.0f);
			EXPECT_FLOAT_EQ(screen.markers->markers[2].y, 140.0f);

			Select(2);
			EXPECT_NE(Entry("co_bell").flags & CollectibleEntry::Seen, 0);
			EXPECT_FLOAT_EQ(screen.markers->markers[2].t, 0.01f);
			EXPECT_FLOAT_EQ(screen.markers->markers[1].t, 0.0f);

			// Reopening makes the markers anew from the entries still unseen, so the coin's, third
			// slot's neighbour, now gets the first id.
			Handler().ToggleGameMenus();
			Show();
			// Only the coin is still unseen (and the first slot's selection sees the cup).
			ASSERT_EQ(screen.markers->markers.size(), 1u);
			EXPECT_EQ(Slot(1).markerId, EdgeMarkerSet::FirstId);
			EXPECT_EQ(Slot(2).markerId, 0);
		}

		TEST_F(CollectiblesScreenTest, ShowingSelectsTheNewestOnlyAfterAnArtifactPickup)
		{
			Own({"co_cup", "co_coin", "co_bell"});
			Show(true);
			// The newest is the last entry of the inventory, here index 2 of three.
			EXPECT_EQ(Selected(), 2u);
			// Also when the player comes back to the tab before the menus close.
			menus->ShowScreen(GameMenus::Map);
			menus->ShowScreen(GameMenus::Collectibles);
			EXPECT_EQ(Selected(), 2u);
			Handler().ToggleGameMenus();

			// A normal opening on another screen, then the tab.
			Show();
			EXPECT_EQ(Selected(), 0u);
		}

		TEST_F(CollectiblesScreenTest, ARebuildKeepsTheSelectedIndexOrTakesTheFirst)
		{
			Own({"co_cup", "co_coin", "co_bell"});
			CollectiblesScreen& screen = Show();
			Select(1);
			// The event makes the open screen rebuild its slots, so the selection has to be found
			// again by its index.
			GameEvents::UpgradesChangedEvent.Fire();
			EXPECT_EQ(Selected(), 1u);
			Select(2);
			// Index 2 no longer exists among two entries; the selection goes to the first slot and
			// not to the nearest one left.
			Inventory().entries.resize(2);
			screen.Refresh();
			EXPECT_EQ(Selected(), 0u);
		}

		TEST_F(CollectiblesScreenTest, YesGivesTheCollectibleOnceAndClosesNoKeepsTheRequest)
		{
			Own({"co_cup", "co_coin"});
			std::vector<std::string> gifts;
			CollectiblesScreen& screen = ShowGift(gifts);
			Select(1);
			UserInput accept = Pressed({"menu_accept"});
			Handler().HandleInput(accept);
			ASSERT_EQ(GetPopups().size(), 1u);
			EXPECT_EQ(LastPopup().title, "Give");
			EXPECT_EQ(LastPopup().text, "Give it away?");
			// No: nothing is given, the menus stay open and the callback is kept, so the same slot
			// can be asked about again.
			Answer(LastPopup(), 1);
			EXPECT_TRUE(gifts.empty());
			EXPECT_TRUE(Handler().IsOpen());
			EXPECT_TRUE(screen.giftCallback);

			Slot(1).Activate();
			Answer(LastPopup(), 0);
			// Yes calls the callback with the name, closes the menus and drops the callback. The
			// single entry also shows that closing did not answer the request a second time.
			EXPECT_THAT(gifts, ElementsAre("co_coin"));
			EXPECT_FALSE(Handler().IsOpen());
			EXPECT_FALSE(screen.giftCallback);
		}

		TEST_F(CollectiblesScreenTest, LeavingWithAPendingRequestAnswersItWithNothing)
		{
			Own({"co_cup"});
			std::vector<std::string> gifts;
			ShowGift(gifts);
			menus->ShowScreen(GameMenus::Map);
			EXPECT_THAT(gifts, ElementsAre(""));
			menus->ShowScreen(GameMenus::Collectibles);
			menus->ShowScreen(GameMenus::Map);
			// The first leaving used the request up, so coming back to the tab and leaving again
			// adds no second answer.
			EXPECT_EQ(gifts.size(), 1u);
		}

		// The answer gives what the question was about, not what is selected
		// when it comes, and nothing that was given away meanwhile.
		TEST_F(CollectiblesScreenTest, TheAnswerGivesTheCollectibleAskedAboutWhileItIsStillFree)
		{
			Own({"co_cup", "co_coin"});
			std::vector<std::string> gifts;
			ShowGift(gifts);
			Slot(0).Activate();
			// Held by reference so that this very question is answered later, whatever has changed
			// since.
			BasicPopup& cup = LastPopup();
			Select(1);
			// Given away while the question is open: yes then logs the refusal, calls nothing and
			// leaves the menus open.
			Entry("co_cup").flags |= CollectibleEntry::Gifted;
			log_.Sink().Clear();
			Answer(cup, 0);
			EXPECT_TRUE(gifts.empty());
			EXPECT_TRUE(Handler().IsOpen());
			EXPECT_EQ(log_.CountContaining("can no longer be given"), 1u);

			// Makes the cup free again. This time the coin is selected when yes comes, and the cup
			// is still what is given.
			Entry("co_cup").flags = 0;
			Slot(0).Activate();
			Select(1);
			Answer(LastPopup(), 0);
			EXPECT_THAT(gifts, ElementsAre("co_cup"));
		}

		TEST_F(CollectiblesScreenTest, ACollectibleWithoutADefinitionIsLeftOutWithAWarning)
		{
			Own({"co_cup", "co_nothing", "co_coin"});
			log_.Sink().Clear();
			CollectiblesScreen& screen = Show();
			ASSERT_EQ(screen.slots.size(), 2u);
			// The entry without a definition leaves no gap: the coin is entry 2 of the inventory
			// but takes slot 1.
			EXPECT_EQ(Slot(1).definition->name, InternString("co_coin"));
			// At least once, so that the test does not depend on how often the slots are built
			// while the menus open.
			EXPECT_GE(log_.CountContaining("no collectible named 'co_nothing'"), 1u);
			// The total counts what the player owns.
			EXPECT_THAT(screen.totalLabel->arguments, ElementsAre("3", "42"));
		}
	}
}
