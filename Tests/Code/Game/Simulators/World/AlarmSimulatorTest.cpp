/*
 * Switches an alarm on and off in a small simulated level and checks how it times out, cools down,
 * starts by itself and reaches other systems. The fixture gives the level a 10-unit alarm with a
 * 5-unit cooldown and a living player. The tests act through SetAlarm, script signals or plain
 * updates. They then read the level's alarm state, the persistent trigger count, the behaviour
 * events, the fader and the recorded calls, which are all shared with the simulator.
 */
#include "Game/Simulators/World/AlarmSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/State/Persistent.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class AlarmSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			// Member initializers run before this body, so the simulator already exists when the
			// level and player are filled in. It has to read them at each call, not at
			// construction.
			AlarmSimulatorTest()
			{
				level_.alarmDuration = 10.0f;
				level_.alarmCooldown = 5.0f;
				Level().currentLevel = &level_;
				Level().playerId = Spawn({{HealthComponent::ComponentTypeIndex, nullptr}}).id;
				PlayerHealth().health = 1.0f;
			}

			LevelState::AlarmState& Alarm() { return Level().alarmState; }
			int32_t Count() const { return game_.persistent->alarmTriggerCount; }
			HealthComponent& PlayerHealth()
			{
				return *Level().entitySystem.GetComponent<HealthComponent>(Level().playerId);
			}
			void Run(int steps, float step)
			{
				for (int i = 0; i < steps; ++i)
					alarm->Update(Step(step));
			}

			LevelDefinition level_;
			// Declared after level_, so it is destroyed before the definition that currentLevel
			// points at. A pointer lets a test end the simulator early.
			std::unique_ptr<AlarmSimulator> alarm = std::make_unique<AlarmSimulator>(Collection(), World());
		};

		TEST_F(AlarmSimulatorTest, AlarmRunsItsDurationThenCoolsDown)
		{
			alarm->SetAlarm(true, false);
			EXPECT_TRUE(Alarm().on);
			EXPECT_EQ(Alarm().remaining, 10.0f);
			EXPECT_EQ(Count(), 1);
			// Nine steps leave 1 of the 10 units. The tenth ends the alarm and sets the full
			// cooldown of 5, with nothing taken off in that same step.
			Run(9, 1.0f);
			EXPECT_TRUE(Alarm().on);
			Run(1, 1.0f);
			EXPECT_FALSE(Alarm().on);
			EXPECT_EQ(Alarm().cooldown, 5.0f);

			// Refused while cooling down, and while already on: no count.
			Run(4, 1.0f);
			alarm->SetAlarm(true, false);
			EXPECT_FALSE(Alarm().on);
			// The fifth step uses up the cooldown. Of the two calls that follow, the first raises
			// the count to 2 and the second must leave it there.
			Run(1, 1.0f);
			alarm->SetAlarm(true, false);
			alarm->SetAlarm(true, false);
			EXPECT_TRUE(Alarm().on);
			EXPECT_EQ(Count(), 2);
		}

		TEST_F(AlarmSimulatorTest, HeldAlarmWaitsForAnEnd)
		{
			// The second argument holds the alarm: after 20 steps, twice its duration, the
			// remaining time is still 10.
			alarm->SetAlarm(true, true);
			Run(20, 1.0f);
			EXPECT_TRUE(Alarm().on);
			EXPECT_EQ(Alarm().remaining, 10.0f);
			alarm->SetAlarm(false, false);
			EXPECT_FALSE(Alarm().on);
		}

		TEST_F(AlarmSimulatorTest, AutomaticAlarmNeedsItsLevelValues)
		{
			// With no activation time set, the quiet time is not even counted, so it is still 0
			// after 100 steps.
			Run(100, 1.0f);
			EXPECT_FALSE(Alarm().on);
			EXPECT_EQ(Alarm().quietTime, 0.0f);

			level_.alarmAutoActivationTime = 5.0f;
			Run(4, 1.0f);
			EXPECT_FALSE(Alarm().on);
			EXPECT_EQ(Alarm().nextAutomaticAlarm, 5.0f);
			// The fifth step brings the quiet time to the limit of 5. Starting the alarm clears
			// both the quiet time and the limit, so the next wait begins afresh.
			Run(1, 1.0f);
			EXPECT_TRUE(Alarm().on);
			EXPECT_EQ(Alarm().quietTime, 0.0f);
			EXPECT_EQ(Alarm().nextAutomaticAlarm, 0.0f);
		}

		TEST_F(AlarmSimulatorTest, ChangesReachBehavioursGhostsAndPossessedThings)
		{
			const EntityId guard = Spawn({{BehaviorComponent::ComponentTypeIndex, nullptr}}).id;
			const EntityId asleep = Spawn({{BehaviorComponent::ComponentTypeIndex, nullptr}}).id;
			Level().entitySystem.GetComponent<BehaviorComponent>(asleep)->enabled = false;
			const EntityId possessed = Spawn({{PossessComponent::ComponentTypeIndex, nullptr},
				{BehaviorComponent::ComponentTypeIndex, nullptr}})
										   .id;
			Spawn({{GhostComponent::ComponentTypeIndex, nullptr}});
			const EntityId hunting = Spawn({{GhostComponent::ComponentTypeIndex, nullptr}}).id;
			Level().entitySystem.GetComponent<GhostComponent>(hunting)->possessState = 2;

			alarm->SetAlarm(true, false);
			EXPECT_EQ(Level().behaviorEvents[guard], 128u);
			// Looked up with find, because operator[] would insert an entry for the disabled
			// entity and hide the difference.
			EXPECT_TRUE(Level().behaviorEvents.find(asleep) == Level().behaviorEvents.end());
			EXPECT_FALSE(game_.calls.Contains("reset ghost"));
			EXPECT_FALSE(Level().entitySystem.GetComponent<BehaviorComponent>(possessed)->resetRequested);

			alarm->SetAlarm(false, false);
			// The two ghosts differ only in possessState, so a single reset shows that this state
			// decides which one is reset.
			EXPECT_EQ(game_.calls.NamesStartingWith("reset ghost").size(), 1u);
			EXPECT_TRUE(Level().entitySystem.GetComponent<BehaviorComponent>(possessed)->resetRequested);
			EXPECT_FALSE(Level().entitySystem.GetComponent<BehaviorComponent>(guard)->resetRequested);
		}

		TEST_F(AlarmSimulatorTest, StealthCheckAllowsUpToTheMostAlarms)
		{
			// The limit is inclusive: 2 alarms still unlock, 3 do not.
			game_.constants.achievements.maxZevivavAlarm = 2;
			struct Case
			{
				int32_t count;
				bool unlocks;
			};
			for (const Case c : {Case{2, true}, Case{3, false}, Case{0, true}})
			{
				game_.persistent->alarmTriggerCount = c.count;
				test::LogCapture log;
				alarm->OnScriptSignal(InternString("zevivav_stealth_achievement_check"));
				// No achievement table is loaded here: the unlock reports it.
				const std::vector<std::string> expected =
					c.unlocks ? std::vector<std::string>{"ERROR: Achievement ach_zevivav_stealth is not defined.\n"}
							  : std::vector<std::string>{};
				EXPECT_EQ(log.Problems(), expected) << c.count;
			}
			// The script simulation's signal reaches it.
			Collection().GetScriptSimulator().signalEvent.Fire(InternString("reset_alarm_trigger_count"));
			EXPECT_EQ(Count(), 0);
			// A count other than 0, so that a reset by the wrong signal would show.
			game_.persistent->alarmTriggerCount = 4;
			alarm->OnScriptSignal(InternString("some_other_signal"));
			EXPECT_EQ(Count(), 4);
		}

		TEST_F(AlarmSimulatorTest, FaderHearsTheAlarmOnlyWhileThePlayerLives)
		{
			alarm->SetAlarm(true, false);
			Run(1, 1.0f);
			EXPECT_TRUE(game_.fader.alarm);
			PlayerHealth().health = 0.0f;
			Run(1, 1.0f);
			EXPECT_FALSE(game_.fader.alarm);
			EXPECT_TRUE(Alarm().on);
			// The player's death silences the fader only. The alarm runs on, and two steps take it
			// from 10 to 8.
			EXPECT_EQ(Alarm().remaining, 8.0f);

			PlayerHealth().health = 1.0f;
			Run(1, 1.0f);
			EXPECT_TRUE(game_.fader.alarm);
			// The fader outlives the simulator, so the destructor has to clear the flag or the
			// alarm would sound on.
			alarm.reset();
			EXPECT_FALSE(game_.fader.alarm);
		}
	}
}
