#pragma once

#include <cstdint>
#include <string>

namespace vek
{
	// What the player simulation asks one of the HUD's need gauges
	// ("attributebar_water", "attributebar_diesel", AttributeBarUI widgets) to
	// play: glows when the need is refilled or found empty, and the segment
	// glows put out when a tank comes back from empty. So far the requests
	// are counted; the gauge widgets play them once the HUD is written.
	class GaugeGlows
	{
	public:
		explicit GaugeGlows(std::string name) : name(std::move(name)) {}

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
		GaugeGlows& GetWaterBar() { return water_; }
		GaugeGlows& GetDieselBar() { return diesel_; }

	private:
		GaugeGlows water_{"attributebar_water"};
		GaugeGlows diesel_{"attributebar_diesel"};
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
