/*
 * Feeds raw button, stick and axis calls into an InputHandler and checks what comes out: named
 * actions, axis values, button events, rumble calls and the debug report. The fixture keeps one
 * handler whose input event forwards to a replaceable callback, so a test can read the action
 * record from inside an update, while the events of that update are still set. Raw input has to go
 * in before the Update that should show it, and contexts have to be registered before they are
 * pushed by name. Contexts pushed later lie above earlier ones and are asked first. Two of the
 * table tests build a handler for each case instead, so that no state carries over.
 */
#include "Common/Input/InputHandler.h"

#include "Common/Input/InputContext.h"

#include "InputTestSupport.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		using H = InputHandler;

		// What the input event's listeners saw of one action.
		struct Seen
		{
			// The order of these fields is the order of the brace lists in the tests: {true, true,
			// false, true, 1.0f} is a fresh digital press.
			bool down = false;
			bool pressed = false;
			bool released = false;
			bool repeated = false;
			float value = 0.0f;

			// Compares the float exactly, so tests whose values go through dead-zone scaling check
			// the fields one by one with EXPECT_NEAR.
			bool operator==(const Seen&) const = default;
		};

		// GoogleTest finds this operator when it prints a failed comparison; a fresh press prints
		// as "d+_r 1".
		std::ostream& operator<<(std::ostream& out, const Seen& s)
		{
			return out << (s.down ? "d" : "_") << (s.pressed ? "+" : "_") << (s.released ? "-" : "_")
					   << (s.repeated ? "r" : "_") << " " << s.value;
		}

		// Takes the record as const and uses none of the consuming queries, so several actions can
		// be read in turn during the same update.
		Seen Read(const UserInput& input, const char* action)
		{
			return {H::IsActionDown(input, action), H::WasActionPressed(input, action),
				H::WasActionReleased(input, action), H::WasActionRepeated(input, action),
				H::GetActionValue(input, action)};
		}

		class InputHandlerTest : public ::testing::Test
		{
		protected:
			InputHandlerTest()
			{
				connection_ = handler_.GetInputEvent().Connect([this](UserInput& input) {
					// Updates that run while no test has set a callback come through here too, and
					// calling an empty std::function would throw.
					if (onInput_)
						onInput_(input);
				});
			}

			// A context made in code, registered and pushed.
			std::shared_ptr<InputContext> Push(const std::string& name,
				const std::vector<std::pair<const char*, const char*>>& bindings)
			{
				auto context = std::make_shared<InputContext>(name, name + ".cfg");
				for (const auto& [action, button] : bindings)
					context->Bind(action, button);
				// PushContext looks the context up by name, so it must be registered first; an
				// unknown name only logs an error and leaves the stack as it was.
				handler_.AddContext(context);
				handler_.PushContext(name);
				return context;
			}

			// A context read from a controls file, registered and pushed.
			std::shared_ptr<InputContext> PushLoaded(const std::string& name, const std::string& text)
			{
				// The version line goes in front of each text, so callers give only bindings and
				// sensitivities. LoadControls writes the file below root_ and mounts the folders
				// there before it loads.
				auto context = test::LoadControls(root_, name, "version = 1.0\n" + text);
				handler_.AddContext(context);
				handler_.PushContext(name);
				return context;
			}

			// Runs one update and returns what its listeners saw of the action.
			Seen UpdateAndRead(const char* action)
			{
				Seen seen;
				// The callback refers to locals of this call, so it must be cleared again before
				// the return; a later Update would otherwise write to a dead Seen.
				onInput_ = [&](UserInput& input) { seen = Read(input, action); };
				handler_.Update(1.0f / 60.0f);
				onInput_ = nullptr;
				return seen;
			}

			test::LogCapture log_;
			test::TempFolder root_;
			// Declared before the handler, so the settings instance is set before the handler is
			// built and goes back to null only after the handler is destroyed.
			test::InputSettingsScope settings_;
			InputHandler handler_;
			std::function<void(UserInput&)> onInput_;
			// Declared last and so destroyed first, ahead of the callback its listener calls and
			// of the handler it came from.
			EventConnection connection_;
		};

		// The first context from the top that has an entry for the button settles the press, even
		// if that entry lists no action. Binding Space on top therefore gives menu_accept and no
		// jump, and an empty entry gives neither, while a top context that knows only Return lets
		// Space through to jump.
		TEST_F(InputHandlerTest, TopContextWithAnEntryTakesTheButtonEvenWithoutActions)
		{
			struct Case
			{
				const char* what;
				std::vector<std::pair<const char*, const char*>> top; // bindings of the pushed context
				// Unbinds a pair that was never bound. The expected result of the last case shows
				// that this leaves an empty entry for Space, which is not the same as having no
				// entry.
				bool unbindSpaceOnTop;
				bool jump;
				bool accept;
			};
			const Case cases[] = {
				{"no context on top", {}, false, true, false},
				{"top binds another button", {{"menu_accept", "Key.Return"}}, false, true, false},
				{"top binds the button", {{"menu_accept", "Key.Space"}}, false, false, true},
				{"top's entry is empty", {}, true, false, false},
			};
			for (const Case& c : cases)
			{
				InputHandler handler;
				auto base = std::make_shared<InputContext>("controls", "controls.cfg");
				base->Bind("jump", "Key.Space");
				handler.AddContext(base);
				handler.PushContext("controls");
				auto top = std::make_shared<InputContext>("menu", "menu.cfg");
				for (const auto& [action, button] : c.top)
					top->Bind(action, button);
				if (c.unbindSpaceOnTop)
					top->Unbind("menu_accept", "Key.Space");
				handler.AddContext(top);
				handler.PushContext("menu");

				handler.ButtonDown(Key_Space);
				// Read straight from the record with no Update in between: ButtonDown sets the
				// action's events at once.
				EXPECT_EQ(H::WasActionPressed(handler.GetInput(), "jump"), c.jump) << c.what;
				EXPECT_EQ(H::WasActionPressed(handler.GetInput(), "menu_accept"), c.accept) << c.what;

				// Popping the top gives the button back to the base.
				handler.Update(1.0f / 60.0f);
				handler.PopContext("menu");
				// The Update above has cleared the first press, so only this new one can satisfy
				// the check.
				handler.ButtonDown(Key_Space);
				EXPECT_TRUE(H::WasActionPressed(handler.GetInput(), "jump")) << c.what;
			}
		}

		TEST_F(InputHandlerTest, PopTakesTheTopmostEntryOfTheNameAndPushNeedsARegisteredName)
		{
			auto controls = Push("controls", {{"jump", "Key.Space"}});
			Push("menu", {{"menu_accept", "Key.Space"}});
			// The same context may lie on the stack twice. It is now controls, menu, controls from
			// the bottom up, and the pop below must take index 2 and leave index 0.
			handler_.PushContext("controls");
			ASSERT_EQ(handler_.GetContextStack().size(), 3u);

			handler_.PopContext("controls");
			ASSERT_EQ(handler_.GetContextStack().size(), 2u);
			EXPECT_EQ(handler_.GetContextStack()[0], controls);
			EXPECT_EQ(handler_.GetContextStack()[1]->GetName(), "menu");
			handler_.PopContext("Menu"); // names are exact
			EXPECT_EQ(handler_.GetContextStack().size(), 2u);

			handler_.PushContext("nowhere");
			EXPECT_EQ(handler_.GetContextStack().size(), 2u);
			EXPECT_TRUE(log_.Contains("ERROR: Input context is not registered: nowhere"));
			EXPECT_EQ(handler_.GetContext("nowhere"), nullptr);
			EXPECT_EQ(handler_.GetContext("controls"), controls);
		}

		// Actions, not buttons, hold the state. Two buttons bound to jump write into one entry,
		// and one button bound to two actions writes into both.
		TEST_F(InputHandlerTest, OneActionOnTwoButtonsAndOneButtonOnTwoActions)
		{
			Push("controls", {{"jump", "Key.Space"}, {"jump", "Gamepad.A"}, {"menu_accept", "Key.Space"}});

			handler_.ButtonDown(Key_Space);
			// A press also counts as the first repeat, and a digital button gives its action the
			// value 1.
			EXPECT_EQ(UpdateAndRead("jump"), (Seen{true, true, false, true, 1.0f}));
			handler_.ButtonDown(Gamepad_A);
			// No ButtonUp came for Space, yet A's press is reported as a new one: an action that
			// another button has already pressed does not swallow it.
			EXPECT_EQ(UpdateAndRead("jump"), (Seen{true, true, false, true, 1.0f}));

			// Space drives its second action as well.
			handler_.ButtonDown(Key_Space);
			EXPECT_TRUE(H::WasActionPressed(handler_.GetInput(), "menu_accept"));
			EXPECT_TRUE(H::WasActionPressed(handler_.GetInput(), "jump"));
			handler_.Update(1.0f / 60.0f);

			// Space let go while A goes down: the one entry carries both.
			handler_.ButtonUp(Key_Space);
			handler_.ButtonDown(Gamepad_A);
			EXPECT_EQ(UpdateAndRead("jump"), (Seen{true, true, true, true, 1.0f}));
		}

		// Down is kept until an update has shown it, even when the release arrives first. A tap
		// shorter than one update would otherwise never reach the listeners as a press. The second
		// update finds nothing left.
		TEST_F(InputHandlerTest, PressAndReleaseBetweenUpdatesGiveOneUpdateWithAllFour)
		{
			Push("controls", {{"jump", "Key.Space"}});
			handler_.ButtonDown(Key_Space);
			handler_.ButtonUp(Key_Space);
			EXPECT_EQ(UpdateAndRead("jump"), (Seen{true, true, true, true, 1.0f}));
			EXPECT_EQ(UpdateAndRead("jump"), Seen{});
		}

		TEST_F(InputHandlerTest, StickGoesThroughTheRadialDeadZoneAndHoldsItsDirections)
		{
			// The sensitivity line names only the X axis but holds for the whole stick, since
			// SensitivityAxis maps Y to X. Its first number, 0.2, is the radius of the dead zone.
			PushLoaded("pad", "move_left = Gamepad.LeftStickLeft\nmove_right = Gamepad.LeftStickRight\n"
							  "move_up = Gamepad.LeftStickUp\nmove_down = Gamepad.LeftStickDown\n"
							  "Sensitivity:Gamepad.AnalogueLeftX = 0.2, 0\n");

			// Magnitude 0.7071 becomes (0.7071 - 0.2) / 0.8 = 0.6339 at 45 degrees.
			ASSERT_TRUE(handler_.SetStick(Gamepad_AnalogueLeftX, 0.5f, Gamepad_AnalogueLeftY, 0.5f));
			// The scaled length is split over the two axes: 0.6339 * 0.7071 = 0.4482 on each.
			const float expected = 0.6339f * std::sqrt(0.5f);
			EXPECT_NEAR(handler_.GetInput().axes[Gamepad_AnalogueLeftX], expected, 1e-4f);
			EXPECT_NEAR(handler_.GetInput().axes[Gamepad_AnalogueLeftY], expected, 1e-4f);
			std::vector<Seen> seen;
			// All four directions have to be read in the same update, which UpdateAndRead cannot
			// do. The callback stays set until UpdateAndRead replaces it at the end of the test.
			onInput_ = [&](UserInput& input) {
				for (const char* action : {"move_right", "move_down", "move_left", "move_up"})
					seen.push_back(Read(input, action));
			};
			handler_.Update(1.0f / 60.0f);
			// Four entries also mean that the input event fired exactly once in the update.
			ASSERT_EQ(seen.size(), 4u);
			// Both directions are down although each axis, at 0.4482, lies below the 0.5 that a
			// trigger has to pass, so a direction is not judged by its own axis value alone.
			EXPECT_TRUE(seen[0].down && seen[0].pressed) << seen[0];
			EXPECT_TRUE(seen[1].down && seen[1].pressed) << seen[1];
			EXPECT_NEAR(seen[0].value, expected, 1e-4f);
			EXPECT_NEAR(seen[1].value, expected, 1e-4f);
			EXPECT_EQ(seen[2], Seen{});
			EXPECT_EQ(seen[3], Seen{});

			// Inside the dead zone: refused, the axes keep their values, and the
			// directions no poll found are released.
			EXPECT_FALSE(handler_.SetStick(Gamepad_AnalogueLeftX, 0.1f, Gamepad_AnalogueLeftY, 0.0f));
			EXPECT_NEAR(handler_.GetInput().axes[Gamepad_AnalogueLeftX], expected, 1e-4f);
			EXPECT_NEAR(handler_.GetInput().axes[Gamepad_AnalogueLeftY], expected, 1e-4f);
			// The action's value falls to 0 while the axis still holds 0.4482, so the axes array
			// alone does not tell that the stick has come to rest.
			EXPECT_EQ(UpdateAndRead("move_right"), (Seen{false, false, true, false, 0.0f}));
		}

		// The cases at 30 and 60 degrees bound the overlap. At 30 down is not held yet, at 60
		// right is no longer held, and at 45 both are.
		TEST_F(InputHandlerTest, StickSectorsOverlapOnDiagonalsOnly)
		{
			Push("pad", {{"right", "Gamepad.LeftStickRight"}, {"left", "Gamepad.LeftStickLeft"},
							{"down", "Gamepad.LeftStickDown"}, {"up", "Gamepad.LeftStickUp"}});
			struct Case
			{
				float degrees; // screen angle: y grows downwards
				const char* held;
			};
			const Case cases[] = {
				{0, "right"}, {45, "right down"}, {90, "down"}, {135, "down left"}, {180, "left"},
				{225, "left up"}, {270, "up"}, {315, "right up"}, {30, "right"}, {60, "down"},
			};
			for (const Case& c : cases)
			{
				const float radians = c.degrees * 3.14159265f / 180.0f;
				// The length stays 0.9 and only the direction changes: 45 degrees gives about
				// 0.636 on both axes. A direction held in the case before and not found by this
				// poll must drop out, as right does from 45 to 90.
				ASSERT_TRUE(handler_.SetStick(Gamepad_AnalogueLeftX, 0.9f * std::cos(radians), Gamepad_AnalogueLeftY,
					0.9f * std::sin(radians)));
				std::string held;
				onInput_ = [&](UserInput& input) {
					// This order fixes the order of the words in the table, which is why 315
					// degrees is written "right up" and not "up right".
					for (const char* action : {"right", "down", "left", "up"})
						if (H::IsActionDown(input, action))
							held += held.empty() ? action : std::string(" ") + action;
				};
				handler_.Update(1.0f / 60.0f);
				EXPECT_EQ(held, c.held) << c.degrees;
			}
		}

		TEST_F(InputHandlerTest, TriggerMustPassTheThresholdStrictlyButAlwaysGivesItsValue)
		{
			Push("pad", {{"dig", "Gamepad.RightTrigger"}});
			struct Case
			{
				float value;
				Seen seen;
			};
			const Case cases[] = {
				{0.5f, {false, false, false, false, 0.5f}},	 // at the threshold: not down
				{0.6f, {true, true, false, true, 0.6f}},	 // above it: pressed
				{0.8f, {true, false, false, false, 0.8f}},	 // still above: held, no second press
				{0.3f, {false, false, true, false, 0.3f}},	 // below again: released
				{1.5f, {true, true, false, true, 1.0f}},	 // values reach at most 1
			};
			// The cases share one handler and depend on their order: 0.8 is a hold only because
			// 0.6 has pressed the trigger, and 1.5 is a new press only because 0.3 has released
			// it.
			for (const Case& c : cases)
			{
				ASSERT_TRUE(handler_.SetAxis(Gamepad_TriggerRight, c.value));
				// No sensitivity is set for the trigger, so values up to 1 come through unscaled
				// and can be compared exactly.
				EXPECT_EQ(UpdateAndRead("dig"), c.seen) << c.value;
			}
		}

		TEST_F(InputHandlerTest, VirtualButtonIsPressedOnItsFirstPollOnlyAndFiresTheButtonEventEveryPoll)
		{
			Push("pad", {{"move_right", "Gamepad.LeftStickRight"}});
			std::vector<ButtonEnum> fired;
			// Declared after the vector it writes to, so the connection is destroyed first.
			EventConnection buttons = handler_.GetButtonEvent().Connect([&](ButtonEnum b) { fired.push_back(b); });

			std::vector<Seen> seen;
			for (int update = 0; update < 3; ++update)
			{
				// A virtual button stays down only while polls keep finding it, so the stick is
				// set again before each update. The fourth update has no poll and gives the
				// release.
				handler_.SetStick(Gamepad_AnalogueLeftX, 1.0f, Gamepad_AnalogueLeftY, 0.0f);
				seen.push_back(UpdateAndRead("move_right"));
			}
			seen.push_back(UpdateAndRead("move_right")); // no poll found it down
			const std::vector<Seen> expected = {{true, true, false, true, 1.0f}, {true, false, false, false, 1.0f},
				{true, false, false, false, 1.0f}, {false, false, true, false, 0.0f}};
			EXPECT_EQ(seen, expected);
			// Three polls give three button events for a single press, and the release adds none.
			EXPECT_EQ(fired, std::vector<ButtonEnum>(3, Gamepad_LeftStickRight));

			// Digital presses fire it too, bound or not; held polls do not.
			fired.clear();
			handler_.ButtonDown(Key_F7);
			handler_.ButtonHeld(Key_F7);
			EXPECT_EQ(fired, std::vector<ButtonEnum>{Key_F7});
		}

		TEST_F(InputHandlerTest, AnalogueValueWithoutATakerChangesNothing)
		{
			// An empty stack takes nothing, not even the pointer.
			EXPECT_FALSE(handler_.SetAxis(Mouse_X, 12.0f));
			EXPECT_EQ(handler_.GetInput().axes[Mouse_X], 0.0f);

			// A lower context without a dead zone takes what the top one refuses.
			Push("controls", {{"move_right", "Gamepad.LeftStickRight"}});
			PushLoaded("strict", "Sensitivity:Gamepad.AnalogueLeftY = 0.5, 0\n");
			EXPECT_TRUE(handler_.SetStick(Gamepad_AnalogueLeftX, 0.3f, Gamepad_AnalogueLeftY, 0.0f));
			// The value arrives unscaled: the context that takes it shapes it, not the stricter
			// one above that refused it.
			EXPECT_FLOAT_EQ(handler_.GetInput().axes[Gamepad_AnalogueLeftX], 0.3f);
			// Neither context names Mouse_X, so the pointer needs a context on the stack but no
			// binding.
			EXPECT_TRUE(handler_.SetAxis(Mouse_X, 12.0f));
			EXPECT_EQ(handler_.GetInput().axes[Mouse_X], 12.0f);
			EXPECT_FALSE(handler_.SetAxis(AxisEnum(42), 1.0f));
		}

		// The testers' keys sit in a context of their own, under the player's:
		// a pad lying still or drifting inside the player's dead zone is taken
		// by neither, so it never counts as used (the platform layer switches
		// the input's family to the pad on what is taken).
		TEST_F(InputHandlerTest, AContextOfKeysAloneTakesNoneOfThePadsAxes)
		{
			// Lies below "controls", so each poll that one refuses is offered here next. If a
			// context without pad bindings took it, the refusals expected below would turn into
			// successes.
			Push("testers", {{"cheat_quicksave", "Key.F5"}});
			PushLoaded("controls",
				"move_right = Gamepad.LeftStickRight\nrun = Gamepad.LeftTrigger\n"
				"Sensitivity:Gamepad.AnalogueLeftX = 0.25, 0\nSensitivity:Gamepad.TriggerLeft = 0.1, 0\n");
			EXPECT_FALSE(handler_.SetStick(Gamepad_AnalogueLeftX, 0.0f, Gamepad_AnalogueLeftY, 0.0f)) << "at rest";
			EXPECT_FALSE(handler_.SetStick(Gamepad_AnalogueLeftX, 0.1f, Gamepad_AnalogueLeftY, 0.0f)) << "drifting";
			EXPECT_EQ(handler_.GetInput().axes[Gamepad_AnalogueLeftX], 0.0f);
			EXPECT_FALSE(handler_.SetAxis(Gamepad_TriggerLeft, 0.0f));
			EXPECT_FALSE(handler_.SetStick(Gamepad_AnalogueRightX, 0.5f, Gamepad_AnalogueRightY, 0.0f))
				<< "a stick nobody binds";
			// Above them the keys hide nothing of the pad from the player's.
			Push("testers", {});
			// Past the zone of 0.25 the value becomes (0.5 - 0.25) / 0.75, about 0.333.
			EXPECT_TRUE(handler_.SetStick(Gamepad_AnalogueLeftX, 0.5f, Gamepad_AnalogueLeftY, 0.0f));
			EXPECT_GT(handler_.GetInput().axes[Gamepad_AnalogueLeftX], 0.0f);
			EXPECT_TRUE(handler_.SetAxis(Gamepad_TriggerLeft, 0.5f));
		}

		TEST_F(InputHandlerTest, FlavorChangeMarksTheActionsBoundOnTheNewFamily)
		{
			Push("controls", {{"jump", "Key.Space"}, {"jump", "Gamepad.A"}, {"menu_pause", "Key.Escape"},
								 {"look", "Gamepad.RightStickUp"}});
			// Searches the record without adding to it, so asking for an action that has no entry
			// gives false and creates none.
			auto onDevice = [&](const char* action) {
				const auto it = handler_.GetInput().actions.find(std::string_view(action));
				return it != handler_.GetInput().actions.end() && (it->second.flags & ActionOnDevice) != 0;
			};
			// No flavor has been set, yet the keyboard's actions get marked and the pad's do not:
			// a new handler starts on the keyboard family.
			handler_.Update(1.0f / 60.0f);
			EXPECT_TRUE(onDevice("jump"));
			EXPECT_TRUE(onDevice("menu_pause"));
			EXPECT_FALSE(onDevice("look"));

			handler_.SetInputFlavor(InputFlavor_GamepadPlaystation);
			EXPECT_TRUE(onDevice("menu_pause")); // until the next update
			handler_.Update(1.0f / 60.0f);
			// Jump has a button on both families, so it keeps its mark through the change, while
			// menu_pause loses it and look gains it.
			EXPECT_TRUE(onDevice("jump"));
			EXPECT_FALSE(onDevice("menu_pause"));
			EXPECT_TRUE(onDevice("look"));
			EXPECT_EQ(handler_.GetInputFlavor(), InputFlavor_GamepadPlaystation);

			// A rebinding is seen at the next update, and the record's stack copy
			// follows the handler's.
			handler_.GetContext("controls")->Bind("menu_pause", "Gamepad.Start");
			handler_.Update(1.0f / 60.0f);
			EXPECT_TRUE(onDevice("menu_pause"));
			// The record needs its own copy because the static queries are given only the record
			// and not the handler.
			EXPECT_EQ(handler_.GetInput().contexts, handler_.GetContextStack());
		}

		// The strength played is strength * factor, at most 1: 0.5 * 0.5 gives 0.25, and 0.8 * 2 =
		// 1.6 gives 1. The duration passes through unchanged. A product of 0 or less makes no call
		// at all, rather than a call with strength 0.
		TEST_F(InputHandlerTest, RumbleOnlyOnAGamepadScaledByTheFactorAndAtMostOne)
		{
			struct Case
			{
				InputFlavor flavor;
				float factor;
				float strength;
				std::vector<std::pair<float, float>> played;
			};
			const Case cases[] = {
				{InputFlavor_MouseAndKeyboard, 1.0f, 0.5f, {}},
				{InputFlavor_Touchscreen, 1.0f, 0.5f, {}},
				{InputFlavor_GamepadXbox, 1.0f, 0.5f, {{0.5f, 0.25f}}},
				{InputFlavor_GamepadGeneric, 0.5f, 0.5f, {{0.25f, 0.25f}}},
				{InputFlavor_GamepadPlaystation, 2.0f, 0.8f, {{1.0f, 0.25f}}},
				{InputFlavor_GamepadXbox, 0.0f, 0.8f, {}}, // rumble turned off
				{InputFlavor_GamepadXbox, 1.0f, -0.5f, {}},
			};
			for (const Case& c : cases)
			{
				InputHandler handler;
				// Our own recording sink for the platform's rumble output.
				std::vector<std::pair<float, float>> played;
				handler.Rumble(1.0f, 1.0f); // no output yet: nothing to call
				handler.SetRumbleCallback([&](float strength, float seconds) { played.emplace_back(strength, seconds); });
				handler.SetInputFlavor(c.flavor);
				// Set after the handler was built, and still the next Rumble uses it. The setting
				// outlives the case, so each case sets its own factor.
				settings_.Set("Input.RumbleFactor", c.factor);
				handler.Rumble(c.strength, 0.25f);
				EXPECT_EQ(played, c.played) << InputFlavorName(c.flavor) << " " << c.factor << " " << c.strength;
			}
		}

		TEST_F(InputHandlerTest, DebugReportListsContextsFromTheTopAndActiveActions)
		{
			Push("controls", {{"jump", "Key.Space"}, {"idle", "Key.I"}});
			Push("menu", {{"menu_accept", "Key.Return"}});
			handler_.SetDebugReportEnabled(true);
			handler_.Update(1.0f / 60.0f);
			handler_.ButtonDown(Key_Space);
			handler_.ButtonUp(Key_Space);
			handler_.Update(1.0f / 60.0f); // the report is built at the start of the update
			// The report is taken before the update clears the events, so the tap above still
			// shows all four marks. Contexts carry their stack index, with 0 at the bottom, and
			// "idle" is left out because nothing touched it.
			EXPECT_EQ(handler_.GetDebugReport(), "-Contexts-\n1. menu\n0. controls\n\n\n-Actions-\njump: d + - r 1\n");
			handler_.Update(1.0f / 60.0f);
			EXPECT_EQ(handler_.GetDebugReport(), "-Contexts-\n1. menu\n0. controls\n\n\n-Actions-\n");
		}

		TEST_F(InputHandlerTest, DisplayNamesAreLookedUpExactly)
		{
			InputHandler::DisplayNameTable names;
			names.Insert(std::string("Key.Space"), std::string("Space"));
			handler_.SetButtonDisplayNames(std::move(names));
			std::string text = "unchanged";
			// A failed lookup leaves the caller's text alone, so a fallback can be put there
			// beforehand. The match respects case, unlike ButtonFromName.
			EXPECT_FALSE(handler_.GetButtonDisplayName("key.space", text));
			EXPECT_EQ(text, "unchanged");
			EXPECT_TRUE(handler_.GetButtonDisplayName("Key.Space", text));
			EXPECT_EQ(text, "Space");
		}
	}
}
