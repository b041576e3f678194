/*
 * Covers two economy debug boards: one moves upgrade tiers up and down, the other adds resources.
 * The fixture's economy state is handed to the menus, so a pressed button changes that state
 * directly, and the tests compare it with what they expect. For upgrades they also read the row's
 * text, which has to be right immediately after the press, with no update in between.
 */
#include "Game/Simulators/Debug/ResourcesDebugMenu.h"
#include "Game/Simulators/Debug/UpgradesDebugMenu.h"

#include "../Player/PlayerEconomyFixture.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/State/ResourceInventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vek::test
{
	namespace
	{
		// The economy's upgrades: "pe_triple" of three tiers bought with money,
		// "armor.deflect" of one, "pe_single" and "pe_secret" bought with cogs.
		class UpgradesDebugMenuTest : public PlayerEconomyTest
		{
		protected:
			std::unique_ptr<UpgradesDebugMenu> Make()
			{
				return std::make_unique<UpgradesDebugMenu>(components_, State().upgrades, Player());
			}

			static std::string Text(const std::shared_ptr<DebugMenu::DebugLabel>& label)
			{
				return label->literalText.value_or("");
			}

			static std::string TierText(UpgradesDebugMenu& menu, const char* upgrade)
			{
				return Text(menu.tierLabels.at(InternString(upgrade)));
			}

			// The row's button of that text.
			static Button& RowButton(UpgradesDebugMenu& menu, const char* upgrade, const char* text)
			{
				// Rows repeat the same button texts, so a row is recognised by its height. The
				// float comparison is exact, which means the menu has to give a row's buttons the
				// very same y as its tier label.
				const float y = menu.tierLabels.at(InternString(upgrade))->localRect.y;
				for (const std::shared_ptr<MenuItem>& child : menu.upgradeList->children)
				{
					auto* button = dynamic_cast<Button*>(child.get());
					if (button != nullptr && button->literalText == text && child->localRect.y == y)
						return *button;
				}
				throw std::runtime_error(std::string("no ") + text + " in the row of " + upgrade);
			}

			int32_t Tier(const char* name) { return State().upgrades.GetTierByName(InternString(name)); }

			MenuComponents components_{level.world->systemComponents, MenuSounds{}};
		};

		TEST_F(UpgradesDebugMenuTest, OnlyUpgradesBoughtWithMoneyAreListed)
		{
			const auto menu = Make();
			EXPECT_TRUE(menu->tierLabels.count(InternString("pe_triple")));
			EXPECT_TRUE(menu->tierLabels.count(InternString("armor.deflect")));
			EXPECT_FALSE(menu->tierLabels.count(InternString("pe_single")));
			EXPECT_FALSE(menu->tierLabels.count(InternString("pe_secret")));
			EXPECT_EQ(menu->tierLabels.size(), menu->nameLabels.size());
		}

		TEST_F(UpgradesDebugMenuTest, TierButtonsStepWithinTheTiersAndRefreshTheirRow)
		{
			SpawnAlive();
			const auto menu = Make();
			EXPECT_EQ(TierText(*menu, "pe_triple"), "0/3");
			// An upgrade of a single tier shows X when owned and nothing when not, in place of a
			// count such as 0/3.
			EXPECT_EQ(TierText(*menu, "armor.deflect"), "");

			// The steps run in order on one menu, each starting from the tier the one before left.
			// They also push past both ends: Tier- at 0 stays at 0, and a fourth Tier+ on
			// "pe_triple" stays at 3.
			const struct
			{
				const char* upgrade;
				const char* button;
				int32_t tierAfter;
				const char* text;
			} steps[] = {
				{"pe_triple", "Tier-", 0, "0/3"},
				{"pe_triple", "Tier+", 1, "1/3"},
				{"pe_triple", "Tier+", 2, "2/3"},
				{"pe_triple", "Tier+", 3, "3/3"},
				{"pe_triple", "Tier+", 3, "3/3"},
				{"pe_triple", "Tier-", 2, "2/3"},
				{"armor.deflect", "Tier+", 1, "X"},
				{"armor.deflect", "Tier+", 1, "X"},
				{"armor.deflect", "Tier-", 0, ""},
				{"armor.deflect", "Tier-", 0, ""},
			};
			for (const auto& step : steps)
			{
				RowButton(*menu, step.upgrade, step.button).Activate();
				EXPECT_EQ(Tier(step.upgrade), step.tierAfter) << step.upgrade << " " << step.button;
				EXPECT_EQ(TierText(*menu, step.upgrade), step.text) << step.upgrade << " " << step.button;
			}
		}

		TEST_F(UpgradesDebugMenuTest, ASuppressedUpgradeGoesUpFromZeroButNeverDown)
		{
			SpawnAlive();
			Own("pe_triple", 2);
			State().upgrades.suppressed.push_back(InternString("pe_triple"));
			const auto menu = Make();
			// Suppression makes the menu show tier 0 although 2 is stored, so the checks below
			// read the stored tier from the map itself.
			EXPECT_EQ(TierText(*menu, "pe_triple"), "0/3");
			RowButton(*menu, "pe_triple", "Tier-").Activate();
			EXPECT_EQ(State().upgrades.tiers[InternString("pe_triple")], 2) << "Tier- leaves it alone";
			RowButton(*menu, "pe_triple", "Tier+").Activate();
			// Tier+ counts from the shown 0, so it writes 0 + 1 = 1 over the stored 2 instead of
			// raising that to 3.
			EXPECT_EQ(State().upgrades.tiers[InternString("pe_triple")], 1);
		}

		TEST_F(UpgradesDebugMenuTest, AResourceButtonAddsOneUnit)
		{
			ResourcesDebugMenu menu(components_, State().resourceInventory);
			std::vector<std::string> names;
			Button* gem = nullptr;
			for (const std::shared_ptr<MenuItem>& child : menu.resourceList->children)
			{
				auto* button = dynamic_cast<Button*>(child.get());
				// A failed ASSERT leaves the test, so a child that isn't a button never reaches
				// the dereference below.
				ASSERT_NE(button, nullptr);
				names.push_back(button->literalText.value_or(""));
				if (names.back() == "pe_gem")
					gem = button;
			}
			EXPECT_NE(std::find(names.begin(), names.end(), "pe_ore"), names.end());
			ASSERT_NE(gem, nullptr);
			// Each press is one unit into the bag, as much of it as fits.
			ResourceInventory expected = State().resourceInventory;
			// The copy gets the same two additions of one unit as the presses make, so any limit
			// on what fits applies to both and the test needn't know it.
			expected.Add(InternString("pe_gem"), 1);
			expected.Add(InternString("pe_gem"), 1);
			gem->Activate();
			gem->Activate();
			// The sizes must agree first, since the loop uses one index for both slot lists.
			ASSERT_EQ(State().resourceInventory.slots.size(), expected.slots.size());
			for (std::size_t i = 0; i < expected.slots.size(); ++i)
			{
				EXPECT_EQ(State().resourceInventory.slots[i].name, expected.slots[i].name) << i;
				EXPECT_EQ(State().resourceInventory.slots[i].count, expected.slots[i].count) << i;
			}
		}
	}
}
