/*
 * Checks the saved record of a pushable block and the tile centre it snaps to. Neither test needs
 * an entity system: the first works on the component's bytes alone, the second sets the owner
 * pointer to an entity on the stack.
 */
#include "Common/EntitySystem/Entity.h"
#include "Game/Entities/PushComponent.h"

#include "ComponentData.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		TEST(PushComponentTest, ANewBlockSavesTwentyBytesAndReadsThemBack)
		{
			EXPECT_EQ(DataOf(PushComponent()), (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
												   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}));

			PushComponent sliding;
			sliding.hitsTaken = 2;
			sliding.moveDirection = {-1, 0};
			sliding.fallDelay = -1.0f;
			sliding.grounded = true;
			sliding.moving = true;
			sliding.needsSettle = false;
			// The effect id takes one byte at 0 and two at 300, which is why this record has 21
			// bytes and a new block's has 20.
			sliding.moveEffect = 300;
			const Bytes data = DataOf(sliding);
			ASSERT_EQ(data.size(), 21u);
			PushComponent restored;
			ASSERT_EQ(LoadInto(restored, data), "");
			EXPECT_EQ(restored.hitsTaken, 2);
			EXPECT_EQ(restored.moveDirection, (iVector2{-1, 0}));
			EXPECT_EQ(restored.fallDelay, -1.0f);
			EXPECT_TRUE(restored.grounded);
			EXPECT_TRUE(restored.moving);
			EXPECT_FALSE(restored.needsSettle);
			EXPECT_EQ(restored.moveEffect, 300u);

			Bytes badBool = data;
			badBool[17] = 0x02;
			EXPECT_EQ(LoadInto(restored, badBool), "Invalid bool value");
			EXPECT_EQ(LoadInto(restored, Bytes(data.begin(), data.end() - 1)), "Unexpected end of stream");
		}

		// Each coordinate of the corner is divided by the tile size of 120, rounded, and moved on
		// by half a tile. For x = 179 that is 1.49, so column 1 and centre 180; for y = -61 it is
		// -0.51, so row -1 and centre -60.
		TEST(PushComponentTest, TheSnappedCentreRoundsTheCornerToWholeTiles)
		{
			struct Case
			{
				fpVector2 corner;
				fpVector2 centre;
			};
			const Case cases[] = {
				{{179.0f, -61.0f}, {180.0f, -60.0f}},
				// 1.5 columns round away from zero.
				{{180.0f, 0.0f}, {300.0f, 60.0f}},
				{{-180.0f, 59.0f}, {-180.0f, 60.0f}},
			};
			for (const Case& c : cases)
			{
				Entity entity;
				entity.bounds = {-60.0f, -120.0f, 120.0f, 120.0f};
				// The bounds start 60 left of and 120 above the position, so adding these puts the
				// block's corner exactly on c.corner.
				entity.position = {c.corner.x + 60.0f, c.corner.y + 120.0f};
				PushComponent block;
				block.owner = &entity;
				EXPECT_EQ(block.GetSnappedCenter(), c.centre) << c.corner.x << ", " << c.corner.y;
			}
		}
	}
}
