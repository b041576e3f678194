#include "Code/Game/Simulators/Combat/BossSimulatorFixture.h"
#include "Game/Definitions/LiquidComponentDefinition.h"
#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Simulators/World/LiquidSimulator.h"
#include "Game/World/Level/LevelTilemap.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>

namespace vek::test
{
	namespace
	{
		// Values of the boss's stage: a hit takes her from Active to Falling, the closing of the
		// window to Recovering, and its end back to Active.
		constexpr int32_t Active = 0;
		constexpr int32_t Falling = 1;
		constexpr int32_t Recovering = 3;

		// A Colossus over the boss fixture: 40 health, the weapons "touch",
		// "ranged" and "ranged_quick", standing at (1000, 600) facing left
		// toward the player at (200, 600).
		class ColossusTest : public BossSimulatorTest
		{
		protected:
			// Seven phases make 0 to 6 the valid indices, with 6 as the last phase.
			ColossusTest() { definition->phases.resize(7); }

			// The index is not checked and must stay within 0 to 6. The default of 1 matches the
			// default of Spawn, so a test that names no phase edits the one she fights in.
			BossPhase& Phase(int32_t index = 1) { return definition->phases[static_cast<std::size_t>(index)]; }

			template<class Action>
			Action& Add(std::vector<std::shared_ptr<const BossAction>>& list)
			{
				auto action = std::make_shared<Action>();
				// The list holds pointers to const, so the writable reference is taken before the
				// pointer moves into it. The action sits on the heap, so adding more actions
				// leaves the reference valid; clearing the list does not.
				Action& made = *action;
				list.push_back(std::move(action));
				return made;
			}

			// In the phase, at the start of her action list.
			BossColossusComponent& Spawn(int32_t phase = 1)
			{
				BossColossusComponent& colossus
					= SpawnFloorBoss<BossColossusComponent>("bt_colossus_", definition, {-1.0f, 0.0f});
				colossus.script.phaseIndex = phase;
				// At -1 none of the steps that end a phase is running; the first of them sets it
				// to 0.
				colossus.script.stepIndex = -1;
				// Comes after the phase is set, because the reset selects from that phase's lists
				// right away. Some tests check actionIndex and the log before any Update.
				Bosses().ResetAttackCycle(colossus.GetEntityId(), colossus.fight, colossus.script, true);
				return colossus;
			}

			// Updates until the condition holds; the seconds it took, or -1.
			template<class Condition>
			float RunUntil(Condition condition, float limit = 30.0f)
			{
				// The condition is tested only after an update, so the shortest answer is 0.125 s,
				// even if it held on entry. The default limit of 30 s allows 240 updates.
				float elapsed = 0.0f;
				while (elapsed < limit)
				{
					Update();
					elapsed += Step;
					if (condition())
						return elapsed;
				}
				// Negative, so that a timeout cannot be mistaken for a duration a test expects.
				return -1.0f;
			}

			std::size_t Selected(int32_t kind) const
			{
				// Counts log lines rather than actions carried out: an action that is selected and
				// then passed over is counted as well.
				return log.CountContaining("Colossus boss selected action: " + std::to_string(kind));
			}

			std::shared_ptr<BossColossusComponentDefinition> definition =
				std::make_shared<BossColossusComponentDefinition>();
		};

		// ---- Windows ----

		TEST_F(ColossusTest, AHitWhileActiveOnlyKnocksHerDownAndLaterHitsCost)
		{
			// A trigger of 30 lies far above the few points lost here, so the phase cannot end in
			// the middle of the test.
			Phase().damageTrigger = 30;
			Phase().disabledTime = 10.0f;
			BossColossusComponent& boss = Spawn();
			const EntityId id = boss.GetEntityId();

			// Damage sets her health to 34 before it reports the hit. The hit that opens the
			// window gives those 6 points back, hence a loss of 0.
			Damage(id, 6.0f, true);
			EXPECT_EQ(Lost(id), 0.0f);
			EXPECT_EQ(boss.stage, Falling);

			Damage(id, 4.0f, true);
			EXPECT_EQ(Lost(id), 4.0f);
			EXPECT_EQ(boss.stage, Falling);
		}

