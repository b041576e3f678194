/*
 * Checks the queries and timings on the UserInput record: action repeats, queries that consume
 * events, idle checks, and the pointer's taps, drags and holds. Timed tests send ButtonDown on the
 * press, ButtonHeld for each update the button stays down and ButtonUp on the release, each time
 * followed by an Update of one Step, and count durations in such updates. Some tests fill a bare
 * UserInput by hand, since the static queries need only the record. In the fixture's context Space
 * drives two actions and Return one of them, which shows how consuming one action reaches another
 * through a shared button.
 */
#include "Common/Input/InputContext.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"

#include "InputTestSupport.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using H = InputHandler;
		// The update counts in the tests hold for this step only: 24 updates are 0.4 s and 42 are
		// 0.7 s.
		constexpr float Step = 1.0f / 60.0f;

		class UserInputTest : public ::testing::Test
		{
		protected:
			UserInputTest()
			{
				controls_->Bind("jump", "Key.Space");
				controls_->Bind("menu_accept", "Key.Space");
				controls_->Bind("menu_accept", "Key.Return");
				controls_->Bind("mouse_left", "Mouse.Left");
				handler_.AddContext(controls_);
				handler_.PushContext("controls");
				connection_ = handler_.GetInputEvent().Connect([this](UserInput& input) {
					if (onInput_)
						onInput_(input);
				});
			}

			test::LogCapture log_;
			test::InputSettingsScope settings_;
			// Created by its initializer before the constructor body runs, so the Bind calls there
			// already have a context to work on.
			std::shared_ptr<InputContext> controls_ = std::make_shared<InputContext>("controls", "controls.cfg");
			InputHandler handler_;
			std::function<void(UserInput&)> onInput_;
			EventConnection connection_;
		};

		TEST_F(UserInputTest, HeldActionRepeatsAfterTheDelayThenSteadilyAtSixtyHertz)
		{
			std::vector<int> repeats;
			std::vector<int> released;
			// Lives outside the loop because the callback captures it by reference and reads the
			// number of the running update.
			int update = 0;
			onInput_ = [&](UserInput& input) {
				// In update 61 only the release arrives, so down is already false there. A press
				// and release within the same update would still show it as true.
				EXPECT_EQ(H::IsActionDown(input, "jump"), update <= 60) << update;
				if (H::WasActionRepeated(input, "jump"))
					repeats.push_back(update);
				if (H::WasActionReleased(input, "jump"))
					released.push_back(update);
			};
			for (update = 1; update <= 62; ++update)
			{
				if (update == 1)
					handler_.ButtonDown(Key_Space);
				// The update of the press reports the button as held too, just as the later ones
				// do.
				if (update <= 60)
					handler_.ButtonHeld(Key_Space);
				if (update == 61)
					handler_.ButtonUp(Key_Space);
				handler_.Update(Step);
			}
			// The press, the first pulse when 0.4 s have passed (the 24th update
			// counting the press), then one every 0.07 s: every fourth or fifth.
			ASSERT_GE(repeats.size(), 4u);
			EXPECT_EQ(repeats[0], 1);
			EXPECT_EQ(repeats[1], 24);
			// Pulses keep to their own 0.07 s grid and do not restart from the update they fell
			// in: 0.47 s is 28.2 updates, so 29, and 0.54 s is 32.4, so 33. Restarting would round
			// each gap up to 5 and give 34 here.
			EXPECT_EQ(repeats[2], 29);
			EXPECT_EQ(repeats[3], 33);
			// Starts at the third entry, because the gap from 1 to 24 is the delay and not the
			// steady rate.
			for (std::size_t i = 2; i < repeats.size(); ++i)
			{
				const int gap = repeats[i] - repeats[i - 1];
				EXPECT_TRUE(gap == 4 || gap == 5) << repeats[i];
			}
			// 0.07 s apart on average: the 36 updates after the first pulse hold 8
			// more, so a second held down gives 10 in all.
			EXPECT_EQ(repeats.size(), 10u);
			EXPECT_EQ(released, std::vector<int>{61});
		}

		TEST_F(UserInputTest, ConsumingQueriesAnswerOnceAndTakeAllFourEvents)
		{
			struct Case
			{
				const char* what;
				// The three queries are static and share this signature, so one body can test them
				// all.
				bool (*consume)(UserInput&, std::string_view);
			};
			const Case cases[] = {
				{"pressed", &H::ConsumeActionPressed},
				{"down", &H::ConsumeActionDown},
				{"released", &H::ConsumeActionReleased},
			};
			for (const Case& c : cases)
			{
				// Press and release together set all four events, so each of the three queries
				// finds something to take. The record is read before any Update clears it.
				handler_.ButtonDown(Key_Space);
				handler_.ButtonUp(Key_Space);
				UserInput& input = handler_.GetInput();
				EXPECT_TRUE(c.consume(input, "jump")) << c.what;
				EXPECT_FALSE(c.consume(input, "jump")) << c.what;
				EXPECT_FALSE(H::IsActionDown(input, "jump")) << c.what;
				EXPECT_FALSE(H::WasActionRepeated(input, "jump")) << c.what;
				// ActionDigital tells the kind of input and is no event, so consuming leaves it.
				EXPECT_EQ(input.actions.find(std::string_view("jump"))->second.flags & ActionDigital, ActionDigital);
				EXPECT_TRUE(H::WasActionPressed(input, "menu_accept")) << c.what; // the other action keeps its press
				EXPECT_FALSE(c.consume(input, "never_bound")) << c.what;
				// Asking for an unknown action must not create an entry for it, unlike
				// FindOrAddAction.
				EXPECT_EQ(input.actions.find(std::string_view("never_bound")), input.actions.end());
				// Clears the press left on menu_accept, so the next case starts without old
				// events.
				handler_.Update(Step);
			}
		}

		TEST_F(UserInputTest, ConsumeActionButtonsTakesThePressFromActionsOnTheSameButtons)
		{
			handler_.Update(Step); // the record's copy of the stack
			handler_.ButtonDown(Key_Space);
			handler_.ButtonDown(Key_Return);
			UserInput& input = handler_.GetInput();
			// Finds the buttons of jump through the record's copy of the stack, here Space, and
			// takes the events of the actions those buttons drive: jump itself and menu_accept.
			H::ConsumeActionButtons(input, "jump");
			EXPECT_FALSE(H::WasActionPressed(input, "jump"));
			EXPECT_FALSE(H::WasActionPressed(input, "menu_accept")); // Space took Return's press with it
			EXPECT_FALSE(H::IsActionDown(input, "menu_accept"));

			// A context pushed since the last refresh is not seen yet.
			auto menu = std::make_shared<InputContext>("menu", "menu.cfg");
			menu->Bind("menu_cancel", "Key.Escape");
			menu->Bind("menu_back", "Key.Escape");
			handler_.AddContext(menu);
			handler_.PushContext("menu");
			handler_.ButtonDown(Key_Escape);
			// ButtonDown went through the handler's own stack, so both menu actions were pressed.
			// The record's copy does not hold "menu" before the next Update, so no button is found
			// for menu_cancel, and menu_back keeps its press.
			H::ConsumeActionButtons(input, "menu_cancel");
			EXPECT_TRUE(H::WasActionPressed(input, "menu_back"));
		}

		TEST_F(UserInputTest, VirtualButtonHardPressAndIdleRecords)
		{
			UserInput input;
			EXPECT_EQ(H::IsVirtualButtonDown(input, "dig"), 0.0f);
			// Reaching the hard threshold is enough here, whereas a trigger must exceed its 0.5.
			// The answer is a float, 1 or 0, and an action without an entry gives 0.
			H::FindOrAddAction(input, "dig").value = 0.9f; // exactly "Input.VirtualButtonSensitivityHard"
			EXPECT_EQ(H::IsVirtualButtonDown(input, "dig"), 1.0f);
			H::FindOrAddAction(input, "dig").value = 0.89f;
			EXPECT_EQ(H::IsVirtualButtonDown(input, "dig"), 0.0f);

			UserInput quiet;
			// Flags that only describe an action do not count as activity. A value above 0 or a
			// release ends idleness, but neither is a press, so NoActionPressed stays true until
			// ActionPressed is set.
			H::FindOrAddAction(quiet, "a").flags = ActionDigital;
			H::FindOrAddAction(quiet, "b").flags = ActionOnDevice;
			EXPECT_TRUE(H::IsIdle(quiet));
			EXPECT_TRUE(H::NoActionPressed(quiet));
			H::FindOrAddAction(quiet, "c").value = 0.1f;
			EXPECT_FALSE(H::IsIdle(quiet));
			H::FindOrAddAction(quiet, "c").value = 0.0f;
			H::FindOrAddAction(quiet, "c").flags = ActionReleased;
			EXPECT_FALSE(H::IsIdle(quiet));
			EXPECT_TRUE(H::NoActionPressed(quiet));
			H::FindOrAddAction(quiet, "d").flags = ActionPressed;
			EXPECT_FALSE(H::NoActionPressed(quiet));
		}

		TEST_F(UserInputTest, ClearActionsTakesEventsAndTheTapButKeepsThePointerState)
		{
			UserInput input;
			H::FindOrAddAction(input, "jump").flags = ActionDown | ActionPressed | ActionDigital | ActionOnDevice;
			// The four fields on this line must be cleared; the three on the next line and the
			// pointer's position must survive.
			input.tap = input.leftPressed = input.hover = input.pointerActive = true;
			input.leftDown = input.leftReleased = input.doubleTap = true;
			input.pointer = {3.0f, 4.0f};
			H::ClearActions(input);
			EXPECT_EQ(input.actions.find(std::string_view("jump"))->second.flags, uint32_t(ActionDigital | ActionOnDevice));
			EXPECT_FALSE(input.tap || input.leftPressed || input.hover || input.pointerActive);
			EXPECT_TRUE(input.leftDown && input.leftReleased && input.doubleTap);
			EXPECT_EQ(input.pointer, (fpVector2{3.0f, 4.0f}));
		}

		// One update of the mouse: where the pointer is and what the left button does.
		enum class Left
		{
			// Sends no button call at all, only the pointer's position.
			Up,
			Press,
			Hold,
			Release,
		};
		struct Frame
		{
			float x;
			float y;
			Left left;
			int count = 1; // the same update repeated
		};

		TEST_F(UserInputTest, TapDoubleTapDragAndHoldFollowTheirTimings)
		{
			struct Expected
			{
				bool tap;
				bool doubleTap;
				bool dragging;
				bool holding;
			};
			struct Case
			{
				const char* what;
				std::vector<Frame> frames;
				Expected last; // after the last update
			};
			// The press itself is duration 0, so 42 held updates reach 42/60 = 0.7 s, too long for
			// a tap. The gap to a second press runs from the release: 29 idle updates and the
			// press make 30/60 = 0.5 s, while 59 and the press make 1 s, too late. Distances are
			// tested on both sides of their limits: a tap allows 9 units and not 10, and a drag
			// needs more than 20.
			const Case cases[] = {
				{"a click gives a tap on the release", {{100, 100, Left::Press}, {100, 100, Left::Hold, 10},
					{100, 100, Left::Release}}, {true, false, false, false}},
				{"moved 10 units is no tap", {{100, 100, Left::Press}, {110, 100, Left::Release}},
					{false, false, false, false}},
				{"moved 9 units is a tap", {{100, 100, Left::Press}, {109, 100, Left::Release}},
					{true, false, false, false}},
				{"held 0.7 s is no tap", {{100, 100, Left::Press}, {100, 100, Left::Hold, 42},
					{100, 100, Left::Release}}, {false, false, false, false}},
				{"a press 0.5 s after a tap and near it is a double tap",
					{{100, 100, Left::Press}, {100, 100, Left::Release}, {100, 100, Left::Up, 29},
						{105, 100, Left::Press}}, {false, true, false, false}},
				{"a press 1 s after a tap is none",
					{{100, 100, Left::Press}, {100, 100, Left::Release}, {100, 100, Left::Up, 59},
						{100, 100, Left::Press}}, {false, false, false, false}},
				{"a press 10 units from the tap is none",
					{{100, 100, Left::Press}, {100, 100, Left::Release}, {100, 110, Left::Press}},
					{false, false, false, false}},
				{"moving 21 units drags and does not hold",
					{{100, 100, Left::Press}, {100, 100, Left::Hold, 5}, {121, 100, Left::Hold}},
					{false, false, true, false}},
				{"moving 20 units holds", {{100, 100, Left::Press}, {100, 100, Left::Hold, 5}, {120, 100, Left::Hold}},
					{false, false, false, true}},
				{"dragging ends when the button goes up",
					{{100, 100, Left::Press}, {130, 100, Left::Hold}, {130, 100, Left::Release}},
					{false, false, false, false}},
				// Press duration 0, 1/60 and 2/60 s in the first three updates; 2/60
				// equals the threshold, which must be exceeded.
				{"held still for three updates", {{100, 100, Left::Press}, {100, 100, Left::Hold, 2}},
					{false, false, false, false}},
				{"held still for four updates", {{100, 100, Left::Press}, {100, 100, Left::Hold, 3}},
					{false, false, false, true}},
			};
			for (const Case& c : cases)
			{
				// A handler for each case keeps taps and press times apart; only the context is
				// shared, and the cases do not change it.
				InputHandler handler;
				handler.AddContext(controls_);
				handler.PushContext("controls");
				// A second of quiet first, so that no earlier tap is near in time.
				for (int i = 0; i < 60; ++i)
					handler.Update(Step);
				for (const Frame& frame : c.frames)
				{
					for (int i = 0; i < frame.count; ++i)
					{
						handler.SetAxis(Mouse_Hover, 1.0f);
						handler.SetAxis(Mouse_X, frame.x);
						handler.SetAxis(Mouse_Y, frame.y);
						if (frame.left == Left::Press)
							handler.ButtonDown(Mouse_Left);
						// Held is reported in the update of the press as well, after ButtonDown,
						// so Press and Hold differ only in the down call.
						if (frame.left == Left::Press || frame.left == Left::Hold)
							handler.ButtonHeld(Mouse_Left);
						if (frame.left == Left::Release)
							handler.ButtonUp(Mouse_Left);
						handler.Update(Step);
					}
				}
				// The pointer's results can still be read after Update, so this test needs no
				// listener.
				const UserInput& input = handler.GetInput();
				EXPECT_EQ(input.tap, c.last.tap) << c.what;
				EXPECT_EQ(input.doubleTap, c.last.doubleTap) << c.what;
				EXPECT_EQ(input.dragging, c.last.dragging) << c.what;
				EXPECT_EQ(input.holding, c.last.holding) << c.what;
				EXPECT_EQ(input.pointer, (fpVector2{c.frames.back().x, c.frames.back().y})) << c.what;
			}
		}

		TEST_F(UserInputTest, PointerActivityAndMovement)
		{
			// The lambda returns a copy of the record, so a result already taken does not change
			// with the next update.
			auto update = [&](float x, float y, float wheel) {
				handler_.SetAxis(Mouse_Hover, 1.0f);
				handler_.SetAxis(Mouse_X, x);
				handler_.SetAxis(Mouse_Y, y);
				handler_.SetAxis(Mouse_Wheel, wheel);
				handler_.Update(Step);
				// Reset before the record is copied, yet the third call still returns a wheel of
				// 1: the record took the value over during Update.
				handler_.SetAxis(Mouse_Wheel, 0.0f); // the wheel counts for one update
				return handler_.GetInput();
			};
			UserInput input = update(10, 20, 0);
			EXPECT_TRUE(input.hover && input.pointerActive);
			// The pointer starts at the origin, so the first move counts in full.
			EXPECT_EQ(input.delta, (fpVector2{10, 20}));
			input = update(10, 20, 0);
			EXPECT_FALSE(input.pointerActive); // still and idle
			EXPECT_EQ(input.delta, (fpVector2{0, 0}));
			input = update(10, 20, 1);
			// The pointer has not moved, so the wheel alone makes it active.
			EXPECT_TRUE(input.pointerActive);
			EXPECT_EQ(input.wheel, 1.0f);
		}
	}
}
