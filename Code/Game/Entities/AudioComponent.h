#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/AudioComponentDefinition.h"

#include <cstdint>
#include <vector>

namespace vek
{
	// One of the entity's loops that is playing or fading out. The audio
	// simulator keeps it: a loop stays only while it is asked for every update.
	struct LoopState
	{
		// The "Name" of the definition's loop.
		mapped_const_string_ref loopName;
		// Handed to the sound player with the loop.
		float pitchFactor = 1.0f;
		// What the loop plays at now, and what it was last asked for.
		float currentVolume = 0.0f;
		float targetVolume = 0.0f;
		// Asked for since the last audio update.
		bool requested = false;
	};

	// The sounds of an entity: its loops, its positional music and its share
	// of an ambient sound. The audio simulator and the audiolizer do the work.
	//
	// Snapshot data: 1 byte, musicEnabled as a bool byte, at every save kind;
	// a byte other than 0 and 1 or no byte throws InputArchive::CorruptData.
	// Loops start again when they are asked for, and the music when the
	// player comes in range.
	class AudioComponent : public EntityComponent<AudioComponent, AudioComponentDefinition>
	{
	public:
		// The entity takes part in its definition's unique ambient sound; a
		// conveyor's follows its running state. Not saved.
		bool uniqueAmbientEnabled = true;
		// In the order they were first asked for.
		std::vector<LoopState> activeLoops;
		// The definition's music may play: game code that silences an entity
		// (a podium once it has handed out its ability) clears it, and a save
		// keeps it.
		bool musicEnabled = true;
		// The music is being played now. Not saved.
		bool musicAudible = false;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
