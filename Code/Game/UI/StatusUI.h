#pragma once

#include <cstdint>
#include <string>

namespace vek
{
	// One of the HUD's need gauges ("attributebar_water", "attributebar_diesel")
	// as the player simulation drives it: glows when the need is refilled or
	// found empty, and the segment glows put out when a tank comes back from
	// empty. So far the gauge draws nothing; it counts what it was asked to
	// play, which the HUD turns into pictures once it is written.
	class AttributeBarUI
	{
	public:
		explicit AttributeBarUI(std::string name) : name(std::move(name)) {}

		void PlayRefillGlow() { ++refillGlows; }
		void PlayEmptyGlow() { ++emptyGlows; }
		void ResetSegmentGlows() { ++segmentResets; }

		const std::string name;
		int32_t refillGlows = 0;
		int32_t emptyGlows = 0;
		int32_t segmentResets = 0;
	};

	// The HUD's status display: the need gauges the player simulation drives.
	// Reached through GameUI::GetStatusUI; its other widgets (health bar,
	// indicators, ability bar, experience bar, the money and cog counters)
	// come with the HUD.
	class StatusUI
	{
	public:
		AttributeBarUI& GetWaterBar() { return water_; }
		AttributeBarUI& GetDieselBar() { return diesel_; }

	private:
		AttributeBarUI water_{"attributebar_water"};
		AttributeBarUI diesel_{"attributebar_diesel"};
	};

	// The talk box as far as the player needs it: while one of its sub-panels
	// is visible at all, the player's controls are blocked.
	class TalkUI
	{
	public:
		// The largest visibility of the sub-panels, 0 (hidden) to 1.
		float panelVisibility = 0.0f;
		bool HasVisiblePanel() const { return panelVisibility > 0.0f; }
	};
}
