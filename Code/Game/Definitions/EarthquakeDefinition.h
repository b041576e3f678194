#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	// A shake of the camera with its sound loop, its rumble and the stagger of
	// the characters it reaches, started by name. Every field is optional: the
	// text of a child element or an attribute of one; an absent one keeps what
	// the defaults or the template gave. It never throws and logs nothing.
	class EarthquakeDefinition : public DefinitionBase_AutoDecl<EarthquakeDefinition>
	{
	public:
		// Peak offset, scaled by the strength the quake is started with and by
		// the falloff.
		float shakeAmplitude = 0.0f;
		// Radians per second.
		float shakeSpeed = 0.0f;
		// Seconds before it fades out.
		float duration = 0.0f;
		// The loop played on the player while it runs; none when empty.
		mapped_const_string_ref soundId;
		float volume = 1.0f;
		float pitch = 1.0f;
		float soundFadeIn = 0.0f;
		float soundFadeOut = 0.0f;
		// Played at the start and again every rumbleCooldown seconds; none when
		// empty. The attributes count even when the element has no text.
		mapped_const_string_ref rumble;
		float rumbleStrength = 1.0f;
		float rumbleCooldown = 0.0f;
		// Handed to the staggered characters; stagger applies while either of
		// the first two is above 0, and the minimum is minAmount x amount.
		float staggerSlowdown = 0.0f;
		float staggerAmount = 0.0f;
		float staggerMinAmount = 0.0f;
		// World units from the source: the shake reaches 0 at range (no falloff
		// when 0), distances beyond a positive clamp count as clamp, and beyond
		// a positive cutoff nothing shakes.
		float falloffRange = 0.0f;
		float falloffClamp = 0.0f;
		float falloffCutoff = 0.0f;
		// Per-axis factor of the shake offset.
		fpVector2 directionMask = fpVector2::One();

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/earthquakes.xml", load group 3.
	template<>
	DefinitionTable<EarthquakeDefinition>& DefinitionTable<EarthquakeDefinition>::Instance();
}
