#pragma once

#include "SoundSynth.h"
#include "Support/TempFolder.h"

#include <string>
#include <vector>

namespace vek::test
{
	// Writes a file our sound generator made below the folder.
	inline void WriteBytes(const TempFolder& folder, const std::string& relative, const std::vector<unsigned char>& bytes)
	{
		folder.Write(relative, std::string(bytes.begin(), bytes.end()));
	}

	// A tone of the length, as a WAV or Ogg file by the name's extension.
	inline void WriteTone(const TempFolder& folder, const std::string& relative, double seconds, double frequency = 440.0,
		int channels = 1, int bits = 16)
	{
		SoundSynth::Sound sound;
		sound.frequency = sound.endFrequency = frequency;
		sound.seconds = seconds;
		sound.channels = channels;
		sound.bits = bits;
		WriteBytes(folder, relative, SoundSynth::Encode(sound, relative));
	}
}