		// The cap is compared with the health lost inside the window, so the opening hit does not
		// count towards it. Reaching the cap only sets a flag; the stage changes in the next
		// update.
		TEST_F(ColossusTest, TheDamageCapClosesTheWindowAtOnceAndTheShockwaveFollows)
		{
			Phase().damageTrigger = 30;
			Phase().disabledTime = 10.0f;
			Phase().disabledDamageCap = 5.0f;
			BossColossusComponent& boss = Spawn();
			const EntityId id = boss.GetEntityId();
			Damage(id, 1.0f, true);
			Update();
			Damage(id, 4.0f, true);
			EXPECT_FALSE(boss.fight.endWindow) << "4 is under the cap";
			Damage(id, 5.0f, true);
			EXPECT_TRUE(boss.fight.endWindow);

			// Drops whatever was recorded so far, so that the one attack found below belongs to
			// the update that closes the window.
			level.attack->attacks.clear();
			Update();
			EXPECT_EQ(boss.stage, Recovering);
			// A window of 10 s normally closes at 9. Closing early moves the window's clock
			// forward to that point, so the recovery still takes its usual time.
			EXPECT_GE(boss.fight.windowTime, 9.0f);
			ASSERT_EQ(level.attack->attacks.size(), 1u);
			EXPECT_EQ(level.attack->attacks[0].weapon, "shockwave");
		}

		// With a disabledTime of 10 the window closes at 9 s and ends at 10 s. One hit that costs
		// health adds 3 s, which moves both to 12 and 13.
		TEST_F(ColossusTest, TheWindowClosesAndEndsLaterOnceShesDamaged)
		{
			struct Case
			{
				const char* what;
				bool damaged;
				float close;
				float end;
			} cases[] = {{"undamaged", false, 9.0f, 10.0f}, {"damaged", true, 12.0f, 13.0f}};
			for (const Case& c : cases)
			{
				Phase().damageTrigger = 30;
				Phase().disabledTime = 10.0f;
				Phase().disabledTimeDamageAddition = 3.0f;
				BossColossusComponent& boss = Spawn();
				const EntityId id = boss.GetEntityId();
				// Opens the window without costing health, so by itself it must not earn the extra
				// 3 s.
				Damage(id, 1.0f, true);
				if (c.damaged)
					Damage(id, 2.0f, true);
				const float close = RunUntil([&boss] { return boss.stage == Recovering; });
				// The second run counts from zero again, so the closing time is added to measure
				// both from the opening hit.
				const float end = close + RunUntil([&boss] { return boss.stage == Active; });
				EXPECT_FLOAT_EQ(close, c.close) << c.what;
				EXPECT_FLOAT_EQ(end, c.end) << c.what;
				EXPECT_EQ(boss.fight.windowTime, 0.0f) << c.what;
				level.Remove(id, 1);
			}
		}

		TEST_F(ColossusTest, TheLastPhaseHidesTheBarAndNeverActs)
		{
			// Both actions last 1 s and the loop below runs 20 updates, 2.5 s in all. A boss that
			// acted would have left the first action by then.
			Add<BossActionAnimation>(Phase(6).actionsInitial).time = 1.0f;
			Add<BossActionAnimation>(Phase(6).actionsRepeat).time = 1.0f;
			BossColossusComponent& boss = Spawn(6);
			const int32_t index = boss.actionIndex;
			for (int32_t i = 0; i < 20; ++i)
				Update();
			EXPECT_FALSE(Bosses().bossBarVisible);
			EXPECT_TRUE(Weapon(*boss.owner, "touch").disabled);
			EXPECT_EQ(boss.actionIndex, index);
			EXPECT_EQ(boss.actionTime, 0.0f);
		}

		// ---- Actions ----

