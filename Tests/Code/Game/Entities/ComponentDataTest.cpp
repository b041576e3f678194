/*
 * Pins the byte layout of several components' saved records and what loading makes of them.
 * Components built by hand are written with DataOf, compared with literal bytes and read back
 * through LoadInto, which turns a corrupt-data exception into its message, so damaged input is
 * checked by that text. Tests that need a definition or a lookup spawn entities into an
 * EntitySystem of their own instead. The literals are the contract: reordering fields or changing
 * an encoding breaks them even where a round trip would still succeed.
 */
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/DeathCharacterComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/EditorShapeComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/PodiumComponent.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "ComponentData.h"
#include "GameComponentTypesFixture.h"
#include "Support/DefinitionParsing.h"
#include "Support/EntitySpawner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		using test::ArchiveOf;
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		TEST(ComponentDataTest, ActorDeathCharacterAndPodiumGoldenBytes)
		{
			// A default actor takes three bytes: the version, the length of an empty patch name
			// and zone id 0.
			EXPECT_EQ(DataOf(ActorComponent()), (Bytes{0x00, 0x00, 0x00}));
			ActorComponent spawned;
			spawned.spawnZonePatch = InternString("cave_a");
			spawned.spawnZoneId = 300;
			// The zone id is a varint, seven bits to a byte with the low bits first: 300 is 2 *
			// 128 + 44, so 44 with the continuation bit gives 0xAC and 0x02 follows.
			EXPECT_EQ(DataOf(spawned), (Bytes{0x00, 0x06, 0x00, 'c', 'a', 'v', 'e', '_', 'a', 0xAC, 0x02}));
			ActorComponent actor;
			ASSERT_EQ(LoadInto(actor, DataOf(spawned)), "");
			EXPECT_EQ(actor.spawnZonePatch, spawned.spawnZonePatch);
			EXPECT_EQ(actor.spawnZoneId, 300u);

			DeathCharacterComponent dying;
			dying.deathStage = 2;
			dying.stageTimer = 0.25f;
			// The timer comes first as a little-endian float, 0.25 being 0x3E800000. The stage is
			// a signed varint, which doubles non-negative values, so stage 2 is stored as 0x04.
			EXPECT_EQ(DataOf(dying), (Bytes{0x00, 0x00, 0x80, 0x3E, 0x04}));

			PodiumComponent podium;
			podium.frontEntity = 300;
			podium.used = true;
			EXPECT_EQ(DataOf(podium), (Bytes{0xAC, 0x02, 0x01}));
			PodiumComponent restored;
			ASSERT_EQ(LoadInto(restored, DataOf(podium)), "");
			EXPECT_EQ(restored.frontEntity, 300u);
			EXPECT_TRUE(restored.used);
		}

		// Loading is not transactional: fields read before the error keep their new values, so a
		// caller that catches the error holds a partly loaded component.
		TEST(ComponentDataTest, RejectedDataKeepsWhatWasReadBeforeTheError)
		{
			ActorComponent actor;
			EXPECT_EQ(LoadInto(actor, Bytes{0x01, 0x00, 0x00}), "Invalid version");
			// The version and the empty patch name use up both bytes, so the stream ends at the
			// zone id.
			EXPECT_EQ(LoadInto(actor, Bytes{0x00, 0x00}), "Unexpected end of stream");

			const struct
			{
				// The signed varint maps 0, -1, 1, -2 to 0, 1, 2, 3, so 0x06 is stage 3, the
				// highest accepted here, 0x08 is stage 4 and 0x01 is stage -1.
				unsigned char stageByte;
				int32_t stage;
				const char* error;
			} stages[] = {
				{0x00, 0, ""},
				{0x06, 3, ""},
				{0x08, 4, "Invalid enum value."},
				{0x01, -1, "Invalid enum value."},
			};
			for (const auto& c : stages)
			{
				DeathCharacterComponent death;
				EXPECT_EQ(LoadInto(death, Bytes{0x00, 0x00, 0x80, 0x3E, c.stageByte}), c.error) << c.stage;
				EXPECT_EQ(death.deathStage, c.stage) << "stored before it is tested";
				EXPECT_EQ(death.stageTimer, 0.25f);
			}

			PodiumComponent podium;
			// 0xAC 0x02 is read as entity 300 before the flag byte 0x02 is refused, since only 0
			// and 1 are bools. The flag itself keeps its old value.
			EXPECT_EQ(LoadInto(podium, Bytes{0xAC, 0x02, 0x02}), "Invalid bool value");
			EXPECT_EQ(podium.frontEntity, 300u);
			EXPECT_FALSE(podium.used);
		}

		TEST(ComponentDataTest, PickupDataIsTwentyTwoBytesWithoutEditorPickup)
		{
			PickupComponent pickup;
			pickup.scatterTime = 1.0f;
			pickup.orbitTime = 2.0f;
			pickup.timeUntilPull = -0.5f;
			pickup.randomTurn = 0.25f;
			pickup.extraOrb = true;
			pickup.bobTime = 3.0f;
			const Bytes plain = DataOf(pickup);
			ASSERT_EQ(plain.size(), 22u);
			// Four floats fill bytes 0 to 15. Then come the empty editor pickup name, the extra
			// orb flag and the bob time, where 3.0 is 0x40400000: 16 + 1 + 1 + 4 = 22.
			EXPECT_EQ(Bytes(plain.begin() + 16, plain.end()), (Bytes{0x00, 0x01, 0x00, 0x00, 0x40, 0x40}));
			float turn = 0;
			// Copied out because reading a float through a pointer to bytes would break the
			// aliasing rules. Offset 12 is the fourth float.
			std::memcpy(&turn, plain.data() + 12, 4);
			EXPECT_EQ(turn, 0.25f);

			pickup.editorPickup = InternString("gem_red");
			PickupComponent restored;
			// Set to a value that loading could not produce, to show that the field is left
			// untouched.
			restored.accelerationTime = 4.0f;
			ASSERT_EQ(LoadInto(restored, DataOf(pickup)), "");
			EXPECT_EQ(restored.editorPickup, InternString("gem_red"));
			EXPECT_EQ(DataOf(restored), DataOf(pickup));
			EXPECT_EQ(restored.accelerationTime, 4.0f) << "not in the data";
			// One byte short, so the last float, the bob time, cannot be completed.
			EXPECT_EQ(LoadInto(restored, Bytes(plain.begin(), plain.end() - 1)), "Unexpected end of stream");
		}

		using PickupCreationTest = test::GameComponentTypesFixture;

		// Each timer is given a different value in the XML, so two timers swapped at creation
		// would show.
		TEST_F(PickupCreationTest, TimersStartFromTheDefinition)
		{
			EntityDefinition kind;
			kind.name = InternString("orb");
			test::ParseInto(kind,
				"<Entity><Physics/><Pickup><ScatterTime>0.5</ScatterTime><OrbitTime>1.5</OrbitTime>"
				"<TimeUntilVelocityPull>2</TimeUntilVelocityPull><MaxAccelerationTime>3</MaxAccelerationTime>"
				"</Pickup></Entity>");
			EntitySystem system;
			test::EntitySpawner spawner(system);
			const PickupComponent& pickup = *spawner.Spawn(kind).GetComponentIfPresent<PickupComponent>();
			EXPECT_EQ(pickup.scatterTime, 0.5f);
			EXPECT_EQ(pickup.orbitTime, 1.5f);
			EXPECT_EQ(pickup.timeUntilPull, 2.0f);
			EXPECT_EQ(pickup.accelerationTime, 3.0f);
			EXPECT_EQ(pickup.randomTurn, 0.0f);
			EXPECT_EQ(pickup.bobTime, 0.0f);
		}

		TEST(EditorComponentDataTest, NamesArePooledWithinOneArchive)
		{
			EditorComponent unnamed;
			EXPECT_EQ(DataOf(unnamed), (Bytes{0x00}));

			EditorComponent door;
			door.name = "door";
			// Both saves must share one archive, because the string pool belongs to it; two DataOf
			// calls would each write the name in full.
			OutputArchive out;
			door.SaveData(out, 0);
			door.SaveData(out, 0);
			const Bytes both = test::BytesOf(out);
			ASSERT_GT(both.size(), 6u);
			EXPECT_EQ(Bytes(both.begin(), both.begin() + 6), (Bytes{0x04, 0x00, 'd', 'o', 'o', 'r'}));
			EXPECT_LT(both.size(), 12u) << "the second name refers back to the first";

			InputArchive in = ArchiveOf(both);
			// Read in the order written, from a single archive: the second name can only be
			// resolved after the first has been read.
			EditorComponent first;
			EditorComponent second;
			first.LoadData(in, 0, 0);
			second.LoadData(in, 0, 0);
			EXPECT_EQ(first.name, "door");
			EXPECT_EQ(second.name, "door");
			EXPECT_EQ(in.GetRemaining(), 0u);

			EditorComponent target;
			EXPECT_EQ(LoadInto(target, Bytes{0x04, 0x00, 'd', 0x00, 'o', 'r'}), "String containing null");
		}

		using EditorNameLookupTest = test::GameComponentTypesFixture;

		TEST_F(EditorNameLookupTest, TheLastOfTwoEqualNamesInTableOrderWins)
		{
			EntityDefinition kind;
			kind.name = InternString("placed");
			test::ParseInto(kind, "<Entity><Editor/></Entity>");
			EntitySystem system;
			test::EntitySpawner spawner(system);
			for (const char* name : {"door", "lever", "door", "door"})
				spawner.Spawn(kind).GetComponentIfPresent<EditorComponent>()->name = name;

			// The ids are collected in table order rather than assumed to follow the order of
			// spawning, so the expectation rests on the same order the lookup walks.
			std::vector<EntityId> doors;
			const ComponentListHandle all = system.GetAll<EditorComponent>();
			for (const ComponentList::Entry& entry : *all)
				if (entry.Get<EditorComponent>().name == "door")
					doors.push_back(entry.id);
			ASSERT_EQ(doors.size(), 3u);
			EXPECT_EQ(FindEntityByEditorName<EditorComponent>(system, "door"), doors.back());
			// Entity id 0 stands for no match, whether the name is unknown or no entity has the
			// component type asked for.
			EXPECT_EQ(FindEntityByEditorName<EditorComponent>(system, "gate"), 0u);
			EXPECT_EQ(FindEntityByEditorName<EditorShapeComponent>(system, "door"), 0u);

			// With the last of the three doors gone, the second in table order becomes the last
			// match.
			system.RemoveEntity(doors.back());
			EXPECT_EQ(FindEntityByEditorName<EditorComponent>(system, "door"), doors[1]) << "a removed one is not found";
		}

		TEST(EditorComponentDataTest, PointShapesLeaveTheSizeOut)
		{
			EditorShapeComponent rectangle;
			rectangle.name = "zone";
			rectangle.patch = InternString("cave_a");
			rectangle.id = 129;
			rectangle.kind = EditorShapeKind::Rectangle;
			rectangle.size = {240.0f, 120.0f};
			EditorShapeComponent point = rectangle;
			point.kind = EditorShapeKind::Point;

			const Bytes rectangleBytes = DataOf(rectangle);
			const Bytes pointBytes = DataOf(point);
			// The two floats of the size, 8 bytes, are the whole difference in length.
			EXPECT_EQ(pointBytes.size() + 8, rectangleBytes.size());
			// The kind's signed varint is the last byte before the size: 0 for
			// a point, 2 for a rectangle.
			Bytes rectangleHead = pointBytes;
			rectangleHead.back() = 0x02;
			EXPECT_EQ(Bytes(rectangleBytes.begin(), rectangleBytes.end() - 8), rectangleHead);

			EditorShapeComponent restored;
			ASSERT_EQ(LoadInto(restored, rectangleBytes), "");
			EXPECT_EQ(DataOf(restored), rectangleBytes);
			EXPECT_EQ(restored.patch, rectangle.patch);
			EXPECT_EQ(restored.id, 129u);
			// Loaded over the rectangle on purpose: a point's record has no size to read, so the
			// one already in the component survives.
			ASSERT_EQ(LoadInto(restored, pointBytes), "");
			EXPECT_EQ(restored.kind, EditorShapeKind::Point);
			EXPECT_EQ(restored.size, (fpVector2{240.0f, 120.0f})) << "a point keeps the size it had";

			// The name "zone" takes 6 bytes (length, 0 for a first copy, the
			// characters); the version follows.
			Bytes newer = pointBytes;
			newer[6] = 0x01;
			Bytes thirdKind = pointBytes;
			// 0x04 decodes to kind 2, one past the rectangle's 1, and the 0x01 below decodes to
			// -1, so both ends of the range are tested.
			thirdKind.back() = 0x04;
			Bytes negativeKind = pointBytes;
			negativeKind.back() = 0x01;
			for (const auto& [bytes, error] :
				{std::pair{newer, "Invalid version"}, std::pair{thirdKind, "Invalid enum value."},
					std::pair{negativeKind, "Invalid enum value."},
					std::pair{Bytes(rectangleBytes.begin(), rectangleBytes.end() - 1), "Unexpected end of stream"}})
			{
				EditorShapeComponent target;
				EXPECT_EQ(LoadInto(target, bytes), error);
			}
		}
	}
}
