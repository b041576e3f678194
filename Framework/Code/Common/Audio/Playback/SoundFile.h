#pragma once

#include "Common/Shared/SharedByteArray.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vek
{
	// One sound file decoded to PCM: interleaved, little-endian, 8-bit unsigned
	// or 16-bit signed as the file has it. The whole file is read into memory at
	// Open; the sound is then decoded or copied from there on demand, whole or
	// piece by piece. Failures are ERROR lines and a false Open; nothing throws,
	// and no file, however damaged, makes a reader crash or read outside it.
	class SoundFile
	{
	public:
		// OpenAL's format codes.
		static constexpr std::int32_t FormatMono8 = 0x1100;
		static constexpr std::int32_t FormatMono16 = 0x1101;
		static constexpr std::int32_t FormatStereo8 = 0x1102;
		static constexpr std::int32_t FormatStereo16 = 0x1103;

		virtual ~SoundFile() = default;

		// Closes whatever was open, then opens and checks the bundle file.
		virtual bool Open(const std::string& path) = 0;
		virtual bool IsOpen() const = 0;
		// Copies up to count bytes of PCM to the start of the buffer, which is
		// allocated with count bytes when it is empty (a buffer given must hold
		// count bytes); returns the bytes copied.
		// With loop the sound starts over whenever it ends, so the count is
		// always filled; without, a read after the end returns 0.
		virtual std::int32_t Read(std::uint32_t count, bool loop, SharedByteArray& buffer) = 0;
		// Back to the first frame.
		virtual void Rewind() = 0;
		// Releases the file's memory and clears the path.
		virtual void Close() = 0;

		// The reader for the path's extension, opened; null when it is not "wav"
		// or "ogg" (ERROR "Missing or unknown sound file extension") or does not
		// open. A path without an extension takes the first of "wav" and "ogg"
		// that the bundle holds; with neither, ERROR "Missing sound file <path>:
		// no such file ..."
		static std::shared_ptr<SoundFile> Create(const std::string& path);
		// The bundle path Create opens for the path: the path itself when it
		// has an extension, else with the first of "wav" and "ogg" the bundle
		// holds, else the path and a lone '.'.
		static std::string ResolvePath(const std::string& path);

		const std::string& GetPath() const { return path_; }
		// PCM bytes of the whole sound.
		std::uint32_t GetSize() const { return size_; }
		std::int32_t GetSampleRate() const { return sampleRate_; }
		// Bytes per frame, all channels.
		std::int32_t GetBlockAlign() const { return blockAlign_; }
		std::int32_t GetChannels() const { return channels_; }
		std::int32_t GetBytesPerSample() const { return bytesPerSample_; }
		// One of the Format codes; 0 while closed.
		std::int32_t GetFormat() const { return format_; }

	protected:
		// The bytes a read may copy: no more than an int32 total counts and,
		// without loop, than remain. An empty buffer is allocated with the
		// count asked for.
		static std::uint32_t BeginRead(std::uint32_t count, bool loop, std::uint32_t remaining, SharedByteArray& buffer);

		std::string path_;
		std::uint32_t size_ = 0;
		std::int32_t sampleRate_ = 0;
		std::int32_t blockAlign_ = 0;
		std::int32_t channels_ = 0;
		std::int32_t bytesPerSample_ = 0;
		std::int32_t format_ = 0;
	};
}
