/*
 * Drives the boss fight rules through a fixture that spawns a Sentinel or a Priest, puts its
 * script at a chosen phase by hand and then runs either a whole update or one simulator method. A
 * script is a list of phases, each with its own steps. A stepIndex of -1 means that the phase is
 * being fought, while 0 or more means that its closing steps are running, and the end of those
 * steps enters the next phase. Signals and damage are what move the index from -1 to 0. The
 * results are read from the boss's own state and from recorders for level calls, spawns, attacks,
 * opacity levels and movement requests.
 */
#include "Code/Game/Simulators/Combat/BossSimulatorFixture.h"

#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/UI/StatusUI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vek::test
{
	namespace
	{
		// ---- Steps ----

		TEST_F(BossSimulatorTest, AWaitEndsInTheFrameItRunsOutAndTheInstantStepsAfterItRunThen)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			BossScript& script = boss.script;
			script.phaseIndex = 0;
			BossScriptPhase& phase = script.phases[0];
			phase.steps.clear();
			// The second wait gives the list a place to stop. Without it the steps would run out
			// in the same call, the phase would change and the final index could not be checked.
			AppendStep(phase, BossStepType::Wait, 1.5f);
			AppendStep(phase, BossStepType::ScreenFlash, "bt_flash");
			AppendStep(phase, BossStepType::RaiseSignal, "bt_signal");
			AppendStep(phase, BossStepType::Wait, 1.0f);
			script.stepIndex = 0;

			const float dt = 1.0f / 60.0f;
			int32_t frames = 0;
			// The cap of 200 frames keeps the test from hanging if the wait does not end.
			while (script.stepIndex == 0 && frames < 200)
			{
				++frames;
				Bosses().RunSteps(boss.GetEntityId(), script, dt);
				// The wait counts down in the step's own first parameter, so running a script
				// changes its data. As long as time is left there, neither the index nor the flash
				// may move.
				const float left = *phase.steps[0].param1.value.GetIf<float>();
				if (left > 0.0f)
				{
					ASSERT_EQ(script.stepIndex, 0) << frames;
					ASSERT_FALSE(level.calls.Contains("flash bt_flash")) << frames;
				}
			}
			// 1.5 s at 60 updates a second, give or take the sum's rounding.
			EXPECT_THAT(frames, ::testing::AnyOf(90, 91));
			// The loop ends as soon as the index leaves 0, so an index of 3 shows that the flash
			// and the signal ran in the very call that ended the first wait.
			EXPECT_EQ(script.stepIndex, 3);
			EXPECT_TRUE(level.calls.Contains("flash bt_flash"));
			EXPECT_EQ(level.collection->GetScriptSimulator().signals.count(InternString("bt_signal")), 1u);
		}

		TEST_F(BossSimulatorTest, AStepKindOutsideTheTableHoldsTheList)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			BossScriptPhase& phase = boss.script.phases[0];
			phase.steps.clear();
			// A kind the simulator has no handling for does not count as finished, so the flash
			// behind it stays out of reach however often the boss updates.
			AppendStep(phase, static_cast<BossStepType>(15));
			AppendStep(phase, BossStepType::ScreenFlash, "bt_flash");
			boss.script.stepIndex = 0;
			for (int32_t i = 0; i < 3; ++i)
				Update();
			EXPECT_EQ(boss.script.stepIndex, 0);
			EXPECT_EQ(boss.script.phaseIndex, 0);
			EXPECT_FALSE(level.calls.Contains("flash bt_flash"));
		}

		TEST_F(BossSimulatorTest, APhaseWithoutStepsChangesAtOnceAndLogsTheNewIndex)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			// Phase 1 has no steps here. The signal sets the index to 0, which already lies at the
			// end of the empty list, so the next update enters phase 2 and puts the index back to
			// -1.
			boss.script.phaseIndex = 1;
			Signal("start_boss");
			EXPECT_EQ(boss.script.stepIndex, 0);
			Update();
			EXPECT_EQ(boss.script.phaseIndex, 2);
			EXPECT_EQ(boss.script.stepIndex, -1);
			EXPECT_TRUE(log.Contains("Boss enters phase 2"));
		}

		TEST_F(BossSimulatorTest, APhaseChangeWaitsWhileThePlayerIsDead)
		{
			BossPriestComponent& boss = SpawnPriest();
			Signal("start_boss");
			// With the player's health at 0 the change is held back, not lost: the index stays at
			// 0, and the first update after the health is restored completes it.
			Player().GetComponentIfPresent<HealthComponent>()->health = 0.0f;
			Update();
			EXPECT_EQ(boss.script.phaseIndex, 0);
			EXPECT_EQ(boss.script.stepIndex, 0);
			Player().GetComponentIfPresent<HealthComponent>()->health = 10.0f;
			Update();
			EXPECT_EQ(boss.script.phaseIndex, 1);
		}

		TEST_F(BossSimulatorTest, TheLastPhaseChangeFlashesAndRemovesTheBossAndItsShield)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			// The ids of the boss and its shield are copied first because the update removes both
			// entities, after which the reference to the boss must not be used.
			const EntityId id = boss.GetEntityId();
			boss.script.phaseIndex = 5;
			boss.fight.shieldEffectEntity = birth->SpawnEntity(InternString("effect_sentinel_boss_shield"),
				{0.0f, 0.0f}, {1.0f, 0.0f})->id;
			const EntityId shield = boss.fight.shieldEffectEntity;
			// The last argument tells whether the player dealt the damage. Here another source
			// does, which is enough to end the last phase.
			Damage(id, 16.0f, false);
			ASSERT_EQ(boss.script.stepIndex, 0);
			Update();
			EXPECT_TRUE(level.calls.Contains("flash sentinel_boss_destroy"));
			EXPECT_TRUE(Gone(id));
			EXPECT_TRUE(Gone(shield));
		}

		// ---- Damage ----

		TEST_F(BossSimulatorTest, DamageBeyondTheThresholdIsDroppedAndOnlyThePlayerEndsAPlayerPhase)
		{
			BossPriestComponent& boss = SpawnPriest();
			const EntityId id = boss.GetEntityId();
			boss.script.phaseIndex = 1;
			// Phase 1 ends at 10 points lost, so 20 of these 30 points are dropped. It does not
			// ask for the player, and its closing steps start.
			Damage(id, 30.0f, false);
			EXPECT_EQ(Lost(id), 10.0f);
			EXPECT_EQ(boss.script.stepIndex, 0);

			boss.script.phaseIndex = 2;
			boss.script.stepIndex = -1;
			// Phase 2 ends at 16 points and only by the player's hand. Damage from elsewhere stops
			// a quarter point short: 10 lost plus 20 gives 15.75, not 16, and the phase goes on.
			Damage(id, 20.0f, false);
			EXPECT_EQ(Lost(id), 15.75f);
			EXPECT_EQ(boss.script.stepIndex, -1);
			// The player's hit closes the remaining gap of 0.25, and the rest of the 16.5 points
			// is dropped.
			Damage(id, 16.5f, true);
			EXPECT_EQ(Lost(id), 16.0f);
			EXPECT_EQ(boss.script.stepIndex, 0);
		}

		TEST_F(BossSimulatorTest, TheBarShowsTheDamageAgainstTheLargestBarThreshold)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			boss.script.phaseIndex = 2;
			struct Case
			{
				float lost;
				// The largest threshold that counts for the bar is 15, so 3 points lost leave 1 -
				// 3 / 15 = 0.8. A loss of 16 would give a negative share and is held at 0.
				float shown;
			} cases[] = {{0.0f, 1.0f}, {3.0f, 0.8f}, {15.0f, 0.0f}, {16.0f, 0.0f}};
			for (const Case& c : cases)
			{
				// The health is written directly, past the damage rules, so that no threshold cuts
				// the loss and no phase ends.
				boss.health->health = MaxHealth - c.lost;
				EXPECT_FLOAT_EQ(BossSimulator::HealthBarFraction(boss.script, *boss.health), c.shown) << c.lost;
			}
			boss.health->health = MaxHealth - 3.0f;
			// The update passes the same fraction to the HUD, whose bar therefore runs from 0 to 1
			// and not in health points.
			Update();
			StatusUI& hud = level.world->hud.GetStatusUI();
			EXPECT_FLOAT_EQ(hud.GetBossBar().value, 0.8f);
			EXPECT_EQ(hud.GetBossBar().maximum, 1.0f);
			EXPECT_TRUE(hud.bossFight);
			EXPECT_TRUE(Bosses().bossBarVisible);

			// A threshold alone does not put a phase on the bar's scale. Measured against 10, the
			// 3 points lost would show 0.7; with no phase that counts, the result is 0 and nothing
			// is divided by zero.
			BossScript none;
			AppendPhase(none).damageThreshold = 10;
			EXPECT_EQ(BossSimulator::HealthBarFraction(none, *boss.health), 0.0f);
		}

		TEST_F(BossSimulatorTest, AFrozenBossWaitsOutACutsceneButHearsSignalsAndDamage)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			const EntityId id = boss.GetEntityId();
			// The boss's own flag is set together with the frozen player input. In phase 2 an
			// update would otherwise fire a shot at once.
			boss.owner->scriptFlag = true;
			level.collection->GetScriptSimulator().playerInputFrozen = true;
			boss.script.phaseIndex = 2;
			Update();
			EXPECT_TRUE(level.attack->attacks.empty());

			boss.script.phaseIndex = 1;
			// The signal still moves the index to 0, but the frozen update does not run the list.
			// Without the freeze this same set-up reaches phase 2 in one update.
			Signal("start_boss");
			EXPECT_EQ(boss.script.stepIndex, 0);
			Update();
			EXPECT_EQ(boss.script.phaseIndex, 1);

			boss.script.phaseIndex = 2;
			boss.script.stepIndex = -1;
			// Damage is handled when it arrives and not in the boss's update, so the freeze does
			// not keep it from ending the phase or from marking the boss as hit.
			Damage(id, 5.0f, true);
			EXPECT_EQ(boss.script.stepIndex, 0);
			EXPECT_TRUE(boss.hit);
		}

		// ---- Window and shield ----

		TEST_F(BossSimulatorTest, TheShieldFadesInOnTheBossAndOutWhereItStands)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			boss.script.phaseIndex = 1;
			// Entering phase 2 through the simulator is what switches the shield on; writing the
			// index alone would skip that.
			Bosses().SentinelEnterNextPhase(boss);
			ASSERT_TRUE(boss.fight.shieldOn);
			Update(0.1f);
			const EntityId shield = boss.fight.shieldEffectEntity;
			ASSERT_NE(shield, 0u);
			ASSERT_FALSE(effects->levels.empty());
			// The update that spawns the effect leaves it at level 0, and the fade begins with the
			// next one.
			EXPECT_EQ(effects->levels.back().level, 0);
			Update(0.1f);
			// A third of full opacity after 0.1 s.
			EXPECT_EQ(effects->levels.back().level, 85);
			// The fade takes 0.3 s, since 0.1 s gives 255 / 3 = 85. These updates bring it to 0.4
			// s, so the level must also stop at 255.
			for (int32_t i = 0; i < 3; ++i)
				Update(0.1f);
			EXPECT_EQ(effects->levels.back().level, 255);
			Entity& shieldEntity = *level.Entities().GetComponent<Entity>(shield);
			EXPECT_EQ(shieldEntity.position, boss.owner->position);

			// The boss moves away after its shield is switched off. The direct calls then show
			// that a fading shield stays behind, while one that is on shares the boss's position.
			boss.fight.shieldOn = false;
			boss.owner->position.x += 100.0f;
			Bosses().UpdateShieldEffect(boss.GetEntityId(), boss.fight, boss.script, 0.15f);
			EXPECT_EQ(effects->levels.back().level, 127);  // 127.5: the integer part.
			EXPECT_NE(shieldEntity.position, boss.owner->position);
			Bosses().UpdateShieldEffect(boss.GetEntityId(), boss.fight, boss.script, 0.15f);
			EXPECT_EQ(effects->levels.back().level, 0);
			// A shield faded to 0 keeps its entity, which is why the next phase can take up the
			// same one.
			EXPECT_FALSE(Gone(shield));

			// The same shield in the next phase stays; another name replaces it.
			Bosses().SentinelEnterNextPhase(boss);
			EXPECT_EQ(boss.fight.shieldEffectEntity, shield);
			// The name must change before the phase is entered, because the entry compares the
			// shields. It removes the old entity and leaves the id at 0, the value for no shield,
			// without spawning the new one itself.
			boss.script.phases[4].shieldEffect = InternString("bt_other_shield");
			Bosses().SentinelEnterNextPhase(boss);
			EXPECT_TRUE(Gone(shield));
			EXPECT_EQ(boss.fight.shieldEffectEntity, 0u);
		}

		TEST_F(BossSimulatorTest, TheWindowOpensOnceAndItsEntityFollowsTheBoss)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			const EntityId id = boss.GetEntityId();
			boss.script.phaseIndex = 2;
			boss.script.phases[2].vulnerableEffect = InternString("bt_window");
			boss.script.phases[2].vulnerableStartFlash = InternString("bt_open_flash");
			// Twelve steps of 0.1 s carry the clock past the opening at about 1 s and leave the
			// window open for further calls, so an effect started on each call would be counted
			// more than once.
			for (int32_t i = 0; i < 12; ++i)
				Bosses().UpdateVulnerableWindow(id, boss.fight, boss.script, 0.1f);
			EXPECT_EQ(Spawned("effect_sentinel_boss_vulnerable_start"), 1u);
			ASSERT_EQ(birth->spawns.size(), 2u);
			const fpVector2 centre{1000.0f, 560.0f};
			EXPECT_EQ(birth->spawns[0].position, centre);
			EXPECT_EQ(level.calls.NamesStartingWith("flash bt_open_flash").size(), 1u);
			// An open window shows in two places: the touch weapon is off and the armor is the
			// default one. Later tests use the weapon's state to tell whether the window is open.
			EXPECT_TRUE(Weapon(*boss.owner, "touch").disabled);
			EXPECT_EQ(boss.health->armor, InternString("default"));
			EXPECT_EQ(Spawned("bt_window"), 1u);
			// The next call has to move the existing entity to the boss, not spawn a second one.
			boss.owner->position.x += 50.0f;
			Bosses().UpdateVulnerableWindow(id, boss.fight, boss.script, 0.1f);
			EXPECT_EQ(Spawned("bt_window"), 1u);
			EXPECT_EQ(level.Entities().GetComponent<Entity>(boss.fight.vulnerableEffectEntity)->position,
				boss.owner->position);
		}

		// ---- Sentinel ----

		// The cycle's events by the window's clock: when the window opened,
		// closed and the cycle began again.
		struct Cycle
		{
			// -1 marks an event that has not happened yet; the loop that fills these fields runs
			// until the reset time is no longer negative.
			float open = -1.0f;
			float close = -1.0f;
			float reset = -1.0f;
		};

		TEST_F(BossSimulatorTest, SentinelShootsThreeTimesThenOpensAndClosesItsWindow)
		{
			// A hit keeps the window open 3 s longer. Unhit it lasts from 1 to 11 s and hit from 1
			// to 14 s, and in both cases the cycle starts again 1 s after the window closes.
			struct Case
			{
				const char* what;
				bool hit;
				float close;
				float reset;
			} cases[] = {{"unhit", false, 11.0f, 12.0f}, {"hit", true, 14.0f, 15.0f}};
			for (const Case& c : cases)
			{
				BossSentinelComponent& boss = SpawnSentinel();
				const EntityId id = boss.GetEntityId();
				boss.script.phaseIndex = 2;
				// The attack recorder outlives the boss of each case, so the shots of the case
				// before have to be cleared.
				level.attack->attacks.clear();
				AttackComponent::WeaponInfo& shot = Weapon(*boss.owner, "ranged");
				for (int32_t i = 0; i < 3; ++i)
				{
					Update(0.1f);
					// Busy: the next shot waits for this one to end.
					shot.active = true;
					Update(0.1f);
					shot.active = false;
				}
				ASSERT_EQ(level.attack->attacks.size(), 3u) << c.what;
				EXPECT_EQ(level.attack->attacks[0].weapon, "ranged_phase1") << c.what;
				EXPECT_EQ(level.attack->attacks[0].target, level.Level().playerId) << c.what;
				EXPECT_EQ(boss.attackCount, 3) << c.what;

				// One point is too little to end the phase, but it marks the boss as hit, which
				// lengthens the window.
				if (c.hit)
					Damage(id, 1.0f, true);
				Cycle seen;
				bool wasOpen = false;
				// 200 updates cover 20 s, more than the longest cycle of 15 s, so a cycle that
				// fails to restart ends in a failed check and not in an endless loop.
				for (int32_t i = 0; i < 200 && seen.reset < 0.0f; ++i)
				{
					const float before = boss.fight.windowTime;
					Update(0.1f);
					const bool open = Weapon(*boss.owner, "touch").disabled;
					if (open && !wasOpen)
					{
						seen.open = boss.fight.windowTime;
						EXPECT_EQ(boss.health->armor, InternString("default")) << c.what;
						EXPECT_TRUE(HasInput(*boss.owner, "vulnerable")) << c.what;
					}
					if (!open && wasOpen)
					{
						seen.close = boss.fight.windowTime;
						EXPECT_EQ(boss.health->armor, InternString("plate")) << c.what;
					}
					// A clock that went backwards means that the cycle restarted. Its new reading
					// no longer tells when, so the time is the last reading plus the step of 0.1
					// s.
					if (boss.fight.windowTime < before)
						seen.reset = before + 0.1f;
					wasOpen = open;
				}
				// Events are noticed once per update, so each time may be off by one step of 0.1
				// s.
				EXPECT_NEAR(seen.open, 1.0f, 0.1f) << c.what;
				EXPECT_NEAR(seen.close, c.close, 0.1f) << c.what;
				EXPECT_NEAR(seen.reset, c.reset, 0.1f) << c.what;
				// The restart must clear both the shot count and the hit mark, or the next cycle
				// would skip its shots or keep the longer window.
				EXPECT_EQ(boss.attackCount, 0) << c.what;
				EXPECT_FALSE(boss.hit) << c.what;
				// The boss is removed so that it does not update and shoot alongside the one of
				// the next case.
				level.Remove(id, 1);
			}
		}

		TEST_F(BossSimulatorTest, SentinelDriftsOnlyWhereItsPhaseHovers)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			PhysicsComponent& physics = *boss.physics;
			boss.script.phaseIndex = 2;
			level.Physics().SetVelocity({5.0f, 7.0f}, physics);
			// Phase 2 does not hover, so the update must leave a velocity set from elsewhere
			// untouched and give no movement input.
			Update();
			EXPECT_EQ(physics.motion.velocity, (fpVector2{5.0f, 7.0f}));
			EXPECT_FALSE(HasInput(*boss.owner, "move_left"));
			EXPECT_FALSE(HasInput(*boss.owner, "move_right"));

			Bosses().SentinelEnterNextPhase(boss);
			ASSERT_EQ(boss.script.phaseIndex, 3);
			// The hover clock starts a quarter turn in, where a sine is at its peak. One short
			// update later the speed is therefore just below its maximum of 20.
			EXPECT_FLOAT_EQ(boss.hoverTime, std::numbers::pi_v<float> / 2.0f);
			EXPECT_EQ(boss.owner->bounds, (fpRect{-45.0f, -80.0f, 90.0f, 80.0f}));
			Update(1.0f / 60.0f);
			EXPECT_GT(physics.motion.velocity.x, 19.99f);
			EXPECT_LT(physics.motion.velocity.x, 20.0f);
			EXPECT_EQ(physics.motion.velocity.y, 0.0f);
			EXPECT_TRUE(HasInput(*boss.owner, "move_right"));
			EXPECT_FALSE(HasInput(*boss.owner, "move_left"));
		}

		TEST_F(BossSimulatorTest, TheFallingStepKeepsAFifthOfTheHorizontalSpeed)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			BossScriptPhase& phase = boss.script.phases[0];
			phase.steps.clear();
			// The first value replaces the vertical speed and the second is the share of the
			// horizontal speed that is kept: 100 * 0.2 = 20, while -50 becomes 300.
			AppendStep(phase, BossStepType::SetVelocity, 300.0f, 0.2f);
			boss.script.stepIndex = 0;
			level.Physics().SetVelocity({100.0f, -50.0f}, *boss.physics);
			Bosses().RunSteps(boss.GetEntityId(), boss.script, Step);
			EXPECT_FLOAT_EQ(boss.physics->motion.velocity.x, 20.0f);
			EXPECT_EQ(boss.physics->motion.velocity.y, 300.0f);
		}

		TEST_F(BossSimulatorTest, InTheLastPhaseOnePointFromAnySourceEndsTheFight)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			const EntityId id = boss.GetEntityId();
			boss.script.phaseIndex = 4;
			// These 15 points use up phase 4, so the last phase begins with one point left before
			// its threshold of 16.
			Damage(id, 15.0f, true);
			Bosses().SentinelEnterNextPhase(boss);
			ASSERT_EQ(boss.script.phaseIndex, 5);
			// The last phase begins in the state of an open window, with no wait for the window's
			// clock.
			EXPECT_EQ(boss.health->armor, InternString("default"));
			EXPECT_TRUE(Weapon(*boss.owner, "touch").disabled);
			Update();
			EXPECT_TRUE(level.attack->attacks.empty());
			// Only one of the 16 points still counts, and it need not come from the player. The
			// following update runs the closing steps and removes the boss.
			Damage(id, 16.0f, false);
			Update();
			EXPECT_TRUE(Gone(id));
		}

		// ---- Priest ----

		TEST_F(BossSimulatorTest, PriestSwitchesItsWeaponsAndTeleportByPhase)
		{
			// Phase 2 is the one that depends on the difficulty: the quick weapon is on normally
			// and the ordinary one in easy mode. Phases 0 and 3 switch both weapons and the
			// teleport off and clear the target.
			struct Case
			{
				int32_t phase;
				bool easy;
				bool rangedOff;
				bool quickOff;
				bool teleportOff;
				bool targeted;
			} cases[] = {
				{0, false, true, true, true, false},
				{1, false, false, true, false, true},
				{2, false, true, false, false, true},
				{2, true, false, true, false, true},
				{3, false, true, true, true, false},
			};
			// One Priest goes through all the cases, so each update must also switch back on what
			// the case before had switched off.
			BossPriestComponent& boss = SpawnPriest();
			for (const Case& c : cases)
			{
				level.world->persistent->header.easyMode = c.easy;
				boss.script.phaseIndex = c.phase;
				Update();
				EXPECT_EQ(Weapon(*boss.owner, "ranged").disabled, c.rangedOff) << c.phase << c.easy;
				EXPECT_EQ(Weapon(*boss.owner, "ranged_quick").disabled, c.quickOff) << c.phase << c.easy;
				EXPECT_EQ(boss.owner->GetComponentIfPresent<TeleportComponent>()->disabled, c.teleportOff) << c.phase;
				EXPECT_EQ(boss.behavior->registers[0], c.targeted ? level.Level().playerId : 0u) << c.phase;
			}
		}

		TEST_F(BossSimulatorTest, PriestSwitchesFollowThePhaseTheUpdateBeganIn)
		{
			BossPriestComponent& boss = SpawnPriest();
			Signal("start_boss");
			// This update begins in phase 0 and ends in phase 1, but the weapon and the bar still
			// follow phase 0. They catch up in the second update.
			Update();
			ASSERT_EQ(boss.script.phaseIndex, 1);
			EXPECT_TRUE(Weapon(*boss.owner, "ranged").disabled);
			EXPECT_FALSE(Bosses().bossBarVisible);
			Update();
			EXPECT_FALSE(Weapon(*boss.owner, "ranged").disabled);
			EXPECT_TRUE(Bosses().bossBarVisible);
		}

		// The switches hold from the first update, before the attack
		// simulation has made any weapon's state: a tree asking whether a
		// weapon is free finds it off in the phases that have it off.
		TEST_F(BossSimulatorTest, PriestSwitchesWeaponsItHasNeverUsed)
		{
			auto armed = std::make_shared<AttackComponentDefinition>();
			// Indexing the map is enough to add a weapon with default settings to the definition.
			for (const char* weapon : {"ranged", "ranged_quick"})
				armed->weapons[InternString(weapon)];
			BossPriestComponent& boss = SpawnPriest(true, armed);
			const auto free = [&boss](const char* weapon) { return boss.attack->CanStartWeapon(InternString(weapon)); };
			// Before the first update both weapons count as free, so only the switches made by the
			// update can turn them off.
			ASSERT_TRUE(free("ranged") && free("ranged_quick")) << "states made before the first update";
			Update();
			EXPECT_FALSE(free("ranged"));
			EXPECT_FALSE(free("ranged_quick"));
			boss.script.phaseIndex = 1;
			Update();
			EXPECT_TRUE(free("ranged"));
			EXPECT_FALSE(free("ranged_quick"));
			// A weapon a Priest lacks gets no state.
			auto plain = std::make_shared<AttackComponentDefinition>();
			plain->weapons[InternString("ranged")];
			BossPriestComponent& other = SpawnPriest(true, plain);
			Update();
			EXPECT_EQ(other.attack->FindWeaponInfo(const_string_range("ranged_quick")), nullptr);
		}

		TEST_F(BossSimulatorTest, PriestTeleportsToTheFirstSafeSpotTheMovementAccepts)
		{
			BossPriestComponent& boss = SpawnPriest();
			Marker("safespot_1", {100.0f, 100.0f});
			// This marker is a decoy whose name begins like safespot_2. Its place must not appear
			// among those asked for, so names have to match in full.
			Marker("safespot_22", {150.0f, 150.0f});
			Marker("safespot_2", {200.0f, 200.0f});
			Marker("safespot_3", {300.0f, 300.0f});
			movement->accepted = {{200.0f, 200.0f}, {300.0f, 300.0f}};
			boss.script.phaseIndex = 2;
			Damage(boss.GetEntityId(), 16.0f, true);
			Update();
			// The spots are tried by number. The first is refused and the second accepted, so the
			// third is not asked for although the movement would take it.
			EXPECT_EQ(movement->asked, (std::vector<fpVector2>{{100.0f, 100.0f}, {200.0f, 200.0f}}));
			EXPECT_EQ(boss.script.phaseIndex, 3);
			EXPECT_EQ(level.collection->GetScriptSimulator().signals.count(InternString("phase2_done")), 1u);
		}

		// ---- Signals ----

		TEST_F(BossSimulatorTest, AStartSignalStartsEveryWaitingBossFrozenOrNot)
		{
			BossSentinelComponent& sentinel = SpawnSentinel();
			sentinel.script.phaseIndex = 1;
			sentinel.owner->scriptFlag = true;
			level.collection->GetScriptSimulator().playerInputFrozen = true;
			BossPriestComponent& priest = SpawnPriest();
			BossPriestComponent& fighting = SpawnPriest();
			// This Priest is already past its waiting phase, so the signal must leave its steps
			// alone.
			fighting.script.phaseIndex = 1;
			Signal("start_boss");
			EXPECT_EQ(sentinel.script.stepIndex, 0);
			EXPECT_EQ(priest.script.stepIndex, 0);
			EXPECT_EQ(fighting.script.stepIndex, -1);
		}

		TEST_F(BossSimulatorTest, TheCarrySignalsStartAndEndTheCarryOnce)
		{
			PlayerComponent& player = *Player().GetComponentIfPresent<PlayerComponent>();
			Signal("carry_tamsk_start");
			// The recorder does not change the player, so the test sets the flag itself. The
			// second start signal then finds a carry under way and does nothing.
			player.carrying = true;
			Signal("carry_tamsk_start");
			Signal("carry_tamsk_end");
			EXPECT_EQ(level.calls.NamesStartingWith("carry"),
				(std::vector<std::string>{"carry Tamsk_Target carry_tamsk", "carry end"}));
		}

		TEST_F(BossSimulatorTest, ARaisedSignalLastsUntilTheScriptsNextUpdate)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			BossScriptPhase& phase = boss.script.phases[0];
			phase.steps.clear();
			AppendStep(phase, BossStepType::RaiseSignal, "bt_raised");
			boss.script.stepIndex = 0;
			// The step is run directly so that the script simulator has not updated yet. The
			// signal stays readable until that update, which then clears it.
			Bosses().RunSteps(boss.GetEntityId(), boss.script, Step);
			ScriptSimulator& script = level.collection->GetScriptSimulator();
			EXPECT_EQ(script.signals.count(InternString("bt_raised")), 1u);
			script.Update(UpdateContext{Step, 0.0});
			EXPECT_TRUE(script.signals.empty());
		}

		TEST_F(BossSimulatorTest, ABossJoinsTheAlwaysUpdatedEntitiesOnce)
		{
			BossSentinelComponent& boss = SpawnSentinel();
			// Spawning alone has to enter the boss here; a second entry for the same id would fail
			// the count.
			const auto& always = level.Level().alwaysUpdateIds;
			EXPECT_EQ(std::count(always.begin(), always.end(), boss.GetEntityId()), 1);
		}
	}
}
