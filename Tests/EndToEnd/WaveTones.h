#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// What the program played, read back from the wave file OpenAL Soft's wave
// backend writes, and the tones our sound generator gave each cue and each
// piece of music, so that a test can tell by ear's proxy which sounded when.
namespace vek::test
{
	// A recording of 16-bit PCM, its channels mixed down to one.
	struct WaveRecording
	{
		int rate = 0;
		int channels = 0;
		// One a frame, the channels' mean, full scale 1.
		std::vector<float> samples;
		// Why the file could not be read; empty when it was.
		std::string error;

		std::int64_t Frames() const { return static_cast<std::int64_t>(samples.size()); }
		double Seconds(std::int64_t frame) const { return rate > 0 ? double(frame) / rate : 0.0; }
	};

	// Reads a RIFF/WAVE file of 16-bit PCM, plain or extensible. A file still
	// being written (its sizes not yet filled in, its last frame cut) gives
	// the whole frames it holds so far. Anything else leaves the samples
	// empty and says why in error.
	WaveRecording ReadWave(const std::filesystem::path& file);
	WaveRecording ParseWave(const std::vector<unsigned char>& bytes);
	// The whole frames the file holds so far, read from its header and its
	// size alone (0 without a readable file): where a writer has got to.
	std::int64_t RecordedFrames(const std::filesystem::path& file);

	// The amplitude (full scale 1) of the frequency over the frames
	// [begin, begin + count): a Goertzel filter over a Hann window. 0 when
	// the range leaves the recording.
	double ToneStrength(const WaveRecording& wave, std::int64_t begin, std::int64_t count, double frequency);

	// A tone looked for over a stretch of the recording, window by window.
	struct ToneSearch
	{
		bool found = false;
		// The strongest window's amplitude and its first frame.
		double strength = 0.0;
		std::int64_t at = 0;
		// Why nothing could be looked at (a stretch shorter than one window).
		std::string error;
	};

	// Whether the frequency sounds as a tone in some window of `window`
	// seconds within [begin, end): at least `least` strong and `contrast`
	// times stronger than just beside it (3.5% below and above), so that
	// noise and a neighbouring tone do not pass for it.
	ToneSearch FindTone(const WaveRecording& wave, std::int64_t begin, std::int64_t end, double frequency,
		double window = 0.1, double least = 0.004, double contrast = 8.0);
	// Whether the drone sounds in some window of `window` seconds within
	// [begin, end), at least `least` strong and `contrast` times stronger
	// than each of the others: which piece of music plays.
	ToneSearch FindDrone(const WaveRecording& wave, std::int64_t begin, std::int64_t end, double drone,
		const std::vector<double>& others, double window = 0.5, double least = 0.002, double contrast = 3.0);

	// A sound of the bundle by the name it is played by (its file's name
	// without folder and extension: the cue, or the music cue).
	struct BundleTone
	{
		// A cue's tone; a piece of music's drone.
		double frequency = 0.0;
		bool music = false;
		// A piece of music's melody notes, in Hz.
		std::vector<double> notes;
	};
	using BundleTones = std::map<std::string, BundleTone>;
	// The sounds the build makes from the descriptions in the folder
	// ("sounds.txt" and "music.txt"), read with the generator's own parser;
	// empty with a missing or broken description.
	BundleTones ReadBundleTones(const std::filesystem::path& sources);
	// Those of the source tree the build assembles its bundle from.
	const BundleTones& TheBundleTones();
	// The bundle's sound of that name within [begin, end): a cue by its
	// tone, a piece of music by its drone over every other piece's. An
	// unknown name is an error.
	ToneSearch FindSound(const WaveRecording& wave, std::int64_t begin, std::int64_t end, const std::string& name);
}
