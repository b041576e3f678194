#pragma once

#include "Common/Audio/Playback/SoundFile.h"
#include "Common/Shared/InputArchive.h"

#include <memory>

namespace vek
{
	// Ogg Vorbis of one logical bitstream, mono or stereo, decoded from the
	// memory copy of the file to 16-bit PCM in the caller's chunk sizes.
	class OggFile : public SoundFile
	{
	public:
		OggFile();
		~OggFile() override;
		OggFile(const OggFile&) = delete;
		OggFile& operator=(const OggFile&) = delete;

		bool Open(const std::string& path) override;
		bool IsOpen() const override { return open_; }
		std::int32_t Read(std::uint32_t count, bool loop, SharedByteArray& buffer) override;
		void Rewind() override;
		void Close() override;

	private:
		struct Decoder;

		bool open_ = false;
		std::unique_ptr<Decoder> decoder_;
		std::uint32_t remaining_ = 0;
		std::int32_t bytesPerFrame_ = 0;
		std::unique_ptr<InputArchive> source_;
	};
}
