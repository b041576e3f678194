/*
 * Checks two kinds of records that are read over existing values: respawn entry lists, which grow
 * with each parse that brings entries, and editor pickups, whose value stays when the element is
 * absent. The pickup test also asks the shared table for a name it does not hold and compares both
 * the record returned and the message logged.
 */
#include "Game/Definitions/EditorPickupDefinition.h"
#include "Game/Definitions/RespawnDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		TEST(RespawnDefinition, EntriesFollowTheTemplatesWithTheirOwnDefaults)
		{
			RespawnDefinition respawn;
			test::ParseInto(respawn, R"(<Respawn><Entries>
				<Entry Name="bat" Alias="bat_sleeping" Density="0.05" Ceiling="True" TileHeight="2"/>
				<Entry Name="worm" Ceiling="no"/>
				</Entries></Respawn>)");
			// Without "Entries" nothing changes.
			test::ParseInto(respawn, "<Respawn/>");
			ASSERT_EQ(respawn.entries.size(), 2u);
			// The third parse into the same record appends: bat and worm stay at 0 and 1, and slug
			// lands at index 2.
			test::ParseInto(respawn, R"(<Respawn><Entries><Entry Name="slug"/></Entries></Respawn>)");

			ASSERT_EQ(respawn.entries.size(), 3u);
			const RespawnDefinition::Entry& bat = respawn.entries[0];
			EXPECT_EQ(bat.name, "bat");
			EXPECT_EQ(bat.alias, "bat_sleeping");
			EXPECT_FLOAT_EQ(bat.density, 0.05f);
			EXPECT_TRUE(bat.ceiling);
			EXPECT_EQ(bat.tileHeight, 2);
			EXPECT_EQ(respawn.entries[1].name, "worm");
			EXPECT_FALSE(respawn.entries[1].ceiling);
			// The new entry takes nothing from those before it: TileHeight is 1 here although bat
			// set 2, and the density is 0 rather than 0.05.
			const RespawnDefinition::Entry& slug = respawn.entries[2];
			EXPECT_EQ(slug.name, "slug");
			EXPECT_EQ(slug.alias, "");
			EXPECT_EQ(slug.density, 0.0f);
			EXPECT_FALSE(slug.ceiling);
			EXPECT_EQ(slug.tileHeight, 1);
		}

		TEST(EditorPickupDefinition, ValueNamesTheCollectibleAndAnUnknownPickupIsEmpty)
		{
			const auto pickup =
				test::ParseDefinition<EditorPickupDefinition>("<EditorPickup><Value>gem_red</Value></EditorPickup>");
			EXPECT_TRUE(pickup.value.Equals("gem_red"));
			EditorPickupDefinition kept = pickup;
			test::ParseInto(kept, "<EditorPickup/>");
			EXPECT_TRUE(kept.value.Equals("gem_red"));

			test::LogCapture log;
			// Get gives a reference even for an unknown name. The caller receives a record with an
			// empty value, and the miss shows up as one logged error.
			const EditorPickupDefinition& unknown =
				DefinitionTable<EditorPickupDefinition>::Instance().Get(InternString("ept_nowhere"));
			EXPECT_TRUE(unknown.value.empty());
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"ERROR: EditorPickups 'ept_nowhere' not found.\n"});
		}
	}
}
