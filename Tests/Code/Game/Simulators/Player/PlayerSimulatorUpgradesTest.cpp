/*
 * Checks how upgrades, blueprints and price list purchases made through the player simulator
 * change the saved state, and which events, banners, log lines and achievements follow. The
 * fixture counts upgrade change events, and the tests that look at the count zero it after
 * spawning, so that just their own calls show. Several tests walk through a table of cases on one
 * state. In some of them progress carries over on purpose, while the achievement test sets its
 * state up again for each case.
 */
#include "Game/Core/GameEvents.h"
#include "PlayerEconomyFixture.h"

#include <gtest/gtest.h>

namespace vek::test
{
	namespace
	{
		class PlayerUpgradesTest : public PlayerEconomyTest
		{
		protected:
			PlayerUpgradesTest()
			{
				// The handler writes to this fixture, so the connection is kept as a member next
				// to the counter.
				upgradesToken_ = GameEvents::UpgradesChangedEvent.Connect([this] { ++upgradeEvents; });
			}

			// Gives 0 both for an upgrade that is not owned and for a name that no upgrade has.
			int32_t Tier(const char* name) { return State().upgrades.GetTierByName(InternString(name)); }

			int upgradeEvents = 0;
			// Declared after the counter and therefore destroyed before it.
			EventConnection upgradesToken_;
		};

		TEST_F(PlayerUpgradesTest, DeadPlayerGetsNoUpgradeButLosesOne)
		{
			SpawnAlive();
			upgradeEvents = 0;
			Kill();
			Player().GiveUpgrade(InternString("armor.guts"), 1, false);
			EXPECT_EQ(Tier("armor.guts"), 0);
			EXPECT_EQ(upgradeEvents, 0);
			// Puts the upgrade in place although the player is dead. Neither this nor the removal
			// raises the event count.
			Own("armor.deflect");
			Player().RemoveUpgrade(Upgrade("armor.deflect"));
			EXPECT_EQ(Tier("armor.deflect"), 0);
			EXPECT_EQ(upgradeEvents, 0);
		}

		TEST_F(PlayerUpgradesTest, GivenUpgradeTellsTheGameUnlessSilent)
		{
			SpawnAlive();
			upgradeEvents = 0;
			Player().GiveUpgrade(InternString("armor.guts"), true);
			EXPECT_EQ(Tier("armor.guts"), 1);
			EXPECT_EQ(upgradeEvents, 1);
			// With false as the last argument the tier still changes, but the count stays at 1
			// from the call before.
			Player().SetUpgradeTier(Upgrade("armor.deflect"), 1, true, false);
			EXPECT_EQ(Tier("armor.deflect"), 1);
			EXPECT_EQ(upgradeEvents, 1);
		}

		TEST_F(PlayerUpgradesTest, UnknownUpgradeIsRefusedWithAWarning)
		{
			SpawnAlive();
			upgradeEvents = 0;
			LogCapture log;
			Player().GiveUpgrade(InternString("pe_nothing"), 1, false);
			// Comparing the whole list also proves that nothing else was logged.
			EXPECT_EQ(log.Problems(), (std::vector<std::string>{"WARNING: Trying to give invalid upgrade: pe_nothing\n"}));
			EXPECT_EQ(upgradeEvents, 0);
			EXPECT_EQ(Tier("pe_nothing"), 0);
		}

		TEST_F(PlayerUpgradesTest, PriceListSellsInOrderUntilSoldOut)
		{
			SpawnAlive();
			const mapped_const_string_ref list = InternString("pe_list");
			const std::string prefix = "ERROR: Can't purchase next item from price list ";
			struct Case
			{
				const char* list;
				int32_t money;
				bool bought;
				int32_t moneyAfter;
				int32_t progressAfter;
				const char* error;
			};
			// The rows build on each other, because the progress through pe_list is kept while the
			// money is set anew. The items cost 10, 20 and 30: 25 leaves 5 after the second, and
			// 100 leaves 70 after the third. A refused purchase takes no money and makes no
			// progress.
			const Case cases[] = {
				{"pe_list", 9, false, 9, 0, "pe_list: not enough money"},
				{"pe_list", 10, true, 0, 1, nullptr},
				{"pe_list", 25, true, 5, 2, nullptr},
				{"pe_list", 100, true, 70, 3, nullptr},
				{"pe_list", 100, false, 100, 3, "pe_list: already bought everything"},
				{"pe_none", 100, false, 100, 3, "pe_none: no such list"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.money);
				State().money = c.money;
				// A new capture per case, so errors of earlier rows are not seen again.
				LogCapture log;
				EXPECT_EQ(Player().Purchase(InternString(c.list)), c.bought);
				EXPECT_EQ(State().money, c.moneyAfter);
				// Asks about pe_list even when the purchase names pe_none, to show that the failed
				// call left its progress alone.
				EXPECT_EQ(State().GetPriceListPurchases(list), c.progressAfter);
				EXPECT_EQ(log.Problems(),
					c.error ? std::vector<std::string>{prefix + c.error + "\n"} : std::vector<std::string>{});
			}
		}

