#pragma once

#include "Common/UserInterface/MenuItem.h"

#include <memory>
#include <string>

namespace vek
{
	class Indicator;
}

namespace vek::HudWidgets
{
	// "indicator": a button hint placed by a menu's layout, centred on the
	// item. Properties: "action" (action names, "_OR_" for alternatives and
	// "_AND_" for combinations), "text" (a line key), "labelalign" (an
	// alignment name, "n" by default) and "scale" (a percentage).
	class IndicatorMenuItem : public MenuItem
	{
	public:
		IndicatorMenuItem(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~IndicatorMenuItem() override;

		// Rebuilds the glyphs when the device changed or the bindings did;
		// never takes the input.
		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		// Not drawn while hideUnbound is set and the actions have no binding.
		void Draw(DrawContext& context) override;

		const std::shared_ptr<Indicator>& GetIndicator() const { return indicator_; }

		// The action text as the indicator reads it.
		static std::string ActionControls(const std::string& action);
		// "n" 1, "ne" 2, "e" 3, "se" 4, "s" 5, "sw" 6, "w" 7, "nw" 8, else 0.
		static int ParseAlignment(const std::string& name);

		// Glyphs at alpha 0.4.
		bool dimmed = false;
		bool hideUnbound = false;

	private:
		std::shared_ptr<Indicator> indicator_;
	};
}
