/*
 * Checks the records of small world components. A blocker always writes its id and state, an
 * embedded one writes its origin only when both coordinates are set, and vendors, collectors and
 * secret areas write nothing. The first two are tested as bare components against exact bytes; the
 * last three go through a whole saved block, where an absent section shows as size 0.
 */
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/CollectorComponent.h"
#include "Game/Entities/EmbeddedComponent.h"
#include "Game/Entities/SecretAreaNotificationComponent.h"
#include "Game/Entities/VendorComponent.h"

#include "ComponentData.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		TEST(BlockerComponentDataTest, StateIsOneOfThreeAndTheIdComesBack)
		{
			EXPECT_TRUE(test::SameBytes(DataOf(BlockerComponent()), Bytes{0x00, 0x00}));

			BlockerComponent standing;
			standing.blockerEntityId = 300;
			standing.state = BlockerStateEnum::Blocked;
			const Bytes data = DataOf(standing, 1);
			// The id is an unsigned varint: 300 = 44 + 2 * 128 gives AC 02. The signed state 1 is
			// stored doubled, as 02.
			EXPECT_TRUE(test::SameBytes(data, Bytes{0xAC, 0x02, 0x02}));
			BlockerComponent restored;
			ASSERT_EQ(LoadInto(restored, data, 1), "");
			EXPECT_EQ(restored.blockerEntityId, 300u);
			EXPECT_EQ(restored.state, BlockerStateEnum::Blocked);

			// The state is a signed varint: the low bit is the sign.
			struct Case
			{
				unsigned char stateByte;
				const char* error;
				BlockerStateEnum state;
			};
			// Decoded, 00 is 0, 04 is 2, 06 is 3 and so past the last state, and 01 is -1.
			const Case cases[] = {
				{0x00, "", BlockerStateEnum::Unplaced},
				{0x04, "", BlockerStateEnum::Unblocked},
				{0x06, "Invalid enum value.", BlockerStateEnum::Blocked},
				{0x01, "Invalid enum value.", BlockerStateEnum::Blocked},
			};
			for (const Case& c : cases)
			{
				BlockerComponent target = standing;
				EXPECT_EQ(LoadInto(target, Bytes{0x05, c.stateByte}), c.error) << int(c.stateByte);
				EXPECT_EQ(target.state, c.state) << "a bad state leaves the one it had";
				// The id is read before the state, so it has already changed to 5 when a bad state
				// is refused. A failed load is not rolled back.
				EXPECT_EQ(target.blockerEntityId, 5u);
			}
			EXPECT_EQ(LoadInto(restored, Bytes{0xAC, 0x02}), "Unexpected end of stream");
		}

		TEST(EmbeddedComponentDataTest, OnlyAWholeOriginIsSavedAndAMissingOneLeavesTheCurrent)
		{
			struct Case
			{
				iVector2 origin;
				Bytes data;
			};
			// A coordinate of -1 means unset, and one is enough to reduce the record to a 0 byte.
			// 0, 0 is a real tile and is written in full, as the flag and two little-endian 32-bit
			// integers.
			const Case cases[] = {
				{{-1, -1}, {0x00}},
				{{12, 7}, {0x01, 0x0C, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00}},
				{{0, 0}, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
				{{-1, 5}, {0x00}},
				{{5, -1}, {0x00}},
			};
			for (const Case& c : cases)
			{
				EmbeddedComponent embedded;
				embedded.tilePosition = c.origin;
				EXPECT_TRUE(test::SameBytes(DataOf(embedded, 2), c.data)) << c.origin.x << ", " << c.origin.y;
			}

			EmbeddedComponent fresh;
			ASSERT_EQ(LoadInto(fresh, Bytes{0x00}), "");
			EXPECT_EQ(fresh.tilePosition, (iVector2{-1, -1}));
			EmbeddedComponent released;
			released.tilePosition = {3, 4};
			ASSERT_EQ(LoadInto(released, Bytes{0x00}), "");
			EXPECT_EQ(released.tilePosition, (iVector2{3, 4})) << "a 0 leaves the current origin";
			ASSERT_EQ(LoadInto(released, cases[1].data), "");
			EXPECT_EQ(released.tilePosition, (iVector2{12, 7}));

			EXPECT_EQ(LoadInto(released, Bytes{0x02}), "Invalid bool value");
			// x is complete here, y has one of its four bytes.
			EXPECT_EQ(LoadInto(released, Bytes{0x01, 0x0C, 0x00, 0x00, 0x00, 0x07}), "Unexpected end of stream");
			EXPECT_EQ(LoadInto(released, Bytes{}), "Unexpected end of stream");
		}

		using StatelessComponentsTest = test::ComponentDataFixture;

		TEST_F(StatelessComponentsTest, VendorsCollectorsAndSecretAreasWriteNoSectionAtAnySaveKind)
		{
			const EntityDefinition& kind =
				Define("<Entity><Vendor/><Collector/><SecretAreaNotification><ShowBanner>1</ShowBanner>"
					   "</SecretAreaNotification><Embedded/></Entity>");
			for (int count = 0; count < 2; ++count)
				Spawn(kind);
			for (const uint8_t saveKind : {uint8_t{0}, uint8_t{1}, uint8_t{2}})
			{
				const Bytes block = Save(saveKind);
				for (const char* type : {"VendorComponent", "CollectorComponent", "SecretAreaNotificationComponent"})
					EXPECT_EQ(test::FindSection(block, type).size, 0u) << type << " at save kind " << int(saveKind);
				// Embedded serves as the control: without a section that is found, the zero sizes
				// above could just mean that the lookup or the save failed.
				EXPECT_NE(test::FindSection(block, "EmbeddedComponent").size, 0u) << "the block holds sections";
				EXPECT_EQ(Load(block).error, "");
			}
		}
	}
}
