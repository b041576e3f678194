#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/MathTools.h"

#include <cstdint>

namespace vek
{
	// A prioritised change of the game's speed with eased transitions in and
	// out, activated by name. Fields are optional child elements, except the
	// two curves: they are read every time, "Linear" when not given (also over
	// a template with another curve), and a word that is no curve name is
	// logged as ERROR and gives Zero. It never throws.
	class TimeEffectDefinition : public DefinitionBase_AutoDecl<TimeEffectDefinition>
	{
	public:
		// The speed factor while fully active.
		float factor = 1.0f;
		// Activated only while no active effect has an equal or higher one.
		int32_t prio = 0;
		float inTransitionTime = 0.0f;
		MathTools::InterpolationMethodEnum inEasing = MathTools::Linear;
		float duration = 0.0f;
		float outTransitionTime = 0.0f;
		MathTools::InterpolationMethodEnum outEasing = MathTools::Linear;
		// Waits for a signal instead of ending after its duration.
		bool requireSignalToEnd = false;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/time_effects.xml", load group 3.
	template<>
	DefinitionTable<TimeEffectDefinition>& DefinitionTable<TimeEffectDefinition>::Instance();
}
