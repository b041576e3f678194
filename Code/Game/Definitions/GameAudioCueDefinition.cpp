#include "Game/Definitions/GameAudioCueDefinition.h"

namespace vek
{
	void GameAudioCueDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<GameAudioCueDefinition>& DefinitionTable<GameAudioCueDefinition>::Instance()
	{
		static DefinitionTable<GameAudioCueDefinition> table(
			"/Sounds/AudioCues", "AudioCue", "@Name", "Audio/sounds.xml", 3);
		return table;
	}
}
