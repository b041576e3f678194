/*
 * Checks how keys, sticks and mouse drags move the map's position. ReadInput turns the action sets
 * into one direction, while MouseDrag follows the pointer and keeps the fling velocity; Update
 * then applies them to the position for a given time step. Update uses the directional input up,
 * so the tests read it again before each further step. They set and read the controller's fields
 * directly and pass fixed time steps, which lets the results be worked out by hand.
 */
#include "Game/Menus/Screens/MapPanController.h"

#include "Common/Input/UserInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace vek::test
{
	namespace
	{
		// An action as a key or button gives it (the digital bit, value 1) or
		// as a stick does (a value alone).
		struct Action
		{
			const char* name;
			bool digital;
			float value;
		};

		// Actions that are not listed have no entry at all, like controls at rest. A stick's entry
		// carries no flags, not even ActionDown, so its value alone has to count.
		UserInput Input(const std::vector<Action>& actions)
		{
			UserInput input;
			for (const Action& action : actions)
			{
				ActionState& state = input.actions[action.name];
				state.flags = action.digital ? (ActionDigital | ActionDown) : 0u;
				state.value = action.value;
			}
			return input;
		}

		MapPanController TwoSets()
		{
			// The new controller already has a primary set, which answers to the move_ actions;
			// this adds the alt_ actions as a second one.
			MapPanController pan;
			pan.AddActionSet(InternString("alt_up"), InternString("alt_down"), InternString("alt_left"),
				InternString("alt_right"));
			pan.panSpeed = 100.0f;
			return pan;
		}

		// The cut to length one comes before the factor 0.9 for digital input: the diagonal (1, 1)
		// becomes (0.707, 0.707) and then (0.636, 0.636). The other order would give 0.707.
		// Positive y points down.
		TEST(MapPanControllerTest, DirectionalInputAddsUpPerSetAndIsCutToLengthOne)
		{
			struct Case
			{
				const char* what;
				std::vector<Action> actions;
				fpVector2 expected;
				bool smoothed;
			};
			const float half = std::sqrt(0.5f);
			const Case cases[] = {
				{"a stick alone as it is", {{"move_right", false, 0.5f}}, {0.5f, 0.0f}, false},
				{"a key with the stick: digital, then 0.9", {{"move_right", true, 0.3f}}, {0.9f, 0.0f}, true},
				{"left with right cancels", {{"move_right", true, 1.0f}, {"move_left", true, 1.0f}}, {0.0f, 0.0f},
					true},
				{"two sets the same way cut to 1", {{"move_right", false, 0.8f}, {"alt_right", false, 0.8f}},
					{1.0f, 0.0f}, false},
				{"a diagonal key pair", {{"move_right", true, 1.0f}, {"alt_down", true, 1.0f}},
					{0.9f * half, 0.9f * half}, true},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				MapPanController pan = TwoSets();
				const bool moved = pan.ReadInput(Input(c.actions));
				// Keys that cancel out count as no movement, yet smoothingActive is still set for
				// them.
				EXPECT_EQ(moved, !c.expected.IsZero());
				EXPECT_NEAR(pan.input.x, c.expected.x, 1e-5f);
				EXPECT_NEAR(pan.input.y, c.expected.y, 1e-5f);
				EXPECT_EQ(pan.smoothingActive, c.smoothed);
			}
		}

		TEST(MapPanControllerTest, ASetsFlagsDecideWhichSourcesCount)
		{
			MapPanController pan = TwoSets();
			// With both flags off, neither the key nor the stick of the primary set counts; the
			// second set keeps working.
			pan.SetActionSetFlags(pan.primarySet, false, false);
			EXPECT_FALSE(pan.ReadInput(Input({{"move_right", true, 1.0f}, {"move_up", false, 1.0f}})));
			EXPECT_TRUE(pan.ReadInput(Input({{"alt_up", false, 1.0f}})));
			EXPECT_FLOAT_EQ(pan.input.y, -1.0f);
			// Directional input takes back the press of a drag.
			pan.pressedInArea = true;
			pan.ReadInput(Input({{"alt_up", false, 1.0f}}));
			EXPECT_FALSE(pan.pressedInArea);
			// Index 7 is beyond the two sets, and such a call must not add any.
			pan.SetActionSet(7, {}, {}, {}, {});
			EXPECT_EQ(pan.actionSets.size(), 2u);
		}

		TEST(MapPanControllerTest, ThePanSmoothingConstantSetsTheSmoothingFactor)
		{
			struct Case
			{
				float panSmoothing;
				float smoothing;
			};
			// Zero turns smoothing off, and values outside 0 to 1 act like the nearer end: 2 gives
			// the same as 1, and −1 the same as 0. Within the range the smaller constant gives the
			// larger factor, 0.5 giving 4.
			const Case cases[] = {{0.0f, 0.0f}, {0.5f, 4.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {-1.0f, 0.0f}};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.panSmoothing);
				Constants::WorldMapCamera camera;
				camera.panSmoothing = c.panSmoothing;
				camera.panSmoothingTuning = -2.0f;
				MapPanController pan;
				pan.Configure(camera);
				EXPECT_FLOAT_EQ(pan.smoothing, c.smoothing);
				// The negative tuning of −2 is raised to 0.
				EXPECT_FLOAT_EQ(pan.tuning, 0.0f);
				EXPECT_FLOAT_EQ(pan.panSpeed, camera.panSpeed);
			}
		}

		TEST(MapPanControllerTest, WithoutSmoothingAKeyMovesAtFullSpeedAtOnce)
		{
			MapPanController pan = TwoSets();
			pan.smoothing = 0.0f;
			pan.ReadInput(Input({{"move_right", true, 1.0f}}));
			pan.Update(0.5f);
			EXPECT_FLOAT_EQ(pan.position.x, 0.9f * 100.0f * 0.5f);
			// The input is used up by the update.
			EXPECT_FALSE(pan.IsMoving());
		}

		TEST(MapPanControllerTest, SmoothingEasesInAndAReversalPullsReversingSpeedTimesHarder)
		{
			MapPanController pan = TwoSets();
			pan.smoothing = 4.0f;
			pan.tuning = 1.0f;
			pan.reversingSpeed = 3.0f;
			// Rate 4 a second: a tenth of a second gets 0.4 of the way to 0.9.
			pan.ReadInput(Input({{"move_right", true, 1.0f}}));
			pan.Update(0.1f);
			// The step is an amount, 4 × 0.1 = 0.4, and not a share of the distance, which would
			// give 0.36.
			EXPECT_NEAR(pan.smoothedInput.x, 0.4f, 1e-5f);
			EXPECT_NEAR(pan.position.x, 0.4f * 100.0f * 0.1f, 1e-4f);

			// Turned round (cosine -1): rate 12, so 1.2 of 1.3 in the same time.
			pan.ReadInput(Input({{"move_left", true, 1.0f}}));
			pan.Update(0.1f);
			EXPECT_NEAR(pan.smoothedInput.x, 0.4f - 1.2f, 1e-5f);

			// Released: it eases out instead of stopping, the pull back to rest
			// being against the motion too (rate 12: 0.24 in 0.02 s).
			pan.ReadInput(Input({}));
			// The step is short so that the rate can be seen: 0.1 s would allow 1.2, more than the
			// 0.8 left to rest.
			pan.Update(0.02f);
			EXPECT_NEAR(pan.smoothedInput.x, -0.56f, 1e-5f);
		}

		TEST(MapPanControllerTest, APressOutsideTheDragAreaDragsNothing)
		{
			MapPanController pan;
			// The area spans x from 100 to 300 and y from 100 to 200. Its top left corner belongs
			// to it.
			pan.dragArea = {100.0f, 100.0f, 200.0f, 100.0f};
			UserInput press;
			press.leftPressed = press.leftDown = true;
			press.pointer = {300.0f, 150.0f};  // the right edge is outside
			EXPECT_FALSE(pan.MouseDrag(press));
			EXPECT_FALSE(pan.dragging);
			press.pointer = {100.0f, 100.0f};
			EXPECT_TRUE(pan.MouseDrag(press));
			EXPECT_TRUE(pan.dragging);
			EXPECT_TRUE(pan.pressedInArea);
		}

		TEST(MapPanControllerTest, ADragFollowsThePointerAndLeavesAFlingThatDecays)
		{
			// No drag area is set here, and the press still starts a drag.
			MapPanController pan;
			pan.position = {500.0f, 500.0f};
			UserInput mouse;
			mouse.leftPressed = mouse.leftDown = true;
			mouse.pointer = {100.0f, 100.0f};
			pan.MouseDrag(mouse);
			pan.Update(0.1f);
			EXPECT_TRUE(pan.dragActive);

			// Anchored again after the drag was taken; then moved 60 pixels left.
			mouse.leftPressed = false;
			mouse.dragging = true;
			pan.MouseDrag(mouse);
			mouse.pointer = {40.0f, 100.0f};
			EXPECT_TRUE(pan.MouseDrag(mouse));
			pan.Update(0.1f);
			// The position moves against the pointer by the full pixel distance, 500 + (100 − 40),
			// whatever the time step.
			EXPECT_FLOAT_EQ(pan.position.x, 560.0f);
			EXPECT_FLOAT_EQ(pan.flingVelocity.x, 60.0f);

			// Released: the fling moves on and decays by 0.00001 a second.
			mouse.leftDown = false;
			mouse.dragging = false;
			EXPECT_FALSE(pan.MouseDrag(mouse));
			pan.Update(0.5f);
			// The fling of 60 is added whole, 560 + 60, and decays only afterwards, to about 0.19.
			EXPECT_FLOAT_EQ(pan.position.x, 620.0f);
			EXPECT_NEAR(pan.flingVelocity.x, 60.0f * std::pow(0.00001f, 0.5f), 1e-4f);
			EXPECT_TRUE(pan.IsMoving());
			// A fling this slow is set to zero without moving the map any further.
			pan.flingVelocity = {0.05f, 0.04f};
			pan.Update(0.1f);
			EXPECT_EQ(pan.flingVelocity, (fpVector2{0.0f, 0.0f}));
			EXPECT_FLOAT_EQ(pan.position.x, 620.0f);
		}

		TEST(MapPanControllerTest, AShortClickLeavesNoFling)
		{
			MapPanController pan;
			pan.flingVelocity = {10.0f, 0.0f};
			UserInput mouse;
			mouse.leftPressed = mouse.leftDown = true;
			mouse.pointer = {100.0f, 100.0f};
			pan.MouseDrag(mouse);
			mouse.leftPressed = false;
			// The press, then held still or moved less than the drag distance:
			// 0.8 a step.
			for (float x : {100.0f, 105.0f, 110.0f})
			{
				mouse.pointer.x = x;
				pan.MouseDrag(mouse);
			}
			// Four calls of MouseDrag, the press and three steps, each keep 0.8 of the fling: 10
			// falls to 4.096.
			EXPECT_NEAR(pan.flingVelocity.x, 10.0f * 0.8f * 0.8f * 0.8f * 0.8f, 1e-4f);
			pan.Stop();
			EXPECT_FALSE(pan.dragging);
			EXPECT_FALSE(pan.dragActive);
		}
	}
}
