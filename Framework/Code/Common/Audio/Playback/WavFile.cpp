/*
 * Reads uncompressed PCM out of a WAV file held in memory. Open checks the fixed header fields,
 * then walks the chunks until it meets "data" and notes where the samples start. Read copies from
 * there, bounded both by remaining_, which follows the size the chunk declares, and by the bytes
 * the archive really holds. Errors in Open leave through Fail, which closes everything again.
 */
#include "Common/Audio/Playback/WavFile.h"

#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vek
{
	namespace
	{
		// The fixed fields read by Open end here: the last one is the 16-bit value at offset 34. A
		// file must be longer than this before any of them is touched.
		constexpr std::uint32_t HeaderSize = 36;

		// Putting the value together byte by byte gives little-endian order on any host and needs
		// no alignment.
		std::uint32_t Read32(const unsigned char* at)
		{
			return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16
				| std::uint32_t(at[3]) << 24;
		}

		std::uint16_t Read16(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

		bool IsTag(const unsigned char* at, const char* tag) { return std::memcmp(at, tag, 4) == 0; }
	}

	bool WavFile::Fail(const char* message)
	{
		// Close clears path_, so the message needs its own copy.
		const std::string path = path_;
		Close();
		VEK_LOG_ERROR(message << ", file: " << path);
		return false;
	}

	bool WavFile::Open(const std::string& path)
	{
		Close();
		// Set before anything can go wrong, because Fail takes the path for its message from here.
		path_ = path;
		SharedByteArray bytes;
		const int read = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::Bundle, false);
		if (read <= 0)
			return Fail("Could not open wav.");
		if (static_cast<std::uint32_t>(read) <= HeaderSize)
			return Fail("Wav file smaller than header");
		source_ = std::make_unique<InputArchive>(bytes, static_cast<std::uint32_t>(read));
		const unsigned char* data = source_->GetData();
		const std::uint64_t fileSize = source_->GetSize();

		if (!IsTag(data, "RIFF"))
			return Fail("Wav file not RIFF");
		if (!IsTag(data + 8, "WAVE"))
			return Fail("Wave file wrong format, not WAVE");
		if (!IsTag(data + 12, "fmt "))
			return Fail("Wav format chunk missing");
		const std::uint32_t formatSize = Read32(data + 16);
		// More than 16 bytes is fine: the extra ones are skipped below, so a size of 18 puts the
		// first following chunk at 20 + 18 = 38.
		if (formatSize < 16)
		{
			const std::string message =
				"Wav format chunk of unsupported size, not PCM? expected at least 16 16 was " + std::to_string(formatSize);
			return Fail(message.c_str());
		}
		if (Read16(data + 20) != 1)
			return Fail("Wav file is not uncompressed PCM");
		const std::uint16_t channels = Read16(data + 22);
		if (channels != 1 && channels != 2)
			return Fail("Wav is is not mono or stereo");
		const std::uint32_t sampleRate = Read32(data + 24);
		const std::uint16_t blockAlign = Read16(data + 32);
		const std::uint16_t bits = Read16(data + 34);
		if (bits != 8 && bits != 16)
			return Fail("Wav is not 8 or 16 bits per sample");
		// A frame that is not whole samples would split samples between reads.
		if (blockAlign == 0 || blockAlign != channels * (bits / 8))
			return Fail("Wav block align invalid");

		// Every position is figured in 64 bits: a huge size only reaches the end.
		const std::uint64_t afterFormat = 20 + std::uint64_t(formatSize);
		if (afterFormat > fileSize)
		{
			source_->SetPosition(source_->GetSize());
			return Fail("Could not seek extra data, unexpected eof?");
		}
		source_->SetPosition(static_cast<std::uint32_t>(afterFormat));

		sampleRate_ = static_cast<std::int32_t>(std::min<std::uint32_t>(sampleRate, std::numeric_limits<std::int32_t>::max()));
		blockAlign_ = blockAlign;
		channels_ = channels;
		bytesPerSample_ = bits / 8;
		format_ = channels == 1 ? (bits == 8 ? FormatMono8 : FormatMono16) : (bits == 8 ? FormatStereo8 : FormatStereo16);

		// Each chunk starts with a 4-byte tag and a 4-byte size, so fewer than 8 bytes can't hold
		// another. A 4-byte chunk at 36 has its content at 44 and the next chunk at 48.
		while (source_->GetRemaining() >= 8)
		{
			const std::uint32_t at = source_->GetPosition();
			const std::uint32_t chunkSize = Read32(data + at + 4);
			const bool isData = IsTag(data + at, "data");
			source_->SetPosition(at + 8);
			if (isData)
			{
				if (chunkSize > MaxDataSize)
					return Fail("Wav bigger than 1 GiB");
				// This is the size the chunk claims; the file may hold less, which Read deals with
				// when it copies.
				size_ = remaining_ = chunkSize;
				dataStart_ = source_->GetPosition();
				open_ = true;
				return true;
			}
			// A chunk that claims to reach past the file moves the position to its end, which ends
			// the walk.
			const std::uint64_t next = std::uint64_t(source_->GetPosition()) + chunkSize;
			source_->SetPosition(static_cast<std::uint32_t>(std::min<std::uint64_t>(next, fileSize)));
		}
		return Fail("Wav file smaller than data chunk");
	}

	// Each round copies up to the end of the current pass, and looping starts another. With size_
	// 1000, remaining_ 300 and a looping count of 800, it copies 300 bytes, rewinds, copies 500
	// and leaves remaining_ at 500.
	std::int32_t WavFile::Read(std::uint32_t count, bool loop, SharedByteArray& buffer)
	{
		count = open_ ? BeginRead(count, loop, remaining_, buffer) : 0;
		if (count == 0)
			return 0;
		std::uint32_t total = 0;
		while (true)
		{
			if (loop && remaining_ == 0)
				Rewind();
			const std::uint32_t wanted = std::min(count, remaining_);
			const std::uint32_t copied = std::min(wanted, source_->GetRemaining());
			if (copied != 0)
				std::memcpy(buffer.get() + total, source_->GetData() + source_->GetPosition(), copied);
			// The archive position and remaining_ have to advance by the same amount, or the end
			// of the pass would no longer match the data.
			source_->SetPosition(source_->GetPosition() + copied);
			total += copied;
			remaining_ -= copied;
			// A sound of no bytes, or one cut short by the end of the file, ends
			// the read even when looping.
			if (copied < wanted || copied == count || copied == 0)
				break;
			count -= copied;
		}
		return static_cast<std::int32_t>(total);
	}

	void WavFile::Rewind()
	{
		if (!source_)
			return;
		remaining_ = size_;
		source_->SetPosition(std::min(dataStart_, source_->GetSize()));
	}

	void WavFile::Close()
	{
		// There is no early return for a closed file: Fail gets here before open_ is set, when the
		// path, archive and format fields may already be filled.
		open_ = false;
		path_.clear();
		source_.reset();
		size_ = remaining_ = dataStart_ = 0;
		sampleRate_ = blockAlign_ = channels_ = bytesPerSample_ = format_ = 0;
	}
}
