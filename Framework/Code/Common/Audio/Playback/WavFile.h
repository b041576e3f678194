#pragma once

#include "Common/Audio/Playback/SoundFile.h"
#include "Common/Shared/InputArchive.h"

#include <memory>

namespace vek
{
	// RIFF/WAVE with uncompressed 8- or 16-bit PCM, mono or stereo, copied
	// straight from the memory copy of the file. Every message ends with
	// ", file: <path>".
	class WavFile : public SoundFile
	{
	public:
		// The largest "data" chunk taken, one byte under 1 GiB.
		static constexpr std::uint32_t MaxDataSize = 0x3FFFFFFF;

		bool Open(const std::string& path) override;
		bool IsOpen() const override { return open_; }
		std::int32_t Read(std::uint32_t count, bool loop, SharedByteArray& buffer) override;
		void Rewind() override;
		void Close() override;

	private:
		bool Fail(const char* message);

		std::unique_ptr<InputArchive> source_;
		bool open_ = false;
		std::uint32_t dataStart_ = 0;
		std::uint32_t remaining_ = 0;
	};
}
