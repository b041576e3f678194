/*
 * Checks how upgrades and their tiers are read, how sub-upgrades and locks are looked up, and
 * which records are refused. Most tests go through Read, which parses content into a record named
 * "drill", and then look at the fields, the lookups or the captured log. Lists such as tiers and
 * locks grow when a record is parsed over a template, so a derived record holds the template's
 * elements first. The last two tests use tables instead, one filled from a file and one being the
 * table that the program shares.
 */
#include "Game/Definitions/UpgradeDefinition.h"

#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		UpgradeDefinition Read(const std::string& content)
		{
			UpgradeDefinition upgrade;
			// The element built below has no Name, and ParseInto is given the record as it is. The
			// name has to be set by hand because the warning about locks without an id prints it.
			upgrade.name = InternString("drill");
			test::ParseInto(upgrade, ("<Upgrade>" + content + "</Upgrade>").c_str());
			return upgrade;
		}

		TEST(UpgradeDefinition, TiersReadTheirCostsValuesAndBodyParts)
		{
			test::LogCapture log;
			// Flags accept "true" as well as "1". The second tier sets nothing but an icon, which
			// lets the checks at the end show that the 100 of the first tier does not carry over.
			const UpgradeDefinition upgrade = Read(R"(<IsTopLevelUpgrade>true</IsTopLevelUpgrade>
				<HideUntilLevel>4</HideUntilLevel><CategoryStringId>cat_tools</CategoryStringId>
				<Tier><MoneyCost>100</MoneyCost><Value>1.5</Value><RequireWaterEnabled>1</RequireWaterEnabled>
					<BodyPartReplacement Part="arm" Texture="arm_gold.png"/><DisableBodyPart>glove</DisableBodyPart></Tier>
				<Tier><Icon>drill_2</Icon></Tier>)");
			EXPECT_TRUE(log.Problems().empty());
			EXPECT_TRUE(upgrade.isTopLevelUpgrade);
			EXPECT_EQ(upgrade.hideUntilLevel, 4);
			EXPECT_TRUE(upgrade.categoryStringId.Equals("cat_tools"));
			ASSERT_EQ(upgrade.tiers.size(), 2u);
			const UpgradeDefinition::Tier& first = upgrade.tiers[0];
			EXPECT_EQ(first.moneyCost, 100);
			EXPECT_EQ(first.value, 1.5f);
			EXPECT_TRUE(first.requireWaterEnabled);
			ASSERT_EQ(first.bodyPartReplacements.size(), 1u);
			EXPECT_TRUE(first.bodyPartReplacements[0].part.Equals("arm"));
			EXPECT_EQ(first.bodyPartReplacements[0].texture, "arm_gold.png");
			EXPECT_EQ(test::Texts(first.disableBodyParts), std::vector<std::string>{"glove"});
			// Each tier starts from the defaults.
			EXPECT_EQ(upgrade.tiers[1].moneyCost, 0);
			EXPECT_TRUE(upgrade.tiers[1].icon.Equals("drill_2"));
		}

		TEST(UpgradeDefinition, CogPricedUpgradesWarnAboutHigherTiers)
		{
			// The warning needs both a cog cost on the first tier and a further tier. A single
			// tier is fine, a money cost does not count, and a cog cost that first appears on the
			// second tier does not warn either.
			struct Case
			{
				const char* tiers;
				bool warns;
			} cases[] = {
				{"<Tier><CogCost>5</CogCost></Tier>", false},
				{"<Tier><CogCost>5</CogCost></Tier><Tier/>", true},
				{"<Tier><MoneyCost>5</MoneyCost></Tier><Tier/>", false},
				{"<Tier/><Tier><CogCost>5</CogCost></Tier>", false},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				// The record is dropped, since the log is what this test compares.
				Read(c.tiers);
				EXPECT_EQ(log.Problems(),
					c.warns ? std::vector<std::string>{"WARNING: Sub-upgrades with cog costs should only have one tier; "
													   "higher tiers are unused\n"}
							: std::vector<std::string>{})
					<< c.tiers;
			}
		}

		TEST(UpgradeDefinition, PrerequisitesNeedTierOneUnlessTheySayAndTheLaterTierWins)
		{
			// "lamp" gives no Tier and gets 1. "armor" is listed with 2 and then 3; the map has
			// one place per name, so three elements leave two entries and the later 3 remains.
			const UpgradeDefinition upgrade = Read(R"(<Tier>
				<Prerequisite Upgrade="lamp"/><Prerequisite Upgrade="armor" Tier="2"/>
				<Prerequisite Upgrade="armor" Tier="3"/></Tier>)");
			const HashMapRH<mapped_const_string_ref, int32_t>& needs = upgrade.tiers[0].prerequisites;
			EXPECT_EQ(needs.size(), 2u);
			EXPECT_EQ(needs.find(InternString("lamp"))->second, 1);
			EXPECT_EQ(needs.find(InternString("armor"))->second, 3);
		}

		TEST(UpgradeDefinition, SubUpgradesAreFoundUnderTheFirstTierListingThem)
		{
			// Tiers are counted from 1 in the result, not from 0 like the vector. "drill.wide"
			// stands in the second and third tier and gives 2, and an id that is in no tier gives
			// -1.
			const UpgradeDefinition upgrade = Read(R"(<Tier><SubUpgrade Id="drill.fast"/></Tier>
				<Tier><SubUpgrade Id="drill.wide"/><SubUpgrade/></Tier><Tier><SubUpgrade Id="drill.wide"/></Tier>)");
			EXPECT_EQ(upgrade.FindTierOfSubUpgrade(InternString("drill.wide")), 2);
			EXPECT_EQ(upgrade.FindTierOfSubUpgrade(InternString("drill.fast")), 1);
			EXPECT_EQ(upgrade.FindTierOfSubUpgrade(InternString("drill.none")), -1);
			// An absent id lists the empty name.
			EXPECT_EQ(upgrade.FindTierOfSubUpgrade(InternString("")), 2);
			// With no tiers there is nothing to search, and the answer is the same -1.
			EXPECT_EQ(UpgradeDefinition().FindTierOfSubUpgrade(InternString("drill.wide")), -1);
		}

		TEST(UpgradeDefinition, ListsAppendToTheTemplatesAndLocksWithoutIdStay)
		{
			test::LogCapture log;
			const UpgradeDefinition base = Read(R"(<Tier/><Tier/><DisableBodyPartTierZero>drill_head</DisableBodyPartTierZero>
				<DisableBodyPartTierZero>drill_body</DisableBodyPartTierZero>
				<LockedUpgrades><LockedUpgrade Id="drill.gold" AfterTier="2" IsSecret="true"/></LockedUpgrades>)");
			EXPECT_EQ(test::Texts(base.disableBodyPartTierZero), (std::vector<std::string>{"drill_head", "drill_body"}));
			EXPECT_TRUE(log.Problems().empty());

			// The copy takes over the name "drill" along with the lists, which is why the warning
			// below can print it.
			UpgradeDefinition derived = base;
			test::ParseInto(derived, "<Upgrade><Tier><MoneyCost>7</MoneyCost></Tier><LockedUpgrades>"
									 "<LockedUpgrade AfterTier='1'/></LockedUpgrades></Upgrade>");
			// Two tiers come from the base, so the tier read here is the third, at index 2.
			ASSERT_EQ(derived.tiers.size(), 3u);
			EXPECT_EQ(derived.tiers[2].moneyCost, 7);
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"WARNING: Missing Id on LockedUpgrade on upgrade: drill\n"});
			// A lock without an id is reported but not dropped: it follows "drill.gold" with an
			// empty id and its AfterTier of 1.
			ASSERT_EQ(derived.lockedUpgrades.size(), 2u);
			EXPECT_TRUE(derived.lockedUpgrades[1].id.empty());
			EXPECT_EQ(derived.lockedUpgrades[1].afterTier, 1);

			const UpgradeDefinition::LockedUpgrade* gold = derived.FindLockedUpgrade(InternString("drill.gold"));
			ASSERT_NE(gold, nullptr);
			EXPECT_TRUE(gold->isSecret);
			EXPECT_EQ(gold->afterTier, 2);
			EXPECT_TRUE(derived.IsLockedUpgrade(InternString("drill.gold")));
			EXPECT_FALSE(derived.IsLockedUpgrade(InternString("drill.silver")));
		}

		TEST(UpgradeDefinition, UpgradeWithoutTiersEndsTheLoad)
		{
			const test::TempFolder root;
			// The record is otherwise readable; the missing Tier elements alone make the load
			// fail.
			root.Write("Bundle/Definitions/upgrades.xml",
				R"(<UpgradeDefinitions><Upgrade Name="udt_empty"><IsTopLevelUpgrade>1</IsTopLevelUpgrade></Upgrade>
				</UpgradeDefinitions>)");
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			test::LogCapture log;
			DefinitionTable<UpgradeDefinition> table{
				"UpgradeDefinitions", "Upgrade", "@Name", "Definitions/upgrades.xml", 3};
			// The full reason wraps the short message with the record's name and its file. The log
			// is expected to hold the short text as a fatal message, and the full one both as a
			// warning and as a fatal message.
			const std::string reason = "Could not read Upgrade definition 'udt_empty' in file 'Definitions/upgrades.xml', "
									   "reason: Upgrades need to have at least one tier";
			try
			{
				table.Load(table.GetFileName());
				// Makes the test fail if Load comes back without throwing.
				ADD_FAILURE() << "no FatalError";
			}
			catch (const FatalError& error)
			{
				EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
			}
			EXPECT_TRUE(log.Contains("FATAL: Upgrades need to have at least one tier\n"));
			EXPECT_TRUE(log.Contains("WARNING: " + reason + "\n"));
			EXPECT_TRUE(log.Contains("FATAL: " + reason + "\n"));
		}

		TEST(UpgradeDefinition, FindUpgradeDefinitionNeedsARecordOfThatName)
		{
			// FindUpgradeDefinition takes no table and searches the shared one, so the record has
			// to be loaded there. A local table would not be seen.
			DefinitionTable<UpgradeDefinition>& table = DefinitionTable<UpgradeDefinition>::Instance();
			const mapped_const_string_ref found = InternString("udt_found");
			// The program's table is empty in a process that has not read it.
			if (table.Size() == 0)
			{
				// This check depends on an empty table. If something in the same process has
				// filled it before, the lookup might succeed, so the check is skipped.
				EXPECT_EQ(FindUpgradeDefinition(found), nullptr);
			}
			EXPECT_EQ(test::LoadTableFromText(table, R"(<UpgradeDefinitions>
				<Upgrade Name="udt_found"><Tier><Value>2</Value></Tier></Upgrade></UpgradeDefinitions>)"),
				std::vector<std::string>());
			const UpgradeDefinition* upgrade = FindUpgradeDefinition(found);
			ASSERT_NE(upgrade, nullptr);
			// at() throws when there is no tier, which the test framework reports as a failure
			// instead of reading past the end.
			EXPECT_EQ(upgrade->tiers.at(0).value, 2.0f);
			// An unknown name gives null even when the table holds records, so callers have to
			// test the pointer before using it.
			EXPECT_EQ(FindUpgradeDefinition(InternString("udt_missing")), nullptr);
		}
	}
}
