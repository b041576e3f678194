/*
 * Drives weapons from the press that starts them through windup, hit, cooldown, charge and
 * interruption, and checks the timers, the combo index and the hits that come out. A test arms an
 * entity, presses with Start, which has to be repeated to hold a weapon, and moves time on with
 * Update. An Update advances the clock by 0.125 s, so the loop counts are durations: four updates
 * are 0.5 s. Hits are counted in the records of the fakes, which grow during a test, so loops over
 * several cases compare with the size noted before. Info gives the live state of a weapon, and a
 * reference to it is read again after later updates.
 */
#include "Code/Game/Simulators/Combat/AttackSimulatorFixture.h"

#include "Game/Core/GameEvents.h"
#include "Game/Definitions/Constants.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace vek::test
{
	namespace
	{
		TEST_F(AttackSimulatorTest, ACooldownListChainsItsHitsAndWrapsAfterTheLast)
		{
			// Windup 0.5, no active time: each hit acts once, at the windup.
			const Entity& fighter = level.Spawn(Armed({{"swing", Weapon("projectile", [](WeaponDefinition& w) {
				w.projectile = InternString("as_bolt");
				w.windup = 0.5f;
				// Entry i is the wait after hit i. Starting loads entry 0 and moves the index to
				// 1, so comboIndex names the entry that the next hit will load, not the hit in
				// progress.
				w.cooldown = {0.25f, 0.25f, 1.0f};
				w.windupAnimation = InternString("wind");
			})}}),
				{600.0f, 600.0f});
			// One entry per shot, so its size is the number of hits so far.
			const auto& areas = level.fakes.projectile->fired;

			ASSERT_TRUE(Start(fighter, "swing"));
			AttackComponent::WeaponInfo& swing = *Info(fighter, "swing");
			EXPECT_FLOAT_EQ(swing.cooldown, 0.25f);
			EXPECT_EQ(swing.comboIndex, 1);

			// The state expected after a further number of updates; the rows run on from each
			// other and can't be reordered.
			struct Expect
			{
				int32_t updates;
				std::size_t hits;
				bool active;
				int32_t phase;
				int32_t comboIndex;
				float cooldown;
			} steps[] = {
				{3, 0, true, 0, 1, 0.25f},  // winding up: the cooldown waits
				{1, 1, true, 2, 1, 0.125f}, // acted; waits for the next hit
				{1, 2, true, 2, 2, 0.25f},  // chained at once: elapsed = windup
				{1, 2, true, 2, 2, 0.125f},
				{1, 3, false, 1, 0, 1.0f}, // the third hit wraps the index and ends
				{2, 3, false, 1, 0, 0.75f},
			};
			for (const Expect& step : steps)
			{
				for (int32_t i = 0; i < step.updates; ++i)
					Update();
				EXPECT_EQ(areas.size(), step.hits);
				EXPECT_EQ(swing.active, step.active);
				EXPECT_EQ(swing.phase, step.phase);
				EXPECT_EQ(swing.comboIndex, step.comboIndex);
				EXPECT_FLOAT_EQ(swing.cooldown, step.cooldown);
			}
			// A chained hit sets elapsed to the windup, and the time stays there once the weapon
			// has ended.
			EXPECT_FLOAT_EQ(swing.elapsed, 0.5f);
			// Chained hits skip the Start phase and its windup animation.
			EXPECT_EQ(AnimationInputs("wind"), 1u);
		}

		TEST_F(AttackSimulatorTest, AnEmptyCooldownListCountsAsOneOfZero)
		{
			// With no entries the index has nowhere to go and stays 0, and the missing cooldown is
			// taken as 0 s. The active time of 0.25 s is over within the three updates (0.375 s),
			// so the weapon can start again at once.
			const Entity& fighter = level.Spawn(Armed({{"jab", Weapon("touch", [](WeaponDefinition& w) {
				w.cooldown.clear();
				w.activeTime = 0.25f;
			})}}),
				{600.0f, 600.0f});
			ASSERT_TRUE(Start(fighter, "jab"));
			EXPECT_EQ(Info(fighter, "jab")->comboIndex, 0);
			for (int32_t i = 0; i < 3; ++i)
				Update();
			EXPECT_FALSE(Info(fighter, "jab")->active);
			EXPECT_TRUE(Start(fighter, "jab"));
		}

		TEST_F(AttackSimulatorTest, PressingDuringTheCooldownKeepsTheHoldAnimationOn)
		{
			const Entity& fighter = level.Spawn(
				Armed({{"drill", Weapon("touch", [](WeaponDefinition& w) { w.attackHoldAnimation = InternString("hold"); })}}),
				{600.0f, 600.0f});
			ASSERT_TRUE(Start(fighter, "drill"));
			Update();
			AttackComponent::WeaponInfo& drill = *Info(fighter, "drill");
			ASSERT_FALSE(drill.active);
			ASSERT_GT(drill.cooldown, 0.0f);

			// The press is refused while the cooldown runs, yet it is still noted as held. The
			// next update reads that mark to keep the hold animation's flag on, so an early return
			// in Start must not skip it.
			EXPECT_FALSE(Start(fighter, "drill"));
			EXPECT_TRUE(drill.held);
			Update();
			EXPECT_TRUE(drill.updateFlag);
		}

		TEST_F(AttackSimulatorTest, AChargeWeaponActsAtItsMaximumOrOnRelease)
		{
			// The charge fills in four updates (0.5 / 0.125). Six held updates therefore pass the
			// maximum and act without a release, while three reach 0.375 s and do nothing.
			const auto bow = [](WeaponDefinition& w) {
				w.chargeMax = 0.5f;
				w.chargeAutoAttack = true;
			};
			struct Case
			{
				const char* what;
				int32_t heldUpdates;
				int32_t releasedUpdates;
				std::size_t hits;
			} cases[] = {
				{"held past the maximum", 6, 0, 1},
				{"released early", 2, 2, 1},
				{"never released, never full", 3, 0, 0},
			};
			for (const Case& c : cases)
			{
				const Entity& archer = level.Spawn(Armed({{"bow", Weapon("touch", bow)}}), {600.0f, 600.0f});
				const std::size_t before = level.health->areas.size();
				ASSERT_TRUE(Start(archer, "bow")) << c.what;
				for (int32_t i = 0; i < c.heldUpdates; ++i)
				{
					Update();
					// Pressing again after each update is what keeps the charge going; the first
					// update without a press before it counts as the release.
					Start(archer, "bow");
				}
				for (int32_t i = 0; i < c.releasedUpdates; ++i)
					Update();
				EXPECT_EQ(level.health->areas.size() - before, c.hits) << c.what;
				level.Remove(archer.id, 1);
			}
		}

		TEST_F(AttackSimulatorTest, ReleasingAChargeCancelWeaponStartsTheOtherWithTheChargeAdded)
		{
			// The second windup is shorter than the charge, which tests the cap: 0.25 s of charge
			// may put the other weapon at 0.1 s at most, the end of its windup.
			for (const float windup : {1.0f, 0.1f})
			{
				const Entity& archer = level.Spawn(Armed({{"bow", Weapon("touch",
															   [](WeaponDefinition& w) {
																   w.chargeMax = 1.0f;
																   // The other weapon is found by name among the
																   // entity's own weapons, so both have to be in the
																   // list.
																   w.chargeCancelWeapon = InternString("quick");
															   })},
					{"quick", Weapon("touch", [&](WeaponDefinition& w) { w.windup = windup; })}}),
					{600.0f, 600.0f});
				ASSERT_TRUE(Start(archer, "bow"));
				Update();
				Start(archer, "bow");
				// This update still follows a press and brings the charge to 0.25 s. The one after
				// it has no press, so it releases the bow and starts the other weapon.
				Update();
				Update();

				const AttackComponent::WeaponInfo* quick = Info(archer, "quick");
				ASSERT_NE(quick, nullptr);
				// Charged 0.25 s, at most the windup.
				EXPECT_FLOAT_EQ(quick->elapsed, std::min(0.25f, windup));
				EXPECT_FALSE(Info(archer, "bow")->active);
				level.Remove(archer.id, 1);
			}
		}

		TEST_F(AttackSimulatorTest, TouchWeaponsRestartAndAurasStartWithTheirComponent)
		{
			// Neither weapon is ever pressed. The aura is already active when the spawn returns,
			// while the touch weapon waits for the first update.
			const Entity& spiky = level.Spawn(Armed({{"touch", Weapon("touch", [](WeaponDefinition& w) {
				w.cooldown = {0.25f};
			})},
				{"glow", Weapon("aura", [](WeaponDefinition& w) { w.activeTime = 10.0f; })}}),
				{600.0f, 600.0f});
			ASSERT_NE(Info(spiky, "glow"), nullptr);
			EXPECT_TRUE(Info(spiky, "glow")->active);

			Update();
			ASSERT_NE(Info(spiky, "touch"), nullptr);
			EXPECT_TRUE(Info(spiky, "touch")->isTouch);
			const std::size_t first = level.health->areas.size();
			// The active aura adds no area here, so the count is that of the touch weapon alone.
			// It hits in updates 1, 3 and 5, two updates being one cooldown of 0.25 s.
			EXPECT_EQ(first, 1u);
			for (int32_t i = 0; i < 4; ++i)
				Update();
			// Every 0.25 s once the cooldown has run out.
			EXPECT_EQ(level.health->areas.size(), 3u);
		}

		TEST_F(AttackSimulatorTest, ADyingEntityFiresItsOnDeathWeapon)
		{
			// Removal with cause 2 fires the weapon and removal with cause 1 does not, which is
			// why the other tests can clear their entities away with cause 1 without adding hits.
			for (const int32_t cause : {1, 2})
			{
				const Entity& bomb = level.Spawn(Armed({{"on_death", Weapon("touch")}}), {600.0f, 600.0f});
				const std::size_t before = level.health->areas.size();
				level.Remove(bomb.id, cause);
				EXPECT_EQ(level.health->areas.size() - before, cause == 2 ? 1u : 0u) << cause;
			}
		}

		TEST_F(AttackSimulatorTest, ChangedUpgradesResolveThePlayersWeaponsAgain)
		{
			const Entity& player = level.Spawn(Armed({{"pickaxe", Weapon("touch")}}), {600.0f, 600.0f});
			const Entity& other = level.Spawn(Armed({{"pickaxe", Weapon("touch")}}), {900.0f, 600.0f});
			level.Level().playerId = player.id;
			ASSERT_TRUE(Start(player, "pickaxe"));
			ASSERT_TRUE(Start(other, "pickaxe"));

			// The event drops the resolved definition of the player's weapons and leaves it null
			// until the next update looks it up again. Code that runs in between has to expect a
			// null weapon. Other entities keep theirs.
			GameEvents::UpgradesChangedEvent.Fire();

			EXPECT_EQ(Info(player, "pickaxe")->weapon, nullptr);
			EXPECT_NE(Info(other, "pickaxe")->weapon, nullptr);
			Update();
			EXPECT_NE(Info(player, "pickaxe")->weapon, nullptr);
		}

		TEST_F(AttackSimulatorTest, WaterIsTheGateOfThePlayerOnly)
		{
			const auto thirsty = [](WeaponDefinition& w) { w.waterCostPerUse = 1.0f; };
			const Entity& player = level.Spawn(Armed({{"hose", Weapon("touch", thirsty)}}), {600.0f, 600.0f});
			const Entity& enemy = level.Spawn(Armed({{"hose", Weapon("touch", thirsty)}}), {900.0f, 600.0f});
			level.Level().playerId = player.id;
			level.world->persistent->water = 0.5f;

			// With 0.5 water against a cost of 1 the player's press fails, but it still leaves a
			// cooldown of 0.5 s behind. That is why the cooldown is set to zero by hand before the
			// second try below.
			EXPECT_FALSE(Start(player, "hose"));
			EXPECT_FLOAT_EQ(Info(player, "hose")->cooldown, 0.5f);
			EXPECT_TRUE(level.health->areas.empty());

			// The enemy attacks in spite of the cost and the water stays at 0.5; the use is merely
			// logged.
			EXPECT_TRUE(Start(enemy, "hose"));
			EXPECT_EQ(level.health->areas.size(), 1u);
			EXPECT_FLOAT_EQ(level.world->persistent->water, 0.5f);
			EXPECT_TRUE(Logged("Non-player used weapon=hose that costs water"));

			level.world->persistent->water = 3.0f;
			Info(player, "hose")->cooldown = 0.0f;
			EXPECT_TRUE(Start(player, "hose"));
			EXPECT_FLOAT_EQ(level.world->persistent->water, 2.0f);
		}

		TEST_F(AttackSimulatorTest, WeaponsThatCannotStart)
		{
			struct Case
			{
				const char* what;
				WeaponDefinition weapon;
				// Null where the refusal is silent.
				const char* warning;
			} cases[] = {
				{"unknown type", Weapon("wobble"), "Unknown weapon type: wobble"},
				{"direct without a target", Weapon("direct"), nullptr},
				{"hook on a non-player", Weapon("player_hook", [](WeaponDefinition& w) { w.projectile = InternString("as_hook"); }),
					"Using player hook attack with non-player entity."},
				{"dash on a non-player", Weapon("player_dash"), "Using player dash attack with non-player entity."},
			};
			for (Case& c : cases)
			{
				const Entity& fighter = level.Spawn(Armed({{"w", c.weapon}}), {600.0f, 600.0f});
				EXPECT_FALSE(Start(fighter, "w")) << c.what;
				// Unlike a lack of water, these refusals leave no cooldown, so the weapon can be
				// tried again at once. The weapon's state exists even though it never ran; an
				// entity without that weapon gives null instead.
				const AttackComponent::WeaponInfo* info = Info(fighter, "w");
				ASSERT_NE(info, nullptr) << c.what;
				EXPECT_FALSE(info->active) << c.what;
				EXPECT_FLOAT_EQ(info->cooldown, 0.0f) << c.what;
				if (c.warning)
				{
					EXPECT_TRUE(Logged(c.warning)) << c.what;
				}
				level.Remove(fighter.id, 1);
			}
			const Entity& unarmed = level.Spawn(Armed({}), {600.0f, 600.0f});
			EXPECT_FALSE(Start(unarmed, "w"));
			EXPECT_EQ(Info(unarmed, "w"), nullptr);
		}

		TEST_F(AttackSimulatorTest, ARampWithAZeroCurveStaysPut)
		{
			// The Zero curve gives no progress in either direction, so the charge has to stay at
			// exactly 0, both while held and after the release. The other weapon shows that the
			// same presses do ramp: 4 updates of 0.125 s out of 1 s make 0.5.
			const Entity& gun = level.Spawn(Armed({{"spin", Weapon("touch", [](WeaponDefinition& w) {
				w.rampCooldown.inTime = 1.0f;
				w.rampCooldown.inMethod = MathTools::Zero;
				w.rampCooldown.outTime = 1.0f;
				w.rampCooldown.outMethod = MathTools::Zero;
			})},
				{"ramp", Weapon("touch", [](WeaponDefinition& w) {
					w.rampCooldown.inTime = 1.0f;
					w.rampCooldown.inMethod = MathTools::One;
				})}}),
				{600.0f, 600.0f});
			for (int32_t i = 0; i < 4; ++i)
			{
				Start(gun, "spin");
				Start(gun, "ramp");
				Update();
			}
			EXPECT_EQ(Info(gun, "spin")->charge, 0.0f);
			EXPECT_FLOAT_EQ(Info(gun, "ramp")->charge, 0.5f);
			Update();
			EXPECT_EQ(Info(gun, "spin")->charge, 0.0f);
		}

		TEST_F(AttackSimulatorTest, KillsCountOnlyOtherEntities)
		{
			Constants constants;
			constants.achievements.fallblockMinKillCount = 2;
			const Constants* before = Constants::Current;
			// The global now points at a local, so it has to be put back before the test returns.
			// An ASSERT that left early in between would leave it dangling, which is why the
			// checks here are EXPECTs.
			Constants::Current = &constants;
			const Entity& crusher = level.Spawn(Armed({}), {600.0f, 600.0f});
			const Entity& player = level.Spawn(Body(), {900.0f, 600.0f});
			level.Level().playerId = player.id;
			DamageRequest request;
			request.attacker = crusher.id;

			// Of the two kills reported for the crusher one is counted, which also keeps it below
			// the minimum of 2 set above.
			Attacks().CountKill(request, player.id);
			Attacks().CountKill(request, 77);
			EXPECT_EQ(AttackOf(crusher).killCount, 1);
			request.attacker = player.id;
			Attacks().CountKill(request, 78);
			Constants::Current = before;
		}

		TEST_F(AttackSimulatorTest, StopAttacksInterruptsEveryWeapon)
		{
			// Both windups last 1 s and no update runs, so the weapons are interrupted before they
			// have acted.
			const Entity& fighter = level.Spawn(Armed({{"a", Weapon("touch", [](WeaponDefinition& w) {
				w.windup = 1.0f;
				w.cooldown = {0.5f, 0.5f};
			})},
				{"b", Weapon("touch", [](WeaponDefinition& w) { w.windup = 1.0f; })}}),
				{600.0f, 600.0f});
			ASSERT_TRUE(Start(fighter, "a"));
			ASSERT_TRUE(Start(fighter, "b"));
			EXPECT_TRUE(AttackOf(fighter).IsAttacking());
			EXPECT_FALSE(AttackOf(fighter).CanStartWeapon(InternString("a")));

			Attacks().StopAttacks(fighter.id);

			EXPECT_FALSE(AttackOf(fighter).IsAttacking());
			// The index had moved to 1 at the start. The interruption resets the combo but not the
			// cooldown, so stopping an attack doesn't make the weapon ready sooner.
			EXPECT_EQ(Info(fighter, "a")->comboIndex, 0);
			// One input for each of the two weapons.
			EXPECT_EQ(AnimationInputs("attack_interrupt"), 2u);
			EXPECT_TRUE(AttackOf(fighter).IsWeaponCoolingDown(InternString("a")));
		}
	}
}
