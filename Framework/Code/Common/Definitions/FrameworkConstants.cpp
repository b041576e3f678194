/*
 * Fills the engine constants from one XML element. Parse overwrites only what the element
 * mentions, so running it over a record that already holds base values layers the new ones on top.
 * Single values are replaced, the override map is merged by key, and the font list is extended or
 * started afresh.
 */
#include "Common/Definitions/FrameworkConstants.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"

namespace vek
{
	void FrameworkConstants::Parse(pugi::xml_node element)
	{
		// A present child is read from its text, "" when it has none.
		if (const pugi::xml_node child = element.child("MouseTapMaximumDistance"))
			mouseTapMaximumDistance = ParseInt(child.child_value());
		if (const pugi::xml_node child = element.child("IndicatorMainFont"))
			indicatorMainFont = InternString(child.child_value());
		if (const pugi::xml_node child = element.child("IndicatorMainColor"))
			indicatorMainColor = ParseColor4(child.child_value());
		if (const pugi::xml_node child = element.child("IndicatorTextFont"))
			indicatorTextFont = InternString(child.child_value());
		// The current value goes in as the fallback, so a missing child leaves the scale alone.
		textItemsScale = Xml::GetChildFloat(element, "TextItemsScale", textItemsScale);
		if (const pugi::xml_node child = element.child("AllowLostFocusPause"))
			allowLostFocusPause = ParseBool(child.child_value());
		if (const pugi::xml_node child = element.child("DisableScreenScaling"))
			disableScreenScaling = ParseBool(child.child_value());
		if (const pugi::xml_node child = element.child("AutoRefreshMenus"))
			autoRefreshMenus = ParseBool(child.child_value());

		if (const pugi::xml_node overrides = element.child("IndicatorButtonOverrides"))
		{
			for (const pugi::xml_node& entry : overrides.children("Override"))
			{
				// An absent attribute reads as an empty string, so the check below catches it just
				// like an empty one.
				const std::string from = entry.attribute("From").value();
				const std::string to = entry.attribute("To").value();
				// Half an entry would map a name to nothing or nothing to a name.
				if (!from.empty() && !to.empty())
					indicatorButtonOverrides[from] = to;
			}
		}

		if (const pugi::xml_node fonts = element.child("FontsNoAlign"))
		{
			// Must come before the fonts are appended. With base fonts {a, b} and a child c the
			// list becomes {a, b, c}, or {c} with Inherit="false"; a missing attribute inherits.
			if (const pugi::xml_attribute inherit = fonts.attribute("Inherit"); inherit && !ParseBool(inherit.value()))
				fontsNoAlign.clear();
			for (const pugi::xml_node& font : fonts.children("Font"))
				fontsNoAlign.emplace_back(font.child_value());
		}
	}

	template<>
	DefinitionTable<FrameworkConstants>& DefinitionTable<FrameworkConstants>::Instance()
	{
		static DefinitionTable<FrameworkConstants> table(
			"FrameworkConstants", "Settings", "@Name", "Definitions/framework_constants.xml", 0);
		return table;
	}
}
