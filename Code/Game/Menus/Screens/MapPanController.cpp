/*
 * Turns directional actions and mouse drags into a camera position. ReadInput and MouseDrag store
 * a direction and a drag offset; Update then uses them up and moves position, so both have to be
 * read anew before the next Update. A drag takes over entirely while it lasts and leaves a fling
 * behind; otherwise the fling and the directional motion add up.
 */
#include "Game/Menus/Screens/MapPanController.h"

#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// The fling falls to this share in one second.
		constexpr float FlingDecayPerSecond = 0.00001f;
		// Below this many pixels an update, a fling has run out.
		constexpr float FlingStop = 0.1f;

		float Positive(float value) { return value > 0.0f ? value : 0.0f; }
	}

	MapPanController::MapPanController()
	{
		actionSets.push_back({InternString("move_left"), InternString("move_right"), InternString("move_up"),
			InternString("move_down"), true, true});
		primarySet = 0;
	}

	void MapPanController::Configure(const Constants::WorldMapCamera& camera)
	{
		panSpeed = camera.panSpeed;
		const float panSmoothing = std::clamp(camera.panSmoothing, 0.0f, 1.0f);
		smoothing = panSmoothing > 0.0f ? 1.0f / (panSmoothing * panSmoothing) : 0.0f;
		tuning = Positive(camera.panSmoothingTuning);
		reversingSpeed = Positive(camera.panSmoothingReversingSpeed);
		mouseDragScale = Positive(camera.mousePanAcceleration);
	}

	int MapPanController::AddActionSet(mapped_const_string_ref up, mapped_const_string_ref down,
		mapped_const_string_ref left, mapped_const_string_ref right)
	{
		actionSets.push_back({left, right, up, down, true, true});
		return static_cast<int>(actionSets.size()) - 1;
	}

	void MapPanController::SetActionSet(int index, mapped_const_string_ref up, mapped_const_string_ref down,
		mapped_const_string_ref left, mapped_const_string_ref right)
	{
		if (index < 0 || index >= static_cast<int>(actionSets.size()))
			return;
		ActionSet& set = actionSets[static_cast<std::size_t>(index)];
		set.left = left;
		set.right = right;
		set.up = up;
		set.down = down;
	}

	void MapPanController::SetActionSetFlags(int index, bool digital, bool analog)
	{
		if (index < 0 || index >= static_cast<int>(actionSets.size()))
			return;
		actionSets[static_cast<std::size_t>(index)].digital = digital;
		actionSets[static_cast<std::size_t>(index)].analog = analog;
	}

	// A key that is down counts as a full 1 and is noted in digitalInput, by which ReadInput
	// chooses smoothing. In a set that ignores keys it gives 0, without falling through to the
	// stick value.
	float MapPanController::ActionValue(const UserInput& state, mapped_const_string_ref action, const ActionSet& set)
	{
		const auto found = state.actions.find(std::string_view(action.c_str()));
		const bool digital = found != state.actions.end() && (found->second.flags & ActionDigital) != 0;
		if (digital)
		{
			if (!set.digital)
				return 0.0f;
			digitalInput = true;
			return 1.0f;
		}
		return set.analog ? InputHandler::GetActionValue(state, action.c_str()) : 0.0f;
	}

	bool MapPanController::ReadInput(const UserInput& state)
	{
		digitalInput = false;
		input = {0.0f, 0.0f};
		for (const ActionSet& set : actionSets)
		{
			input.x += ActionValue(state, set.right, set) - ActionValue(state, set.left, set);
			input.y += ActionValue(state, set.down, set) - ActionValue(state, set.up, set);
		}
		// Keeps diagonals from being faster than straight moves: right and down held give (1, 1),
		// shortened to about (0.71, 0.71) and then, for keys, to (0.64, 0.64).
		const float length = input.Length();
		if (length > 1.0f)
			input /= length;
		if (digitalInput)
			input *= 0.9f;
		if (input.IsZero())
		{
			smoothingActive = true;
			return false;
		}
		smoothingActive = digitalInput;
		pressedInArea = false;
		return true;
	}

	bool MapPanController::MouseDrag(const UserInput& state)
	{
		const fpVector2 mouse = state.pointer;
		if (reanchorMouse)
		{
			mouseAnchor = mouse;
			reanchorMouse = false;
		}
		bool result = false;
		const bool anywhere = dragArea.x == 0.0f && dragArea.y == 0.0f && dragArea.width == 0.0f &&
			dragArea.height == 0.0f;
		const bool inside = mouse.x >= dragArea.x && mouse.x < dragArea.x + dragArea.width && mouse.y >= dragArea.y &&
			mouse.y < dragArea.y + dragArea.height;
		if (state.leftPressed && (anywhere || inside))
		{
			mouseAnchor = mouse;
			dragActive = false;
			dragging = true;
			pressedInArea = true;
			result = true;
		}
		if (!state.leftDown || !dragging)
		{
			lastMouse = mouse;
			dragActive = false;
			dragging = false;
			return result;
		}
		// Anchor minus pointer, so the map follows the hand: dragging from x 300 to 260 at scale 1
		// moves the camera 40 to the right.
		dragDelta = (mouseAnchor - mouse) * mouseDragScale;
		// The latest move becomes the fling. A pointer held still wears it down by a fifth a step,
		// so a pause before the release leaves little of it.
		const fpVector2 moved = lastMouse - mouse;
		if (state.dragging && !moved.IsZero())
			flingVelocity = moved;
		else
			flingVelocity *= 0.8f;
		lastMouse = mouse;
		return true;
	}

	void MapPanController::Update(float dt)
	{
		if (dragging)
		{
			if (!dragActive)
			{
				// The first update of a drag fixes its start and makes MouseDrag take a new
				// anchor, so the camera does not jump by what the pointer moved before.
				dragActive = true;
				dragStart = position;
				dragDelta = {0.0f, 0.0f};
				reanchorMouse = true;
			}
			position = dragStart + dragDelta;
			dragDelta = {0.0f, 0.0f};
			return;
		}

		if (std::fabs(flingVelocity.x) + std::fabs(flingVelocity.y) > FlingStop)
		{
			position += flingVelocity;
			// The move is per update but the decay goes by time: at dt = 1/60 the factor is about
			// 0.83, so 10 pixels become 8.3.
			flingVelocity *= std::pow(FlingDecayPerSecond, dt);
		}
		else
			flingVelocity = {0.0f, 0.0f};

		fpVector2 direction = input;
		if (smoothingActive && smoothing > 0.0f)
		{
			const fpVector2 diff = input - smoothedInput;
			if (!diff.IsZero())
			{
				// The smoothed value closes in on the input by a length per second, 1.7 * 4 = 6.8
				// with the default values; the clamp below keeps it from overshooting.
				float rate = tuning * smoothing;
				if (!smoothedInput.IsZero())
				{
					// The cosine is -1 for a full reversal and also for a release, so a
					// reversingSpeed of 3.5 makes the rate 1 + 2.5 = 3.5 times as high. At right
					// angles it is 0 and the rate stays.
					const float cosine = Dot(smoothedInput.Normalized(), diff.Normalized());
					if (cosine < 0.0f)
						rate *= 1.0f - (reversingSpeed - 1.0f) * cosine;
				}
				const float t = std::clamp(rate * dt / diff.Length(), 0.0f, 1.0f);
				smoothedInput += diff * t;
			}
			direction = smoothedInput;
		}
		position += direction * (panSpeed * dt);
		input = {0.0f, 0.0f};
	}

	bool MapPanController::IsMoving() const
	{
		return dragActive || !input.IsZero() || std::fabs(flingVelocity.x) + std::fabs(flingVelocity.y) > 0.0f;
	}

	void MapPanController::Stop()
	{
		if (dragging)
			dragging = false;
		else if (dragActive)
		{
			input = {0.0f, 0.0f};
			smoothedInput = {0.0f, 0.0f};
		}
		dragActive = false;
	}

	void MapPanController::ResetMotion()
	{
		flingVelocity = {0.0f, 0.0f};
		input = {0.0f, 0.0f};
	}
}
