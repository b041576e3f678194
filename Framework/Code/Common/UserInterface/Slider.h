#pragma once

#include "Common/Shared/Vector2.h"
#include "Common/UserInterface/Button.h"

#include <cstdint>
#include <functional>

namespace vek
{
	// A button that holds a value from 0 to 1 and shows it by placing its
	// child "knob" along the track that the line shape "range" of its sprite
	// gives. The pointer drags the knob; "menu_accept" or a click switches
	// adjusting mode (the button's toggled flag), in which the direction
	// actions of the track's axis step the value. The knob shows the labels
	// "idle", "active" and "frozen".
	//
	// A missing or malformed "range" logs a WARNING and gives a track of zero
	// length; a slider without a knob shows none. Owners set value, step,
	// orientation and onValueChanged directly; setting value calls nothing.
	class Slider : public Button
	{
	public:
		enum Orientation : std::int32_t
		{
			Horizontal = 0,
			Vertical = 1,
			// No stepping by direction actions.
			Free = 2,
		};

		Slider(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~Slider() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		// Losing the selection ends adjusting mode.
		void OnDeselected() override;
		// Switches adjusting mode.
		void Activate() override;

		// The track from the "range" shape (exactly two points) of the current
		// frame, in view coordinates; kept as it is without a sprite. Anything
		// else gives a track of zero length, with a WARNING the first time.
		void ReadRange();

		std::int32_t orientation = Free;
		float step = 0.1f;
		std::function<void(float value)> onValueChanged;
		// Not owned.
		MenuItem* knob = nullptr;
		fpVector2 rangeStart;
		fpVector2 rangeEnd;
		float value = 0.0f;

	private:
		void SetValue(float newValue);
		void PlaceKnob();

		bool rangeWarned_ = false;
	};
}
