/*
 * Checks how menu items turn authored rectangles into screen rectangles. A child's place comes
 * from its own rectangle, its parent's growth since it was authored, weighted by alignment and
 * resize flags, and the parent's child offset. Setting a screen rectangle runs the same sum
 * backwards to find the local one.
 */
#include "MenuTestSupport.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using SurfaceTest = test::MenuFixture;

		TEST_F(SurfaceTest, RootLaysOutAsMade)
		{
			MenuItem root(fpRect{10.0f, 20.0f, 100.0f, 50.0f}, *components_);
			EXPECT_EQ(root.screenRect, (fpRect{10.0f, 20.0f, 100.0f, 50.0f}));
			EXPECT_EQ(root.GetAnchorOffset(), fpRect{});
		}

		// A parent authored 100 wide and laid out 140 wide (growth 40): the
		// child's move and growth by its anchor and stretched edges.
		TEST_F(SurfaceTest, ChildrenFollowTheParentsGrowthByAnchorAndEdges)
		{
			// With a growth of 40, alignment 3 moves the child by all of it, 0 by half and 7 by
			// nothing. Flag 4 alone widens it by 20; flags 1 and 4 together move its left edge by
			// -20 and widen it by 40.
			struct Case
			{
				const char* what;
				std::int32_t alignment;
				std::int32_t resizeFlags;
				float move;
				float growth;
			} cases[] = {
				{"e", 3, 0, 40.0f, 0.0f},
				{"centre", 0, 0, 20.0f, 0.0f},
				{"w", 7, 0, 0.0f, 0.0f},
				{"w, right edge", 7, 4, 0.0f, 20.0f},
				{"w, left and right edges", 7, 1 | 4, -20.0f, 40.0f},
				{"centre, all edges", 0, 15, 0.0f, 40.0f},
				{"outside 0 to 8 (9)", 9, 0, 0.0f, 0.0f},
				{"outside 0 to 8 (-1)", -1, 0, 0.0f, 0.0f},
			};
			for (const Case& c : cases)
			{
				auto parent = std::make_shared<MenuItem>(fpRect{0.0f, 0.0f, 100.0f, 50.0f}, *components_);
				auto child = std::make_shared<MenuItem>(fpRect{10.0f, 5.0f, 20.0f, 10.0f}, *components_);
				child->alignment = c.alignment;
				child->resizeFlags = c.resizeFlags;
				parent->AddChild(child);
				// The child is added while the parent still has its authored width, so the growth
				// it sees is 140 - 100 = 40.
				parent->SetScreenRect(fpRect{0.0f, 0.0f, 140.0f, 50.0f});

				EXPECT_FLOAT_EQ(child->screenRect.x, 10.0f + c.move) << c.what;
				EXPECT_FLOAT_EQ(child->screenRect.width, 20.0f + c.growth) << c.what;
				// No vertical growth: nothing moves up or down.
				EXPECT_FLOAT_EQ(child->screenRect.y, 5.0f) << c.what;
				EXPECT_FLOAT_EQ(child->screenRect.height, 10.0f) << c.what;
			}
		}

		TEST_F(SurfaceTest, ScreenRectSolvesForTheLocalRectAndIgnoresTinyChanges)
		{
			auto parent = std::make_shared<MenuItem>(fpRect{0.0f, 0.0f, 100.0f, 50.0f}, *components_);
			auto child = std::make_shared<MenuItem>(fpRect{10.0f, 5.0f, 20.0f, 10.0f}, *components_);
			child->alignment = 3;
			parent->AddChild(child);
			parent->childOffset = fpVector2{1.0f, 2.0f};
			parent->SetScreenRect(fpRect{0.0f, 0.0f, 140.0f, 50.0f});

			// Across, 100 - 40 - 1 leaves 59; down, where the parent has not grown, 30 - 2 leaves
			// 28. The design rectangle keeps the authored values.
			child->SetScreenRect(fpRect{100.0f, 30.0f, 25.0f, 15.0f});
			EXPECT_EQ(child->screenRect, (fpRect{100.0f, 30.0f, 25.0f, 15.0f}));
			EXPECT_EQ(child->totalOffset, (fpVector2{1.0f, 2.0f}));
			// The anchor (40 from the growth, 1 from the offset) is taken out.
			EXPECT_EQ(child->localRect, (fpRect{59.0f, 28.0f, 25.0f, 15.0f}));
			EXPECT_EQ(child->designRect, (fpRect{10.0f, 5.0f, 20.0f, 10.0f}));

			child->SetScreenRect(fpRect{1.0f, 2.0f, 3.0f, 4.0f});
			const fpRect local = child->localRect;
			// Each side differs by about a millionth, which counts as no change. Both rectangles
			// must therefore keep their old values exactly.
			child->SetScreenRect(fpRect{1.000001f, 2.000001f, 3.000001f, 4.000001f});
			EXPECT_EQ(child->localRect, local);
			EXPECT_EQ(child->screenRect, (fpRect{1.0f, 2.0f, 3.0f, 4.0f}));
		}
	}
}
