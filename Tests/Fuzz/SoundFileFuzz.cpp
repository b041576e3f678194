// libFuzzer entry point for the sound-file readers: every input is opened
// both as a WAV and as an Ogg Vorbis file, read through in chunks, rewound and
// read again looping. A crash, an overread, a leak, a hang or a huge
// allocation is a find; an input refused with its error is not.

#include "Common/Audio/Playback/OggFile.h"
#include "Common/Audio/Playback/WavFile.h"
#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{
	constexpr const char* WavPath = "fuzz.wav";
	constexpr const char* OggPath = "fuzz.ogg";
	constexpr std::uint32_t Chunk = 4096;
	// Enough to reach the end of every seed; what a file claims beyond it is
	// not read, so that a huge claim costs no time.
	constexpr int MaxChunks = 64;

	// A bundle of the two files, mounted once: each input only rewrites them.
	struct Bundle
	{
		Bundle()
		{
			vek::LogHandler::SetInstance(new vek::LogHandler([] { return std::uint64_t(0); }, false));
			root = std::filesystem::temp_directory_path() / ("vek_sound_fuzz_" + std::to_string(::getpid()));
			Write(WavPath, "x");
			Write(OggPath, "x");
			vek::FileHandler::Initialize((root / "Bundle").string(), (root / "Save").string());
		}
		~Bundle() { std::filesystem::remove_all(root); }

		void Write(const char* path, const std::string& bytes) const
		{
			const std::filesystem::path file = root / "Bundle" / path;
			std::filesystem::create_directories(file.parent_path());
			std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
		}

		std::filesystem::path root;
	};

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
	static Bundle bundle;
	const std::string bytes(reinterpret_cast<const char*>(data), size);
	bundle.Write(WavPath, bytes);
	bundle.Write(OggPath, bytes);
	vek::WavFile wav;
	ReadThrough(wav, WavPath);
	vek::OggFile ogg;
	ReadThrough(ogg, OggPath);
	return 0;
}
