/*
 * Checks where a set of edge markers draws its points: inside the owner's rectangle, or clamped to
 * one of its four edges. The fixture builds the set with one sprite for each place and a scroll
 * area as owner. Its Draw helper first writes impossible values into the sprites, so afterwards a
 * test can tell which were placed by the draw and which were left alone. The tests cover the
 * choice of edge, the fade, and drawing without an owner.
 */
#include "Game/UI/EdgeMarkerSet.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/UserInterface/ScrollArea.h"
#include "Framework/Code/Common/UserInterface/MenuTestSupport.h"

#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vek::test
{
	namespace
	{
		// A set of five sprites of their own over an owner of 200 × 100 at
		// (50, 40), scrolled by (0, 0) unless a test scrolls it.
		class EdgeMarkerSetTest : public MenuFixture
		{
		protected:
			void SetUp() override
			{
				MenuFixture::SetUp();
				std::string definitions;
				for (const char* name : {"in", "left", "right", "top", "bottom"})
					definitions += std::string("<Definition Name=\"") + name + "\" FrameCount=\"1\"/>";
				manager_ = Manager(definitions);
				markers_ = std::make_unique<EdgeMarkerSet>(*manager_, "in", "left", "right", "top", "bottom");
				owner_ = std::make_shared<ScrollArea>(fpRect{0.0f, 0.0f, 10.0f, 10.0f}, *components_);
				// The scroll area is built with a size of 10 × 10 and then moved, so the expected
				// positions follow from this rectangle: x from 50 to 250, y from 40 to 140.
				owner_->PlaceAtAbsoluteRect({50.0f, 40.0f, 200.0f, 100.0f});
				// A plain pointer: the fixture keeps the scroll area alive through owner_.
				markers_->owner = owner_.get();
			}

			// Draws, and gives which sprite each place holds then: position and
			// alpha, after a sentinel was put on every sprite.
			void Draw()
			{
				for (int i = 0; i < EdgeMarkerSet::EdgeCount; ++i)
				{
					Sprite* sprite = markers_->GetSprite(EdgeMarkerSet::Edge(i));
					ASSERT_NE(sprite, nullptr);
					sprite->position = fpVector2{-1.0f, -1.0f};
					// No drawn marker has a negative alpha, so -1 afterwards means that the sprite
					// was not used.
					sprite->color.a = -1.0f;
				}
				RecordingTextureBatch batch;
				batch.Begin();
				DrawContext context;
				context.quadBatch = &batch;
				markers_->Draw(context);
				batch.End();
			}
			bool Placed(EdgeMarkerSet::Edge edge, float x, float y) const
			{
				const Sprite* sprite = markers_->GetSprite(edge);
				return sprite->position.x == x && sprite->position.y == y;
			}
			float Alpha(EdgeMarkerSet::Edge edge) const { return markers_->GetSprite(edge)->color.a; }

			std::unique_ptr<EdgeMarkerSet> markers_;
			std::shared_ptr<ScrollArea> owner_;
		};

		TEST_F(EdgeMarkerSetTest, AMarkerOutsideIsDrawnOnTheNearestEdgeAndTopAndBottomWin)
		{
			struct Case
			{
				fpVector2 point;
				fpVector2 scroll;
				EdgeMarkerSet::Edge edge;
				fpVector2 at;
			};
			// The expected place is the owner's corner plus the point minus the scroll, clamped to
			// the rectangle. For (300, 150) that is (350, 190), cut to (250, 140). It is past the
			// right and the bottom edge, and the bottom sprite takes it.
			const Case cases[] = {
				{{30.0f, 20.0f}, {0.0f, 0.0f}, EdgeMarkerSet::Inside, {80.0f, 60.0f}},
				{{-5.0f, -5.0f}, {0.0f, 0.0f}, EdgeMarkerSet::TopEdge, {50.0f, 40.0f}},
				{{-5.0f, 50.0f}, {0.0f, 0.0f}, EdgeMarkerSet::LeftEdge, {50.0f, 90.0f}},
				{{300.0f, 50.0f}, {0.0f, 0.0f}, EdgeMarkerSet::RightEdge, {250.0f, 90.0f}},
				{{300.0f, 150.0f}, {0.0f, 0.0f}, EdgeMarkerSet::BottomEdge, {250.0f, 140.0f}},
				// On the edge itself is still inside.
				{{200.0f, 100.0f}, {0.0f, 0.0f}, EdgeMarkerSet::Inside, {250.0f, 140.0f}},
				// The scroll position moves the content under the owner.
				{{30.0f, 220.0f}, {0.0f, 200.0f}, EdgeMarkerSet::Inside, {80.0f, 60.0f}},
				{{30.0f, 20.0f}, {0.0f, 200.0f}, EdgeMarkerSet::TopEdge, {80.0f, 40.0f}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
				markers_->markers.clear();
				markers_->Add(c.point);
				owner_->position = c.scroll;
				Draw();
				EXPECT_TRUE(Placed(c.edge, c.at.x, c.at.y))
					<< markers_->GetSprite(c.edge)->position.x << " " << markers_->GetSprite(c.edge)->position.y;
				EXPECT_EQ(Alpha(c.edge), 1.0f);
				// One marker must use one sprite, so the other four still hold the sentinel.
				for (int i = 0; i < EdgeMarkerSet::EdgeCount; ++i)
				{
					if (i != c.edge)
					{
						EXPECT_EQ(Alpha(EdgeMarkerSet::Edge(i)), -1.0f) << i;
					}
				}
			}
		}

		TEST_F(EdgeMarkerSetTest, AStartedFadeTakesASecondAndThenTheMarkerIsGone)
		{
			EXPECT_EQ(markers_->Add({10.0f, 10.0f}), 1000);
			EXPECT_EQ(markers_->Add({20.0f, 10.0f}), 1001);
			// Removes the second marker, so that the inside sprite reflects the first alone.
			markers_->markers.pop_back();

			// Not started: never fades.
			for (int i = 0; i < 100; ++i)
				markers_->Update(0.125f);
			EXPECT_EQ(markers_->markers[0].t, 0.0f);
			Draw();
			EXPECT_EQ(Alpha(EdgeMarkerSet::Inside), 1.0f);

			// Any value above zero starts the fade; 1/512 is tiny and exact in binary. Half a
			// second later t is 0.50195, and 1 minus that is 0.49805, within the tolerance of
			// 0.002.
			markers_->markers[0].t = 0.001953125f;
			markers_->Update(0.5f);
			Draw();
			EXPECT_NEAR(Alpha(EdgeMarkerSet::Inside), 0.5f, 0.002f);
			markers_->Update(0.5f);
			markers_->Update(0.125f);
			Draw();
			// The sentinel is still there: the marker was not drawn at all, rather than drawn with
			// an alpha of 0.
			EXPECT_EQ(Alpha(EdgeMarkerSet::Inside), -1.0f);
		}

		TEST_F(EdgeMarkerSetTest, WithoutAnOwnerTheLastPlacementStands)
		{
			markers_->Add({30.0f, 20.0f});
			Draw();
			markers_->owner = nullptr;
			owner_->PlaceAtAbsoluteRect({0.0f, 0.0f, 10.0f, 10.0f});
			Draw();
			// Draw has overwritten the sprite's position with the sentinel, so (80, 60) was worked
			// out again from the earlier rectangle and is not a leftover. The owner's move to the
			// origin has no effect.
			EXPECT_TRUE(Placed(EdgeMarkerSet::Inside, 80.0f, 60.0f));

			// A set that never had one places against the origin.
			EdgeMarkerSet fresh(*manager_, "in", "left", "right", "top", "bottom");
			fresh.Add({-3.0f, 4.0f});
			RecordingTextureBatch batch;
			batch.Begin();
			DrawContext context;
			context.quadBatch = &batch;
			fresh.Draw(context);
			batch.End();
			// Against an empty rectangle at the origin, (-3, 4) is past the left and the bottom
			// edge. The bottom wins and both coordinates clamp to 0.
			EXPECT_EQ(fresh.GetSprite(EdgeMarkerSet::BottomEdge)->position.x, 0.0f);
			EXPECT_EQ(fresh.GetSprite(EdgeMarkerSet::BottomEdge)->position.y, 0.0f);
		}
	}
}
