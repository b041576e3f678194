/*
 * Finds the gauge's bar and two glows once, at construction, and then passes updates and draws on
 * to the base item just while the public flag is set; it starts false, so the gauge stays still
 * and unseen until a user turns it on.
 */
#include "Game/UI/LightIndicatorUI.h"

#include "Common/UserInterface/CircularBar.h"
#include "Game/UI/PulseGlow.h"
#include "Game/UI/WidgetParts.h"

namespace vek::HudWidgets
{
	LightIndicatorUI::LightIndicatorUI(MenuComponents& components, MenuItem* parent,
		const MenuProperties& properties, const SpriteRef& sprite)
		: MenuItem(components, parent, properties, sprite, 0)
	{
		lightBar = FindPart<CircularBar>(*this, "circularbar_light");
		noLightGlow = FindPart<PulseGlow>(*this, "pulseglow_nolight");
		refillGlow = FindPart<PulseGlow>(*this, "pulseglow_refill");
	}

	LightIndicatorUI::~LightIndicatorUI() = default;

	void LightIndicatorUI::Update(UpdateContext& context)
	{
		if (visible)
			MenuItem::Update(context);
	}

	void LightIndicatorUI::Draw(DrawContext& context)
	{
		if (visible)
			MenuItem::Draw(context);
	}
}
