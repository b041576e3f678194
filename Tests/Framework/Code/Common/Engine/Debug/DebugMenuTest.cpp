/*
 * Checks the debug menu and its item kinds: lists, labels, buttons and value sliders. Items are
 * built through the menu's Add calls, given input or state directly, and drawn into recording
 * batches. The tests then read vertex counts, positions and colours, which depend on the order the
 * parts are drawn in: fill, then any indicator or track and knob, then the outline. Tests that
 * draw one item alone use the fixture's DrawItem, while those about passes and clipping draw the
 * whole menu.
 */
#include "DebugMenuTestSupport.h"

#include "Common/Engine/Debug/DebugMenu.h"
#include "Common/Input/InputHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace vek
{
	namespace
	{
		using DebugMenuTest = test::DebugMenuFixture;

		// Only the rectangle is set, so the other settings keep their defaults and the tests see
		// what an item gets when nothing is asked for.
		DebugMenu::ItemSettings At(const fpRect& rect)
		{
			DebugMenu::ItemSettings settings;
			settings.rect = rect;
			return settings;
		}

		// The pointer at p with the left button held since a press at start.
		UserInput Held(fpVector2 start, fpVector2 p, bool down = true)
		{
			UserInput input;
			input.pointer = p;
			// The two points are kept apart because the slider uses them differently: the start of
			// the press decides whether the drag is its own, and the current pointer gives the
			// value.
			input.dragStart = start;
			input.hover = true;
			input.leftDown = down;
			return input;
		}

		TEST_F(DebugMenuTest, ModalMenusTakeEveryActionAndCancelCloses)
		{
			struct Case
			{
				bool modal;
				const char* action;
				bool handled;
				bool actionLeft;
				bool closed;
			};
			// A modal menu reports an action it has no use for as handled and removes it from the
			// input, so nothing behind it can react. A menu that isn't modal leaves it there.
			// Cancel closes both kinds and stays readable in the input.
			const Case cases[] = {
				{true, "jump", true, false, false},
				{false, "jump", false, true, false},
				{true, "menu_cancel", true, true, true},
				{false, "menu_cancel", true, true, true},
			};
			for (const Case& c : cases)
			{
				DebugMenu menu(*components_);
				menu.modal = c.modal;
				int closings = 0;
				menu.onClosed = [&closings] { ++closings; };
				menu.AddLabel(At(fpRect{0.0f, 0.0f, 100.0f, 50.0f}), "text", 0);
				UserInput input = Pressed({c.action});
				EXPECT_EQ(menu.HandleInput(input), c.handled) << c.action << " modal " << c.modal;
				EXPECT_EQ(InputHandler::WasActionPressed(input, c.action), c.actionLeft) << c.action;
				EXPECT_EQ(menu.closed, c.closed) << c.action;
				// The callback must run once for a close and not at all otherwise.
				EXPECT_EQ(closings, c.closed ? 1 : 0);
			}
		}

		TEST_F(DebugMenuTest, ItemsAreBuiltAsPlacedWithTheDebugFontAndDefaults)
		{
			DebugMenu menu(*components_);
			EXPECT_TRUE(menu.drawBackground);
			EXPECT_TRUE(menu.modal);
			EXPECT_EQ(menu.debugFont, fonts_.GetFont("debug_mono"));

			const auto list = menu.AddList(At(fpRect{100.0f, 100.0f, 400.0f, 300.0f}));
			DebugMenu::ItemSettings inList = At(fpRect{10.0f, 20.0f, 100.0f, 50.0f});
			// With a parent set, the rectangle is relative to it: (10, 20) inside a list at (100,
			// 100) gives (110, 120) on screen.
			inList.parent = list;
			inList.unselectable = true;
			inList.backgroundColour = Color4{1.0f, 0.0f, 0.0f, 1.0f};
			int presses = 0;
			const auto button = menu.AddButton(inList, "press", 7, [&presses] { ++presses; });
			const auto label = menu.AddLabel(At(fpRect{0.0f, 0.0f, 100.0f, 50.0f}), "title", 0);

			// The menu itself holds just the list and the label; the button belongs to the list.
			ASSERT_EQ(menu.children.size(), 2u);
			EXPECT_EQ(menu.children[0], list);
			EXPECT_EQ(list->children.at(0), button);
			EXPECT_EQ(button->parent, list.get());
			EXPECT_EQ(button->screenRect, (fpRect{110.0f, 120.0f, 100.0f, 50.0f}));
			EXPECT_TRUE(button->unselectable);
			EXPECT_EQ(button->font, menu.debugFont);
			EXPECT_EQ(button->textAlignment, 7);
			EXPECT_EQ(button->GetDisplayText(), "press");
			EXPECT_EQ(button->backgroundColour, (Color4{1.0f, 0.0f, 0.0f, 1.0f}));
			EXPECT_EQ(button->borderColour, DebugMenu::ButtonBorder);
			EXPECT_EQ(list->backgroundColour, DebugMenu::ListBackground);
			EXPECT_FALSE(label->IsSelectable()) << "a debug label is never selectable";
			EXPECT_EQ(label->backgroundColour, DebugMenu::LabelBackground);
			button->Activate();
			EXPECT_EQ(presses, 1);
		}

		TEST_F(DebugMenuTest, TheSliderFollowsAPressThatBeganInsideItsHitArea)
		{
			// The rectangle (100, 100, 200, 40): the hit area spans x 91 to 309
			// and y 111 to 149, each end excluded.
			struct Case
			{
				fpVector2 start;
				fpVector2 pointer;
				bool down;
				bool handled;
				float value;
			};
			// The value is the pointer's share of the 200 wide rectangle: x 150 gives 50 / 200 of
			// the range 0 to 10, or 2.5. Pointers beyond either end are clamped, and the pointer's
			// height doesn't matter. A press starting at exactly (91, 111) counts as inside, one
			// at x 309 or y 149 does not. In the last row the button is up, so the slider ignores
			// the input.
			const Case cases[] = {
				{{200.0f, 130.0f}, {150.0f, 130.0f}, true, true, 2.5f},
				{{91.0f, 111.0f}, {250.0f, 0.0f}, true, true, 7.5f},
				{{200.0f, 130.0f}, {900.0f, 130.0f}, true, true, 10.0f},
				{{200.0f, 130.0f}, {-50.0f, 130.0f}, true, true, 0.0f},
				{{308.9f, 148.9f}, {300.0f, 130.0f}, true, true, 10.0f},
				{{309.0f, 130.0f}, {150.0f, 130.0f}, true, false, 5.0f},
				{{90.9f, 130.0f}, {150.0f, 130.0f}, true, false, 5.0f},
				{{200.0f, 110.9f}, {150.0f, 130.0f}, true, false, 5.0f},
				{{200.0f, 149.0f}, {150.0f, 130.0f}, true, false, 5.0f},
				{{200.0f, 130.0f}, {150.0f, 130.0f}, false, false, 5.0f},
			};
			for (const Case& c : cases)
			{
				DebugMenu menu(*components_);
				// Starting at 5, which no handled row produces, shows whether the slider wrote to
				// the value.
				float value = 5.0f;
				const auto slider = menu.AddValueSlider(At(fpRect{100.0f, 100.0f, 200.0f, 40.0f}), "gain", 0.0f, 10.0f,
					&value);
				UserInput input = Held(c.start, c.pointer, c.down);
				EXPECT_EQ(slider->HandleInput(input), c.handled) << c.start.x << "," << c.start.y;
				EXPECT_FLOAT_EQ(value, c.value) << c.start.x << "," << c.start.y << " to " << c.pointer.x;
			}
		}

		TEST_F(DebugMenuTest, TheSliderDrawsItsKnobAndCaptionAndRemakesTheCaptionOnChange)
		{
			DebugMenu menu(*components_);
			float value = 2.5f;
			const auto slider =
				menu.AddValueSlider(At(fpRect{100.0f, 100.0f, 200.0f, 40.0f}), "gain", 0.0f, 10.0f, &value);
			// The caption's layout is made while drawing, so it can be checked only after this
			// call.
			DrawItem(*slider);
			// The dark rectangle, the track, the knob.
			ASSERT_EQ(primitives_.GetVertices().size(), 6u + 2u + 6u);
			EXPECT_EQ(VertexColour(0), (Color32{0, 0, 0, 127}));
			EXPECT_EQ(primitives_.GetVertices()[6].y, 130.0f);
			EXPECT_EQ(VertexColour(6), (Color32{0, 255, 255, 255}));
			// Vertex 8 is the first of the knob, after six for the rectangle and two for the
			// track. The value 2.5 puts the knob's centre at 100 + 200 / 4 = 150, and its left
			// edge is 3 before that.
			EXPECT_EQ(primitives_.GetVertices()[8].x, 100.0f + 50.0f - 3.0f) << "a quarter along";
			ASSERT_TRUE(slider->textLayout);
			EXPECT_EQ(slider->textLayout->text, "gain: 2.5");
			// One quad for each character of "gain: 2.5", the space included.
			EXPECT_EQ(quads_.DrawCount(), 9u);

			UserInput input = Held({200.0f, 130.0f}, {300.0f, 130.0f});
			slider->HandleInput(input);
			// Writing a new value drops the old layout, and the next draw makes one with the new
			// text.
			EXPECT_FALSE(slider->textLayout);
			DrawItem(*slider);
			EXPECT_EQ(slider->textLayout->text, "gain: 10");
		}

		// An empty range or a zero width would put a zero divisor into the knob's position or the
		// pointer's value. The slider still takes the press, but the value stays at 3 and the
		// drawn vertices stay finite.
		TEST_F(DebugMenuTest, ASliderWithoutRangeOrWidthWritesNothing)
		{
			struct Case
			{
				float minValue;
				float maxValue;
				float width;
			};
			for (const Case& c : {Case{3.0f, 3.0f, 200.0f}, Case{0.0f, 10.0f, 0.0f}})
			{
				DebugMenu menu(*components_);
				float value = 3.0f;
				const auto slider = menu.AddValueSlider(At(fpRect{100.0f, 100.0f, c.width, 40.0f}), "flat", c.minValue,
					c.maxValue, &value);
				// The press starts at the rectangle's left edge, which is inside the hit area even
				// at zero width, since that area reaches 9 beyond each side.
				UserInput input = Held({100.0f, 130.0f}, {150.0f, 130.0f});
				EXPECT_TRUE(slider->HandleInput(input)) << "the press is the slider's";
				EXPECT_EQ(value, 3.0f);
				DrawItem(*slider);
				EXPECT_TRUE(VerticesAreFinite());
			}
		}

		TEST_F(DebugMenuTest, AButtonsColoursFollowItsState)
		{
			constexpr Color32 Outline{0, 0, 0, 50};
			constexpr Color32 HoverOutline{75, 75, 75, 255};
			struct Case
			{
				bool selected, hovered, toggled, pressed;
				Color32 background;
				Color32 border;
			};
			// Selected, hovered and toggled each add to the base colour of 43, 43, 43. Selected
			// adds 50, 70, 150, hovered 76, 51, 20 and toggled 12, 33, 29, so all three together
			// give 181, 197, 242. Pressed replaces the sum with one colour. The outline depends on
			// hovering alone, even while pressed.
			const Case cases[] = {
				{false, false, false, false, {43, 43, 43, 255}, Outline},
				{true, false, false, false, {93, 113, 193, 255}, Outline},
				{false, true, false, false, {119, 94, 63, 255}, HoverOutline},
				{false, false, true, false, {55, 76, 72, 255}, Outline},
				{true, true, true, false, {181, 197, 242, 255}, HoverOutline},
				{false, false, false, true, {136, 153, 99, 255}, Outline},
				{true, true, true, true, {136, 153, 99, 255}, HoverOutline},
			};
			for (const Case& c : cases)
			{
				DebugMenu menu(*components_);
				const auto button = menu.AddButton(At(fpRect{10.0f, 10.0f, 200.0f, 40.0f}), "b", 0, nullptr);
				button->selected = c.selected;
				button->hovered = c.hovered;
				button->toggled = c.toggled;
				button->pressed = c.pressed;
				DrawItem(*button);
				const std::size_t count = primitives_.GetVertices().size();
				// Six vertices for the filled rectangle and eight for the four lines of the
				// outline. The outline is drawn last, so the final vertex carries its colour.
				ASSERT_EQ(count, 6u + 8u);
				EXPECT_EQ(VertexColour(0), c.background) << c.selected << c.hovered << c.toggled << c.pressed;
				EXPECT_EQ(VertexColour(count - 1), c.border) << c.selected << c.hovered << c.toggled << c.pressed;
				EXPECT_EQ(quads_.DrawCount(), 1u) << "the text over it";
			}
		}

		TEST_F(DebugMenuTest, AToggledButtonShowsItsIndicator)
		{
			DebugMenu menu(*components_);
			const auto button = menu.AddButton(At(fpRect{10.0f, 10.0f, 200.0f, 40.0f}), "b", 0, nullptr);
			button->toggled = true;

			button->indicator = DebugMenu::DebugButton::BarIndicator;
			DrawItem(*button);
			// The indicator is drawn between the fill and the outline, so its vertices start at 6.
			// The bar runs from the button's left edge at 10 to 18.
			ASSERT_EQ(primitives_.GetVertices().size(), 6u + 6u + 8u);
			EXPECT_EQ(VertexColour(6), CircleColour);
			EXPECT_EQ(primitives_.GetVertices()[7].x, 18.0f) << "8 wide from the left edge";

			button->indicator = DebugMenu::DebugButton::DotIndicator;
			DrawItem(*button);
			// The disc is a fan of separate triangles, three vertices for each segment, and its
			// first vertex is the centre: 10 plus half the height of 40 is 30 on both axes.
			const std::size_t disc = 3u * static_cast<std::size_t>(CommonPrimitiveBatch::CircleSegments(10.0f));
			ASSERT_EQ(primitives_.GetVertices().size(), 6u + disc + 8u);
			EXPECT_EQ(primitives_.GetVertices()[6].x, 30.0f) << "centred half the height in";
			EXPECT_EQ(primitives_.GetVertices()[6].y, 30.0f);

			// The indicator kind is still set, but it shows only while the button is toggled.
			button->toggled = false;
			DrawItem(*button);
			EXPECT_EQ(primitives_.GetVertices().size(), 6u + 8u);
		}

		TEST_F(DebugMenuTest, ALabelWithAClearBackgroundDrawsOnlyItsOutlineAndText)
		{
			DebugMenu menu(*components_);
			DebugMenu::ItemSettings clear = At(fpRect{0.0f, 0.0f, 200.0f, 40.0f});
			// The colour is white with zero alpha. Alpha alone decides that the fill is left out,
			// which removes its six vertices.
			clear.backgroundColour = Color4{1.0f, 1.0f, 1.0f, 0.0f};
			const auto bare = menu.AddLabel(clear, "abc", 0);
			const auto filled = menu.AddLabel(At(fpRect{0.0f, 0.0f, 200.0f, 40.0f}), "abc", 0);

			DrawItem(*bare);
			ASSERT_EQ(primitives_.GetVertices().size(), 8u);
			EXPECT_EQ(primitives_.GetCommands().size(), 1u);
			EXPECT_EQ(primitives_.GetCommands()[0].kind, PrimitiveLines);
			EXPECT_EQ(VertexColour(0), (Color32{0, 0, 0, 50}));
			EXPECT_EQ(quads_.DrawCount(), 3u);

			DrawItem(*filled);
			EXPECT_EQ(primitives_.GetVertices().size(), 6u + 8u);
			EXPECT_EQ(VertexColour(0), (Color32{0, 0, 0, 255}));
		}

		TEST_F(DebugMenuTest, TheMenuDarkensItsViewAndDrawsInOnePassOfEachBatch)
		{
			DebugMenu menu(*components_);
			menu.AddLabel(At(fpRect{0.0f, 0.0f, 200.0f, 40.0f}), "a", 0);
			DrawContext context = Batches();
			menu.Draw(context);
			ASSERT_EQ(primitives_.Passes().size(), 1u);
			EXPECT_TRUE(primitives_.Passes()[0].ended);
			EXPECT_EQ(primitives_.Passes()[0].transform, fpMatrix4::Identity());
			ASSERT_EQ(quads_.Passes().size(), 1u);
			EXPECT_TRUE(quads_.Passes()[0].ended);
			// Six vertices for the darkening of the whole view, then six for the label's fill and
			// eight for its outline.
			ASSERT_EQ(primitives_.GetVertices().size(), 6u + 6u + 8u);
			EXPECT_EQ(VertexColour(0), (Color32{0, 0, 0, 128}));
			EXPECT_EQ(primitives_.GetVertices()[4].x, 1280.0f);
			EXPECT_EQ(primitives_.GetVertices()[4].y, 720.0f);

			quads_.Reset();
			primitives_.Reset();
			menu.drawBackground = false;
			menu.Draw(context);
			EXPECT_EQ(primitives_.GetVertices().size(), 6u + 8u);
		}

		// The list covers y 100 to 200 on screen. The first row lies at its top; the second, at
		// 300 within the list, would start at 400 and is left out of the drawing.
		TEST_F(DebugMenuTest, AListClipsItsChildrenAndDrawsItsBoxUnclipped)
		{
			DebugMenu menu(*components_);
			const auto list = menu.AddList(At(fpRect{100.0f, 100.0f, 400.0f, 100.0f}));
			DebugMenu::ItemSettings row = At(fpRect{0.0f, 0.0f, 400.0f, 50.0f});
			row.parent = list;
			menu.AddLabel(row, "in", 0);
			row.rect.y = 300.0f;
			menu.AddLabel(row, "out", 0);

			std::vector<std::optional<fpRect>> scissors;
			std::vector<std::size_t> verticesAtScissor;
			DrawContext context = Batches();
			context.scissor = [&](const Viewport&, const std::optional<fpRect>& rect) {
				scissors.push_back(rect);
				// What is stored here is the number of passes begun so far, which tells where in
				// the drawing order the scissor changed.
				verticesAtScissor.push_back(primitives_.Passes().size());
			};
			menu.Draw(context);
			ASSERT_EQ(scissors.size(), 2u);
			EXPECT_EQ(scissors[0], (fpRect{100.0f, 100.0f, 400.0f, 100.0f}));
			// The second call carries no rectangle, which lifts the clipping once the children are
			// drawn.
			EXPECT_FALSE(scissors[1]);
			// Before the scissor: the view's darkening, then the list's box.
			const std::vector<test::RecordingPrimitiveBatch::Pass>& passes = primitives_.Passes();
			// Each scissor change splits the drawing into a new pass, because shapes still waiting
			// in a batch would otherwise be drawn under the wrong scissor. Passes 0 and 1 come
			// before the clipping, pass 2 holds the rows and pass 3 follows once it is lifted.
			ASSERT_EQ(passes.size(), 4u);
			EXPECT_EQ(verticesAtScissor[0], 2u);
			EXPECT_EQ(passes[0].vertices, 6u);
			EXPECT_EQ(passes[1].vertices, 6u + 8u);
			EXPECT_EQ(passes[2].vertices, 6u + 8u) << "only the visible row draws";
			for (const auto& pass : passes)
				EXPECT_TRUE(pass.ended);
			for (const auto& pass : quads_.Passes())
				EXPECT_TRUE(pass.ended);
		}
	}
}
