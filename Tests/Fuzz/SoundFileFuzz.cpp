// libFuzzer entry point for the sound-file readers: every input is opened
// both as a WAV and as an Ogg Vorbis file, read through in chunks, rewound and
// read again looping. A crash, an overread, a leak, a hang or a huge
// allocation is a find; an input refused with its error is not.

#include "Common/Audio/Playback/OggFile.h"
#include "Common/Audio/Playback/WavFile.h"
#include "Fuzz/FuzzBundle.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
	constexpr const char* WavPath = "fuzz.wav";
	constexpr const char* OggPath = "fuzz.ogg";
	constexpr std::uint32_t Chunk = 4096;
	// Enough to reach the end of every seed; what a file claims beyond it is
	// not read, so that a huge claim costs no time.
	constexpr int MaxChunks = 64;

	void ReadThrough(vek::SoundFile& file, const char* path)
	{
		if (!file.Open(path))
			return;
		vek::SharedByteArray buffer;
		volatile unsigned sum = 0;
		for (int i = 0; i < MaxChunks; ++i)
		{
			const std::int32_t got = file.Read(Chunk, false, buffer);
			if (got <= 0)
				break;
			for (std::int32_t b = 0; b < got; ++b)
				sum = sum + buffer[b];
		}
		file.Rewind();
		file.Read(Chunk, true, buffer);
		file.Close();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	static const vek::fuzz::FuzzBundle bundle("vek_sound_fuzz", {WavPath, OggPath});
	const std::string bytes(reinterpret_cast<const char*>(data), size);
	bundle.Write(WavPath, bytes);
	bundle.Write(OggPath, bytes);
	vek::WavFile wav;
	ReadThrough(wav, WavPath);
	vek::OggFile ogg;
	ReadThrough(ogg, OggPath);
	return 0;
}
