#include "Game/Definitions/CrusherComponentDefinition.h"
#include "Game/Definitions/DropComponentDefinition.h"
#include "Game/Definitions/FuseComponentDefinition.h"
#include "Game/Definitions/GhostComponentDefinition.h"
#include "Game/Definitions/PossessComponentDefinition.h"
#include "Game/Definitions/RoamingComponentDefinition.h"
#include "Game/Definitions/SpawnerComponentDefinition.h"
#include "Game/Definitions/TurretComponentDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr const char* GlobalTimeWarning = "ResetTimeOnToggle and UseGlobalTime are mutually incompatible!";
		constexpr const char* RandomIntervalWarning = "UseGlobalTime spawner must use non-random Interval";
		constexpr const char* OverrideWarning = "Missing Direction or Entity in DirectionalOverride.";

		TEST(SpawnerComponentDefinitionTest, IntervalTextSetsBothBoundsAndAttributesEachOne)
		{
			struct Case
			{
				const char* xml;
				float min;
				float max;
			};
			const std::vector<Case> cases = {
				{"<Spawner/>", 1.0f, 1.0f},
				{"<Spawner><Interval>2</Interval></Spawner>", 2.0f, 2.0f},
				{R"(<Spawner><Interval Max="5">2</Interval></Spawner>)", 2.0f, 5.0f},
				{R"(<Spawner><Interval Min="0.5"/></Spawner>)", 0.5f, 1.0f},
				{R"(<Spawner><Interval Min="3" Max="4">2</Interval></Spawner>)", 3.0f, 4.0f},
			};
			for (const Case& c : cases)
			{
				const auto spawner = test::ParseDefinition<SpawnerComponentDefinition>(c.xml);
				EXPECT_EQ(spawner.intervalMin, c.min) << c.xml;
				EXPECT_EQ(spawner.intervalMax, c.max) << c.xml;
			}
		}

		TEST(SpawnerComponentDefinitionTest, DefaultsAndSpawnAttributes)
		{
			const auto plain = test::ParseDefinition<SpawnerComponentDefinition>("<Spawner/>");
			EXPECT_EQ(plain.spawnAnimation, InternString("activate"));
			EXPECT_EQ(plain.spawnsPerActiveTime, 1);
			EXPECT_TRUE(plain.startActive);
			EXPECT_TRUE(plain.resetTimeOnToggle);
			EXPECT_FALSE(plain.useGlobalTime);
			EXPECT_TRUE(plain.directionalOverrides.empty());
			EXPECT_GE(plain.directionalOverrides.bucket_count(), 11u);

			const auto spawner = test::ParseDefinition<SpawnerComponentDefinition>(R"(<Spawner>
				<Spawn Entity="bat" IsProjectile="true" Offset="1;2" AngleOffset="45"/>
				<FixedDirection>0 1</FixedDirection><MaximumLivingSpawns>3</MaximumLivingSpawns>
				<SpawnAnimation>open</SpawnAnimation><SpawnsPerActiveTime>4</SpawnsPerActiveTime></Spawner>)");
			EXPECT_EQ(spawner.entity, InternString("bat"));
			EXPECT_TRUE(spawner.isProjectile);
			EXPECT_EQ(spawner.offset, (fpVector2{1.0f, 2.0f}));
			EXPECT_EQ(spawner.angleOffset, 45.0f);
			EXPECT_EQ(spawner.fixedDirection, (fpVector2{0.0f, 1.0f}));
			EXPECT_EQ(spawner.maximumLivingSpawns, 3);
			EXPECT_EQ(spawner.spawnAnimation, InternString("open"));
			EXPECT_EQ(spawner.spawnsPerActiveTime, 4);
		}

		TEST(SpawnerComponentDefinitionTest, GlobalTimeWarnsAboutResetAndRandomIntervalButLoads)
		{
			struct Case
			{
				const char* xml;
				std::vector<std::string> warnings;
			};
			const std::vector<Case> cases = {
				{"<Spawner><UseGlobalTime>true</UseGlobalTime></Spawner>", {GlobalTimeWarning}},
				{"<Spawner><UseGlobalTime>true</UseGlobalTime><ResetTimeOnToggle>false</ResetTimeOnToggle></Spawner>",
					{}},
				{R"(<Spawner><UseGlobalTime>true</UseGlobalTime><Interval Min="1" Max="2"/></Spawner>)",
					{GlobalTimeWarning, RandomIntervalWarning}},
				{R"(<Spawner><Interval Min="1" Max="2"/></Spawner>)", {}},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const auto spawner = test::ParseDefinition<SpawnerComponentDefinition>(c.xml);
				std::vector<std::string> expected;
				for (const std::string& text : c.warnings)
					expected.push_back("WARNING: " + text + "\n");
				std::vector<std::string> seen;
				for (const std::string& line : log.Problems())
					seen.push_back(line.substr(line.find("WARNING: ")));
				EXPECT_EQ(seen, expected) << c.xml;
			}
		}

		TEST(SpawnerComponentDefinitionTest, DirectionalOverridesByCompassDirection)
		{
			test::LogCapture log;
			const auto base = test::ParseDefinition<SpawnerComponentDefinition>(R"(<Spawner><DirectionalOverrides>
				<DirectionalOverride Direction="ne" Entity="a"/>
				<DirectionalOverride Direction="north" Entity="b"/>
				<DirectionalOverride Direction="w" Entity="c"/>
				<DirectionalOverride Direction="w" Entity="d"/>
				</DirectionalOverrides></Spawner>)");
			EXPECT_EQ(log.CountContaining(OverrideWarning), 1u);
			ASSERT_EQ(base.directionalOverrides.size(), 3u);
			EXPECT_EQ(base.directionalOverrides.at(2), InternString("a"));
			EXPECT_EQ(base.directionalOverrides.at(0), InternString("b"));
			EXPECT_EQ(base.directionalOverrides.at(7), InternString("d")) << "the later pair replaces the earlier";

			const auto missingEntity = test::ParseDefinition<SpawnerComponentDefinition>(
				R"(<Spawner><DirectionalOverrides><DirectionalOverride Direction="s"/></DirectionalOverrides></Spawner>)");
			EXPECT_EQ(log.CountContaining(OverrideWarning), 2u);
			EXPECT_EQ(missingEntity.directionalOverrides.at(5), mapped_const_string_ref());

			const auto added = test::ParseDefinitionOver(base, R"(<Spawner><DirectionalOverrides>
				<DirectionalOverride Direction="se" Entity="e"/></DirectionalOverrides></Spawner>)");
			EXPECT_EQ(added.directionalOverrides.size(), 4u);
			const auto replaced = test::ParseDefinitionOver(base, R"(<Spawner><DirectionalOverrides Inherit="false">
				<DirectionalOverride Direction="se" Entity="e"/></DirectionalOverrides></Spawner>)");
			ASSERT_EQ(replaced.directionalOverrides.size(), 1u);
			EXPECT_EQ(replaced.directionalOverrides.at(4), InternString("e"));
			EXPECT_EQ(test::ParseDefinitionOver(base, "<Spawner/>").directionalOverrides, base.directionalOverrides);
		}

		TEST(TurretComponentDefinitionTest, DropRangeFollowsTheScanRangeUnlessGiven)
		{
			const auto plain = test::ParseDefinition<TurretComponentDefinition>("<Turret/>");
			EXPECT_TRUE(plain.startActive);
			EXPECT_EQ(plain.dropRange, 0.0f);
			EXPECT_EQ(test::ParseDefinition<TurretComponentDefinition>("<Turret><ScanRange>10</ScanRange></Turret>")
						  .dropRange,
				10.0f);
			const auto both = test::ParseDefinition<TurretComponentDefinition>(
				"<Turret><ScanRange>10</ScanRange><DropRange>4</DropRange><AimBone>gun</AimBone></Turret>");
			EXPECT_EQ(both.dropRange, 4.0f);
			EXPECT_EQ(both.aimBone, InternString("gun"));
			// Over a template, the drop range follows the scan range read now.
			EXPECT_EQ(test::ParseDefinitionOver(both, "<Turret><ScanRange>7</ScanRange></Turret>").dropRange, 7.0f);
			EXPECT_EQ(test::ParseDefinitionOver(both, "<Turret/>").dropRange, 10.0f)
				<< "without either, the template's scan range";
		}

		TEST(CrusherComponentDefinitionTest, DefaultsAndUnusedCycleWarnings)
		{
			const auto plain = test::ParseDefinition<CrusherComponentDefinition>("<Crusher/>");
			EXPECT_FALSE(plain.proximity);
			EXPECT_EQ(plain.anticipationTime, 0.5f);
			EXPECT_EQ(plain.holdTime, 0.5f);
			EXPECT_EQ(plain.stompSpeed, 800.0f);
			EXPECT_EQ(plain.retractSpeed, 800.0f);

			struct Case
			{
				const char* xml;
				const char* warning;
				float totalTime;
				float cooldown;
			};
			const std::vector<Case> cases = {
				{R"(<Crusher><Proximity Frequency="2">true</Proximity><Cycle TotalTime="3"/></Crusher>)",
					"WARNING: Proximity-based Crusher has CycleTotalTime, which is not used.\n", 3.0f, 0.0f},
				{R"(<Crusher><Cycle Cooldown="1"/></Crusher>)",
					"WARNING: Timer-based Crusher has CycleCooldown, which is not used.\n", 0.0f, 1.0f},
				{R"(<Crusher><Proximity>true</Proximity><Cycle Cooldown="1"/></Crusher>)", nullptr, 0.0f, 1.0f},
				{R"(<Crusher><Cycle TotalTime="3"/></Crusher>)", nullptr, 3.0f, 0.0f},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const auto crusher = test::ParseDefinition<CrusherComponentDefinition>(c.xml);
				const std::vector<std::string> problems = log.Problems();
				if (c.warning == nullptr)
					EXPECT_TRUE(problems.empty()) << c.xml;
				else
				{
					ASSERT_EQ(problems.size(), 1u) << c.xml;
					EXPECT_NE(problems[0].find(c.warning), std::string::npos) << problems[0];
				}
				EXPECT_EQ(crusher.totalTime, c.totalTime) << c.xml;
				EXPECT_EQ(crusher.cooldown, c.cooldown) << c.xml;
			}

			const auto knock = test::ParseDefinition<CrusherComponentDefinition>(
				R"(<Crusher><Knockback BoundsOffset="1" ForceMultiplier="2" Time="3" TileCrushHardness="4"/></Crusher>)");
			EXPECT_EQ(knock.knockbackBoundsOffset, 1.0f);
			EXPECT_EQ(knock.knockbackForceMultiplier, 2.0f);
			EXPECT_EQ(knock.knockbackTime, 3.0f);
			EXPECT_EQ(knock.tileCrushHardness, 4);
		}

		TEST(SmallComponentDefinitionsTest, DefaultsAndAttributesOfNamedChildren)
		{
			const auto drop = test::ParseDefinition<DropComponentDefinition>("<Drop/>");
			EXPECT_TRUE(drop.showMeter);
			const auto dropRead = test::ParseDefinition<DropComponentDefinition>(R"(<Drop>
				<Experience ShowMeter="false">12</Experience><OrbCount Random="1" RandomEasy="2" Health="3" Light="4"
				Water="5" All="6"/><BloodstoneThrowUpwardsFactor Min="0.25" Max="0.75"/><DropOffset>3 4</DropOffset></Drop>)");
			EXPECT_EQ(dropRead.experience, 12);
			EXPECT_FALSE(dropRead.showMeter);
			EXPECT_EQ(std::vector<int32_t>({dropRead.random, dropRead.randomEasy, dropRead.health, dropRead.light,
						  dropRead.water, dropRead.all}),
				std::vector<int32_t>({1, 2, 3, 4, 5, 6}));
			EXPECT_EQ(dropRead.bloodstoneThrowUpwardsMin, 0.25f);
			EXPECT_EQ(dropRead.bloodstoneThrowUpwardsMax, 0.75f);
			EXPECT_EQ(dropRead.dropOffset, (fpVector2{3.0f, 4.0f}));
			// An attribute of a child is read whatever the child's text.
			EXPECT_FALSE(
				test::ParseDefinition<DropComponentDefinition>(R"(<Drop><Experience ShowMeter="0"/></Drop>)").showMeter);

			const auto fuse = test::ParseDefinition<FuseComponentDefinition>("<Fuse/>");
			EXPECT_EQ(fuse.shakeRumbleCooldown, 1.0f);
			const auto fuseRead = test::ParseDefinition<FuseComponentDefinition>(
				R"(<Fuse><ShakeRumble Cooldown="0.2">buzz</ShakeRumble><FuseTime>3</FuseTime></Fuse>)");
			EXPECT_EQ(fuseRead.shakeRumble, InternString("buzz"));
			EXPECT_EQ(fuseRead.shakeRumbleCooldown, 0.2f);
			EXPECT_EQ(fuseRead.fuseTime, 3.0f);

			EXPECT_EQ(test::ParseDefinition<GhostComponentDefinition>("<Ghost/>").teleportPredictDownwardBias, 1.0f);
			const auto ghost = test::ParseDefinitionOver(
				test::ParseDefinition<GhostComponentDefinition>("<Ghost><Speed>5</Speed><PossessSound>boo</PossessSound></Ghost>"),
				"<Ghost><TeleportPredictDownwardBias>0.5</TeleportPredictDownwardBias></Ghost>");
			EXPECT_EQ(ghost.speed, 5.0f) << "kept from the template";
			EXPECT_EQ(ghost.possessSound, InternString("boo"));
			EXPECT_EQ(ghost.teleportPredictDownwardBias, 0.5f);

			const auto possess = test::ParseDefinition<PossessComponentDefinition>(
				R"(<Possess><PossessTime DuringAlarm="true">4</PossessTime><Offset>1;-2</Offset></Possess>)");
			EXPECT_EQ(possess.possessTime, 4.0f);
			EXPECT_TRUE(possess.duringAlarm);
			EXPECT_EQ(possess.offset, (fpVector2{1.0f, -2.0f}));

			const auto roaming = test::ParseDefinition<RoamingComponentDefinition>(
				R"(<Roaming><RoamDistance>6</RoamDistance><RoamInterval Min="1" Max="2"/></Roaming>)");
			EXPECT_EQ(roaming.roamDistance, 6.0f);
			EXPECT_EQ(roaming.roamIntervalMin, 1.0f);
			EXPECT_EQ(roaming.roamIntervalMax, 2.0f);
		}
	}
}
