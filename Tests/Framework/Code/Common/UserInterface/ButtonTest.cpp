/*
 * Buttons are fed pointer records and direct calls, and the tests check the look they choose, when
 * they activate, what they play and which pointer positions they take. The look tests use sprites
 * from the two label sets below. The others mostly use Counted, a button without a sprite whose
 * onActivate raises a counter, so that a click can be told from a mere press or selection.
 */
#include "WidgetTestSupport.h"

#include "Common/UserInterface/Button.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using ButtonTest = test::WidgetFixture;

		// "full" carries every look's label, one per frame in look order;
		// "bare" only those that need none to be chosen. Their timelines are as
		// long as their instance's.
		constexpr const char* LookSets = R"(
			<Definition Name="leaf" FrameCount="1"/>
			<Definition Name="full" FrameCount="13">
				<Instance Name="timeline" Definition="leaf" LastFrame="12"><Keyframe Last="12"/></Instance>
				<Label Frame="0" Name="idle"/><Label Frame="1" Name="idle_hover"/>
				<Label Frame="2" Name="selected"/><Label Frame="3" Name="selected_hover"/>
				<Label Frame="4" Name="toggled"/><Label Frame="5" Name="toggled_hover"/>
				<Label Frame="6" Name="toggled_selected"/><Label Frame="7" Name="toggled_selected_hover"/>
				<Label Frame="8" Name="active"/><Label Frame="9" Name="frozen"/>
				<Label Frame="10" Name="frozen_hover"/><Label Frame="11" Name="frozen_selected"/>
				<Label Frame="12" Name="frozen_selected_hover"/>
			</Definition>
			<Definition Name="bare" FrameCount="4">
				<Instance Name="timeline" Definition="leaf" LastFrame="3"><Keyframe Last="3"/></Instance>
				<Label Frame="0" Name="idle"/><Label Frame="1" Name="active"/>
				<Label Frame="2" Name="frozen"/><Label Frame="3" Name="frozen_selected"/>
			</Definition>)";

		// The pointer over p this update: with down, pressed and released as
		// the left button did.
		UserInput Pointer(fpVector2 p, bool down = false, bool pressed = false, bool released = false)
		{
			UserInput input;
			input.pointer = p;
			// Set wherever the pointer is, so whether it is over the item is decided by the item's
			// own hit test.
			input.hover = true;
			input.leftDown = down;
			input.leftPressed = pressed;
			input.leftReleased = released;
			return input;
		}

		// The item's input handling of a copy of the record.
		bool Feed(MenuItem& item, UserInput input)
		{
			return item.HandleInput(input);
		}

		// A button without a sprite over (0, 0, 100, 40), counting activations.
		struct Counted
		{
			explicit Counted(MenuComponents& components)
				: button(std::make_shared<Button>(components, nullptr, MenuProperties(), SpriteRef()))
			{
				button->SetScreenRect(fpRect{0.0f, 0.0f, 100.0f, 40.0f});
				// The callback holds the address of this Counted. A copy would share the button,
				// but the clicks would still count in the first one, so use it where it was made.
				button->onActivate = [this] { ++activations; };
			}
			std::shared_ptr<Button> button;
			int activations = 0;
		};

		// One button per set goes through all the rows, each of which sets every state field anew,
		// so no row depends on the one before.
		TEST_F(ButtonTest, TheLookFollowsTheStateAndSkipsMissingHoverAndSelectedLabels)
		{
			manager_ = Manager(LookSets);
			struct Case
			{
				const char* name;
				bool frozen, selected, pressed, active, toggled, hovered, unselectable;
				// Within a group, hover adds 1 and selected adds 2: toggled starts at 4, so
				// toggled selected hover is 4 + 2 + 1 = 7, and frozen starts at 9, so its last
				// look is 12. Active, 8, has no variants. With "bare", a missing hover or plain
				// selected label falls back, 7 to 6 and 2 to 0, but toggled stays 4 although its
				// label is missing too.
				std::int32_t full, bare;
			} cases[] = {
				{"idle", false, false, false, false, false, false, false, 0, 0},
				{"hover", false, false, false, false, false, true, false, 1, 0},
				{"selected", false, true, false, false, false, false, false, 2, 0},
				{"selected hover", false, true, false, false, false, true, false, 3, 0},
				{"selected but unselectable", false, true, false, false, false, false, true, 0, 0},
				{"toggled", false, false, false, false, true, false, false, 4, 4},
				{"toggled hover", false, false, false, false, true, true, false, 5, 4},
				{"toggled selected", false, true, false, false, true, false, false, 6, 6},
				{"toggled selected hover", false, true, false, false, true, true, false, 7, 6},
				{"pressed beats toggled", false, true, true, false, true, false, false, 8, 8},
				{"just activated", false, false, false, true, true, false, false, 8, 8},
				{"frozen beats active", true, false, true, true, false, false, false, 9, 9},
				{"frozen hover", true, false, false, false, false, true, false, 10, 9},
				{"frozen selected", true, true, false, false, true, false, false, 11, 11},
				{"frozen selected hover", true, true, false, false, false, true, false, 12, 11},
			};
			for (const char* set : {"full", "bare"})
			{
				const std::string setName = set;
				const boost::intrusive_ptr<Sprite> sprite = manager_->CreateSprite(setName);
				ASSERT_TRUE(sprite);
				Button button(*components_, nullptr, MenuProperties(), SpriteRef(sprite));
				for (const Case& c : cases)
				{
					button.frozen = c.frozen;
					button.selected = c.selected;
					button.pressed = c.pressed;
					// Time left over from an activation counts as active, even when the button is
					// not pressed.
					button.activeTime = c.active ? 0.05f : 0.0f;
					button.toggled = c.toggled;
					button.hovered = c.hovered;
					button.unselectable = c.unselectable;
					const std::int32_t expected = setName == "full" ? c.full : c.bare;
					EXPECT_EQ(button.GetLook(), expected) << set << ": " << c.name;
					const std::uint32_t before = sprite->frame;
					button.UpdateLook();
					EXPECT_EQ(button.look, expected) << set << ": " << c.name;
					// A look without its label leaves the sprite where it was.
					if (button.HasLabel(Button::LookLabel(expected)))
					{
						// The frame is looked up by label because a look's number is its frame
						// only in "full"; in "bare", look 8, active, lies on frame 1.
						const std::int32_t frame = sprite->FindLabel(InternStdString(Button::LookLabel(expected)));
						EXPECT_EQ(sprite->frame, static_cast<std::uint32_t>(frame)) << set << ": " << c.name;
					}
					else
					{
						EXPECT_EQ(sprite->frame, before) << set << ": " << c.name;
					}
				}
			}
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}

		// The button ends at x 100, so a pointer at 150 is outside. Once pressed, the button keeps
		// taking the input while the left button is held; the release outside ends the press
		// without a click and is not taken.
		TEST_F(ButtonTest, APressDraggedOffAndReleasedOutsideDoesNotClick)
		{
			Counted c(*components_);
			Button& button = *c.button;
			EXPECT_TRUE(Feed(button, Pointer({50, 20}, true, true)));
			EXPECT_TRUE(button.pressed);
			EXPECT_TRUE(Feed(button, Pointer({150, 20}, true))) << "held while dragged off";
			EXPECT_TRUE(button.pressed);
			EXPECT_FALSE(Feed(button, Pointer({150, 20}, false, false, true)));
			EXPECT_FALSE(button.pressed);
			EXPECT_EQ(c.activations, 0);
			// A press alone does not select; that comes with the completed click.
			EXPECT_FALSE(button.selected);

			// Down and up inside within one update is a click.
			EXPECT_TRUE(Feed(button, Pointer({50, 20}, false, true, true)));
			EXPECT_EQ(c.activations, 1);
			EXPECT_TRUE(button.selected);
			EXPECT_EQ(button.activeTime, 0.0f) << "a click shows active only while pressed";
		}

		// With selectBeforeActivate, a click activates only if the button was selected before it.
		// The click that selects is silent, and the second one activates and plays the cue.
		TEST_F(ButtonTest, SelectBeforeActivateHoldsTheFirstClickOfAnUnselectedButton)
		{
			components_->sounds.activate = InternString("menu_activate");
			Counted c(*components_);
			Button& button = *c.button;
			button.selectBeforeActivate = true;
			const auto click = [&button] { Feed(button, Pointer({50, 20}, false, true, true)); };

			click();
			EXPECT_TRUE(button.selected);
			EXPECT_EQ(c.activations, 0);
			EXPECT_TRUE(sounds_->calls.empty());
			click();
			EXPECT_EQ(c.activations, 1);
			EXPECT_EQ(sounds_->Cues(), std::vector<std::string>{"menu_activate"});

			// Selected from the keyboard, then reached by input: the first click
			// activates.
			Counted keyboard(*components_);
			keyboard.button->selectBeforeActivate = true;
			keyboard.button->OnSelected();
			// A pass with the pointer merely over the button comes between the keyboard selection
			// and the click.
			Feed(*keyboard.button, Pointer({50, 20}));
			Feed(*keyboard.button, Pointer({50, 20}, false, true, true));
			EXPECT_EQ(keyboard.activations, 1);
			keyboard.button->OnDeselected();
			// The flag must go with the selection, or it would speak of one that has ended.
			EXPECT_FALSE(keyboard.button->wasSelected);
		}

		TEST_F(ButtonTest, AcceptShowsTheActiveLookForATenthOfASecond)
		{
			manager_ = Manager(LookSets);
			Button button(*components_, nullptr, MenuProperties(), SpriteRef(manager_->CreateSprite("full")));
			button.Activate();
			UpdateContext step = Step(0.05f);
			button.Update(step);
			EXPECT_EQ(button.look, Button::LookActive);
			// The tenth has 0.05 seconds left after the first step and about none after the
			// second. The third step takes it clearly past the end, so the check does not hang on
			// float rounding.
			button.Update(step);
			button.Update(step);
			EXPECT_EQ(button.look, Button::LookIdle);
		}

		// The two flags open separate doors: selectableWhileFrozen lets the pointer in and lets
		// the button be selected, while activatableWhileFrozen lets it activate. Without the
		// second, neither the callback nor the sound may run.
		TEST_F(ButtonTest, AFrozenButtonSelectableButNotActivatableIsSilent)
		{
			components_->sounds.activate = InternString("menu_activate");
			Counted c(*components_);
			Button& button = *c.button;
			button.frozen = true;
			EXPECT_FALSE(button.IsSelectable());
			EXPECT_FALSE(Feed(button, Pointer({50, 20}, false, true, true))) << "frozen takes no pointer";

			button.selectableWhileFrozen = true;
			EXPECT_TRUE(button.IsSelectable());
			EXPECT_TRUE(Feed(button, Pointer({50, 20}, false, true, true)));
			EXPECT_TRUE(button.selected);
			EXPECT_EQ(button.GetLook(), Button::LookFrozenSelected);
			// Called directly, past the input handling, so the refusal has to come from Activate
			// itself.
			button.Activate();
			EXPECT_EQ(c.activations, 0);
			EXPECT_TRUE(sounds_->calls.empty());

			button.activatableWhileFrozen = true;
			button.Activate();
			EXPECT_EQ(c.activations, 1);
			EXPECT_EQ(sounds_->Cues(), std::vector<std::string>{"menu_activate"});
		}

		// The margins widen the 100 by 40 rectangle to x from -10 up to 110 and y from -5 up to
		// 45. The lower edges belong to the area and the upper ones do not, so two areas that
		// touch never both take the same point.
		TEST_F(ButtonTest, TheHitAreaWithMarginsIsHalfOpen)
		{
			Counted c(*components_);
			Button& button = *c.button;
			button.hitMarginX = 10.0f;
			button.hitMarginY = 5.0f;
			struct Case
			{
				fpVector2 pointer;
				bool inside;
			} cases[] = {
				{{-10.0f, 0.0f}, true},
				{{-10.01f, 0.0f}, false},
				{{109.99f, 0.0f}, true},
				{{110.0f, 0.0f}, false},
				{{50.0f, -5.0f}, true},
				{{50.0f, -5.01f}, false},
				{{50.0f, 44.99f}, true},
				{{50.0f, 45.0f}, false},
			};
			for (const Case& hit : cases)
			{
				// Each pass sets hovered afresh, so one button serves all the rows.
				Feed(button, Pointer(hit.pointer));
				EXPECT_EQ(button.hovered, hit.inside) << hit.pointer.x << ", " << hit.pointer.y;
			}
		}

		TEST_F(ButtonTest, HiddenFrozenAndClippedButtonsLoseTheirPointerState)
		{
			Counted c(*components_);
			Button& button = *c.button;
			Feed(button, Pointer({50, 20}, true, true));
			button.OnSelected();
			button.hidden = true;
			UpdateContext step = Step(0.1f);
			// Update does the clearing, so a button hidden in the middle of a press lets go
			// without waiting for more input.
			button.Update(step);
			EXPECT_FALSE(button.pressed || button.selected || button.hovered);
			EXPECT_FALSE(button.IsSelectable());

			button.hidden = false;
			button.clipped = true;
			// Visible again but clipped, the button ignores a whole click inside its rectangle.
			EXPECT_FALSE(Feed(button, Pointer({50, 20}, false, true, true)));
			EXPECT_EQ(c.activations, 0);
		}
	}
}
