/*
 * Makes the indicators for inline text from services bound at run time, or from an empty set while
 * none are bound, and shrinks those that are too tall.
 */
#include "Common/UserInterface/TextIndicator.h"

#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/Indicator.h"
#include "Common/UserInterface/MenuComponents.h"

namespace vek
{
	namespace
	{
		MenuComponents*& BoundComponents()
		{
			static MenuComponents* components = nullptr;
			return components;
		}

		// What an indicator is made with before the system bound its own: no
		// input handler, fonts or assets.
		MenuComponents& EmptyComponents()
		{
			static MenuComponents components{SystemComponents{}, MenuSounds{}};
			return components;
		}
	}

	void SetTextIndicatorComponents(MenuComponents* components) { BoundComponents() = components; }

	std::shared_ptr<IIndicator> CreateTextIndicator(const std::string& name, std::int32_t height)
	{
		MenuComponents* bound = BoundComponents();
		auto indicator = std::make_shared<Indicator>(bound != nullptr ? *bound : EmptyComponents(), name,
			std::string(), Indicator::AlignCentre, 0);
		const float glyphHeight = indicator->GetGlyphBounds().height;
		if (height > 0 && glyphHeight > static_cast<float>(height))
		{
			// A glyph 40 high with a height of 20 gets scale 0.5. Smaller ones are never enlarged,
			// and the changed scale needs a second layout.
			indicator->scale = static_cast<float>(height) / glyphHeight;
			indicator->Layout();
		}
		return indicator;
	}
}
