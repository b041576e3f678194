#pragma once

#include "Support/TempFolder.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vek::test
{
	// OpenAL Soft on a backend of the test's choosing, through a configuration
	// file of its own: "null" mixes into nothing, "wave" writes what it mixes
	// to a WAV file (mono, 16-bit, at Rate frames per second), both in real
	// time. OpenAL reads its configuration once per process, at the first
	// device; a test that finds another backend in place skips.
	class OpenALTestDevice
	{
	public:
		static constexpr int Rate = 22050;

		explicit OpenALTestDevice(const std::string& backend)
		{
			std::string config = "[general]\ndrivers = " + backend + "\nchannels = mono\nsample-type = int16\nfrequency = "
				+ std::to_string(Rate) + "\nhrtf = false\n";
			if (backend == "wave")
				config += "[wave]\nfile = " + WavePath() + "\n";
			setenv("ALSOFT_CONF", folder_.Write("alsoft.conf", config).c_str(), 1);
			setenv("ALSOFT_LOGLEVEL", "0", 1);
			device_ = alcOpenDevice(nullptr);
			if (device_)
			{
				context_ = alcCreateContext(device_, nullptr);
				alcMakeContextCurrent(context_);
			}
			usable_ = context_ && ProcessBackend(backend) == backend;
		}

		~OpenALTestDevice() { Close(); }
		OpenALTestDevice(const OpenALTestDevice&) = delete;
		OpenALTestDevice& operator=(const OpenALTestDevice&) = delete;

		// Whether the backend asked for is the one that opened.
		bool IsUsable() const { return usable_; }

		// Closes the device; the wave backend has then finished its file.
		void Close()
		{
			alcMakeContextCurrent(nullptr);
			if (context_)
				alcDestroyContext(context_);
			if (device_)
				alcCloseDevice(device_);
			context_ = nullptr;
			device_ = nullptr;
		}

		std::string WavePath() const { return (folder_.Path() / "mixed.wav").string(); }

		// The mono 16-bit samples the wave backend wrote; whole once every
		// device of the process that wrote it is closed.
		std::vector<std::int16_t> ReadWave() const
		{
			std::ifstream in(WavePath(), std::ios::binary);
			const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
			std::size_t at = 12;
			while (at + 8 <= bytes.size() && std::memcmp(bytes.data() + at, "data", 4) != 0)
			{
				std::uint32_t size = 0;
				std::memcpy(&size, bytes.data() + at + 4, 4);
				at += 8 + size;
			}
			std::vector<std::int16_t> samples;
			for (std::size_t i = at + 8; i + 1 < bytes.size(); i += 2)
				samples.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
			return samples;
		}

	private:
		// The backend of the first device of the process, which OpenAL keeps.
		static const std::string& ProcessBackend(const std::string& first)
		{
			static const std::string backend = first;
			return backend;
		}

		TempFolder folder_;
		ALCdevice* device_ = nullptr;
		ALCcontext* context_ = nullptr;
		bool usable_ = false;
	};
}