		TEST_F(ColossusTest, ARushWithCountTwoAlternatesItsAxesAndStopsWhenStuck)
		{
			BossActionRush& rush = Add<BossActionRush>(Phase().actionsInitial);
			rush.count = 2;
			// Update runs the boss simulator alone, so her speed never changes her position. She
			// makes no headway and each rush ends through this fail time.
			rush.failTime = 0.3f;
			rush.acceleration = 100.0f;
			rush.maxSpeed = 50.0f;
			Add<BossActionIdle>(Phase().actionsInitial).time = 100.0f;
			// With the abort counts at 0 the selection passes over idles, rushes and animations. A
			// count of 5 is out of reach here, where she is not hit, so the rush and the idle can
			// be taken.
			definition->rushAbortHitCount = 5;
			definition->rushAbortHealthHitCount = 5;
			BossColossusComponent& boss = Spawn();
			// The player lies left of her and a little lower: a horizontal
			// rush first, then a vertical one.
			std::vector<fpVector2> rushes;
			for (int32_t i = 0; i < 40; ++i)
			{
				Update();
				// Keeps a direction only when it is not zero and differs from the last one kept.
				// Pauses between rushes leave no entry, and two rushes in the same direction would
				// show up as one.
				if ((boss.moveTarget.x != 0.0f || boss.moveTarget.y != 0.0f) &&
					(rushes.empty() || !(rushes.back() == boss.moveTarget)))
					rushes.push_back(boss.moveTarget);
			}
			ASSERT_EQ(rushes.size(), 2u);
			EXPECT_EQ(rushes[0], (fpVector2{-1.0f, 0.0f}));
			EXPECT_EQ(rushes[1], (fpVector2{0.0f, 1.0f}));
			EXPECT_EQ(boss.actionCount, 2);
			EXPECT_EQ(boss.actionIndex, 1) << "the Idle after both rushes";
			EXPECT_EQ(boss.moveTarget, (fpVector2{0.0f, 0.0f}));
		}

		TEST_F(ColossusTest, ADownwardRushStopsBeforeTheLava)
		{
			BossActionRush& rush = Add<BossActionRush>(Phase().actionsInitial);
			// Long enough that a lack of headway cannot end the rush, which leaves the lava as the
			// reason for the stop.
			rush.failTime = 100.0f;
			definition->lavaRushOffset = 50.0f;
			definition->rushAbortHitCount = 5;
			definition->rushAbortHealthHitCount = 5;
			BossColossusComponent& boss = Spawn();
			// Moved after Spawn and still in time: the selection has taken the rush, but its
			// direction is chosen in the first update.
			Player().position = {1000.0f, 1400.0f};
			Update();
			ASSERT_EQ(boss.moveTarget, (fpVector2{0.0f, 1.0f}));
			// Without any liquid the surface lies at FLT_MAX, below every position, so it sets no
			// limit to the rush.
			EXPECT_EQ(level.collection->GetLiquidSimulator().GetTopSurface(), FLT_MAX);
			// Her centre lies at 560: with the offset of 50 a surface at 620
			// lets her go on, and once she has sunk 20 further she stops.
			level.Spawn(level.Define("bt_lava",
							{{LiquidComponent::ComponentTypeIndex, std::make_shared<LiquidComponentDefinition>()}}),
				{0.0f, 620.0f});
			ASSERT_EQ(level.collection->GetLiquidSimulator().GetTopSurface(), 620.0f);
			Update();
			EXPECT_EQ(boss.moveTarget, (fpVector2{0.0f, 1.0f}));
			// Moved by hand, as no physics runs. Her centre is now at 580, and 580 + 50 = 630 is
			// past the surface at 620; before it was 560 + 50 = 610.
			boss.owner->position.y = 620.0f;
			Update();
			EXPECT_EQ(boss.moveTarget, (fpVector2{0.0f, 0.0f}));
		}

		TEST_F(ColossusTest, ARushWeaponWithoutItsStateWarnsAndStops)
		{
			BossActionRush& rush = Add<BossActionRush>(Phase().actionsInitial);
			// AddWeaponStates makes no state for this name, which is what brings up the warning.
			rush.attackName = InternString("ram");
			rush.failTime = 100.0f;
			rush.count = 1;
			definition->rushAbortHitCount = 5;
			definition->rushAbortHealthHitCount = 5;
			BossColossusComponent& boss = Spawn();
			Update();
			Update();
			EXPECT_TRUE(log.Contains("Missing weapon info for weapon: ram"));
			EXPECT_EQ(boss.moveTarget, (fpVector2{0.0f, 0.0f}));
		}

