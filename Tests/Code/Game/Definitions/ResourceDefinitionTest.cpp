/*
 * Checks how resource records and resource tables are read from XML. Single elements are parsed in
 * memory, over the defaults or over an earlier record, and the fields are compared afterwards. The
 * table tests look at groups: elements that share a name merge their entries, and a group without
 * a name stops the load with a FatalError. That last case goes through the shared table and a file
 * on disk, so FileHandler has to be pointed at the temporary folder before Load runs.
 */
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/ResourceTableDefinition.h"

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
		TEST(ResourceDefinition, ReadsItsItemsOverItsDefaults)
		{
			const auto plain = test::ParseDefinition<ResourceDefinition>("<Resource/>");
			EXPECT_TRUE(plain.pickupWorldTextEntity.Equals("world_text"));
			EXPECT_TRUE(plain.maxCountPerStackUpgrade.empty());

			// Number texts may carry a plus sign ("+5" gives 5), and both "1" and "T" read as
			// true. The empty PickupWorldTextEntity is present, so it replaces the default
			// "world_text" with an empty name; leaving the element out would keep the default.
			const auto gem = test::ParseDefinition<ResourceDefinition>(R"(<Resource>
				<NameStringId>res_ruby</NameStringId><DescriptionStringId>res_ruby_desc</DescriptionStringId>
				<InventoryIcon>icon_ruby</InventoryIcon><MaxCountPerStack Upgrade="bag">12</MaxCountPerStack>
				<MoneyValue>250</MoneyValue><ExperienceValue>+5</ExperienceValue>
				<PickupWorldTextEntity/><IsGemstone>1</IsGemstone><CanDouble>T</CanDouble></Resource>)");
			EXPECT_TRUE(gem.nameStringId.Equals("res_ruby"));
			EXPECT_TRUE(gem.descriptionStringId.Equals("res_ruby_desc"));
			EXPECT_TRUE(gem.inventoryIcon.Equals("icon_ruby"));
			EXPECT_EQ(gem.maxCountPerStack, 12);
			EXPECT_TRUE(gem.maxCountPerStackUpgrade.Equals("bag"));
			EXPECT_EQ(gem.moneyValue, 250);
			EXPECT_EQ(gem.experienceValue, 5);
			EXPECT_TRUE(gem.pickupWorldTextEntity.empty());
			EXPECT_TRUE(gem.isGemstone);
			EXPECT_TRUE(gem.canDouble);

			// A stack limit without an upgrade keeps the template's upgrade.
			ResourceDefinition derived = gem;
			test::ParseInto(derived, "<Resource><MaxCountPerStack>20</MaxCountPerStack></Resource>");
			EXPECT_EQ(derived.maxCountPerStack, 20);
			EXPECT_TRUE(derived.maxCountPerStackUpgrade.Equals("bag"));
		}

		TEST(ResourceTableDefinition, GroupsCollectEntriesAndTakeEachElementsSpread)
		{
			// The capture has to exist before the parse, since the warnings are written while the
			// entries are read.
			test::LogCapture log;
			const auto table = test::ParseDefinition<ResourceTableDefinition>(R"(<ResourceTable>
				<ResourceGroup Name="deep" ScatterVariance="2">
					<Entry Name="ore_iron" Depth="10" ClusterSize="-3"/>
					<Entry Depth="20"/>
					<Entry Name="" Depth="30"/>
				</ResourceGroup>
				<ResourceGroup Name="shallow" ScatterVariance="7"/>
				<ResourceGroup Name="deep">
					<Entry Name="ore_gold" Depth="50.5" ClusterSize="+4"/>
					<Entry Name="ore_tin" ClusterSize="abc"/>
				</ResourceGroup>
				</ResourceTable>)");
			ASSERT_EQ(table.groups.size(), 2u);
			EXPECT_EQ(table.groups.at("shallow").scatterVariance, 7.0f);
			const ResourceTableDefinition::Group& deep = table.groups.at("deep");
			// The second "deep" element has no ScatterVariance, and its 0 replaces the 2 read from
			// the first one. Entries add up across elements of one name; the spread does not.
			EXPECT_EQ(deep.scatterVariance, 0.0f);
			// Five entries are written for "deep", but an absent Name and an empty Name both drop
			// the entry with a warning, which leaves ore_iron, ore_gold and ore_tin in document
			// order.
			ASSERT_EQ(deep.entries.size(), 3u);
			EXPECT_TRUE(deep.entries[0].name.Equals("ore_iron"));
			EXPECT_EQ(deep.entries[0].depth, 10.0f);
			EXPECT_EQ(deep.entries[0].clusterSize, -3);
			EXPECT_TRUE(deep.entries[1].name.Equals("ore_gold"));
			EXPECT_EQ(deep.entries[1].depth, 50.5f);
			EXPECT_EQ(deep.entries[1].clusterSize, 4);
			// ore_tin has no Depth and an unreadable ClusterSize "abc". Both end as 0, and neither
			// adds a line to the problems compared below.
			EXPECT_EQ(deep.entries[2].depth, 0.0f);
			EXPECT_EQ(deep.entries[2].clusterSize, 0);
			EXPECT_EQ(log.Problems(),
				(std::vector<std::string>{"WARNING: Missing Entry name.\n", "WARNING: Missing Entry name.\n"}));
		}

		TEST(ResourceTableDefinition, GroupWithoutNameEndsTheLoad)
		{
			test::TempFolder root;
			root.Write("Bundle/Definitions/resource_table.xml", R"(<ResourceTableDefinitions>
				<ResourceTable Name="rtt_broken"><ResourceGroup ScatterVariance="1"/></ResourceTable>
				</ResourceTableDefinitions>)");
			test::LogCapture log;
			// The table's file name is relative to the bundle folder, so
			// "Definitions/resource_table.xml" is found under root/Bundle.
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			auto& tables = DefinitionTable<ResourceTableDefinition>::Instance();
			EXPECT_THROW(tables.Load(tables.GetFileName()), FatalError);
			// The reason gives the path of elements down to the missing attribute, next to the
			// record's name and its file.
			EXPECT_TRUE(log.Contains(
				"FATAL: Could not read ResourceTable definition 'rtt_broken' in file 'Definitions/resource_table.xml', "
				"reason: Missing attribute: /ResourceTableDefinitions/ResourceTable/ResourceGroup/@Name\n"));
		}
	}
}
