/*
 * Checks where a crusher's values come from and what its record holds. A crusher placed by a level
 * gets them from its properties, with the definition as fallback, while one made at run time keeps
 * what the constructor set. Further tests cover the stomp direction derived from the owner's
 * direction, and the fixed-size record with its field order, its untouched fields and its
 * refusals.
 */
#include "Game/Entities/CrusherComponent.h"

#include "ComponentData.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		using CrusherComponentTest = test::ComponentDataFixture;

		// Gives no stomp speed, so the 800 expected of placed crushers is the definition's
		// default. The 200 differs from the default retract speed, which the proximity crusher
		// shows to be 800.
		constexpr const char* TimerCrusher =
			"<Entity><Crusher><Cycle TotalTime=\"3\"/><RetractSpeed>200</RetractSpeed></Crusher></Entity>";
		constexpr const char* ProximityCrusher =
			"<Entity><Crusher><Proximity Frequency=\"0.5\">true</Proximity></Crusher></Entity>";

		TEST_F(CrusherComponentTest, PlacedCrushersReadTheirPropertiesInOrderWithTheDefinitionsFallbacks)
		{
			struct Case
			{
				const char* name;
				bool proximity;
				// In the order they are set, which must not matter: one case sets Phase before
				// TotalTime and still expects 0.25 * 4 = 1 as its cycle time.
				std::vector<std::pair<const char*, Variant>> properties;
				float totalTime;
				float cycleTime;
				float strokeLength;
				float stompSpeed;
				float retractSpeed;
				bool forceUpdate;
			};
			// A negative total time or speed falls back to the definition, but zero is taken as
			// given. Phase is a fraction of the total time in force, so 0.5 of the definition's 3
			// seconds starts the cycle at 1.5. Tiles are 120 units each, so half a tile gives a
			// stroke of 60.
			const Case cases[] = {
				{"none", false, {}, 3.0f, 0.0f, 240.0f, 800.0f, 200.0f, false},
				{"negative total time", false, {{"TotalTime", -1.0f}}, 3.0f, 0.0f, 240.0f, 800.0f, 200.0f, false},
				{"zero total time", false, {{"TotalTime", 0.0f}, {"Phase", 0.5f}}, 0.0f, 0.0f, 240.0f, 800.0f, 200.0f,
					false},
				{"phase of own cycle", false, {{"Phase", 0.25f}, {"TotalTime", 4.0f}}, 4.0f, 1.0f, 240.0f, 800.0f,
					200.0f, false},
				{"phase of definition's cycle", false, {{"Phase", 0.5f}}, 3.0f, 1.5f, 240.0f, 800.0f, 200.0f, false},
				{"proximity ignores phase", true, {{"TotalTime", 4.0f}, {"Phase", 0.25f}}, 4.0f, 0.0f, 240.0f,
					800.0f, 800.0f, false},
				{"half a tile", false, {{"Tiles", 0.5f}}, 3.0f, 0.0f, 60.0f, 800.0f, 200.0f, false},
				{"zero speeds", false, {{"OverrideStompSpeed", 0.0f}, {"OverrideRetractSpeed", 0.0f}}, 3.0f, 0.0f,
					240.0f, 0.0f, 0.0f, false},
				{"negative speeds", false, {{"OverrideStompSpeed", -5.0f}, {"OverrideRetractSpeed", 50.0f}}, 3.0f,
					0.0f, 240.0f, 800.0f, 50.0f, false},
				{"forced update", false, {{"ForceUpdate", "true"}}, 3.0f, 0.0f, 240.0f, 800.0f, 200.0f, true},
			};
			const EntityDefinition& timer = Define(TimerCrusher);
			const EntityDefinition& proximity = Define(ProximityCrusher);
			for (const Case& c : cases)
			{
				PropertyMap properties;
				for (const auto& [name, value] : c.properties)
					properties.Set(name, value);
				const CrusherComponent& crusher =
					*SpawnPlaced(c.proximity ? proximity : timer, properties).GetComponentIfPresent<CrusherComponent>();
				EXPECT_EQ(crusher.totalTime, c.totalTime) << c.name;
				EXPECT_EQ(crusher.cycleTime, c.cycleTime) << c.name;
				EXPECT_EQ(crusher.strokeLength, c.strokeLength) << c.name;
				EXPECT_EQ(crusher.stompSpeed, c.stompSpeed) << c.name;
				EXPECT_EQ(crusher.retractSpeed, c.retractSpeed) << c.name;
				EXPECT_EQ(crusher.forceUpdate, c.forceUpdate) << c.name;
			}
		}

		// The definition names a total time of 3 and a retract speed of 200, yet both stay 0 here:
		// Spawn applies no properties, and that step is what copies the definition's values into
		// the component.
		TEST_F(CrusherComponentTest, ACrusherMadeAtRunTimeKeepsTheConstructorsValuesAndItsDependencies)
		{
			const CrusherComponent& crusher = *Spawn(Define(TimerCrusher)).GetComponentIfPresent<CrusherComponent>();
			EXPECT_EQ(crusher.stompSpeed, 0.0f);
			EXPECT_EQ(crusher.retractSpeed, 0.0f);
			EXPECT_EQ(crusher.totalTime, 0.0f);
			EXPECT_EQ(crusher.strokeLength, 240.0f);
			// The XML lists only the crusher; the reader adds these dependencies to the
			// definition, and creation binds the pointers.
			EXPECT_NE(crusher.physics, nullptr);
			EXPECT_NE(crusher.rigidCharacter, nullptr);
			EXPECT_NE(crusher.animation, nullptr);
		}

		TEST(CrusherStompDirectionTest, TheDirectionTurnsAQuarterAndRoundsToWholeNumbers)
		{
			struct Case
			{
				fpVector2 direction;
				fpVector2 stomp;
			};
			// The turn takes (x, y) to (-y, x). For (0.6, 0.8) that is (-0.8, 0.6), which rounds
			// to (-1, 1). The zero vector must stay zero rather than become NaN when it is made a
			// unit vector.
			const Case cases[] = {
				{{1.0f, 0.0f}, {0.0f, 1.0f}},
				{{0.0f, 1.0f}, {-1.0f, 0.0f}},
				{{-1.0f, 0.0f}, {0.0f, -1.0f}},
				{{0.0f, -1.0f}, {1.0f, 0.0f}},
				// Not normalised again after rounding.
				{{0.6f, 0.8f}, {-1.0f, 1.0f}},
				// Made a unit vector first.
				{{0.0f, 5.0f}, {-1.0f, 0.0f}},
				{{0.0f, 0.0f}, {0.0f, 0.0f}},
			};
			for (const Case& c : cases)
			{
				Entity entity;
				entity.direction = c.direction;
				CrusherComponent crusher;
				// GetStompDirection reads the direction through the owner, so a bare entity is
				// enough and no system is needed.
				crusher.owner = &entity;
				const fpVector2 stomp = crusher.GetStompDirection();
				// Compared by value, so a negative zero left by the turn or the rounding still
				// counts as zero.
				EXPECT_EQ(stomp.x, c.stomp.x) << c.direction.x << ", " << c.direction.y;
				EXPECT_EQ(stomp.y, c.stomp.y) << c.direction.x << ", " << c.direction.y;
			}
		}

		TEST(CrusherComponentDataTest, TheRecordIsFiftyOneBytesWithTheProximityTimerBeforeTheTotalTime)
		{
			// Only the stroke length is nonzero in a new crusher: two vectors and the cycle time
			// fill 20 bytes, then 240.0 is 0x43700000, and 27 zero bytes complete the 51.
			Bytes fresh(20, 0x00);
			fresh.insert(fresh.end(), {0x00, 0x00, 0x70, 0x43});
			fresh.insert(fresh.end(), 27, 0x00);
			EXPECT_TRUE(test::SameBytes(DataOf(CrusherComponent(), 2), fresh));

			CrusherComponent running;
			running.basePosition = {10.0f, -20.0f};
			running.faceOffset = {60.0f, 120.0f};
			running.cycleTime = 0.75f;
			running.strokeLength = 60.0f;
			running.stompSpeed = 800.0f;
			running.retractSpeed = 200.0f;
			running.proximityTimer = 1.0f;
			running.totalTime = 2.0f;
			running.holdStartTime = 0.5f;
			running.retractEndTime = 1.5f;
			running.targetNear = true;
			running.forceUpdate = true;
			const Bytes data = DataOf(running, 1);
			ASSERT_EQ(data.size(), 51u);
			// Twelve floats take bytes 0 to 47 and three flags bytes 48 to 50. From offset 32 come
			// the proximity timer 1.0, total time 2.0, hold start 0.5 and retract end 1.5, then
			// the flags, of which the middle one was not set.
			EXPECT_TRUE(test::SameBytes(Bytes(data.begin() + 32, data.end()),
				Bytes{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0xC0, 0x3F,
					0x01, 0x00, 0x01}));

			// What the record does not hold stays as it was.
			CrusherComponent restored;
			restored.stomped = true;
			restored.touchedEntities.Insert(EntityId(7));
			ASSERT_EQ(LoadInto(restored, data), "");
			// The data was saved at kind 1 and is compared with a save at kind 0, so the two kinds
			// must write the same record.
			EXPECT_TRUE(test::SameBytes(DataOf(restored), data));
			EXPECT_TRUE(restored.stomped);
			EXPECT_EQ(restored.touchedEntities.size(), 1u);
			EXPECT_NE(restored.touchedEntities.find(EntityId(7)), restored.touchedEntities.end());

			Bytes badFlag = data;
			// The middle of the three flag bytes. The cut below removes the last one.
			badFlag[49] = 0x02;
			EXPECT_EQ(LoadInto(restored, badFlag), "Invalid bool value");
			EXPECT_EQ(LoadInto(restored, Bytes(data.begin(), data.end() - 1)), "Unexpected end of stream");
		}
	}
}
