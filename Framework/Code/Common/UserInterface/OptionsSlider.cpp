/*
 * Ties a slider to a setting through a getter and a setter. The slider either calls the setter
 * directly or parks its value in pendingValue, which HandleInput later hands over once the pointer
 * button is up.
 */
#include "Common/UserInterface/OptionsSlider.h"

#include "Common/Input/UserInput.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/Slider.h"

#include <algorithm>

namespace vek
{
	OptionsSlider::OptionsSlider(SpriteManager& spriteManager, MenuComponents& menuComponents,
		const std::string& headerTextKey, const std::string& newDescriptionKey, std::int32_t newApplyOnRelease,
		std::function<float()> getter, std::function<void(float)> setter)
		: OptionsMenuItem(menuComponents, "options_slider", headerTextKey, newDescriptionKey, spriteManager),
		  getValue(std::move(getter)), setValue(std::move(setter)), applyOnRelease(newApplyOnRelease)
	{
		const std::shared_ptr<Slider> child = RequireChild<Slider>("slider_item");
		if (!child)
			return;
		item = child;
		slider = child.get();
		if (applyOnRelease != 0)
		{
			pendingValue = -1.0f;
			slider->onValueChanged = [this](float value) { pendingValue = value; };
		}
		else
		{
			// This is a copy, so replacing setValue later does not change what the slider calls.
			slider->onValueChanged = setValue;
		}
	}

	OptionsSlider::~OptionsSlider() = default;

	bool OptionsSlider::HandleInput(UserInput& input)
	{
		if (inert)
			return false;
		// Dragging from 0.2 to 0.7 leaves 0.7 pending, and the first call with the button up
		// writes 0.7 once. Zero is a valid pending value, hence the test against 0 and the marker
		// of -1. The write comes before the hidden check, so hiding the row does not lose it.
		if (applyOnRelease == 1 && !input.leftDown && pendingValue >= 0.0f)
		{
			const float value = pendingValue;
			// Cleared before the setter runs, so a nested call cannot write the same value again.
			pendingValue = -1.0f;
			if (setValue)
				setValue(value);
		}
		if (hidden)
			return false;
		return HandleInputChildren(input);
	}

	void OptionsSlider::Update(UpdateContext& context)
	{
		if (slider != nullptr)
			slider->frozen = frozen;
		OptionsMenuItem::Update(context);
	}

	void OptionsSlider::RefreshFromSetting()
	{
		if (slider == nullptr || !getValue)
			return;
		const float value = std::clamp(getValue(), 0.0f, 1.0f);
		// Assigning the field does not go through onValueChanged, so showing the setting never
		// writes it back.
		if (value != slider->value)
			slider->value = value;
	}
}
