#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a sound cue of the game, from the AudioCues section of the sound files. So far it holds
	// its name alone: its fields and their reader come with the code that uses them.
	class GameAudioCueDefinition : public DefinitionBase_AutoDecl<GameAudioCueDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Audio/sounds.xml", load group 3.
	template<>
	DefinitionTable<GameAudioCueDefinition>& DefinitionTable<GameAudioCueDefinition>::Instance();
}