		TEST_F(PlayerUpgradesTest, BlueprintFoundTwiceShowsOneBannerAndCountsOneSecret)
		{
			SpawnAlive();
			// Secrets are counted under the name of the level, so it must be set before the
			// blueprint is given.
			level.levelDefinition.name = InternString("pe_level");
			for (int i = 0; i < 2; ++i)
				Player().GiveBlueprint(InternString("pe_secret"), true);
			EXPECT_EQ(State().GetSecretsFound(InternString("pe_level")), 1);
			// Must hold before the reference below is bound to the first banner.
			ASSERT_EQ(Banners().keyedBanners.size(), 1u);
			const RecordingBannerHandler::KeyedBanner& banner = Banners().keyedBanners[0];
			EXPECT_EQ(banner.definition, "banner_blueprint");
			EXPECT_EQ(banner.headerKey, "banner_blueprint_header");
			EXPECT_EQ(banner.textKey, "banner_blueprint_text_other");
			EXPECT_EQ(banner.icon, "pe_secret_icon");
			EXPECT_TRUE(State().upgrades.blueprints.contains(InternString("pe_secret")));
		}

		// pe_secret is listed once, as a secret; pe_late_secret first without
		// (pe_shelf) and then as one (pe_vault); pe_plain never as one.
		TEST_F(PlayerUpgradesTest, ABlueprintCountsAsASecretWhenAnyUpgradeListsItSo)
		{
			SpawnAlive();
			level.levelDefinition.name = InternString("pe_level");
			struct Case
			{
				const char* blueprint;
				int32_t totalAfter;
			};
			// The total runs on from case to case: the first two add one each, and pe_plain is
			// stored without adding to it.
			const Case cases[] = {{"pe_secret", 1}, {"pe_late_secret", 2}, {"pe_plain", 2}};
			for (const Case& c : cases)
			{
				Player().GiveBlueprint(InternString(c.blueprint), false);
				EXPECT_TRUE(State().upgrades.blueprints.contains(InternString(c.blueprint))) << c.blueprint;
				EXPECT_EQ(State().GetTotalSecretsFound(), c.totalAfter) << c.blueprint;
			}
		}

		TEST_F(PlayerUpgradesTest, WorkbenchAchievementWaitsForEveryTopTier)
		{
			SpawnAlive();
			struct Case
			{
				int32_t single;
				// The top tier is 3, so 2 holds the achievement back whatever the single-tier
				// upgrade has.
				int32_t triple;
				bool suppressed;
				bool unlocked;
			};
			const Case cases[] = {
				// One tier never holds it back.
				{0, 3, false, true},
				{0, 2, false, false},
				{1, 2, false, false},
				{1, 3, true, false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::to_string(c.single) + " " + std::to_string(c.triple));
				unlocked.clear();
				// Starts the achievements over, so that an unlock in one case cannot decide the
				// next.
				AchievementSystem::Init(Counters(), Achievements());
				State().upgrades.tiers.clear();
				Own("armor");
				if (c.single > 0)
					Own("pe_single", c.single);
				State().upgrades.suppressed.clear();
				// A suppressed upgrade does not count as complete, even at its top tier.
				if (c.suppressed)
					State().upgrades.suppressed.push_back(InternString("pe_triple"));
				// This call sets off the achievement check, so the other tiers and the suppression
				// have to be in place already.
				Player().SetUpgradeTier(Upgrade("pe_triple"), c.triple, true, true);
				EXPECT_EQ(Unlocked("ach_all_workbench_upgrades"), c.unlocked);
			}
		}

		TEST_F(PlayerUpgradesTest, WaterToolIsAnOwnedUnsuppressedDiggingTool)
		{
			SpawnAlive();
			EXPECT_FALSE(Player().HasWaterTool());
			Own("pressurebomb");
			EXPECT_TRUE(Player().HasWaterTool());
			// The upgrade is still owned here, as suppressing it touches no tier, but it no longer
			// counts as a tool.
			State().upgrades.suppressed.push_back(InternString("pressurebomb"));
			EXPECT_FALSE(Player().HasWaterTool());
			// The pressurebomb stays suppressed, so the jackhammer alone brings the tool back.
			Own("jackhammer");
			EXPECT_TRUE(Player().HasWaterTool());
		}

		TEST_F(PlayerUpgradesTest, LevelUnlocksAnUpgradeWhenSomeTierNeedsIt)
		{
			// No player is spawned and no upgrade given: the answer depends on the level that a
			// tier asks for, not on what is owned.
			EXPECT_TRUE(Player().HasUpgradeUnlockingAtLevel(3));
			EXPECT_FALSE(Player().HasUpgradeUnlockingAtLevel(2));
		}
	}
}
