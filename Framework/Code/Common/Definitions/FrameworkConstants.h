#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek
{
	// The engine-wide tuning values that input, the user interface, the fonts
	// and the audio read at run time. Item "Settings" of
	// "Definitions/framework_constants.xml"; the program reads only the record
	// named "default" (GetDefault), the others serve as its bases. Every child
	// element is optional and named after its field; a missing one leaves the
	// field as the defaults below or the base record gave it.
	class FrameworkConstants : public DefinitionBase_AutoDecl<FrameworkConstants>
	{
	public:
		// How far, in pixels, the mouse may move between press and release for
		// the press to count as a tap (the input handler).
		int32_t mouseTapMaximumDistance = 10;
		// The fonts and colour of the button indicator widgets.
		mapped_const_string_ref indicatorMainFont = InternString("debug_small");
		Color4 indicatorMainColor{1.0f, 1.0f, 1.0f, 1.0f};
		mapped_const_string_ref indicatorTextFont = InternString("debug_small");
		// The text layout's scale of text items.
		float textItemsScale = 1.0f;
		// Whether the music pauses while the window has lost the focus.
		bool allowLostFocusPause = false;
		bool disableScreenScaling = false;
		bool autoRefreshMenus = true;
		// Replacement names, "From" to "To", from the "Override" children of
		// "IndicatorButtonOverrides"; a base record's entries stay unless
		// overridden by the same From.
		std::unordered_map<std::string, std::string> indicatorButtonOverrides;
		// Font names, from the "Font" children of "FontsNoAlign", appended to the
		// base record's unless the element says Inherit="false".
		std::vector<std::string> fontsNoAlign;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/framework_constants.xml", load group 0, root
	// "FrameworkConstants", items "Settings" named by "@Name".
	template<>
	DefinitionTable<FrameworkConstants>& DefinitionTable<FrameworkConstants>::Instance();
}
