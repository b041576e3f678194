#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/StringPool.h"

#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	// The sounds an entity can make: its named loops, its music with the
	// distances over which it fades, a loop near it and a unique ambient cue.
	// Read from the "AudioComponent" element inside an entity definition; an
	// absent field keeps what the template or the defaults gave, except the
	// music's curve, which is read every time. It never throws.
	class AudioComponentDefinition : public IDefinition
	{
	public:
		struct Loop
		{
			std::string name;
			// The name when the file gives no cue.
			std::string cue;
			float range = 1000.0f;
			float fadeIn = 0.0f;
			float fadeOut = 0.0f;
		};

		struct Music
		{
			mapped_const_string_ref cue;
			float innerAmount = 1.0f;
			float innerRange = 300.0f;
			float outerRange = 1000.0f;
			// Not inherited (see ParseEasingWord).
			MathTools::InterpolationMethodEnum interpolationMethod = MathTools::Linear;
		};

		// "Loops" with "Inherit" false drops the inherited loops; its "Loop"
		// children are appended.
		std::vector<Loop> loops;
		Music music;
		mapped_const_string_ref nearbyLoop;
		mapped_const_string_ref uniqueAmbientCue;
		float uniqueAmbientRange = 0.0f;

		// The first loop of exactly that name (case counts), else one shared
		// loop with no name and no cue, range 1000 and no fades.
		const Loop& FindLoop(std::string_view loopName) const;

		void Parse(pugi::xml_node element) override;
	};
}
