/*
 * Builds the game menus from the layout shipped in the bundle instead of the fixture's small one,
 * and checks that the inventory and collectibles screens find their parts by name and that their
 * grids hold the expected cells to a row. The fixture's set-up asks the overridden layout function
 * for the definitions while it builds the menus, so the log is counted right after that and
 * cleared before a test starts. Each test then opens one screen through the return screen hint and
 * ends by checking that nothing else was logged.
 */
#include "Code/Game/Menus/Screens/GameMenusFixture.h"

#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/Screens/CollectibleSlotButton.h"
#include "Game/Menus/Screens/CollectiblesScreen.h"
#include "Game/Menus/Screens/InventoryScreen.h"
#include "Game/State/Persistent.h"
#include "Game/UI/EdgeMarkerSet.h"
#include "Game/UI/InventorySlotButton.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// The game menus over the definitions of the bundle's own "UI/game_menus"
		// source, written by our tool as the build writes it.
		class BundleScreenLayoutsTest : public GameMenusFixture
		{
		protected:
			// Returns what stands inside the root element, since the fixture puts its own box
			// definition in front of the text.
			std::string Layout() const override
			{
				std::ifstream file(std::string(VEK_BUNDLE_DIR) + "/Sources/SpriteSets/UI/game_menus/spriteset.xml");
				std::stringstream text;
				text << file.rdbuf();
				const std::string xml = text.str();
				// The search for '>' starts at the root tag, so an XML declaration before it is
				// skipped. With that '>' at 50 and the closing tag at 80, the result is the 29
				// characters from 51 to 79.
				const std::size_t open = xml.find('>', xml.find("<SpriteSet"));
				const std::size_t close = xml.rfind("</SpriteSet>");
				EXPECT_NE(open, std::string::npos);
				EXPECT_NE(close, std::string::npos);
				return xml.substr(open + 1, close - open - 1);
			}

			// The menus are built before the lines are there: what the building
			// logged about the layout, then the bundle's English lines.
			void SetUp() override
			{
				GameMenusFixture::SetUp();
				// Has to be read before the log is cleared below, or the count would be lost.
				layoutFaults = log_.CountContaining("the layout has no");
				std::ifstream file(std::string(VEK_BUNDLE_DIR) + "/Language/en.csv");
				std::stringstream lines;
				lines << file.rdbuf();
				UseLines(lines.str());
				log_.Sink().Clear();
			}

			std::size_t layoutFaults = 0;

			// What went wrong beyond the text settings, which this test does not load.
			std::vector<std::string> Problems() const
			{
				std::vector<std::string> problems;
				for (const std::string& line : log_.Problems())
					if (line.find("TextSettingsDefinitions '") == std::string::npos)
						problems.push_back(line);
				return problems;
			}
		};

		TEST_F(BundleScreenLayoutsTest, TheInventoryShowsTheBackpackOfSixFourCellsToALineWithEveryPart)
		{
			EXPECT_EQ(layoutFaults, 0u);
			game.world->persistent->resourceInventory.slots.assign(6, ResourceSlot{});
			// The toggle opens the menus on the screen named by this hint, here straight on the
			// inventory.
			Handler().hintState = GameMenus::Inventory;
			Handler().ToggleGameMenus();
			const InventoryScreen& screen = *menus->inventoryScreen;
			ASSERT_NE(screen.slotArea, nullptr);
			EXPECT_NE(screen.descHeaderLabel, nullptr);
			EXPECT_NE(screen.descValueLabel, nullptr);
			EXPECT_NE(screen.descriptionLabel, nullptr);
			EXPECT_NE(screen.valueLabel, nullptr);
			ASSERT_EQ(screen.slots.size(), 6u);
			EXPECT_EQ(screen.fillers.size(), 6u);
			for (std::size_t i = 0; i < screen.slotArea->children.size(); ++i)
			{
				SCOPED_TRACE(i);
				const MenuItem& cell = *screen.slotArea->children[i];
				EXPECT_FLOAT_EQ(cell.localRect.x, float(i % 4) * cell.localRect.width);
				EXPECT_FLOAT_EQ(cell.localRect.y, float(i / 4) * cell.localRect.height);
			}
			// The three lines fit the grid.
			EXPECT_LE(3.0f * screen.slots[0]->localRect.height, screen.slotArea->localRect.height);
			const InventorySlotButton& slot = *screen.slots[0];
			EXPECT_NE(slot.GetIcon(), nullptr);
			EXPECT_NE(slot.GetStacksImage(), nullptr);
			EXPECT_NE(slot.GetValueLabel(), nullptr);
			EXPECT_EQ(slot.GetStackImage(), "Icons/SlotsInventory/item_quantity");
			for (const char* look : {"idle", "selected", "frozen", "frozen_selected"})
				EXPECT_TRUE(slot.HasLabel(look)) << look;
			EXPECT_TRUE(Problems().empty()) << ::testing::PrintToString(Problems());
		}

		TEST_F(BundleScreenLayoutsTest, TheCollectiblesScreenFindsEveryPartAndTheMarkersTheirSprites)
		{
			Handler().hintState = GameMenus::Collectibles;
			Handler().ToggleGameMenus();
			const CollectiblesScreen& screen = *menus->collectiblesScreen;
			EXPECT_NE(screen.scrollArea, nullptr);
			EXPECT_NE(screen.emptyLabel, nullptr);
			EXPECT_NE(screen.descHeaderLabel, nullptr);
			EXPECT_NE(screen.descriptionLabel, nullptr);
			EXPECT_NE(screen.flavorLabel, nullptr);
			ASSERT_NE(screen.totalLabel, nullptr);
			EXPECT_EQ(screen.totalLabel->textKey, "menu_collectibles_total");
			ASSERT_NE(screen.markers, nullptr);
			for (int edge = EdgeMarkerSet::Inside; edge < EdgeMarkerSet::EdgeCount; ++edge)
				EXPECT_NE(screen.markers->GetSprite(EdgeMarkerSet::Edge(edge)), nullptr) << edge;

			// A slot built on its own, from the menus' sprite manager, lets its parts be checked
			// without putting a collectible into the inventory.
			const auto slot = std::make_shared<CollectibleSlotButton>(*components, menus->sprite->manager, nullptr);
			EXPECT_NE(slot->icon, nullptr);
			ASSERT_TRUE(slot->giftedIndicator);
			EXPECT_TRUE(slot->giftedIndicator->hidden);
			// Five slots to a row of the grid.
			EXPECT_LT(5.0f * slot->localRect.width, screen.scrollArea->localRect.width);
			// A slot that reaches the right edge moves to the next row, so the first bound is
			// strict and the second is not: slots 100 wide need a grid wider than 500 and at most
			// 600.
			EXPECT_GE(6.0f * slot->localRect.width, screen.scrollArea->localRect.width);
			EXPECT_TRUE(Problems().empty()) << ::testing::PrintToString(Problems());
		}
	}
}
