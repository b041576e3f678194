#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Our generator of test and demo sounds: tones, sweeps and noise bursts,
// mono or stereo, written as 8- or 16-bit WAV or as Ogg Vorbis.
//
// The description file of the bundle's sounds has one sound a line, words
// separated by blanks, '#' to the end of the line a comment:
//
//     <file name> <kind> <frequency> <end frequency> <seconds> <channels> <bits> [<amplitude>]
//
// kind is "tone", "sweep" (from the frequency to the end frequency), "noise"
// (mixed half and half with a tone of the frequency when that is above 0, so
// that even a burst of noise can be told from another in a recording; the end
// frequency is ignored) or "melody"; the file name's extension, ".wav" or
// ".ogg", picks the format (Ogg Vorbis is always 16-bit).
//
// A melody takes its notes after the amplitude, as semitones above the
// frequency separated by commas ("0,4,7,12"); the notes share the length
// equally, each with a short rise and fall so that no note clicks, and the
// last note ends where the first begins, so the melody loops seamlessly. Its
// end frequency is the pitch of a soft drone under the notes (0 for none).
namespace vek::SoundSynth
{
	enum class Kind
	{
		Tone,
		Sweep,
		Noise,
		Melody,
	};

	struct Sound
	{
		Kind kind = Kind::Tone;
		double frequency = 440.0;
		double endFrequency = 440.0;
		double seconds = 0.1;
		int sampleRate = 22050;
		int channels = 1;
		int bits = 16;
		// Peak amplitude, 0 to 1.
		double amplitude = 0.5;
		// Silence in front of the sound, in seconds.
		double leadIn = 0.0;
		// A melody's notes, in semitones above the frequency.
		std::vector<int> notes;
	};

	// The frames of the sound as 16-bit samples, interleaved; every channel
	// carries the same signal.
	std::vector<std::int16_t> Synthesize(const Sound& sound);

	// A whole RIFF/WAVE file of the samples at the sound's bit depth.
	std::vector<unsigned char> EncodeWav(const Sound& sound, const std::vector<std::int16_t>& samples);
	// A whole Ogg Vorbis file (one logical bitstream with this serial number).
	std::vector<unsigned char> EncodeOgg(const Sound& sound, const std::vector<std::int16_t>& samples, int serial = 1);

	// The file for the name's extension (".wav" or ".ogg"); empty for another.
	std::vector<unsigned char> Encode(const Sound& sound, const std::string& fileName);

	// Reads one line of a description; false (with the reason) when it is not
	// a sound. Blank and comment lines give false with an empty reason.
	bool ParseLine(const std::string& line, std::string& fileName, Sound& sound, std::string& error);

	bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);
}
