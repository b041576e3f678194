/*
 * Follows a door's values from placement properties into the component, on into its byte record
 * and back through a reload. The fixture tests spawn doors from a small definition, while the
 * plain test loads hand-written bytes straight into a component to pin the error texts. Records
 * are compared byte for byte, so a changed field order or width shows up here before it makes
 * saved data unreadable.
 */
#include "Game/Entities/DoorComponent.h"

#include "ComponentData.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		using DoorComponentTest = test::ComponentDataFixture;

		TEST_F(DoorComponentTest, PlacedDoorsReadTheirPropertiesAndKeepDefaultsForMissingOnes)
		{
			const EntityDefinition& kind = Define("<Entity><Door/></Entity>");
			PropertyMap all;
			all.Set("DestinationLevel", "cave_b");
			all.Set("DestinationEntity", "door_in");
			all.Set("NotInGraph", true);
			all.Set("OnEnterCue", "creak");
			all.Set("RequiredQuest", "quest_a");
			all.Set("RequiredUpgrade", "drill_2");
			all.Set("ExitDistance", -60.0f);
			// The two flags are given as other property types on purpose: the integer 3 and the
			// text "true" both have to read as true.
			all.Set("Ladder", int32_t(3));
			all.Set("HellEntrance", "true");
			PropertyMap some;
			some.Set("DestinationLevel", "cave_c");
			some.Set("Ladder", "false");

			const DoorComponent& full = *SpawnPlaced(kind, all).GetComponentIfPresent<DoorComponent>();
			EXPECT_EQ(full.destinationLevel, "cave_b");
			EXPECT_EQ(full.destinationEntity, "door_in");
			EXPECT_TRUE(full.notInGraph);
			EXPECT_EQ(full.onEnterCue, "creak");
			EXPECT_EQ(full.requiredQuest, "quest_a");
			EXPECT_EQ(full.requiredUpgrade, "drill_2");
			EXPECT_EQ(full.exitDistance, -60.0f);
			EXPECT_TRUE(full.ladder);
			EXPECT_TRUE(full.hellEntrance);

			const DoorComponent& partial = *SpawnPlaced(kind, some).GetComponentIfPresent<DoorComponent>();
			// Comparing whole records covers the written fields at once: one left out of the
			// properties must equal that of a default-constructed door.
			DoorComponent expected;
			expected.destinationLevel = "cave_c";
			EXPECT_TRUE(test::SameBytes(DataOf(partial), DataOf(expected)));

			// The record follows the order of the properties.
			const Bytes record = DataOf(full);
			// Text is stored as a two-byte length, low byte first, then its characters without a
			// terminator: 2 + 6 for "cave_b", 2 + 7 for "door_in" and 1 for notInGraph make 18
			// bytes.
			EXPECT_TRUE(test::SameBytes(Bytes(record.begin(), record.begin() + 18),
				Bytes{0x06, 0x00, 'c', 'a', 'v', 'e', '_', 'b', 0x07, 0x00, 'd', 'o', 'o', 'r', '_', 'i', 'n', 0x01}));
			// The tail is exitDistance, where -60.0f is 0xC2700000 stored low byte first, then one
			// byte each for ladder and hellEntrance.
			EXPECT_TRUE(
				test::SameBytes(Bytes(record.end() - 6, record.end()), Bytes{0x00, 0x00, 0x70, 0xC2, 0x01, 0x01}));

			const Reloaded reloaded = Reload(1);
			ASSERT_EQ(reloaded.error, "");
			EXPECT_TRUE(test::SameBytes(DataOf(*reloaded.Get<DoorComponent>(full.GetEntityId())), record));
		}

		TEST(DoorComponentDataTest, RecordsOfBareDoorsAndBadNames)
		{
			EXPECT_TRUE(test::SameBytes(DataOf(DoorComponent(), 2), Bytes(12, 0x00)));

			DoorComponent door;
			// The stated length of 4 is fully met, so it is the zero inside the text that stops
			// the load, not the end of the data.
			EXPECT_EQ(LoadInto(door, Bytes{0x04, 0x00, 'c', 0x00, 'v', 'e'}), "String containing null");
			Bytes badFlag(12, 0x00);
			badFlag[11] = 0x02;
			EXPECT_EQ(LoadInto(door, badFlag), "Invalid bool value");
			EXPECT_EQ(LoadInto(door, Bytes(11, 0x00)), "Unexpected end of stream");
		}

		TEST_F(DoorComponentTest, DataOfADoorThatIsGoneIsSkippedAndTheNextDoorLoads)
		{
			const EntityDefinition& kind = Define("<Entity><Door/></Entity>");
			PropertyMap first;
			first.Set("DestinationLevel", "cave_b");
			PropertyMap second;
			second.Set("DestinationLevel", "cave_c");
			second.Set("ExitDistance", 120.0f);
			const EntityId gone = SpawnPlaced(kind, first).id;
			const EntityId kept = SpawnPlaced(kind, second).id;

			test::LogCapture log;
			// The first door's entity is rebuilt from a definition without a door, so its record
			// has no component to go to. Loading must report that, step over the record and still
			// read the second door's values correctly.
			const Reloaded reloaded = Load(Save(0), {{gone, &Define("<Entity/>")}});
			ASSERT_EQ(reloaded.error, "");
			EXPECT_TRUE(log.Contains("Entity " + std::to_string(gone) + " has DoorComponent data in snapshot"));
			const DoorComponent& door = *reloaded.Get<DoorComponent>(kept);
			EXPECT_EQ(door.destinationLevel, "cave_c");
			EXPECT_EQ(door.exitDistance, 120.0f);
		}
	}
}
