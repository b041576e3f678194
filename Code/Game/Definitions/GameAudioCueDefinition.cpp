/*
 * Fills a cue's playback settings from its XML attributes, raising a too small distance multiplier
 * to a positive minimum, and defines the single table of these records.
 */
#include "Game/Definitions/GameAudioCueDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"

namespace vek
{
	void GameAudioCueDefinition::Parse(pugi::xml_node element)
	{
		decayFactor = Xml::GetAttributeFloat(element, "DecayFactor", decayFactor);
		decayRefreshRate = Xml::GetAttributeFloat(element, "DecayRefreshRate", decayRefreshRate);
		distanceMultiplier = Xml::GetAttributeFloat(element, "DistanceMultiplier", distanceMultiplier);
		// Tested before the clamp, which would hide the bad value: 0 is logged and then becomes
		// 0.00001, while 0.000001 is raised without a warning.
		if (distanceMultiplier <= 0.0f)
			VEK_LOG_WARNING("DistanceMultiplier <= 0 for AudioCue " << name.c_str());
		if (distanceMultiplier < MinDistanceMultiplier)
			distanceMultiplier = MinDistanceMultiplier;
	}

	template<>
	DefinitionTable<GameAudioCueDefinition>& DefinitionTable<GameAudioCueDefinition>::Instance()
	{
		static DefinitionTable<GameAudioCueDefinition> table(
			"/Sounds/AudioCues", "AudioCue", "@Name", "Audio/sounds.xml", 3);
		return table;
	}
}
