#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	class Random;

	// How many sounds of one kind may sound at once, and whether a new one may
	// cut the oldest off when all are busy.
	struct AudioSourceGroup
	{
		mapped_const_string_ref name;
		std::int32_t maxSimultaneousSounds = 0;
		bool uninterruptible = false;
	};

	// One sample file of a cue with its volume and pitch ranges.
	struct AudioSample
	{
		// Relative to the sound player's sample folder; the extension may be
		// left out (the sound-file factory then tries "wav" and "ogg").
		std::string file;
		float volumeMin = 1.0f;
		float volumeMax = 1.0f;
		float pitchMin = 1.0f;
		float pitchMax = 1.0f;
		std::int32_t groupIndex = 0;

		// Uniform in [minimum, maximum) from the program's generator.
		float RandomVolume() const;
		float RandomPitch() const;
	};

	enum SampleSelectionMethod : std::int32_t
	{
		SampleSelectionRandom = 0,
		SampleSelectionShuffle = 1,
	};

	struct AudioCue
	{
		mapped_const_string_ref name;
		SampleSelectionMethod selectionMethod = SampleSelectionRandom;
		std::int32_t groupIndex = 0;
		std::vector<AudioSample> samples;
	};

	// The process-wide store of sound groups, audio cues and music volumes that
	// the audio definition files ("Audio/sounds.xml", "Audio/sounds_*.xml")
	// fill at start-up, before any player exists. It only grows; nothing reads
	// it while a file loads.
	class AudioDefinition
	{
	public:
		// Appends one file's groups, cues and music volumes. False when the file
		// was not read whole: what came before the failure stays. A duplicate
		// group, a cue of an unknown group and an unknown selection method end the
		// load silently; every other failure logs ERROR "Could not load audio
		// definitions: " and the reason.
		static bool Load(const std::string& path);

		// The group's index; -1 for the empty name and, with ERROR "Unknown sound
		// group <name>", for a name no group has.
		static std::int32_t GetGroupIndex(std::string_view name);
		// The music cue's volume factor; 1 for a name no file declared.
		static float GetMusicVolume(std::string_view name);
		// The names of every music cue loaded, sorted.
		static std::vector<std::string> GetMusicNames();

		static const std::vector<AudioSourceGroup>& GetGroups();
		static const std::vector<AudioCue>& GetCues();

		// Empties the store, for tests that load files of their own. The program
		// never calls it: the players keep references into the cue list.
		static void ResetForTests();
	};
}
