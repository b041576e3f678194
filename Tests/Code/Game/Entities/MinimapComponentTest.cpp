/*
 * Covers the one saved flag of the minimap component, which can be set by a placement property and
 * is stored as a single byte. The property works in one direction: "true" sets the flag, and
 * "false" or no property leaves it as it was.
 */
#include "Game/Entities/MinimapComponent.h"

#include "ComponentData.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;
		using test::SameBytes;

		using MinimapComponentTest = test::ComponentDataFixture;

		TEST_F(MinimapComponentTest, DisableMapPingSwitchesThePingOffButNeverOn)
		{
			const EntityDefinition& kind = Define("<Entity><Minimap/></Entity>");
			struct Case
			{
				const char* value;  // nullptr: no property
				bool before;
				bool expected;
			};
			// The row with "false" and a flag already set is the telling one, as a plain
			// assignment would clear it.
			const Case cases[] = {
				{nullptr, false, false},
				{"false", false, false},
				{"true", false, true},
				{"false", true, true},
				{nullptr, true, true},
			};
			for (const Case& c : cases)
			{
				PropertyMap properties;
				if (c.value)
					properties.Set("DisableMapPing", c.value);
				Entity& placed = SpawnPlaced(kind, properties);
				MinimapComponent& minimap = *placed.GetComponentIfPresent<MinimapComponent>();
				// Written after placement so that the direct ApplyProperties call starts from the
				// row's own value.
				minimap.disableMapPing = c.before;
				minimap.ApplyProperties(properties);
				EXPECT_EQ(minimap.disableMapPing, c.expected) << (c.value ? c.value : "none") << " " << c.before;
			}
		}

		TEST_F(MinimapComponentTest, RecordIsThePingFlagAlone)
		{
			MinimapComponent minimap;
			minimap.changed = true;
			EXPECT_TRUE(SameBytes(DataOf(minimap), Bytes{0x00}));
			minimap.disableMapPing = true;
			// The layout does not depend on the save kind.
			for (const uint8_t saveKind : {0, 1, 2})
				EXPECT_TRUE(SameBytes(DataOf(minimap, saveKind), Bytes{0x01})) << int(saveKind);
			MinimapComponent read;
			ASSERT_EQ(LoadInto(read, Bytes{0x01}), "");
			EXPECT_TRUE(read.disableMapPing);
			EXPECT_FALSE(read.changed);
			EXPECT_EQ(LoadInto(read, Bytes{0x02}), "Invalid bool value");
		}
	}
}
