#pragma once

#include "Common/UserInterface/OptionsMenuItem.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vek
{
	class Slider;

	// A row with a slider from 0 to 1: the sprite "options_slider" with its
	// child "slider_item". Without applyOnRelease every change of the slider
	// is written at once; with it, a drag is written once, with its last
	// value, at the first input handling after the pointer was let go (and
	// keyboard steps at the next input handling).
	class OptionsSlider : public OptionsMenuItem
	{
	public:
		OptionsSlider(SpriteManager& spriteManager, MenuComponents& components, const std::string& headerTextKey,
			const std::string& descriptionKey, std::int32_t applyOnRelease, std::function<float()> getValue,
			std::function<void(float)> setValue);
		~OptionsSlider() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		// Shows the getter's value clamped to 0 to 1, calling nothing.
		void RefreshFromSetting() override;

		// Not owned.
		Slider* slider = nullptr;
		std::function<float()> getValue;
		std::function<void(float)> setValue;
		std::int32_t applyOnRelease = 0;
		// The value waiting for the release; -1 when none.
		float pendingValue = -1.0f;
	};
}
