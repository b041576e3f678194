/*
 * Checks how belts and ladders are bound to the components they depend on, and the saved records
 * of belts and ropes. Belt state goes through whole-system saves, while the layouts and the
 * damaged inputs use single components with DataOf and LoadInto. Neither record starts with a
 * version: a belt is a switch byte and a float, a rope a varint count and 8 bytes for each point.
 */
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/LadderComponent.h"
#include "Game/Entities/RopeComponent.h"

#include "ComponentData.h"
#include "Support/RecordingLogSink.h"
#include "Support/AllocationWatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;
		using test::SameBytes;

		// Entity types that leave out dependencies, which the reader adds with a
		// warning.
		class ConveyorAndRopeTest : public test::ComponentDataFixture
		{
		protected:
			// A member, so it is in place before the test body calls Define, which is where the
			// warnings arise.
			test::LogCapture log;
		};

		TEST_F(ConveyorAndRopeTest, BeltsAndLaddersReachTheComponentsTheyDependOn)
		{
			Entity& belt = Spawn(Define("<Entity><Conveyor/></Entity>"));
			const ConveyorComponent& conveyor = *belt.GetComponentIfPresent<ConveyorComponent>();
			EXPECT_EQ(conveyor.combine, belt.GetComponentIfPresent<CombineComponent>());
			EXPECT_EQ(conveyor.audio, belt.GetComponentIfPresent<AudioComponent>());
			// The equalities above would also hold if both sides were null, so the pointers are
			// tested on their own.
			ASSERT_NE(conveyor.combine, nullptr);
			ASSERT_NE(conveyor.audio, nullptr);
			Entity& ladder = Spawn(Define("<Entity><Ladder/></Entity>"));
			const LadderComponent& rungs = *ladder.GetComponentIfPresent<LadderComponent>();
			ASSERT_NE(rungs.combine, nullptr);
			EXPECT_EQ(rungs.combine, ladder.GetComponentIfPresent<CombineComponent>());
		}

		TEST_F(ConveyorAndRopeTest, ANewBeltRunsAtFullSpeedAndOneSlowingDownComesBackSlowing)
		{
			Entity& fresh = Spawn(Define("<Entity><Conveyor/></Entity>"));
			const ConveyorComponent& running = *fresh.GetComponentIfPresent<ConveyorComponent>();
			// The switch is on and the ramp is 1.0, which is 0x3F800000 with its low byte first.
			EXPECT_TRUE(SameBytes(DataOf(running), Bytes{0x01, 0x00, 0x00, 0x80, 0x3F}));

			Entity& slowing = Spawn(*fresh.definition);
			ConveyorComponent& switchedOff = *slowing.GetComponentIfPresent<ConveyorComponent>();
			// Both values differ from those of a new belt, so the freshly spawned entity can only
			// show them if the block supplied them.
			switchedOff.on = false;
			switchedOff.strengthRamp = 0.375f;
			// Unlike the health and attack records, a belt's state has to survive every one of
			// these save kinds, 0 included.
			for (const uint8_t saveKind : {0, 1, 2})
			{
				const Reloaded reloaded = Reload(saveKind);
				ASSERT_EQ(reloaded.error, "") << int(saveKind);
				const ConveyorComponent& back = *reloaded.Get<ConveyorComponent>(slowing.id);
				EXPECT_FALSE(back.on);
				EXPECT_EQ(back.strengthRamp, 0.375f);
				EXPECT_TRUE(reloaded.Get<ConveyorComponent>(fresh.id)->on);
				EXPECT_EQ(reloaded.Get<ConveyorComponent>(fresh.id)->strengthRamp, 1.0f);
			}
		}

		TEST_F(ConveyorAndRopeTest, RopeRecordIsTheCountAndThePoints)
		{
			RopeComponent rope;
			EXPECT_TRUE(SameBytes(DataOf(rope), Bytes{0x00}));
			rope.points = {{1.0f, -2.0f}, {240.0f, 0.5f}};
			const Bytes two = DataOf(rope, 2);
			// One count byte and two points of two floats each: 1 + 2 * 8 = 17 bytes.
			EXPECT_TRUE(SameBytes(two, Bytes{0x02, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x70,
										   0x43, 0x00, 0x00, 0x00, 0x3F}));
			// A rope of another length takes the saved one's points exactly.
			RopeComponent read;
			read.points = {{9.0f, 9.0f}, {8.0f, 8.0f}, {7.0f, 7.0f}};
			ASSERT_EQ(LoadInto(read, two, 1), "");
			EXPECT_EQ(read.points, rope.points);
			// A count of zero is a valid record and clears the points that were there.
			ASSERT_EQ(LoadInto(read, Bytes{0x00}), "");
			EXPECT_TRUE(read.points.empty());
		}

		TEST_F(ConveyorAndRopeTest, DamagedRecordsAreRefused)
		{
			struct Case
			{
				const char* name;
				bool rope;
				Bytes bytes;
				const char* error;
			};
			// Each cut record ends inside or just before a value it promises: the ramp has 3 of
			// its 4 bytes, the single point 7 of its 8, and the count of two is followed by 8
			// bytes instead of 16.
			const Case cases[] = {
				{"belt switch byte 2", false, {0x02, 0x00, 0x00, 0x80, 0x3F}, "Invalid bool value"},
				{"belt ramp cut", false, {0x01, 0x00, 0x00, 0x80}, "Unexpected end of stream"},
				{"rope point cut", true, {0x01, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00}, "Unexpected end of stream"},
				{"rope of two points with one", true, {0x02, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0},
					"Unexpected end of stream"},
			};
			for (const Case& c : cases)
			{
				ConveyorComponent conveyor;
				RopeComponent rope;
				EXPECT_EQ(c.rope ? LoadInto(rope, c.bytes) : LoadInto(conveyor, c.bytes), c.error) << c.name;
			}
		}

		TEST_F(ConveyorAndRopeTest, AHugeRopeCountIsRefusedBeforeThePointsGrow)
		{
			// 0x20000001 points would be 8 bytes in 32-bit arithmetic; every
			// count runs past the 8 bytes behind it.
			for (const uint32_t count : {0x20000001u, 0xFFFFFFFFu, 2u})
			{
				// Built by hand because SaveData would write a count that agrees with the points.
				OutputArchive out;
				out.WriteVarint(count);
				out.WriteRaw8(fpVector2{1.0f, 2.0f});
				RopeComponent rope;
				rope.points = {{3.0f, 4.0f}};
				// Created after the rope has its first point, so the setup is not measured.
				test::AllocationWatch watch;
				EXPECT_EQ(LoadInto(rope, test::BytesOf(out)), "Unexpected end of stream") << count;
				// Room for 0x20000001 points would take over 4 GB. The limit leaves space for the
				// small allocations of the archive and the error message.
				EXPECT_LT(watch.Largest(), 4096u) << count;
			}
		}
	}
}
