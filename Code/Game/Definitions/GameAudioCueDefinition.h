#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

namespace vek
{
	// The game's playback settings of a sound cue, from the "AudioCue"
	// elements under "/Sounds/AudioCues" of the sound files, which the audio
	// system reads for the cues themselves: this record takes three
	// attributes of each. It never throws; a distance multiplier of 0 or less
	// is logged as WARNING.
	class GameAudioCueDefinition : public DefinitionBase_AutoDecl<GameAudioCueDefinition>
	{
	public:
		// Below 1, each play multiplies the cue's volume factor by it, so that
		// repeated plays grow quieter; the factor climbs back to 1 at
		// decayRefreshRate per second.
		float decayFactor = 1.0f;
		float decayRefreshRate = 1.0f;
		// The distance scale of the positional sound, never below
		// MinDistanceMultiplier, which the sound space divides by.
		float distanceMultiplier = 1.0f;

		static constexpr float MinDistanceMultiplier = 0.00001f;

		void Parse(pugi::xml_node element) override;
	};

	// "Audio/sounds.xml", load group 3.
	template<>
	DefinitionTable<GameAudioCueDefinition>& DefinitionTable<GameAudioCueDefinition>::Instance();
}
