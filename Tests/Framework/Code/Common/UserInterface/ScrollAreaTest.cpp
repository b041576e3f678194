/*
 * Checks a scroll area without a window: the spring that moves the position to the target, the
 * wheel and drag that move the target, its limits, clipping, following the selection and the
 * scissored drawing. Most tests build a Column of equal children, set the area's public state or
 * feed it an input record, and then read the target, velocity and the children's rectangles. The
 * scroll position counts as positive downwards, so a child's screen y is its own y minus the
 * position.
 */
#include "WidgetTestSupport.h"

#include "Common/Graphics/TextLayoutValues.h"
#include "Common/UserInterface/ScrollArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace vek
{
	namespace
	{
		using ScrollAreaTest = test::WidgetFixture;
		using test::RecordingItem;

		// A child that keeps the pointer flags it was offered and the order in
		// which the children were drawn.
		class PointerItem : public RecordingItem
		{
		public:
			using RecordingItem::RecordingItem;

			bool HandleInput(UserInput& input) override
			{
				// Copied during the call, because the area changes the flags only while the
				// children handle the input and puts them back afterwards.
				seenHover = input.hover;
				seenDown = input.leftDown;
				return RecordingItem::HandleInput(input);
			}
			void Draw(DrawContext& context) override
			{
				// The condition keeps hidden and clipped children out of the list, so the list
				// names just those that were really drawn.
				if (!hidden && !clipped)
					drawOrder->push_back(name);
				RecordingItem::Draw(context);
			}

			bool seenHover = false;
			bool seenDown = false;
			// Has to be set before the item is drawn, since Draw follows it unchecked. In a Column
			// it points at that Column's own list, so the Column must not be copied or moved while
			// its items are drawn.
			std::vector<std::string>* drawOrder = nullptr;
		};

		// An area of 200 by 200 at (0, 0) over children 200 wide and 100 high,
		// stacked from y 0.
		struct Column
		{
			Column(MenuComponents& components, int count)
				: area(std::make_shared<ScrollArea>(fpRect{0.0f, 0.0f, 200.0f, 200.0f}, components))
			{
				// The content is 100 high per child: five children make 500, which is 300 more
				// than the view shows, and three make 300.
				for (int i = 0; i < count; ++i)
				{
					auto child = std::make_shared<PointerItem>(
						fpRect{0.0f, 100.0f * static_cast<float>(i), 200.0f, 100.0f}, components);
					child->name = "child" + std::to_string(i);
					child->drawOrder = &drawOrder;
					area->AddChild(child);
					items.push_back(child);
				}
				area->JumpToTarget();
			}
			std::shared_ptr<ScrollArea> area;
			std::vector<std::shared_ptr<PointerItem>> items;
			std::vector<std::string> drawOrder;
		};

		TEST_F(ScrollAreaTest, TheSpringDampsBySixTenthsASixtiethAndSnapsNearTheTarget)
		{
			Column column(*components_, 5);
			ScrollArea& area = *column.area;
			// The selection would pull the target back to the first child.
			area.followLocked = true;
			UpdateContext step = Step(1.0f / 60.0f);
			// Position and target are both still 0, so the spring adds nothing and the damping
			// shows alone: 100 × 0.6 = 60.
			area.velocity = fpVector2{0.0f, 100.0f};
			area.Update(step);
			EXPECT_NEAR(area.velocity.y, 60.0f, 1e-3f);

			struct Case
			{
				const char* name;
				float distance;
				float speed;
				bool snaps;
			} cases[] = {
				// The spring adds distance × 400 / 60 before the damping.
				{"close and slow", 0.5f, 0.0f, true},
				{"close but fast", 0.5f, 10.0f, false},
				{"slow but a pixel and more away", 1.5f, 0.0f, false},
			};
			// The speeds after damping are 0.5 × 400 / 60 × 0.6 = 2 for the first case, (3.33 +
			// 10) × 0.6 = 8 for the second and 10 × 0.6 = 6 for the third. State is written afresh
			// in each round, so no case inherits the motion of the one before.
			for (const Case& c : cases)
			{
				area.target = fpVector2{0.0f, 100.0f};
				area.position = fpVector2{0.0f, 100.0f - c.distance};
				area.velocity = fpVector2{0.0f, c.speed};
				area.Update(step);
				// Exact comparison is meant here: a snap makes the position equal to the target
				// and the velocity zero, which plain spring motion would not do in one step.
				EXPECT_EQ(area.position == area.target && area.velocity == fpVector2{}, c.snaps) << c.name;
			}

			// From 100 away the area comes to rest exactly on the target.
			area.target = fpVector2{0.0f, 100.0f};
			area.position = area.velocity = fpVector2{};
			// The bound of 600 steps, ten seconds, makes a spring that never settles fail the
			// checks below and not hang the test.
			for (int i = 0; i < 600 && !(area.position == area.target); ++i)
				area.Update(step);
			EXPECT_EQ(area.position, area.target);
			EXPECT_EQ(area.velocity, fpVector2{});
			EXPECT_EQ(column.items[1]->screenRect.y, 0.0f) << "the children moved up by the position " << area.childOffset.y << " " << column.items[1]->parent << " " << &area;
		}

		TEST_F(ScrollAreaTest, TheWheelMovesTheTargetAndTheVelocityVertically)
		{
			Column column(*components_, 5);
			ScrollArea& area = *column.area;
			// Starting at 200, inside the limits of 0 to 300, leaves room for a whole notch, so no
			// clamping blurs the result: 200 - 100 = 100.
			area.target = area.position = fpVector2{0.0f, 200.0f};
			UserInput input;
			input.pointer = fpVector2{50.0f, 50.0f};
			input.wheel = 1.0f;
			area.HandleInput(input);
			EXPECT_EQ(area.target, (fpVector2{0.0f, 100.0f}));
			EXPECT_EQ(area.velocity, (fpVector2{0.0f, -150.0f}));
			EXPECT_TRUE(area.manualScroll);

			// Outside the area, or locked, the wheel does nothing.
			input.pointer = fpVector2{200.0f, 50.0f};
			// The area spans x from 0 to 200 and its right edge already counts as outside.
			area.HandleInput(input);
			input.pointer = fpVector2{50.0f, 50.0f};
			// The pointer is back inside, so only the lock can stop the wheel now.
			area.scrollLocked = true;
			area.HandleInput(input);
			EXPECT_EQ(area.target, (fpVector2{0.0f, 100.0f}));
		}

		TEST_F(ScrollAreaTest, LimitsSpanTheContentBeyondTheViewAndTheMargins)
		{
			Column column(*components_, 5);
			ScrollArea& area = *column.area;
			fpVector2 lo;
			fpVector2 hi;
			// Vertically 500 of content less 200 of view gives 300. Horizontally the children are
			// as wide as the view, which leaves nothing to scroll.
			area.GetScrollLimits(lo, hi);
			EXPECT_EQ(lo, fpVector2{});
			EXPECT_EQ(hi, (fpVector2{0.0f, 300.0f}));

			// The margin widens the range at both ends, from 0 to -10 and from 300 to 310.
			area.margins = fpVector2{0.0f, 10.0f};
			area.GetScrollLimits(lo, hi);
			EXPECT_EQ(lo, (fpVector2{0.0f, -10.0f}));
			EXPECT_EQ(hi, (fpVector2{0.0f, 310.0f}));

			area.target = fpVector2{-50.0f, 400.0f};
			// Each axis is clamped by itself: x goes from -50 to 0, where both of its limits lie,
			// and y from 400 to 310.
			area.ClampTarget();
			EXPECT_EQ(area.target, (fpVector2{0.0f, 310.0f}));

			// Fixed content replaces the children's bounds; no content, no scroll.
			area.margins = fpVector2{};
			area.fixedContent = true;
			// The limits become 300 - 200 = 100 across and 250 - 200 = 50 down, although the five
			// children are still there.
			area.contentRect = fpRect{0.0f, 0.0f, 300.0f, 250.0f};
			area.GetScrollLimits(lo, hi);
			EXPECT_EQ(hi, (fpVector2{100.0f, 50.0f}));
			ScrollArea empty(fpRect{0.0f, 0.0f, 200.0f, 200.0f}, *components_);
			empty.GetScrollLimits(lo, hi);
			EXPECT_EQ(lo, fpVector2{});
			EXPECT_EQ(hi, fpVector2{});
		}

		TEST_F(ScrollAreaTest, ChildrenOutsideTheViewOrTouchingItsEdgesAreClipped)
		{
			// Scrolled by 100: the children stand from y -100 to 400 over the
			// view from 0 to 200.
			Column column(*components_, 5);
			column.area->position = fpVector2{0.0f, 100.0f};
			// Writing the position alone moves no child; this call lays them out again and renews
			// their clipped flags. Children 0 and 3 then cover -100 to 0 and 200 to 300, so they
			// only touch the view's edges and still count as clipped.
			column.area->ApplyScroll();
			EXPECT_EQ(column.items[0]->screenRect.y, -100.0f);
			const std::vector<bool> expected{true, false, false, true, true};
			for (std::size_t i = 0; i < expected.size(); ++i)
				EXPECT_EQ(column.items[i]->clipped, expected[i]) << i;
		}

		TEST_F(ScrollAreaTest, TheTargetFollowsTheSelectionUntilThePointerScrolls)
		{
			Column column(*components_, 5);
			ScrollArea& area = *column.area;
			// Child 3 covers 300 to 400, and the view has to scroll by 400 - 200 = 200 before its
			// bottom edge shows.
			ASSERT_TRUE(area.selection->Select(column.items[3]));
			UpdateContext step = Step(1.0f / 60.0f);
			area.Update(step);
			EXPECT_EQ(area.target, (fpVector2{0.0f, 200.0f})) << "the child's bottom on the view's";

			ASSERT_TRUE(area.selection->Select(column.items[0]));
			// Child 0 is selected and would pull the target to 0. With this flag set the target
			// stays at 200.
			area.manualScroll = true;
			area.Update(step);
			EXPECT_EQ(area.target, (fpVector2{0.0f, 200.0f}));

			// Navigation moves the selection and brings following back.
			UserInput down = Pressed({"menu_down"});
			EXPECT_TRUE(area.HandleInput(down));
			EXPECT_FALSE(area.manualScroll);
			area.Update(step);
			EXPECT_EQ(area.target, (fpVector2{0.0f, 200.0f}));
			area.JumpToTarget();
			// Child 0 lies at the top of the content, so with following switched on again the
			// target goes back to 0.
			area.selection->Select(column.items[0]);
			area.Update(step);
			EXPECT_EQ(area.target, fpVector2{});
		}

		TEST_F(ScrollAreaTest, ADragScrollsAndHidesThePointerButtonsFromTheChildren)
		{
			Column column(*components_, 5);
			ScrollArea& area = *column.area;
			UserInput input;
			// At y 150 the pointer is over child 1, which covers 100 to 200, so that child is the
			// one to watch. The delta of -30 matches the way from the drag's start at 180.
			input.pointer = fpVector2{50.0f, 150.0f};
			input.dragStart = fpVector2{50.0f, 180.0f};
			input.hover = input.leftDown = input.dragging = true;
			input.delta = fpVector2{0.0f, -30.0f};

			// The update the drag begins, the children still see the pointer.
			area.HandleInput(input);
			EXPECT_TRUE(area.dragging);
			EXPECT_TRUE(column.items[1]->seenDown);
			EXPECT_EQ(area.target, fpVector2{});

			// Only from the second call on does the drag scroll. The content goes with the
			// pointer, so the target moves against the delta, 0 - (-30) = 30, and the velocity is
			// twice that.
			area.HandleInput(input);
			EXPECT_FALSE(column.items[1]->seenDown);
			EXPECT_FALSE(column.items[1]->seenHover);
			EXPECT_EQ(area.target, (fpVector2{0.0f, 30.0f}));
			EXPECT_EQ(area.velocity, (fpVector2{0.0f, 60.0f}));
			EXPECT_TRUE(area.manualScroll);

			// The drag ends with the pointer's.
			input.dragging = false;
			area.HandleInput(input);
			EXPECT_FALSE(area.dragging);

			// A pointer outside the area is no pointer for the children.
			input.pointer = fpVector2{250.0f, 150.0f};
			// The flags are set to true on purpose: the false that the child sees can then only
			// come from the area, whose right edge is at 200.
			input.hover = input.leftDown = true;
			area.HandleInput(input);
			EXPECT_FALSE(column.items[1]->seenHover);
			EXPECT_TRUE(input.hover && input.leftDown) << "the record is restored afterwards";
		}

		TEST_F(ScrollAreaTest, DrawingIsScissoredToTheAreaWithTheSelectedChildRaised)
		{
			Column column(*components_, 3);
			ScrollArea& area = *column.area;
			area.raiseSelected = true;
			ASSERT_TRUE(area.selection->Select(column.items[0]));
			std::vector<std::optional<fpRect>> scissors;
			test::RecordingTextureBatch batch;
			DrawContext draw = Context(batch);
			// Stands in for the real scissor and keeps each request. A rectangle starts the
			// clipping and an empty optional ends it, so the list must hold the two in that order.
			draw.scissor = [&scissors](const Viewport&, const std::optional<fpRect>& rect) {
				scissors.push_back(rect);
			};
			batch.Begin();
			UpdateContext step = Step(0.0f);
			area.Update(step);
			area.Draw(draw);
			batch.End();

			EXPECT_EQ(scissors, (std::vector<std::optional<fpRect>>{fpRect{0.0f, 0.0f, 200.0f, 200.0f}, std::nullopt}));
			EXPECT_EQ(column.drawOrder, (std::vector<std::string>{"child1", "child0"})) << "child2 is clipped";
			// Drawing the selected child last must not leave it hidden for the next frame.
			EXPECT_FALSE(column.items[0]->hidden);
			EXPECT_EQ(batch.Passes().size(), 3u) << "the caller's, the clipped one, and the caller's again";
		}
	}
}