		TEST_F(ColossusTest, WithTheAbortCountsAtZeroOnlyAttacksAndGroundResetsRun)
		{
			auto& list = Phase().actionsInitial;
			Add<BossActionIdle>(list).time = 1.0f;
			Add<BossActionRush>(list);
			Add<BossActionAnimation>(list).time = 1.0f;
			Add<BossActionAttack>(list).weapon = InternString("ranged");
			BossColossusComponent& boss = Spawn();
			// No Update has run yet: a single selection passed the first three entries and stopped
			// at the attack, logging each on the way.
			EXPECT_EQ(boss.actionIndex, 3);
			EXPECT_EQ(Selected(0), 1u);
			EXPECT_EQ(Selected(2), 1u);
			EXPECT_EQ(Selected(3), 1u);
			EXPECT_EQ(Selected(1), 1u);
		}

		// The selection goes through the initial list, then the repeat list, and gives up. Without
		// that end it would circle through the two lists forever.
		TEST_F(ColossusTest, ASelectionWithNothingToTakeEndsAfterOnePass)
		{
			for (auto* list : {&Phase().actionsInitial, &Phase().actionsRepeat})
			{
				Add<BossActionIdle>(*list).time = 1.0f;
				Add<BossActionResetGround>(*list).delay = 1.0f;
				Add<BossActionRush>(*list);
			}
			BossColossusComponent& boss = Spawn();
			EXPECT_EQ(Selected(0), 2u) << "once in each list";
			Update();
			Update();
			// She holds no action and only waits to be hit.
			EXPECT_EQ(boss.stage, Active);
			// Unchanged after two updates, so an empty-handed selection is not tried again each
			// step.
			EXPECT_EQ(Selected(0), 2u);
		}

		TEST_F(ColossusTest, ARocketIdleFiresOnceThenPausesWithOrWithoutHolding)
		{
			struct Case
			{
				const char* what;
				bool hold;
				int32_t indexAfterShot;
			} cases[] = {{"moves on", false, 1}, {"holds", true, 0}};
			for (const Case& c : cases)
			{
				// A fresh definition for each case, since Add would otherwise append to the lists
				// of the case before.
				definition = std::make_shared<BossColossusComponentDefinition>();
				definition->phases.resize(7);
				// A full range and a very high speed let the aim reach the player within the first
				// updates, so the shot falls inside the four that follow.
				definition->maximumAimAngle = 180.0f;
				definition->aimSpeed = 3600.0f;
				definition->fireAngularTolerance = 5.0f;
				definition->resetAimAngularTolerance = 5.0f;
				definition->rocketAttackActionDelay = 2.0f;
				definition->rushAbortHitCount = 5;
				definition->rushAbortHealthHitCount = 5;
				Phase().rocketAttack = InternString("ranged");
				BossActionIdle& idle = Add<BossActionIdle>(Phase().actionsInitial);
				idle.time = 5.0f;
				idle.tryRocket = true;
				idle.holdAfterRocket = c.hold;
				Add<BossActionAnimation>(Phase().actionsInitial).time = 100.0f;
				level.attack->attacks.clear();
				BossColossusComponent& boss = Spawn();
				for (int32_t i = 0; i < 4; ++i)
					Update();
				ASSERT_EQ(level.attack->attacks.size(), 1u) << c.what;
				EXPECT_EQ(level.attack->attacks[0].weapon, "ranged") << c.what;
				EXPECT_EQ(level.attack->attacks[0].target, level.Level().playerId) << c.what;
				EXPECT_EQ(boss.actionIndex, c.indexAfterShot) << c.what;
				// Four updates are 0.5 s, so at least 1.5 s of the 2 s pause must be left,
				// whichever of them fired.
				EXPECT_GT(boss.actionDelay, 1.0f) << c.what;
				EXPECT_FALSE(boss.actionBusy) << c.what;
				// The pause runs out, then the rest of the Idle's 5 s.
				for (int32_t i = 0; i < 60; ++i)
					Update();
				// By now 64 updates, or 8 s, have passed, more than the pause of 2 s and the idle
				// of 5 s together. The holding case has therefore moved on too, without a second
				// rocket.
				EXPECT_EQ(level.attack->attacks.size(), 1u) << c.what << ": once";
				EXPECT_EQ(boss.actionIndex, 1) << c.what;
				level.Remove(boss.GetEntityId(), 1);
			}
		}

