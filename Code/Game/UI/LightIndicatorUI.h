#pragma once

#include "Common/UserInterface/MenuItem.h"

namespace vek
{
	class CircularBar;
	class PulseGlow;
}

namespace vek::HudWidgets
{
	// "lightindicator": the lamp gauge, the circular bar "circularbar_light"
	// with the glows "pulseglow_nolight" and "pulseglow_refill". Its users
	// set the fill and pulse the glows; invisible, it neither updates nor
	// draws.
	class LightIndicatorUI : public MenuItem
	{
	public:
		LightIndicatorUI(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~LightIndicatorUI() override;

		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		CircularBar* lightBar = nullptr;
		PulseGlow* noLightGlow = nullptr;
		PulseGlow* refillGlow = nullptr;
		bool visible = false;
	};
}
