/*
 * Covers the menu as the root of an item tree: fitting its canvas into the view, moving the
 * selection by direction, and running its intro, idle and outro. Layout depends on settings and
 * the view size, which the tests change through the fixture's settings and events and then read
 * back as rectangles. Selection is driven by pressed inputs through HandleInput, or repaired in
 * Update when the selected item can no longer be used. Closing goes through PlayOutro, after which
 * the menu swallows input and reports its end once.
 */
#include "MenuTestSupport.h"

#include "Support/RecordingTextureBatch.h"

#include "Common/Graphics/DrawContext.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::RecordingItem;
		using MenuLayoutTest = test::MenuFixture;

		TEST_F(MenuLayoutTest, TheSafeAreaIsAMarginOfTheView)
		{
			settings_->Set("Screen.SafeAreaScale", Variant(0.1f));
			Menu menu(*components_, 0);
			UpdateContext step{0.1f, 0.0};
			menu.Update(step);
			// The scale is the share of the view lost to both margins together. Of 1280 by 720, a
			// tenth is 128 by 72, so each side loses 64 or 36 and 1152 by 648 remain. The design
			// rectangle stays whole.
			EXPECT_EQ(menu.screenRect, (fpRect{64.0f, 36.0f, 1152.0f, 648.0f}));
			EXPECT_EQ(menu.designRect, (fpRect{0.0f, 0.0f, 1280.0f, 720.0f}));

			// A value with no float reading takes the margin away.
			settings_->Set("Screen.SafeAreaScale", Variant(fpVector2{1.0f, 2.0f}));
			// The menu listens to the setting, so the new value is there without an update. The
			// rectangle follows only with the next update.
			EXPECT_EQ(menu.safeAreaScale, 0.0f);
			menu.Update(step);
			EXPECT_EQ(menu.screenRect, (fpRect{0.0f, 0.0f, 1280.0f, 720.0f}));
			settings_->Set("Screen.SafeAreaScale", Variant("wide"));
			EXPECT_EQ(menu.safeAreaScale, 0.0f);
		}

		TEST_F(MenuLayoutTest, ALetterboxedViewCentresTheCanvasWithTheMarginOfTheWholeView)
		{
			Viewport& view = GetViewports().at(0);
			view.letterbox = true;
			// The margins are taken from the whole view of 1920, not from the canvas of 1280: a
			// tenth of 1920 is 192, or 96 on each side, which leaves 1280 - 192 = 1088.
			view.marginRect = fpRect{-320.0f, 0.0f, 1920.0f, 720.0f};
			settings_->Set("Screen.SafeAreaScale", Variant(0.1f));
			Menu menu(*components_, 0);
			menu.Layout();
			EXPECT_EQ(menu.screenRect, (fpRect{96.0f, 36.0f, 1088.0f, 648.0f}));
		}

		TEST_F(MenuLayoutTest, TheCustomScaleOnlyShrinksAndOnlyFromOnePercentOff)
		{
			// A scale above 1 does not enlarge, and 0.995 is too close to 1 to matter. Only 0.8
			// gives the menu a view of its own.
			struct Case
			{
				float scale;
				bool customView;
			} cases[] = {{1.5f, false}, {1.0f, false}, {0.995f, false}, {0.8f, true}};
			for (const Case& c : cases)
			{
				settings_->Set("Screen.CustomScale", Variant(c.scale));
				Menu menu(*components_, 0);
				menu.TrackCustomScale();
				EXPECT_EQ(menu.customView.has_value(), c.customView) << c.scale;
				if (menu.customView)
				{
					EXPECT_FLOAT_EQ(menu.customView->marginScale, 0.8f);
					// Shrinking the menu means showing a larger area in the same window: 1280 /
					// 0.8 = 1600. The extra 320 is split between both sides, so x starts at -160.
					EXPECT_FLOAT_EQ(menu.customView->marginRect.width, 1600.0f);
					EXPECT_FLOAT_EQ(menu.customView->marginRect.x, -160.0f);
				}
			}

			// A change of the setting lays a tracking menu out again.
			settings_->Set("Screen.CustomScale", Variant(1.0f));
			Menu menu(*components_, 0);
			menu.TrackCustomScale();
			EXPECT_FALSE(menu.customView);
			// The new view must be there right after the setting changes, with no call to Update
			// or Layout in between.
			settings_->Set("Screen.CustomScale", Variant(0.5f));
			ASSERT_TRUE(menu.customView);
			EXPECT_FLOAT_EQ(menu.customView->marginScale, 0.5f);
		}

		TEST_F(MenuLayoutTest, ANarrowWindowShrinksATrackingMenuToItsWidth)
		{
			Menu menu(*components_, 0);
			// At the full width of 1280 the menu fits, so tracking alone creates no view.
			menu.TrackScreenSize();
			EXPECT_FALSE(menu.customView);

			SetView(960, 720);
			// The menu reacts to the event rather than to the view itself. The scale is 960 / 1280
			// = 0.75, and the area shown is 960 / 0.75 = 1280 by 720 / 0.75 = 960.
			events_->screenSizeChanged.Fire();
			ASSERT_TRUE(menu.customView);
			EXPECT_FLOAT_EQ(menu.customView->marginScale, 0.75f);
			EXPECT_FLOAT_EQ(menu.customView->marginRect.width, 1280.0f);
			EXPECT_FLOAT_EQ(menu.customView->marginRect.height, 960.0f);

			// The scaled menu draws under its own projection and hands the batch
			// back open under the view's.
			std::vector<fpRect> projections;
			// The hook belongs to the class, not to one menu. It records the rectangles in the
			// order in which they are set.
			Menu::setProjection = [&projections](DrawContext&, const fpRect& rect) { projections.push_back(rect); };
			AddButton(menu, "b", fpRect{});
			test::RecordingTextureBatch batch;
			DrawContext draw;
			draw.quadBatch = &batch;
			// The batch must be open before the menu draws. The menu ends that pass, draws in its
			// own and opens another, which makes three.
			batch.Begin();
			menu.Draw(draw);
			EXPECT_EQ(projections, (std::vector<fpRect>{menu.customView->marginRect, fpRect{0.0f, 0.0f, 960.0f, 720.0f}}));
			EXPECT_EQ(batch.Passes().size(), 3u);
			EXPECT_FALSE(draw.viewport);
			// This call closes the pass that the menu left open for its caller.
			batch.End();
		}

		using MenuSelectionTest = test::MenuFixture;

		// Three buttons in a row, 100 apart.
		struct Row
		{
			std::shared_ptr<RecordingItem> left, middle, right;
		};

		TEST_F(MenuSelectionTest, RightMovesAlongTheRowAndWrapsToTheFarthestBehind)
		{
			Menu menu(*components_, 0);
			// A move plays this cue. The direct Select below must stay silent, since exactly two
			// sounds are counted after the two moves.
			components_->sounds.select = InternString("menu_select");
			Row row{AddButton(menu, "left", {0, 0, 50, 50}), AddButton(menu, "middle", {100, 0, 50, 50}),
				AddButton(menu, "right", {200, 0, 50, 50})};
			ASSERT_TRUE(menu.selection->Select(row.middle));

			UserInput right = Pressed({"menu_right"});
			EXPECT_TRUE(menu.HandleInput(right));
			EXPECT_EQ(menu.selection->GetSelected(), row.right);
			// Nothing lies to the right of the last button, so the selection wraps to the farthest
			// one behind, at 0, and not to the nearer one at 100.
			UserInput again = Pressed({"menu_right"});
			EXPECT_TRUE(menu.HandleInput(again));
			EXPECT_EQ(menu.selection->GetSelected(), row.left);

			ASSERT_EQ(sounds_->calls.size(), 2u);
			EXPECT_EQ(sounds_->calls[0].cue, "menu_select");
			EXPECT_EQ(sounds_->calls[0].loop, 0);
			EXPECT_EQ(sounds_->calls[0].volume, 1.0f);
			EXPECT_EQ(sounds_->calls[0].pitch, 1.0f);

			// Up finds nothing in a row: no move, no sound, input not taken.
			UserInput up = Pressed({"menu_up"});
			EXPECT_FALSE(menu.HandleInput(up));
			EXPECT_EQ(sounds_->calls.size(), 2u);

			// Accept goes to the selected item, which is the left one after the wrap.
			UserInput accept = Pressed({"menu_accept"});
			EXPECT_TRUE(menu.HandleInput(accept));
			EXPECT_EQ(row.left->activations, 1);
		}

		TEST_F(MenuSelectionTest, AnOffAxisCandidateAheadBeatsWrapping)
		{
			Menu menu(*components_, 0);
			const auto from = AddButton(menu, "from", {0, 0, 10, 10});
			AddButton(menu, "behind", {-100, 0, 10, 10});
			const auto aboveRight = AddButton(menu, "above right", {100, -100, 10, 10});
			menu.selection->Select(from);
			// The candidate ahead lies 45 degrees off the axis, while the other is exactly on the
			// axis but behind. Being ahead counts for more.
			EXPECT_EQ(menu.selection->FindInDirection(*from, {1, 0}, MenuSelection::MenuFlags), aboveRight);
			// With the preference bit the wrap candidate comes first.
			EXPECT_EQ(menu.selection->FindInDirection(*from, {1, 0}, MenuSelection::MenuFlags | 8)->name, "behind");
			// Without wrapping nothing behind is taken.
			aboveRight->frozen = true;
			// Frozen items are not candidates, so only the item behind is left, and these flags do
			// not allow wrapping to it.
			EXPECT_EQ(menu.selection->FindInDirection(*from, {1, 0}, MenuSelection::KeepSelection), nullptr);
		}

		TEST_F(MenuSelectionTest, TwoDirectionsInOneStepMoveUpOrDownFirst)
		{
			Menu menu(*components_, 0);
			const auto a = AddButton(menu, "a", {0, 0, 10, 10});
			const auto b = AddButton(menu, "b", {100, 0, 10, 10});
			AddButton(menu, "c", {0, 100, 10, 10});
			menu.selection->Select(a);
			// The event list is shared by the recording items, and the first Select has already
			// written to it. Clearing it leaves only the moves made by the input.
			RecordingItem::events.clear();

			// Down first gives c, then right from c finds b off the ray; right
			// first would have ended on c.
			UserInput both = Pressed({"menu_right", "menu_down"});
			EXPECT_TRUE(menu.HandleInput(both));
			// The path is from a at (0, 0) down to c at (0, 100), then right to b at (100, 0). The
			// events show both moves, with the old item deselected before the new one is selected.
			EXPECT_EQ(menu.selection->GetSelected(), b);
			EXPECT_EQ(RecordingItem::events, (std::vector<std::string>{"deselect a", "select c", "deselect c", "select b"}));
		}

		TEST_F(MenuSelectionTest, AHiddenSelectionPassesToTheRightOrToTheFirst)
		{
			UpdateContext step{0.1f, 0.0};
			{
				Menu menu(*components_, 0);
				Row row{AddButton(menu, "left", {0, 0, 50, 50}), AddButton(menu, "middle", {100, 0, 50, 50}),
					AddButton(menu, "right", {200, 0, 50, 50})};
				menu.selection->Select(row.middle);
				row.middle->hidden = true;
				// Hiding an item does not move the selection by itself; the next update notices it
				// and looks for a replacement, first to the right.
				menu.Update(step);
				EXPECT_EQ(menu.selection->GetSelected(), row.right);
			}
			{
				// A column: nothing lies to the right of the hidden one.
				Menu menu(*components_, 0);
				const auto top = AddButton(menu, "top", {0, 0, 50, 50});
				AddButton(menu, "centre", {0, 100, 50, 50});
				const auto bottom = AddButton(menu, "bottom", {0, 200, 50, 50});
				// The last item of the column is selected so that the fallback, the first
				// selectable child, is clearly a different one.
				menu.selection->Select(bottom);
				bottom->hidden = true;
				menu.Update(step);
				EXPECT_EQ(menu.selection->GetSelected(), top);

				// Nothing selectable at all: no selection, and directions do nothing.
				for (const auto& child : menu.children)
					child->frozen = true;
				menu.Update(step);
				// An index of -1 stands for no selection. Directions then have no starting point,
				// and the input is not taken.
				EXPECT_EQ(menu.selection->selectedIndex, -1);
				UserInput down = Pressed({"menu_down"});
				EXPECT_FALSE(menu.HandleInput(down));
			}
		}

		TEST_F(MenuSelectionTest, AHighlightedChildTakesTheSelection)
		{
			// Reports itself as highlighted at all times, so an update alone must move the
			// selection to it, without any input. It is added second, so falling back to the first
			// child would not pass.
			class Hovered : public RecordingItem
			{
			public:
				using RecordingItem::RecordingItem;
				bool IsHighlighted() const override { return true; }
			};
			Menu menu(*components_, 0);
			AddButton(menu, "first", {0, 0, 10, 10});
			auto hovered = std::make_shared<Hovered>(fpRect{100, 0, 10, 10}, *components_);
			menu.AddChild(hovered);
			UpdateContext step{0.1f, 0.0};
			menu.Update(step);
			EXPECT_EQ(menu.selection->GetSelected(), hovered);
		}

		using MenuAnimationTest = test::MenuFixture;

		// The labels split the 15 frames into an intro from 0, an idle part from 5 and an outro
		// from 10. "still" has no labels at all, which gives a menu without an outro.
		const std::string AnimatedMenu = std::string(test::BoxDefinition) + R"(
			<Definition Name="menu" FrameCount="15">
				<Instance Name="button_a" Definition="box" LastFrame="14"><Keyframe Last="14"/></Instance>
				<Label Frame="0" Name="intro"/><Label Frame="5" Name="idle"/><Label Frame="10" Name="outro"/>
			</Definition>
			<Definition Name="still" FrameCount="1">
				<Instance Name="button_a" Definition="box"><Keyframe/></Instance>
			</Definition>)";

		TEST_F(MenuAnimationTest, IntroIdleOutroAndTheOutroSwallowsInput)
		{
			const std::shared_ptr<Menu> menu = MakeMenu(AnimatedMenu);
			int closedCalls = 0;
			menu->onClosed = [&closedCalls] { ++closedCalls; };
			// The intro starts on its own when the menu is made; no test code plays it.
			EXPECT_EQ(menu->GetAnimationName(), "intro");
			UpdateContext step{0.1f, 0.0};
			// Six steps of 0.1 seconds carry the menu past the intro. The idle part loops, so it
			// does not matter how far into it the menu gets.
			for (int i = 0; i < 6; ++i)
				menu->Update(step);
			EXPECT_EQ(menu->GetAnimationName(), "idle");
			EXPECT_TRUE(menu->animLoop);

			// The child comes from the sprite's "button_a" instance. The cast relies on the
			// fixture building a recording item for it.
			auto& button = static_cast<RecordingItem&>(*menu->children.at(0));
			button.takesInput = true;
			UserInput input;
			EXPECT_TRUE(menu->HandleInput(input));
			EXPECT_EQ(button.inputs, 1);

			menu->PlayOutro();
			EXPECT_TRUE(menu->IsPlayingOutro());
			UserInput during;
			// The menu reports the input as taken although the button's count stays at 1, so
			// nothing behind the menu gets it either.
			EXPECT_TRUE(menu->HandleInput(during));
			EXPECT_EQ(button.inputs, 1);

			for (int i = 0; i < 10; ++i)
				menu->Update(step);
			EXPECT_TRUE(menu->closed);
			EXPECT_EQ(closedCalls, 1);
			// Closed, it still swallows input until its owner removes it.
			menu->PlayOutro();
			EXPECT_EQ(closedCalls, 1);
			EXPECT_TRUE(menu->HandleInput(during));
			EXPECT_EQ(button.inputs, 1);
		}

		TEST_F(MenuAnimationTest, AMenuWithoutOutroClosesAtOnce)
		{
			const std::shared_ptr<Menu> menu = MakeMenu(AnimatedMenu, "still");
			int closedCalls = 0;
			menu->onClosed = [&closedCalls] { ++closedCalls; };
			// With no outro label there is nothing to wait for, so the menu closes and calls back
			// within this call, before any update.
			menu->PlayOutro();
			EXPECT_TRUE(menu->closed);
			EXPECT_EQ(closedCalls, 1);
			menu->PlayOutro();
			EXPECT_EQ(closedCalls, 1);

			// A menu without a sprite or a callback closes in the same way.
			Menu plain(*components_, 0);
			plain.PlayOutro();
			EXPECT_TRUE(plain.closed);
		}

		TEST_F(MenuAnimationTest, AMenuOnAnotherViewSeesNoPointer)
		{
			Menu menu(*components_, 0);
			// This takes the menu off the view that the pointer is on.
			menu.screenIndex = 1;
			class PointerProbe : public RecordingItem
			{
			public:
				using RecordingItem::RecordingItem;
				bool HandleInput(UserInput& input) override
				{
					seen = input.hover || input.leftPressed || input.tap;
					return false;
				}
				// Starts as true so that the check fails if the probe is never asked. It turns
				// false only when the input arrives with all three pointer fields cleared.
				bool seen = true;
			};
			auto probe = std::make_shared<PointerProbe>(fpRect{}, *components_);
			probe->unselectable = true;
			menu.AddChild(probe);
			UserInput input;
			input.hover = input.leftPressed = input.tap = true;
			menu.HandleInput(input);
			EXPECT_FALSE(probe->seen);
			// The pointer is hidden from this menu's children only. The caller's input keeps its
			// fields, so that others who receive it afterwards still see the pointer.
			EXPECT_TRUE(input.hover && input.leftPressed && input.tap);
		}
	}
}
