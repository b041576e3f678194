#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What the program played, read back from the wave file OpenAL Soft's wave
// backend writes.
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
}
