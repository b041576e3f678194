#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

#include <string>
#include <vector>

namespace vek
{
	// The record of a controller rumble: pulses of a strength and a duration,
	// played in order. Pulses are read from the "Pulses" text ("1,0.2; 0.5,0.1"),
	// after those the record inherits. Values out of range are reported as
	// WARNING and clamped.
	class RumbleDefinition : public DefinitionBase_AutoDecl<RumbleDefinition>
	{
	public:
		struct Pulse
		{
			// 0 to 1.
			float strength = 0.0f;
			// Seconds, not negative.
			float duration = 0.0f;
		};

		std::vector<Pulse> pulses;
		// Scales every pulse, 0 to 1.
		float pulsesStrength = 1.0f;
		// Read and kept; the player does not use them.
		std::string waveform;
		float waveformStrength = 1.0f;
		// Read by the game when it pans a rumble's source.
		float panMultiplier = 1.0f;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/rumbles.xml", load group 0.
	template<>
	DefinitionTable<RumbleDefinition>& DefinitionTable<RumbleDefinition>::Instance();
}
