/*
 * Drives PlayerSimulator::ProcessDebugSwitches() with debug switches set by hand and checks what
 * each one sets off. CheatsPlayer replaces the calls that would grant or refill something with
 * entries in a list of strings, so a test can compare both the arguments and the order. Effects
 * that don't pass through those calls are read from the persistent state, the player entity, the
 * debug menus and the debug draw records. The switches are one static struct shared by the whole
 * process, so the fixture clears it before and after each test.
 */
#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Engine/Debug/DebugDraw.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Debug/DebugSimulator.h"
#include "Game/Simulators/Debug/ResourcesDebugMenu.h"
#include "Game/Simulators/Debug/UpgradesDebugMenu.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/State/Persistent.h"
#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The player simulator with the calls the switches make into the
		// money, experience and upgrade code (and the refills) recorded.
		class CheatsPlayer : public PlayerSimulator
		{
		public:
			using PlayerSimulator::PlayerSimulator;
			// None of these recorders calls its base, so a recorded gain changes nothing in the
			// state. Experience of 120 is still 120 after "experience 300 meter", and later steps
			// in the same call compute from 120.
			void AddExperience(int32_t amount, bool immediate) override
			{
				calls.push_back("experience " + std::to_string(amount) + (immediate ? " now" : " meter"));
			}
			void AddMoney(int32_t amount, int32_t displayKind) override
			{
				calls.push_back("money " + std::to_string(amount) + " " + std::to_string(displayKind));
			}
			void GiveBlueprint(mapped_const_string_ref upgrade, bool showBanner) override
			{
				// A quiet gift gets no suffix, so a plain "blueprint pd_drill.fast" shows that
				// showBanner was false.
				calls.push_back("blueprint " + upgrade.ToStdString() + (showBanner ? " banner" : ""));
			}
			void AddCogs(int32_t amount, bool quiet) override
			{
				calls.push_back("cogs " + std::to_string(amount) + (quiet ? "" : " shown"));
			}
			void RefreshUpgrades() override { calls.push_back("refresh"); }
			void RefillHealth() override { calls.push_back("refill health"); }
			void RefillWater() override
			{
				calls.push_back("refill water");
				// Leaves a value other than zero, so a test that empties the water after a refill
				// can tell that the emptying ran last.
				State().water = 40.0f;
			}

			std::vector<std::string> calls;
		};

		class PlayerDebugTest : public test::SimulatorTestWorld
		{
		protected:
			static void SetUpTestSuite()
			{
				// This static function hides the one of the base, and gtest calls only the hiding
				// one, so the base setup has to be run by hand.
				SimulatorTestWorld::SetUpTestSuite();
				// The definition table is a singleton that outlives the suite. The static local
				// makes the load happen once, even if the suite is set up again in the same
				// process.
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
						<Upgrade Name="pd_drill"><Tier/>
							<LockedUpgrades><LockedUpgrade Id="pd_drill.fast"/><LockedUpgrade Id="pd_drill.deep"/></LockedUpgrades></Upgrade>
						<Upgrade Name="pd_drill.fast"><Tier/></Upgrade>
						<Upgrade Name="pd_drill.deep"><Tier/></Upgrade>
						</UpgradeDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
				// Stops the suite here if the upgrade can't be found, since the blueprint test
				// depends on its two locked upgrades.
				ASSERT_NE(DefinitionTable<UpgradeDefinition>::Instance().Find(InternString("pd_drill")), nullptr);
			}

			PlayerDebugTest()
			{
				// The overrides are built as members, before this body runs, so their parse
				// problems can only be checked here.
				EXPECT_EQ(upgrades_.Problems(), std::vector<std::string>{});
				EXPECT_EQ(experience_.Problems(), std::vector<std::string>{});
				PlayerSimulator::debugSwitches = {};
				Entity& player =
					Spawn({{VisualEffectComponent::ComponentTypeIndex, std::make_shared<VisualEffectComponentDefinition>()},
						{PlayerComponent::ComponentTypeIndex, nullptr}});
				// The level finds its player through this id; PlayerEntity() dereferences the
				// result without a check.
				Level().playerId = player.id;
				// Drops whatever was recorded during setup, so a test compares only its own calls.
				player_.calls.clear();
				// Tier 1 of the lamp holds 100 and tier 1 of the tank 50, from the override below.
				State().upgrades.tiers[InternString("lamp")] = 1;
				State().upgrades.tiers[InternString("watertank")] = 1;
			}
			// A switch left on by a failed test would otherwise act in the next suite that steps a
			// player simulator.
			~PlayerDebugTest() override { PlayerSimulator::debugSwitches = {}; }

			Persistent& State() { return *World().persistent; }
			PlayerSimulator::DebugSwitches& Switches() { return PlayerSimulator::debugSwitches; }
			Entity& PlayerEntity() { return *Level().GetPlayerComponent()->owner; }

			std::vector<std::string> DebugTexts() const
			{
				std::vector<std::string> texts;
				// The cast is unchecked: it relies on TextList holding nothing but text shapes.
				for (const DebugDraw::ShapePtr& shape : GetDebugDraw().GetRecords(DebugDraw::TextList))
					texts.push_back(static_cast<const DebugDraw::TextData&>(*shape).text);
				return texts;
			}

			// Other suites of the process hold their own lamp, water tank and
			// experience table under these names.
			test::TableOverride<UpgradeDefinition> upgrades_{R"(<UpgradeDefinitions>
				<Upgrade Name="lamp"><Tier><Value>100</Value></Tier><Tier><Value>150</Value></Tier></Upgrade>
				<Upgrade Name="watertank"><Tier><Value>50</Value></Tier></Upgrade>
				</UpgradeDefinitions>)"};
			test::TableOverride<ExperienceDefinition> experience_{R"(<ExperienceDefinitions>
				<ExperienceDefinition Name="default"><ExperienceLevels>100, 250, 600</ExperienceLevels></ExperienceDefinition>
				</ExperienceDefinitions>)"};
			// Declared after both overrides, so the tables are in place before the simulator is
			// built and stay until it is destroyed.
			CheatsPlayer player_{Collection(), World()};
		};

		TEST_F(PlayerDebugTest, OneShotsActOnceInTheirOrder)
		{
			State().experience = 120;
			State().lamp = 30.0f;
			Switches().giveMoney = 1;
			Switches().giveExperience = 1;
			Switches().giveExperienceToNext = 1;
			Switches().giveCog = 1;
			Switches().refill = 1;
			Switches().emptyLight = 1;
			Switches().emptyWater = 1;
			player_.ProcessDebugSwitches();
			// The 130 is 250 - 120: the next threshold above the stored experience, which the
			// recorded gain of 300 left alone.
			EXPECT_EQ(player_.calls, (std::vector<std::string>{"money 500 3", "experience 300 meter",
										 "experience 130 now", "cogs 10 shown", "refill health", "refill water"}));
			// Emptied after the refill.
			EXPECT_EQ(State().lamp, 0.0f);
			EXPECT_EQ(State().water, 0.0f);

			const PlayerSimulator::DebugSwitches off{};
			// Comparing the bytes covers every switch at once, so a one-shot that stayed on shows
			// up without being named here.
			EXPECT_EQ(std::memcmp(&Switches(), &off, sizeof off), 0);
			player_.calls.clear();
			State().lamp = 30.0f;
			// With all switches off again a second step must do nothing: no call, and the lamp
			// keeps its 30.
			player_.ProcessDebugSwitches();
			EXPECT_TRUE(player_.calls.empty());
			EXPECT_EQ(State().lamp, 30.0f);
		}

		TEST_F(PlayerDebugTest, ExperienceToTheNextLevelStopsAtTheLastThreshold)
		{
			struct Case
			{
				int32_t experience;
				std::vector<std::string> calls;
			};
			// Thresholds are 100, 250 and 600. Standing exactly on one aims for the next, so 100
			// asks for 250 - 100 = 150. From 600 on there is no next level, so no call is made,
			// yet the switch still clears.
			const Case cases[] = {
				{0, {"experience 100 now"}},
				{99, {"experience 1 now"}},
				{100, {"experience 150 now"}},
				{599, {"experience 1 now"}},
				{600, {}},
				{5000, {}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.experience);
				player_.calls.clear();
				State().experience = c.experience;
				Switches().giveExperienceToNext = 1;
				player_.ProcessDebugSwitches();
				EXPECT_EQ(player_.calls, c.calls);
				EXPECT_EQ(Switches().giveExperienceToNext, 0);
			}
		}

		TEST_F(PlayerDebugTest, BlueprintsAreAllGivenQuietlyThenTheUpgradesRefreshed)
		{
			// The two gifts come in the order in which pd_drill lists its locked upgrades. Lamp
			// and water tank are owned as well but list none, so they add no entries.
			State().upgrades.tiers[InternString("pd_drill")] = 1;
			Switches().blueprints = 1;
			player_.ProcessDebugSwitches();
			EXPECT_EQ(player_.calls,
				(std::vector<std::string>{"blueprint pd_drill.fast", "blueprint pd_drill.deep", "refresh"}));
		}

		TEST_F(PlayerDebugTest, SettingsActOnEveryStepWhileOn)
		{
			Switches().hidePlayer = 1;
			Switches().blinkPlayer = 1;
			Switches().infiniteResources = 1;
			// Tier 2 raises the lamp's capacity from 100 to 150, so the fill has to follow the
			// owned tier.
			State().upgrades.tiers[InternString("lamp")] = 2;
			player_.ProcessDebugSwitches();
			EXPECT_TRUE(player_.hidePlayer);
			EXPECT_TRUE(PlayerEntity().GetComponentIfPresent<VisualEffectComponent>()->blinking);
			EXPECT_EQ(State().lamp, 150.0f);
			EXPECT_EQ(State().water, 50.0f);
			EXPECT_EQ(State().steam, 1.0f);
			// Drains the lamp without touching the switch; the next step must fill it again, which
			// shows that the setting did not clear itself.
			State().lamp = 3.0f;
			player_.ProcessDebugSwitches();
			EXPECT_EQ(State().lamp, 150.0f);

			Switches().hidePlayer = 0;
			player_.ProcessDebugSwitches();
			EXPECT_FALSE(player_.hidePlayer);
		}

		TEST_F(PlayerDebugTest, MenuSwitchesOpenTheirDebugMenus)
		{
			DebugSimulator& debug = Collection().GetDebugSimulator();
			Switches().upgrades = 1;
			player_.ProcessDebugSwitches();
			// The cast gives null both for a different menu and for no menu, so either fails the
			// check.
			EXPECT_NE(dynamic_cast<UpgradesDebugMenu*>(debug.GetMenu()), nullptr);
			Switches().resources = 1;
			player_.ProcessDebugSwitches();
			EXPECT_NE(dynamic_cast<ResourcesDebugMenu*>(debug.GetMenu()), nullptr);
			EXPECT_EQ(Switches().upgrades, 0);
			EXPECT_EQ(Switches().resources, 0);
		}

		TEST_F(PlayerDebugTest, PositionTextNamesTileLevelAreaAndDepth)
		{
			// Two patches, rows 0 to 1 and rows 2 to 3.
			auto layer = std::make_shared<TilemapLayer>();
			layer->width = 4;
			layer->height = 4;
			// patchRect is column, row, width and height in tiles, so each patch spans all four
			// columns and two rows.
			for (const auto& [name, row] : {std::pair{"upper", 0}, std::pair{"lower", 2}})
			{
				LayerSource& source = layer->sources.emplace_back();
				source.name = name;
				source.patchRect = {0, row, 4, 2};
			}
			Level().level.layers = {layer};
			Level().level.foregroundIndex = 0;
			LevelDefinition definition;
			definition.depthDirection = {0.0f, 1.0f};
			definition.depthOffset = 2.0f;
			definition.depthTierLength = 10.0f;
			Level().currentLevel = &definition;
			// The expected text fits tiles of 120: 240.05 lies just past the border at 240, so the
			// feet are in row 2 ("lower") while the point just above them is in row 1. The depth
			// fits row plus offset times tier length, 1 + 2 * 10 = 21, and the tier is 21 / 10.
			PlayerEntity().position = {130.0f, 240.05f};

			// The row is read just above the feet, the area at them.
			EXPECT_EQ(player_.GetPlayerPositionText(),
				"Player position: 130.00, 240.05\nTile: 1, 1\nCurrent level: tg_plain\nlower\n"
				"Depth: 21.00\nDepth tier: 2.10");
			// Below the four rows of the layer no patch matches, so the area line stays but is
			// empty. The depth is still computed: 4 + 20 = 24.
			PlayerEntity().position = {130.0f, 600.0f};
			EXPECT_EQ(player_.GetPlayerPositionText(),
				"Player position: 130.00, 600.00\nTile: 1, 4\nCurrent level: tg_plain\n\n"
				"Depth: 24.00\nDepth tier: 2.40");

			Switches().showPlayerPositionInfo = 1;
			player_.ProcessDebugSwitches();
			EXPECT_EQ(DebugTexts(), std::vector<std::string>{player_.GetPlayerPositionText()});
			// The definition is a local of this test, while the level state lives on until the
			// fixture is destroyed, so the pointer must not outlast it.
			Level().currentLevel = nullptr;
		}

		TEST_F(PlayerDebugTest, SecretsTextSumsEveryLevel)
		{
			State().secretsFound[InternString("pd_one")] = 1;
			State().secretsFound[InternString("pd_two")] = 2;
			Switches().showSecretsCollected = 1;
			player_.ProcessDebugSwitches();
			EXPECT_EQ(DebugTexts(), std::vector<std::string>{"Secrets Collected: 3"});
		}
	}
}
