#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/Constants.h"

#include <vector>

namespace vek
{
	struct UserInput;

	// The map screen's camera over the world map, in map pixels: directional
	// actions (sets of four names, keys, buttons and sticks alike), a mouse
	// drag, and the fling a released drag leaves behind. Digital input and no
	// input are smoothed, so a key eases in, turns and eases out, and a key
	// turned against the way the camera goes pulls harder; a stick alone is
	// followed as it is. The screen feeds it input in its input step, moves it
	// in its update, and overrides position for snaps and bounds.
	class MapPanController
	{
	public:
		struct ActionSet
		{
			mapped_const_string_ref left;
			mapped_const_string_ref right;
			mapped_const_string_ref up;
			mapped_const_string_ref down;
			// Keys and buttons count.
			bool digital = true;
			// Stick values count.
			bool analog = true;
		};

		// One set: {"move_left", "move_right", "move_up", "move_down"}.
		MapPanController();

		// The camera constants: speed, smoothing 1 / PanSmoothing² (0 turns it
		// off), and the tuning values, each 0 unless above 0.
		void Configure(const Constants::WorldMapCamera& camera);

		int AddActionSet(mapped_const_string_ref up, mapped_const_string_ref down, mapped_const_string_ref left,
			mapped_const_string_ref right);
		// An index outside the list does nothing.
		void SetActionSet(int index, mapped_const_string_ref up, mapped_const_string_ref down,
			mapped_const_string_ref left, mapped_const_string_ref right);
		void SetActionSetFlags(int index, bool digital, bool analog);

		// True when there is directional input this step.
		bool ReadInput(const UserInput& input);
		// True when a drag started or is under way.
		bool MouseDrag(const UserInput& input);
		void Update(float dt);
		bool IsMoving() const;
		// Ends a drag, or the eased motion of one already taken.
		void Stop();
		void ResetMotion();

		// All zero: anywhere.
		fpRect dragArea{};
		fpVector2 position{0.0f, 0.0f};
		// Pixels per second at full input.
		float panSpeed = 0.0f;
		float smoothing = 4.0f;
		float tuning = 1.7f;
		float reversingSpeed = 3.5f;
		bool dragActive = false;
		bool dragging = false;
		// The last press started a drag; directional input clears it.
		bool pressedInArea = false;
		fpVector2 dragStart{0.0f, 0.0f};
		fpVector2 mouseAnchor{0.0f, 0.0f};
		fpVector2 dragDelta{0.0f, 0.0f};
		fpVector2 lastMouse{0.0f, 0.0f};
		// Pixels per update.
		fpVector2 flingVelocity{0.0f, 0.0f};
		// At most length 1.
		fpVector2 input{0.0f, 0.0f};
		fpVector2 smoothedInput{0.0f, 0.0f};
		float mouseDragScale = 1.0f;
		bool digitalInput = false;
		bool smoothingActive = false;
		bool reanchorMouse = false;
		std::vector<ActionSet> actionSets;
		int primarySet = 0;

	private:
		float ActionValue(const UserInput& state, mapped_const_string_ref action, const ActionSet& set);
	};
}
