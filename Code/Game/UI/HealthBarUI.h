#pragma once

#include "Common/UserInterface/MenuItem.h"

#include <memory>
#include <vector>

namespace vek
{
	class PulseGlow;
}

namespace vek::HudWidgets
{
	// "healthbar": one "bar_health_icon" per whole unit of the maximum,
	// "HealthBarSpacing" apart, whose frames show how full each is (frame 0
	// empty, the last full). The health is poured into the icons from the
	// first to the last; damage, refills and warnings flash their glows.
	class HealthBarUI : public MenuItem
	{
	public:
		struct Icon
		{
			std::shared_ptr<MenuItem> item;
			PulseGlow* damageGlow = nullptr;
			PulseGlow* warningGlow = nullptr;
			PulseGlow* refillGlow = nullptr;
			PulseGlow* refillAllGlow = nullptr;
		};

		HealthBarUI(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~HealthBarUI() override;

		void SetHealth(float value, float maximum);
		// Called before the health update that takes the hit: the icons that
		// held the lost health flash.
		void PulseDamage(float amount);
		// The icons the gain fills flash, then every icon's "refill all" glow.
		void PulseRefill(float amount);
		void PulseWarning();
		void SetAlpha(float alpha);

		void Update(UpdateContext& context) override;

		const std::vector<Icon>& GetIcons() const { return icons_; }
		float GetValue() const { return value_; }

	private:
		std::vector<Icon> icons_;
		float value_ = -1.0f;
		float maximum_ = -1.0f;
	};
}