		TEST_F(ColossusTest, AGroundResetEnablesItsOverlayAfterItsDelay)
		{
			for (int32_t i = 0; i < 4; ++i)
				level.Level().level.overlays.push_back(std::make_shared<TilemapLayer>());
			BossActionResetGround& reset = Add<BossActionResetGround>(Phase().actionsInitial);
			reset.delay = 2.0f;
			reset.overlay = 3;
			Add<BossActionIdle>(Phase().actionsInitial).time = 100.0f;
			// The phase's own overlays leave out 3, so an active overlay of 3 can only come from
			// the action.
			Phase().overlays = {0, 1};
			definition->rushAbortHitCount = 5;
			definition->rushAbortHealthHitCount = 5;
			Spawn();
			const float seen = RunUntil([this] { return log.Contains("Generating tile overlay #3"); });
			// The delay of 2 s is 16 updates.
			EXPECT_FLOAT_EQ(seen, 2.0f);
			EXPECT_EQ(level.Level().overlayState.activeOverlay, 3);
		}

		TEST_F(ColossusTest, AnEasyIdleLastsItsTimeTimesTheMultiplier)
		{
			struct Case
			{
				const char* what;
				bool easy;
				float lasts;
			} cases[] = {{"normal", false, 2.0f}, {"easy", true, 3.0f}};
			for (const Case& c : cases)
			{
				// Set before Spawn, which already selects the idle. The easy case then lasts 2 s ×
				// 1.5 = 3 s.
				level.world->persistent->header.easyMode = c.easy;
				definition->idleTimeEasyMultiplier = 1.5f;
				definition->rushAbortHitCount = 5;
				definition->rushAbortHealthHitCount = 5;
				// Both cases share one definition, so the actions of the first have to go before
				// the second adds its own.
				Phase().actionsInitial.clear();
				Add<BossActionIdle>(Phase().actionsInitial).time = 2.0f;
				Add<BossActionAnimation>(Phase().actionsInitial).time = 100.0f;
				BossColossusComponent& boss = Spawn();
				EXPECT_FLOAT_EQ(RunUntil([&boss] { return boss.actionIndex == 1; }), c.lasts) << c.what;
				level.Remove(boss.GetEntityId(), 1);
			}
		}

