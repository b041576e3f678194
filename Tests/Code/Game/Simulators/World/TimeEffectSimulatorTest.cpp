/*
 * Checks how named time effects become a single time scale, using a clock set by hand. The fixture
 * loads five effects into the process-wide definition table once; a test then usually sets a clock
 * base with At, activates an effect and checks the scale, phase or log after later updates. The
 * simulator is a fixture member, so no clock or running effect carries over between tests, while
 * the table is shared.
 */
#include "Game/Simulators/World/TimeEffectSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Game/Definitions/TimeEffectDefinition.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class TimeEffectSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			static void SetUpTestSuite()
			{
				// This function hides the base one of the same name, so the base set-up has to be
				// called by hand.
				SimulatorTestWorld::SetUpTestSuite();
				// The program's table keeps what it reads: once per process.
				static const bool loaded = [] {
					// Compared with an empty list, so a single reported problem fails the test. An
					// ASSERT would not compile here, as it returns nothing from a lambda that
					// returns bool.
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<TimeEffectDefinition>::Instance(),
								  "<TimeEffectDefinitions>"
								  "<TimeEffect Name=\"a\"><Factor>0.5</Factor><Prio>1</Prio>"
								  "<InTransitionTime>1</InTransitionTime><Duration>1</Duration>"
								  "<OutTransitionTime>1</OutTransitionTime></TimeEffect>"
								  "<TimeEffect Name=\"b\"><Factor>0.5</Factor><Prio>1</Prio></TimeEffect>"
								  "<TimeEffect Name=\"high\"><Factor>0.25</Factor><Prio>2</Prio>"
								  "<InTransitionTime>1</InTransitionTime></TimeEffect>"
								  "<TimeEffect Name=\"still\"><Factor>0.05</Factor><Prio>1</Prio>"
								  "<InTransitionTime>1</InTransitionTime><Duration>1</Duration></TimeEffect>"
								  "<TimeEffect Name=\"held\"><Factor>0.5</Factor><Prio>1</Prio>"
								  "<RequireSignalToEnd>true</RequireSignalToEnd></TimeEffect>"
								  "</TimeEffectDefinitions>"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			// One update at the running total now, in seconds.
			float At(double now)
			{
				// The first argument stays 0 throughout, so any progress comes from the change in
				// now between two calls.
				effects.Update(Step(0.0f, now));
				return effects.timeScale;
			}

			TimeEffectSimulator effects{Collection(), World()};
		};

		TEST_F(TimeEffectSimulatorTest, FirstUnscaledStepIsZeroAndTheStepsFollowTheClock)
		{
			EXPECT_EQ(At(5.0), 1.0f);
			EXPECT_EQ(effects.unscaledStep, 0.0f);
			At(5.25);
			EXPECT_FLOAT_EQ(effects.unscaledStep, 0.25f);
		}

		TEST_F(TimeEffectSimulatorTest, EffectEasesInHoldsAndEasesOut)
		{
			// The first update has a zero step whatever its time; without this one, the update at
			// 0.5 would not move the effect on.
			At(0.0);
			effects.Activate(InternString("a"));
			struct Case
			{
				double now;
				float scale;
			};
			// Linear: half way in at 0.5 s, held from 1 s for 1 s, half way
			// out at 2.5 s, gone at 3 s.
			const Case cases[] = {{0.5, 0.75f}, {1.0, 0.5f}, {1.5, 0.5f}, {2.0, 0.5f}, {2.5, 0.75f}, {3.0, 1.0f}};
			// The order matters: each update continues from the time and phase the previous one
			// left.
			for (const Case& c : cases)
				EXPECT_FLOAT_EQ(At(c.now), c.scale) << c.now;
			EXPECT_EQ(effects.GetActiveEffect(), nullptr);
		}

		TEST_F(TimeEffectSimulatorTest, ZeroTransitionAppliesTheFactorAtOnce)
		{
			At(0.0);
			effects.Activate(InternString("b"));
			EXPECT_EQ(At(0.0), 0.5f);
			ASSERT_NE(effects.GetActiveEffect(), nullptr);
			EXPECT_EQ(effects.GetActiveEffect()->phase, ActiveTimeEffect::Holding);
		}

		TEST_F(TimeEffectSimulatorTest, ScaleBelowATenthIsStoredAsZero)
		{
			At(0.0);
			effects.Activate(InternString("still"));
			// (0.05 - 1) x 0.9 + 1 = 0.145; at 0.96 it is 0.088.
			EXPECT_NEAR(At(0.9), 0.145f, 1e-5f);
			EXPECT_EQ(At(0.96), 0.0f);
			// By now the effect holds at its own factor of 0.05, which is under a tenth too.
			EXPECT_EQ(At(1.5), 0.0f);
		}

		TEST_F(TimeEffectSimulatorTest, RefusedActivationsLeaveTheRunningEffect)
		{
			At(0.0);
			test::LogCapture log;
			effects.Activate(InternString("a"));
			effects.Activate(InternString("a"));
			// Effect b has the same priority as a, and equal is not enough to take over.
			effects.Activate(InternString("b"));
			effects.Activate(InternString("x"));
			EXPECT_EQ(log.Problems(),
				(std::vector<std::string>{"WARNING: Can't activate time effect 'a' as it is already active.\n",
					"WARNING: Can't activate time effect 'b' as another with higher or equal priority ('a') is "
					"already active.\n",
					"ERROR: Missing TimeEffect definition 'x'\n"}));
			EXPECT_EQ(effects.GetActiveEffect()->definition->name, InternString("a"));
		}

		TEST_F(TimeEffectSimulatorTest, HigherPriorityWhileEasingOutStartsFromOne)
		{
			At(0.0);
			effects.Activate(InternString("a"));
			At(1.0);
			At(2.0);
			EXPECT_FLOAT_EQ(At(2.5), 0.75f);
			// Easing on from the 0.75 that a had reached would give 0.625 at 2.75 s, so the value
			// below tells the two apart.
			effects.Activate(InternString("high"));
			EXPECT_EQ(effects.GetActiveEffect()->phase, ActiveTimeEffect::EasingIn);
			// Its own ease from 1.0: a quarter in after 0.25 s.
			EXPECT_FLOAT_EQ(At(2.75), 0.8125f);
		}

		TEST_F(TimeEffectSimulatorTest, SignalledEffectHoldsUntilStopped)
		{
			At(0.0);
			effects.Activate(InternString("held"));
			for (double now : {0.0, 10.0, 1000.0})
				EXPECT_EQ(At(now), 0.5f) << now;
			effects.Stop();
			// Stop resets the scale itself, with no update in between.
			EXPECT_EQ(effects.timeScale, 1.0f);
			EXPECT_EQ(effects.GetActiveEffect(), nullptr);
			EXPECT_EQ(At(1001.0), 1.0f);
		}
	}
}
