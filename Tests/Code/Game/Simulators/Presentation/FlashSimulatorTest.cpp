/*
 * Checks how the flash simulator picks a level's environment, swings its blend towards a partner
 * and cross-fades to another entry. The fixture supplies a level definition, a settings handler
 * and a lit lamp; tests then write the requested area, overlay, alarm or lamp, call OnLevelEntered
 * and advance with Run. Results are read from the level's environment state, where environments
 * are indices into the level's list and -1 stands for none.
 */
#include "Game/Simulators/Presentation/FlashSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Game/Definitions/EnvironmentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/State/Persistent.h"
#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class FlashSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			FlashSimulatorTest()
			{
				// The constructor runs for every test, but the definition table outlives them, so
				// it is filled only once.
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<EnvironmentDefinition>::Instance(), R"(<EnvironmentDefinitions>
						<Environment Name="tf_plain"/>
						<Environment Name="tf_dark"><OverrideTransitionTime>0.5</OverrideTransitionTime></Environment>
						<Environment Name="tf_alarm"/>
						<Environment Name="tf_cycle"><Animate Environment="tf_plain" CycleLength="4"/></Environment>
						<Environment Name="tf_hazard"><Animate Environment="tf_plain" CycleLength="4" PhotosensitivityHazard="true"/></Environment>
						<Environment Name="tf_stranger"><Animate Environment="tf_elsewhere" CycleLength="4"/></Environment>
						<Environment Name="tf_instant"><OverrideTransitionTime>0</OverrideTransitionTime></Environment>
						</EnvironmentDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
				SettingsHandler::SetInstance(&settings_);
				settings_.Register("Game.DisableFlashing", "", Variant(false), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				// The order fixes the indices used throughout: 0 plain, 1 dark, 2 alarm, 3 cycle,
				// 4 hazard, 5 stranger, 6 instant. List marks every entry as normal, so the
				// special kinds must be set after it.
				List({"tf_plain", "tf_dark", "tf_alarm", "tf_cycle", "tf_hazard", "tf_stranger", "tf_instant"});
				level_.environments[1].kind = LevelDefinition::Dark;
				level_.environments[2].kind = LevelDefinition::Alarm;
				Level().currentLevel = &level_;
				World().persistent->lamp = 1.0f;
			}
			~FlashSimulatorTest() override
			{
				// Both pointers refer to members of this fixture and must be cleared before those
				// are destroyed.
				Level().currentLevel = nullptr;
				SettingsHandler::SetInstance(nullptr);
			}

			void List(std::vector<const char*> names)
			{
				level_.environments.clear();
				for (const char* name : names)
					level_.environments.push_back({InternString(name), LevelDefinition::Normal});
			}
			LevelState::EnvironmentState& State() { return Level().environmentState; }
			void Run(float seconds, float step = 0.125f)
			{
				// Adding a half before the cast rounds to the nearest step count.
				const int steps = static_cast<int>(seconds / step + 0.5f);
				for (int i = 0; i < steps; ++i)
					flash.Update(Step(step));
			}

			SettingsHandler settings_;
			LevelDefinition level_;
			// Built before the constructor body installs the settings and the level, so it must
			// not need either until a test calls it.
			FlashSimulator flash{Collection(), World()};
		};

		TEST_F(FlashSimulatorTest, SelectionFollowsOverlayAlarmLightAndArea)
		{
			struct Case
			{
				const char* name;
				int32_t forced;
				bool alarm;
				bool alarmListed;
				bool light;
				int32_t area;
				int32_t dark;
				int32_t expected;
			};
			// A forced overlay wins over everything, then a listed alarm, then the area. Without
			// an area the light picks between entries 0 and 1; with one, darkness picks its dark
			// variant and keeps the area itself if it has none. An alarm the level does not list
			// falls through to these light rules.
			for (const Case& c : {Case{"forced", 5, true, true, false, 3, 1, 5},
					 Case{"alarm", -1, true, true, false, -1, -1, 2}, Case{"alarm unlisted, lit", -1, true, false, true, -1, -1, 0},
					 Case{"alarm unlisted, dark", -1, true, false, false, -1, -1, 1},
					 Case{"no area, lit", -1, false, true, true, -1, -1, 0}, Case{"no area, dark", -1, false, true, false, -1, -1, 1},
					 Case{"area, lit", -1, false, true, true, 3, 1, 3}, Case{"area, dark variant", -1, false, true, false, 3, 1, 1},
					 Case{"area, no dark variant", -1, false, true, false, 3, -1, 3}})
			{
				SCOPED_TRACE(c.name);
				level_.environments[2].kind = c.alarmListed ? LevelDefinition::Alarm : LevelDefinition::Normal;
				Level().overlayState.overlayEnvironment = c.forced;
				Level().alarmState.on = c.alarm;
				// Half a lamp already counts as lit; only zero is dark.
				World().persistent->lamp = c.light ? 0.5f : 0.0f;
				Level().environmentRequest.environment = c.area;
				Level().environmentRequest.partner = c.dark;
				EXPECT_EQ(flash.SelectEnvironment(), c.expected);
			}
		}

		TEST_F(FlashSimulatorTest, ACycleOfFourSecondsPeaksAtTwo)
		{
			Level().environmentRequest.environment = 3;
			flash.OnLevelEntered();
			EXPECT_EQ(State().current, 3);
			EXPECT_EQ(State().partner, 0);
			// Half the cycle of 4 s goes up, so the blend gains 0.5 a second: 16 steps of 0.0625
			// reach 1.
			Run(2.0f);
			EXPECT_NEAR(State().blend, 1.0f, 1e-4f);
			// The turn at the top takes one step.
			Run(2.0f);
			EXPECT_NEAR(State().blend, 0.0f, 0.0625f + 1e-4f);
			EXPECT_EQ(State().flashDirection, -1.0f);
			// Two steps are enough to cover the remaining 0.0625 and to turn upwards again.
			Run(0.25f);
			EXPECT_EQ(State().flashDirection, 1.0f);
		}

		TEST_F(FlashSimulatorTest, DisabledFlashingStillsOnlyHazards)
		{
			settings_.Set("Game.DisableFlashing", Variant(true));
			Level().environmentRequest.environment = 4;
			flash.OnLevelEntered();
			Run(1.0f);
			EXPECT_EQ(State().blend, 0.0f);

			// The setting is still on, but entry 3 is not marked as a hazard, so one second of its
			// cycle still gives 0.5.
			FlashSimulator other{Collection(), World()};
			Level().environmentRequest.environment = 3;
			other.OnLevelEntered();
			other.Update(Step(1.0f));
			EXPECT_NEAR(State().blend, 0.5f, 1e-4f);
		}

		TEST_F(FlashSimulatorTest, APartnerTheLevelLacksDoesNotAnimate)
		{
			Level().environmentRequest.environment = 5;
			flash.OnLevelEntered();
			// The definition names an environment that is not in the level's list, so no index is
			// found and the blend stays at zero.
			EXPECT_EQ(State().partner, -1);
			Run(1.0f);
			EXPECT_EQ(State().blend, 0.0f);
		}

		TEST_F(FlashSimulatorTest, LosingTheLightFadesBackThenCrossFadesToTheDarkVariant)
		{
			Level().environmentRequest.environment = 3;
			// The request's partner is the area's dark variant, whereas the state's partner is the
			// environment currently being blended in.
			Level().environmentRequest.partner = 1;
			flash.OnLevelEntered();
			Run(0.5f);
			EXPECT_NEAR(State().blend, 0.25f, 1e-4f);

			World().persistent->lamp = 0.0f;
			// Back at 1 per second, then the cross-fade is set up.
			Run(0.25f);
			EXPECT_NEAR(State().blend, 0.0f, 1e-4f);
			EXPECT_EQ(State().destination, -1);
			Run(0.125f);
			EXPECT_EQ(State().source, 3);
			EXPECT_EQ(State().destination, 1);
			// Over the dark entry's 0.5 s.
			Run(0.25f);
			EXPECT_EQ(State().current, 3);
			EXPECT_EQ(State().partner, 1);
			EXPECT_NEAR(State().blend, 0.5f, 1e-4f);
			// When the blend is complete the destination becomes the current environment, and the
			// blend returns to 0 for it.
			Run(0.25f);
			EXPECT_EQ(State().current, 1);
			EXPECT_EQ(State().partner, 1);
			EXPECT_EQ(State().destination, -1);
			EXPECT_EQ(State().blend, 0.0f);
		}

		TEST_F(FlashSimulatorTest, ATransitionTimeOfZeroSwitchesInOneUpdate)
		{
			flash.OnLevelEntered();
			EXPECT_EQ(State().current, 0);
			Level().environmentRequest.environment = 6;
			// The first update only sets the destination and the second completes the switch, so
			// the zero time must not be divided by.
			Run(0.125f);
			EXPECT_EQ(State().destination, 6);
			Run(0.125f);
			EXPECT_EQ(State().current, 6);
			EXPECT_EQ(State().destination, -1);
		}

		TEST_F(FlashSimulatorTest, AnIndexOutsideTheListUsesTheDefaultRecord)
		{
			// The level lists seven entries, so 40 is out of range. The index is kept as it is,
			// and with no partner to animate the blend stays at zero.
			Level().overlayState.overlayEnvironment = 40;
			flash.OnLevelEntered();
			EXPECT_EQ(State().current, 40);
			Run(0.5f);
			EXPECT_EQ(State().blend, 0.0f);
		}
	}
}
