/*
 * Checks how the player gains, loses and discards money and experience, against the stored state,
 * the status display, the spawned world texts and the inventory event. Money changes the state at
 * once. Experience that would cross a level waits in pendingExperience until UpdateExperienceMeter
 * claims it at a fixed speed, stopping at each level boundary. The fixture counts inventory events
 * from its construction on, so a test can tell a call that did nothing from one that merely left
 * the totals equal.
 */
#include "Game/Core/GameEvents.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "PlayerEconomyFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek::test
{
	namespace
	{
		// Adds an event counter and a shortcut for filling slots to the economy fixture.
		class PlayerMoneyTest : public PlayerEconomyTest
		{
		protected:
			PlayerMoneyTest()
			{
				inventoryToken_ = GameEvents::InventoryChangedEvent.Connect([this] { ++inventoryEvents; });
			}

			void Carry(int32_t slot, const char* resource, int32_t count)
			{
				// Writes the slot directly, past the simulator, so filling it fires no inventory
				// event and does not disturb the counts. The slot index is not checked.
				State().resourceInventory.slots[std::size_t(slot)] = {InternString(resource), count};
			}

			// Runs the meter as the update does, step by step, for the seconds.
			void RunMeter(float seconds, float dt = 0.1f)
			{
				for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
					Player().UpdateExperienceMeter(dt);
			}

			int inventoryEvents = 0;
			// Declared after the counter that the connected lambda increments, so it is destroyed
			// before it.
			EventConnection inventoryToken_;
		};

		TEST_F(PlayerMoneyTest, TakingMoreThanThereIsLeavesNothingWithOneWarning)
		{
			SpawnAlive();
			State().money = 30;
			LogCapture log;
			Player().TakeMoney(50);
			EXPECT_EQ(State().money, 0);
			EXPECT_EQ(log.CountContaining("Took more money than player had"), 1u);
			// The counter gets the amount asked for, 50, not the 30 that were there.
			EXPECT_EQ(Status().moneyPending, -50);
			EXPECT_EQ(inventoryEvents, 1);
			// Nothing at all for nothing taken.
			Player().TakeMoney(0);
			EXPECT_EQ(inventoryEvents, 1);
		}

		TEST_F(PlayerMoneyTest, MoneyFlagsChooseCounterSoundAndWorldText)
		{
			SpawnAlive();
			struct Case
			{
				int32_t amount;
				int32_t flags;
				int32_t counted;
				bool silent;
				std::size_t texts;
				int events;
			};
			// The flags work as bits. 1 puts the amount on the money counter, silently unless 2 is
			// set as well; 4 spawns a world text. The total, the event and the quest refresh do
			// not depend on them, as the case with flags 0 shows. An amount of 0 does nothing even
			// with all three bits set.
			const Case cases[] = {
				{0, 7, 0, false, 0, 0},
				{5, 0, 0, false, 0, 1},
				{5, 1, 5, true, 0, 1},
				{5, 3, 5, false, 0, 1},
				{5, 4, 0, false, 1, 1},
			};
			for (const Case& c : cases)
			{
				// One player serves all the cases, so each value a grant can touch is set back
				// first.
				State().money = 10;
				State().lifetimeMoney = 10;
				Status().moneyPending = 0;
				Status().moneySilent = false;
				level.birth->spawns.clear();
				inventoryEvents = 0;
				level.fakes.quest->moneyRefreshes.clear();
				Player().AddMoney(c.amount, c.flags);
				SCOPED_TRACE(c.flags);
				EXPECT_EQ(State().money, 10 + c.amount);
				EXPECT_EQ(State().lifetimeMoney, 10 + c.amount);
				EXPECT_EQ(Status().moneyPending, c.counted);
				EXPECT_EQ(Status().moneySilent, c.silent);
				EXPECT_EQ(WorldTexts(), c.texts);
				EXPECT_EQ(inventoryEvents, c.events);
				EXPECT_EQ(level.fakes.quest->moneyRefreshes.size(), std::size_t(c.events));
			}
		}

		TEST_F(PlayerMoneyTest, DeadPlayerGainsNothing)
		{
			SpawnAlive();
			Kill();
			// Flag 1 and the immediate grant below would both show an effect on a living player.
			Player().AddMoney(10, 1);
			Player().AddCogs(2, false);
			Player().AddExperience(50, true);
			EXPECT_EQ(State().money, 0);
			EXPECT_EQ(State().cogs, 0);
			EXPECT_EQ(State().experience, 0);
			EXPECT_EQ(State().pendingExperience, 0);
			EXPECT_EQ(inventoryEvents, 0);
		}

		TEST_F(PlayerMoneyTest, ImmediateGrantWithinTheLevelIsClaimedAtOnce)
		{
			SpawnAlive();
			Player().AddExperience(40, true);
			EXPECT_EQ(State().experience, 40);
			EXPECT_EQ(State().pendingExperience, 0);
			EXPECT_EQ(WorldTexts(), 1u);
			// Crossing the level at 100 goes through the meter.
			Player().AddExperience(70, true);
			// 40 + 70 would reach 110, past the boundary at 100. The grant is not split: the whole
			// 70 waits, and the claimed amount stays at 40.
			EXPECT_EQ(State().experience, 40);
			EXPECT_EQ(State().pendingExperience, 70);
			EXPECT_EQ(Player().experienceTextAmount, 70);
		}

		TEST_F(PlayerMoneyTest, ClaimCountsAtItsSpeedAndLandsOnEveryLevelBoundary)
		{
			// With the delays at zero, the updates below spend their time on claiming. The claim
			// time of 2 s turns the 1000 points into a speed of 500 a second.
			level.constants.experienceMeter.claimTime = 2.0f;
			level.constants.experienceMeter.startupDelay = 0.0f;
			level.constants.experienceMeter.barFullDelay = 0.0f;
			level.constants.levelUpBannerDelay = 0.0f;
			SpawnAlive();
			Player().AddExperience(1000, false);
			EXPECT_FLOAT_EQ(Player().experienceClaimSpeed, 500.0f);
			// Starting, then claiming: 0.1 s moves 50.
			Player().UpdateExperienceMeter(0.1f);
			// The first update only moves the meter on to claiming; the experience does not change
			// before the second.
			EXPECT_EQ(Player().experienceMeterState, 2);
			Player().UpdateExperienceMeter(0.1f);
			EXPECT_EQ(State().experience, 50);

			// A long step stops at the boundary of level 2 and levels up there.
			Component().health->health = 1.0f;
			Player().UpdateExperienceMeter(1.0f);
			// At 500 a second this step could have gone from 50 to 550, but it ends at 100, and
			// the rest stays pending.
			EXPECT_EQ(State().experience, 100);
			EXPECT_EQ(State().pendingExperience, 900);
			EXPECT_EQ(Player().experienceMeterState, 3);
			// Reaching a level also heals, from the 1 set above to the full 5.
			EXPECT_FLOAT_EQ(Health(), 5.0f);
			// The configured delay is 0, yet a small positive value is stored, so a waiting banner
			// differs from none.
			EXPECT_FLOAT_EQ(Player().levelUpBannerDelay, 0.001f);
			EXPECT_TRUE(Status().GetXPBar().full);
			EXPECT_EQ(std::count_if(level.birth->spawns.begin(), level.birth->spawns.end(),
						  [](const auto& spawn) { return spawn.type == "pe_levelup"; }),
				1);

			// Each later boundary is met exactly as well.
			std::vector<int32_t> levelUps;
			for (int i = 0; i < 200 && State().pendingExperience > 0; ++i)
			{
				// Each level-up sets the banner delay anew, so it is cleared by hand before the
				// next step.
				Player().levelUpBannerDelay = 0.0f;
				const int32_t before = State().GetPlayerLevel();
				Player().UpdateExperienceMeter(1.0f);
				if (State().GetPlayerLevel() > before)
					levelUps.push_back(State().experience);
			}
			// Read after each step that raised the level. From 100 a full second would reach 600,
			// but the first entry is 300, so no boundary is skipped.
			EXPECT_EQ(levelUps, (std::vector<int32_t>{300, 600, 1000}));
			EXPECT_EQ(State().experience, 1000);
			EXPECT_TRUE(Unlocked("ach_max_level"));
		}

		TEST_F(PlayerMoneyTest, ExperienceAtTheTopIsDropped)
		{
			SpawnAlive();
			// 1000 is the last boundary, so there is no further level to claim towards.
			State().experience = 1000;
			Player().AddExperience(50, false);
			EXPECT_EQ(State().pendingExperience, 0);
			// What was pending before the top was reached goes as well.
			State().pendingExperience = 30;
			Player().UpdateExperienceMeter(0.1f);
			EXPECT_EQ(State().pendingExperience, 0);
			EXPECT_EQ(State().experience, 1000);
		}

		TEST_F(PlayerMoneyTest, DiscardPaysMoneyAndWholeHealthUnits)
		{
			SpawnAlive();
			Own("backpack.discard_give_money");
			Own("backpack.discard_give_health");
			HealthComponentDefinition health;
			health.quantifier = 25.0f;
			// The component refers to the local definition, so the loop can change the unit
			// without setting the pointer again.
			Component().health->definition = &health;
			struct Case
			{
				const char* resource;
				int32_t count;
				float quantifier;
				int32_t money;
				float health;
			};
			// Health is rounded up to whole units, and a unit of zero or less turns the rounding
			// off. The money equals half the value of the stack, rounded down: 3 gems at 4 are
			// worth 12 and give 6, 3 ore at 3 are worth 9 and give 4.
			const Case cases[] = {
				// 3 gems at 10 each is 30, paid as two units of 25.
				{"pe_gem", 3, 25.0f, 6, 50.0f},
				{"pe_ore", 3, 25.0f, 4, 25.0f},
				// Without a unit the health is paid as it comes.
				{"pe_gem", 3, 0.0f, 6, 30.0f},
				{"pe_gem", 3, -5.0f, 6, 30.0f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::string(c.resource) + " " + std::to_string(c.quantifier));
				health.quantifier = c.quantifier;
				Carry(1, c.resource, c.count);
				const PlayerSimulator::DiscardRewards rewards = Player().GetDiscardRewards(1);
				EXPECT_EQ(rewards.money, c.money);
				EXPECT_FLOAT_EQ(rewards.health, c.health);
			}
		}

		TEST_F(PlayerMoneyTest, DiscardEmptiesTheStackWithItsSound)
		{
			SpawnAlive();
			Own("backpack.discard_give_money");
			Carry(0, "pe_gem", 3);
			Carry(2, "pe_ore", 2);
			Player().DiscardResourceStack(0);
			Player().DiscardResourceStack(2);
			// Gems have a discard sound of their own, other resources share one.
			EXPECT_EQ(Sounds(), (std::vector<std::string>{"player_discard_gem", "player_discard_resource"}));
			EXPECT_EQ(State().money, 6 + 3);
			EXPECT_EQ(State().resourceInventory.slots[0].count, 0);
			EXPECT_TRUE(State().resourceInventory.slots[0].name.empty());
			// Two events for each discarded stack, as both the money and the inventory change.
			EXPECT_EQ(inventoryEvents, 4);
		}

		TEST_F(PlayerMoneyTest, DiscardOfNothingGivesAndFiresNothing)
		{
			SpawnAlive();
			Own("backpack.discard_give_money");
			Carry(1, "pe_gem", 3);
			// Slot 0 is empty, -1 cannot be an index, and 4 and 1000 name no carried stack. The
			// gems in slot 1 have to survive all four attempts.
			for (const int32_t stack : {0, -1, 4, 1000})
			{
				SCOPED_TRACE(stack);
				EXPECT_EQ(Player().GetDiscardRewards(stack).money, 0);
				Player().DiscardResourceStack(stack);
			}
			EXPECT_EQ(inventoryEvents, 0);
			EXPECT_EQ(State().money, 0);
			EXPECT_TRUE(Sounds().empty());
			EXPECT_EQ(State().resourceInventory.slots[1].count, 3);
		}

		TEST_F(PlayerMoneyTest, CarriedResourcesAreValued)
		{
			// No player is spawned here: the values come from the carried stacks alone.
			Carry(0, "pe_gem", 3);
			Carry(1, "pe_ore", 5);
			// Gems are worth 4 and ore 3 each, so 3 and 5 of them give 12 and 15. For experience
			// it is 2 and 1 each.
			EXPECT_EQ(Player().GetResourceValue(), 12 + 15);
			EXPECT_EQ(Player().GetGemstoneValue(), 12);
			EXPECT_EQ(Player().GetResourceExperienceValue(), 6 + 5);
		}
	}
}
