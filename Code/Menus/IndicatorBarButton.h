#pragma once

#include "Common/UserInterface/Button.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vek
{
	class Frame;
	class Indicator;

	// One prompt of an indicator bar: the glyph of its action with the
	// prompt's text (an Indicator placed by alignment inside the button), a
	// glow frame that lights up on a press and pulses while highlighted, and
	// the action's handling. Made by the bar without a sprite; the bar sets
	// its rectangle and its colour. Never takes the owning menu's selection.
	class IndicatorBarButton : public Button
	{
	public:
		// The glow's ceiling, and the space around the indicator in a button's
		// natural width.
		static constexpr float MaxGlow = 0.15f;
		static constexpr float IndicatorPadding = 60.0f;
		// Seconds between a prompt becoming highlighted and its pulse.
		static constexpr double PulseDelay = 0.5;
		// The glow frame is drawn this far inside the button on each side.
		static constexpr float GlowInset = 26.0f;

		IndicatorBarButton(MenuComponents& components, std::int32_t displayOnly, bool peekInput);
		~IndicatorBarButton() override;

		// Refreshes the glyphs for the device in use, then the action (or the
		// pointer, through the Button) unless the prompt is display-only.
		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
		// The look of the state; no sprite animation is played.
		void UpdateLook() override;

		// A new indicator only when the action or the text changed; an empty
		// one of either drops it. Then the look, the press timer and the glow
		// start again; the same prompt again leaves them.
		void SetPrompt(const std::string& newAction, const std::string& text, std::int32_t newAlignment);
		// The indicator's bounds at the alignment position inside the button.
		void PlaceIndicator();
		// The indicator's width plus the padding; 0 without an indicator.
		float GetNaturalWidth() const;

		std::int32_t displayOnly = 0;
		bool peekInput = false;
		std::function<void()> onPress;
		std::function<void()> onRelease;
		std::unique_ptr<Frame> glowFrame;
		std::unique_ptr<Indicator> indicator;
		std::string action;
		// Where the indicator sits inside the button (the entry's alignment;
		// the widget's own anchor keeps the name alignment).
		std::int32_t indicatorAlignment = 0;
		// 0 to MaxGlow.
		float glow = 0.0f;
		// Game time at which the pulse begins; 0 when none is pending.
		double pulseStart = 0.0;

	protected:
		// The width the indicator takes at its current scale.
		virtual float MeasureIndicator() const;
	};
}