		TEST_F(ColossusTest, AnAimedAttackSettlesAtTheClampAndFires)
		{
			struct Case
			{
				const char* what;
				float maximum;
				float expected;
			} cases[] = {{"clamped", 10.0f, 10.0f}, {"no deviation", 0.0f, 0.0f}};
			for (const Case& c : cases)
			{
				definition->maximumAimAngle = c.maximum;
				definition->aimSpeed = 90.0f;
				definition->aimSpeedInterpolationMultiplier = 2.0f;
				definition->fireAngularTolerance = 1.0f;
				definition->rushAbortHitCount = 5;
				definition->rushAbortHealthHitCount = 5;
				Phase().actionsInitial.clear();
				Add<BossActionAttack>(Phase().actionsInitial).weapon = InternString("ranged");
				level.attack->attacks.clear();
				// Straight above her, out of reach of a 10° deviation.
				Player().position = {1000.0f, 0.0f};
				BossColossusComponent& boss = Spawn();
				// The result is not needed: if no shot comes within 5 s, the check on the number
				// of attacks fails.
				RunUntil([this] { return !level.attack->attacks.empty(); }, 5.0f);
				ASSERT_EQ(level.attack->attacks.size(), 1u) << c.what;
				EXPECT_TRUE(std::isfinite(boss.actionValue)) << c.what;
				// The aim is kept in radians, while the definition gives its limit in degrees.
				const float degrees = boss.actionValue * 180.0f / std::numbers::pi_v<float>;
				EXPECT_NEAR(std::fabs(degrees), c.expected, 0.01f) << c.what;
				level.Remove(boss.GetEntityId(), 1);
			}
		}
		TEST_F(ColossusTest, AnAttackMoveSpeedsUpTowardTheTargetAndSlowsDownWithoutNaN)
		{
			definition->attackMoveAcceleration = 100.0f;
			definition->attackMoveDeceleration = 50.0f;
			definition->attackMoveMaxSpeed = 30.0f;
			definition->maximumAimAngle = 10.0f;
			definition->rushAbortHitCount = 5;
			definition->rushAbortHealthHitCount = 5;
			BossActionAttack& attack = Add<BossActionAttack>(Phase().actionsInitial);
			attack.weapon = InternString("ranged");
			attack.move = true;
			// Above and left of her, beyond the aim's reach: she aims and
			// moves without ever firing.
			Player().position = {200.0f, 0.0f};
			BossColossusComponent& boss = Spawn();
			const fpVector2& velocity = boss.physics->motion.velocity;
			// Each step adds 100 × 0.125 = 12.5 to the left. The third would reach -37.5 and is
			// held at the maximum of 30.
			const float speeds[] = {-12.5f, -25.0f, -30.0f, -30.0f};
			for (const float expected : speeds)
			{
				Update();
				EXPECT_FLOAT_EQ(velocity.x, expected);
			}
			EXPECT_TRUE(level.attack->attacks.empty());

			// Over her: no wanted direction, so she slows down...
			Player().position = {1000.0f, 0.0f};
			Update();
			// Slowing takes off 50 × 0.125 = 6.25 per step, and -30 + 6.25 = -23.75.
			EXPECT_FLOAT_EQ(velocity.x, -23.75f);
			// ...stops from a crawl, and stays still from rest.
			for (const float start : {0.5f, 0.0f})
			{
				// A speed of 0.5 is less than one step of 6.25 and must end at 0 instead of
				// turning round. From rest there is no direction to brake against, where
				// normalising would divide by zero.
				level.Physics().SetVelocity({start, 0.0f}, *boss.physics);
				Update();
				EXPECT_EQ(velocity.x, 0.0f) << start;
				EXPECT_EQ(velocity.y, 0.0f) << start;
			}
			EXPECT_TRUE(std::isfinite(boss.actionValue));
		}
		TEST_F(ColossusTest, ReachingTheTriggerPlaysTheStepsThenTheNextPhaseStartsItsInitialActions)
		{
			Phase().damageTrigger = 5;
			Phase().disabledTime = 10.0f;
			Add<BossActionIdle>(Phase().actionsRepeat).time = 100.0f;
			Add<BossActionAnimation>(Phase(2).actionsInitial).time = 100.0f;
			Add<BossActionIdle>(Phase(2).actionsRepeat).time = 100.0f;
			definition->rushAbortHitCount = 5;
			definition->rushAbortHealthHitCount = 5;
			BossColossusComponent& boss = Spawn();
			const EntityId id = boss.GetEntityId();
			// Set by hand so that the check for false below proves the new phase goes back to its
			// initial list.
			boss.repeatActions = true;
			Damage(id, 1.0f, true);
			level.attack->attacks.clear();
			// The loss of 5 meets the trigger of 5 exactly. The first step and its shockwave start
			// within this call, before any Update.
			Damage(id, 5.0f, true);
			EXPECT_EQ(boss.script.stepIndex, 0);
			ASSERT_FALSE(level.attack->attacks.empty());
			EXPECT_EQ(level.attack->attacks[0].weapon, "shockwave");

			const float took = RunUntil([&boss] { return boss.script.phaseIndex == 2; });
			EXPECT_GT(took, 4.0f) << "the steps' waits";
			EXPECT_EQ(boss.stage, Active);
			EXPECT_FALSE(boss.repeatActions);
			EXPECT_EQ(boss.actionIndex, 0);
			// The new phase starts from the health she has left, 40 - 5 = 35.
			EXPECT_EQ(boss.cycleStartHealth, MaxHealth - 5.0f);
		}
	}
}
