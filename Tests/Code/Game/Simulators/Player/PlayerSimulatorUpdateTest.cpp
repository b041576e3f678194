/*
 * Runs the player simulation in fixed time steps and checks what a step leaves in tank, diesel,
 * health, timers, status icons, banners and achievements. The tests spawn a character through the
 * fixture, write tuning values and state directly, call Update with a chosen step, and read the
 * same state back. Steps of zero length are used where a timer must be read exactly as it was set.
 * The portal test builds its own simulator collection, and the diesel rest test asks the simulator
 * without stepping it.
 */
#include "PlayerEconomyFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace vek::test
{
	namespace
	{
		// The real player simulation whose town portal is ready whenever the
		// upgrade is owned.
		class PortalReadyPlayerSimulator : public PlayerSimulator
		{
		public:
			using PlayerSimulator::PlayerSimulator;
			// The argument is ignored, so the portal test can vary the wait timer alone.
			bool CanUseTownPortal(bool) const override { return true; }
		};

		class PlayerUpdateTest : public PlayerEconomyTest
		{
		protected:
			// The player with a digging tool and the steam pack, its tank at 10
			// of 50 and its diesel at half, standing on the floor.
			Character SpawnEquipped()
			{
				Own("jackhammer");
				Own("steampack");
				Character c = SpawnAlive();
				Tuning().steamPackRefreshRate = 1.0f;
				Tuning().steamPackFadeoutTime = 1.0f;
				level.constants.waterRefillPS = 60.0f;
				// Both levels start between empty and full, so a single step is able to show a
				// rise.
				State().water = 10.0f;
				State().steam = 0.5f;
				return c;
			}
		};

		TEST_F(PlayerUpdateTest, DeadPlayerNeitherRefillsNorCondensesNorRecharges)
		{
			Own("watertank");
			Own("watertank.water_condenser");
			// The living run shows that this setup does refill and recharge, which gives the
			// unchanged values of the dead run their meaning.
			for (const bool dead : {false, true})
			{
				SCOPED_TRACE(dead);
				Character c = SpawnEquipped();
				StandIn("pe_spring");
				if (dead)
					Kill();
				Update(0.1f);
				EXPECT_EQ(State().water > 10.0f, !dead);
				EXPECT_EQ(State().steam > 0.5f, !dead);
				// The next pass spawns another character in the same level, so this one is stopped
				// first.
				c.player->movementDisabled = true;
			}
		}

		TEST_F(PlayerUpdateTest, SafeZoneHealsHalfAUnitPerIntervalUpToTheMaximum)
		{
			level.levelDefinition.isSafeZone = true;
			level.constants.safeZoneHealthRefillInterval = 0.25f;
			SpawnAlive();
			Component().health->health = 4.0f;
			std::vector<float> healths;
			for (int i = 0; i < 9; ++i)
			{
				// Steps of 0.1 s first pass the 0.25 s interval at 0.3 s, so the heals land on the
				// third and sixth steps. Another would be due by the ninth, but health stays at
				// the maximum of 5.
				Update(0.1f);
				healths.push_back(Health());
			}
			EXPECT_EQ(healths, (std::vector<float>{4.0f, 4.0f, 4.5f, 4.5f, 4.5f, 5.0f, 5.0f, 5.0f, 5.0f}));
		}

		TEST_F(PlayerUpdateTest, LavaExposureRunsOnAfterLeavingAndRecoversLater)
		{
			Own("armor.resistliquids");
			SpawnAlive();
			StandIn("lava");
			for (int i = 0; i < 5; ++i)
				Update(0.1f);
			EXPECT_NEAR(Component().lavaExposureTime, 0.5f, 1e-4f);
			LeaveLiquid();
			struct Mark
			{
				// Counted on from the previous mark, not from leaving the lava.
				int steps;
				float exposure;
			};
			// The allowance is 2 s, the recovery 3 s.
			const Mark marks[] = {{10, 1.5f}, {10, 2.0f}, {8, 2.0f}, {3, 0.0f}};
			// Since leaving, the marks lie at 10, 20, 28 and 31 steps. Exposure runs from 0.5 to
			// 1.5, stops at 2.0, and drops to zero once 3 s have passed, between 2.8 s and 3.1 s.
			// Recovery is thus timed from leaving, not from the moment the allowance is used up.
			for (const Mark& mark : marks)
			{
				for (int i = 0; i < mark.steps; ++i)
					Update(0.1f);
				// The tolerance is just over one step, so rounding may shift a change by one
				// Update.
				EXPECT_NEAR(Component().lavaExposureTime, mark.exposure, 0.11f);
			}
			EXPECT_EQ(Component().lavaRecoveryTime, 0.0f);
		}

		TEST_F(PlayerUpdateTest, ResistLiquidIconMovesAtMostFourPerSecond)
		{
			Own("armor.resistliquids");
			SpawnAlive();
			// The whole 2 s allowance is used up, so the icon heads for zero.
			Component().lavaExposureTime = 2.0f;
			StandIn("lava");
			Update(0.1f);
			const auto charge = [&] { return Status().GetAbilityBar().icons["ability_armor_resist_liquid"].charge; };
			// One step may move the icon by 4 * 0.1 = 0.4, so it goes from 1.0 to 0.6, then 0.2,
			// and the third step stops at zero.
			EXPECT_NEAR(charge(), 0.6f, 1e-5f);
			Update(0.1f);
			Update(0.1f);
			EXPECT_NEAR(charge(), 0.0f, 1e-5f);
		}

		TEST_F(PlayerUpdateTest, TownPortalIconFillsInTheLastQuarterOfTheCharge)
		{
			// Has to be set before the collection is rebuilt, so that the new one can take its
			// player simulator from here.
			level.fakes.overrides.player = [](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<PlayerSimulator> {
				return std::make_unique<PortalReadyPlayerSimulator>(c, w);
			};
			// Without this reset the new collection would be built while the old one still existed
			// on the same world.
			level.collection.reset();
			level.collection = std::make_unique<SimulatorCollection>(*level.world);
			level.constants.townPortalCooldownReset = 8.0f;
			Own("backpack.town_portal");
			SpawnAlive();
			struct Case
			{
				float chargeTime;
				float charge;
			};
			// A quarter of 8 s is 2 s, so the charge is 1 - time / 2, held at zero above that: 1 s
			// left gives 0.5 and 0.5 s left gives 0.75.
			const Case cases[] = {{8.0f, 0.0f}, {2.0f, 0.0f}, {1.0f, 0.5f}, {0.5f, 0.75f}, {0.0f, 1.0f}};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.chargeTime);
				Component().portalWaitTimer = c.chargeTime;
				Update(0.0f);
				EXPECT_FLOAT_EQ(Status().GetAbilityBar().icons["ability_backpack_town_portal"].charge, c.charge);
			}
			// Not owned: the charge starts over.
			Lose("backpack.town_portal");
			// The last case left the timer at 0. The step puts it back to the full 8 s and takes
			// nothing off.
			Update(0.1f);
			EXPECT_FLOAT_EQ(Component().portalWaitTimer, 8.0f);
		}

		TEST_F(PlayerUpdateTest, LevelUpBannersShowTheRoundedBonus)
		{
			SpawnAlive();
			struct Case
			{
				int32_t experience;
				const char* bonus;
				bool levelUpBanner;
			};
			// 12.5 per level above the first.
			const Case cases[] = {{0, "0", false}, {150, "13", false}, {300, "25", true}};
			// At 150 experience one level of 12.5 is shown as 13, while at 300 two levels make an
			// even 25.
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.experience);
				Banners().keyedBanners.clear();
				State().experience = c.experience;
				// Shorter than the step, so the delay runs out within the next Update.
				Player().levelUpBannerDelay = 0.001f;
				Update(0.1f);
				// Stops the test here when nothing was shown, because the lines below read the
				// first element.
				ASSERT_FALSE(Banners().keyedBanners.empty());
				EXPECT_EQ(Banners().keyedBanners[0].definition, "banner_bonusup");
				EXPECT_EQ(Banners().keyedBanners[0].textKey, "banner_bonusup_text");
				EXPECT_EQ(Banners().keyedBanners[0].textArgument, c.bonus);
				EXPECT_EQ(Banners().keyedBanners.size(), c.levelUpBanner ? 2u : 1u);
				// Shown once per level-up.
				Update(0.1f);
				EXPECT_EQ(Banners().keyedBanners.size(), c.levelUpBanner ? 2u : 1u);
			}
		}

		TEST_F(PlayerUpdateTest, DieselBarFadesOnlyWhenFullAndIdle)
		{
			Character c = SpawnEquipped();
			AttributeBarUI& bar = Status().GetDieselBar();
			bar.baseAlpha = 0.8f;
			State().steam = 1.0f;
			Update(0.25f);
			Update(0.25f);
			// Half of the 1 s fade has passed, so half of the base alpha of 0.8 is left.
			EXPECT_FLOAT_EQ(bar.alpha, 0.4f);
			// The value is the missing share of diesel: 0 when full, 0.1 at a level of 0.9.
			EXPECT_FLOAT_EQ(bar.value, 0.0f);
			// Flying or short of diesel shows the bar whole at once.
			c.player->steampackActive = true;
			Update(0.25f);
			EXPECT_FLOAT_EQ(bar.alpha, 0.8f);
			c.player->steampackActive = false;
			State().steam = 0.9f;
			// Keeps the level at 0.9 during the step, as the player on the floor could otherwise
			// recharge.
			Tuning().steamPackRefreshRate = 0.0f;
			Update(0.25f);
			EXPECT_FLOAT_EQ(bar.alpha, 0.8f);
			EXPECT_NEAR(bar.value, 0.1f, 1e-6f);
			// And the fade goes on from where it was.
			State().steam = 1.0f;
			Update(0.25f);
			// 0.75 s of the fade are now over, leaving 0.8 * 0.25. A fade begun afresh would give
			// 0.6.
			EXPECT_FLOAT_EQ(bar.alpha, 0.2f);
			EXPECT_TRUE(bar.visible);
			// The debug setting keeps the bar hidden.
			PlayerSimulator::debugSwitches.hideDieselBar = 1;
			Update(0.25f);
			// The switch is static and outlives this test, so it must be put back.
			PlayerSimulator::debugSwitches.hideDieselBar = 0;
			EXPECT_FALSE(bar.visible);
		}

		TEST_F(PlayerUpdateTest, HealthWarningPicksTheFirstEntryAtOrAboveTheHealth)
		{
			SpawnAlive();
			level.constants.healthWarnings = {{2.0f, InternString("pe_low"), 0.5f}, {4.0f, InternString(""), 1.5f}};
			struct Case
			{
				float health;
				const char* sound;
				float timer;
			};
			// At 1.5 both entries fit and the first wins, so the order of the list matters. A null
			// sound expects no audio request, yet at 3.0 the timer still starts.
			const Case cases[] = {{1.5f, "pe_low", 0.5f}, {2.0f, "pe_low", 0.5f}, {3.0f, nullptr, 1.5f}, {4.5f, nullptr, -1.0f}};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.health);
				level.world->levelState.audioRequests.clear();
				Component().health->health = c.health;
				// An expired timer lets each case choose its warning anew. Above all thresholds it
				// stays at -1.
				Player().healthWarningTimer = -1.0f;
				Update(0.0f);
				EXPECT_FLOAT_EQ(Player().healthWarningTimer, c.timer);
				EXPECT_EQ(Sounds(), c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{});
			}
		}

		TEST_F(PlayerUpdateTest, BeingCarriedCountsTowardsTheLazyAchievement)
		{
			level.constants.achievements.lazyPersonDistance = 100.0f;
			Character c = SpawnAlive();
			for (int i = 0; i < 2; ++i)
			{
				// Checked before the move, so the second pass proves that 60 units are not enough.
				EXPECT_FALSE(Unlocked("ach_lazy_person"));
				// Moving towards negative x still adds to the distance.
				c.entity->position.x -= 60.0f;
				Update(0.1f);
			}
			EXPECT_NEAR(Player().lazyDistance, 120.0f, 0.01f);
			EXPECT_TRUE(Unlocked("ach_lazy_person"));
		}

		TEST_F(PlayerUpdateTest, HoldTimeGrowsAndBounceIsClearedEachStep)
		{
			Character c = SpawnAlive();
			c.player->bounced = true;
			c.player->steampackHoldTime = 0.5f;
			Update(0.1f);
			EXPECT_FALSE(c.player->bounced);
			EXPECT_FLOAT_EQ(c.player->steampackHoldTime, 0.6f);
		}

		TEST_F(PlayerUpdateTest, SlayerBurnsOnlyWithDieselAndKeepsItsTimeAfterwards)
		{
			Own("steampack");
			Own("steampack.slayer");
			Character c = SpawnAlive();
			Tuning().slayerActiveTime = 0.5f;
			// The fades are rates per second, not durations: 0.1 s adds 0.2 to the glow here, and
			// fading out takes 0.1 off.
			Tuning().slayerFadeIn = 2.0f;
			Tuning().slayerFadeOut = 1.0f;
			c.player->steampackActive = true;
			State().steam = 0.0f;
			EXPECT_FALSE(Player().IsSlayerActive());
			State().steam = 0.5f;
			EXPECT_TRUE(Player().IsSlayerActive());
			Update(0.1f);
			// While burning, the timer is held at the full active time. It counts down only after
			// the steam pack stops.
			EXPECT_FLOAT_EQ(c.player->slayerTimer, 0.5f);
			EXPECT_NEAR(Player().slayerGlow, 0.2f, 1e-6f);
			c.player->steampackActive = false;
			Update(0.1f);
			EXPECT_NEAR(c.player->slayerTimer, 0.4f, 1e-6f);
			EXPECT_NEAR(Player().slayerGlow, 0.1f, 1e-6f);
		}

		TEST_F(PlayerUpdateTest, DieselRechargesOnlyAtRest)
		{
			Character c = SpawnAlive();
			struct Case
			{
				const char* what;
				bool onGround;
				bool bounced;
				int32_t wallSide;
				bool rests;
			};
			const Case cases[] = {
				{"in the air", false, false, 0, false},
				{"on the ground", true, false, 0, true},
				{"bounced", false, true, 0, true},
				{"on a wall", false, false, -1, true},
			};
			// Each case sets all three fields and no Update runs, since a step would clear the
			// bounce.
			for (const Case& r : cases)
			{
				SCOPED_TRACE(r.what);
				c.movement->onGround = r.onGround;
				c.player->bounced = r.bounced;
				c.player->wallSide = r.wallSide;
				EXPECT_EQ(Player().CanRechargeDiesel(), r.rests);
			}
		}
	}
}
