/*
 * Decodes an Ogg Vorbis file to 16-bit PCM through libvorbisfile, working from a copy of the whole
 * file in memory. Open loads the bytes into source_, hands the decoder callbacks that read and
 * seek in that archive, and accepts the stream only after its layout and length pass the checks.
 * Read then pulls PCM from the decoder while remaining_ counts down the bytes left in the current
 * pass, and Rewind resets both together. The decoder holds a plain pointer to source_, so it has
 * to be cleared before the archive is released.
 */
#include "Common/Audio/Playback/OggFile.h"

#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vek
{
	struct OggFile::Decoder
	{
		OggVorbis_File file{};
		// True only between a successful ov_open_callbacks and Clear, so ov_clear runs once for
		// each opened stream.
		bool made = false;

		void Clear()
		{
			if (made)
				ov_clear(&file);
			made = false;
		}
	};

	namespace
	{
		// The decoder reads the memory copy through these; the reader owns it.
		std::size_t ReadFromMemory(void* destination, std::size_t itemSize, std::size_t itemCount, void* source)
		{
			// The item size divides the remaining bytes below, so zero has to leave first.
			if (itemSize == 0)
				return 0;
			InputArchive& archive = *static_cast<InputArchive*>(source);
			// Only whole items are handed out: with 10 bytes left and items of 4, two are copied
			// and 2 bytes stay unread.
			const std::size_t items = std::min<std::size_t>(itemCount, archive.GetRemaining() / itemSize);
			if (items != 0 && !archive.HasFailed())
			{
				std::memcpy(destination, archive.GetData() + archive.GetPosition(), items * itemSize);
				archive.SetPosition(static_cast<std::uint32_t>(archive.GetPosition() + items * itemSize));
			}
			return items;
		}

		// Moves the archive's position for the decoder; -1 reports a refused seek and leaves the
		// position as it was. In a 1000-byte file, SEEK_END with -200 lands on 800. The position
		// just past the last byte is allowed, because the decoder seeks there to learn the
		// stream's length.
		int SeekInMemory(void* source, ogg_int64_t offset, int origin)
		{
			InputArchive& archive = *static_cast<InputArchive*>(source);
			ogg_int64_t base = 0;
			if (origin == SEEK_SET)
				base = 0;
			else if (origin == SEEK_CUR)
				base = archive.GetPosition();
			else if (origin == SEEK_END)
				base = archive.GetSize();
			else
				return -1;
			// Offsets come from the stream: keep the sum from overflowing.
			if (offset > ogg_int64_t(archive.GetSize()) || offset < -ogg_int64_t(archive.GetSize()))
				return -1;
			const ogg_int64_t target = base + offset;
			if (target < 0 || target > ogg_int64_t(archive.GetSize()))
				return -1;
			archive.SetPosition(static_cast<std::uint32_t>(target));
			return 0;
		}

		long TellInMemory(void* source) { return static_cast<long>(static_cast<InputArchive*>(source)->GetPosition()); }

		// The empty third entry is the close callback: ov_clear leaves the archive alone, and
		// OggFile releases it.
		const ov_callbacks MemoryCallbacks = {ReadFromMemory, SeekInMemory, nullptr, TellInMemory};
	}

	OggFile::OggFile() : decoder_(std::make_unique<Decoder>()) {}

	OggFile::~OggFile() { Close(); }

	bool OggFile::Open(const std::string& path)
	{
		Close();
		SharedByteArray bytes;
		const int read = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::Bundle, false);
		if (read <= 0)
		{
			VEK_LOG_ERROR("Could not open ogg file " << path);
			return false;
		}
		source_ = std::make_unique<InputArchive>(bytes, static_cast<std::uint32_t>(read));
		const int result = ov_open_callbacks(source_.get(), &decoder_->file, nullptr, 0, MemoryCallbacks);
		if (result != 0)
		{
			// A failed open has cleaned up after itself.
			source_.reset();
			VEK_LOG_ERROR("Could not open ogg file " << path << ", error " << result);
			return false;
		}
		decoder_->made = true;
		// Undoes a stream that opened but is not accepted. Close can't do this here, since it
		// returns at once while open_ is still false.
		const auto fail = [&] {
			decoder_->Clear();
			source_.reset();
			return false;
		};

		const vorbis_info* info = ov_info(&decoder_->file, -1);
		const int channels = info ? info->channels : 0;
		if (channels != 1 && channels != 2)
		{
			VEK_LOG_ERROR("Unsupported number of channels " << channels << " in " << path);
			return fail();
		}
		if (ov_streams(&decoder_->file) != 1)
		{
			VEK_LOG_ERROR("Ogg is using multiple logical bitstreams, which we don't support. " << path);
			return fail();
		}
		const ogg_int64_t frames = ov_pcm_total(&decoder_->file, -1);
		if (frames == OV_EINVAL)
		{
			VEK_LOG_ERROR("Ogg wasn't seekable (ov_pcm_total gave EINVAL). " << path);
			return fail();
		}
		// The PCM byte count has to fit the 32-bit size_. A stereo frame takes 4 bytes, so
		// 1073741823 frames (4294967292 bytes) pass and one more does not. Refusing empty sounds
		// also means a looping Read has something to return to after each rewind.
		if (frames <= 0 || std::uint64_t(frames) * std::uint64_t(channels) * 2 > 0xFFFFFFFFull)
		{
			VEK_LOG_ERROR("Ogg had unsupported ov_pcm_total " << frames << ". " << path);
			return fail();
		}

		open_ = true;
		path_ = path;
		bytesPerFrame_ = channels * 2;
		size_ = remaining_ = static_cast<std::uint32_t>(frames * bytesPerFrame_);
		sampleRate_ = static_cast<std::int32_t>(std::min<long>(info->rate, std::numeric_limits<std::int32_t>::max()));
		blockAlign_ = bytesPerFrame_;
		channels_ = channels;
		bytesPerSample_ = 2;
		format_ = channels == 1 ? FormatMono16 : FormatStereo16;
		return true;
	}

	// One ov_read call may deliver much less than asked, so the loop goes on until the count is
	// filled or the decoder stops. With size_ 1000, remaining_ 300 and a looping count of 800, it
	// takes 300 bytes, rewinds, takes 500 and leaves remaining_ at 500.
	std::int32_t OggFile::Read(std::uint32_t count, bool loop, SharedByteArray& buffer)
	{
		count = open_ ? BeginRead(count, loop, remaining_, buffer) : 0;
		if (count == 0)
			return 0;
		std::uint32_t total = 0;
		while (count > 0)
		{
			if (loop && remaining_ == 0)
				Rewind();
			const std::uint32_t wanted = std::min(count, remaining_);
			int bitstream = 0;
			// The arguments 0, 2, 1 ask for little-endian, 2-byte, signed samples, which match the
			// format codes set by Open.
			const long got = ov_read(&decoder_->file, reinterpret_cast<char*>(buffer.get() + total),
				static_cast<int>(std::min<std::uint32_t>(wanted, std::numeric_limits<int>::max())), 0, 2, 1, &bitstream);
			// A decoder error or an early end stops the read, and the bytes gathered so far are
			// still returned.
			if (got < 0 || (got == 0 && wanted != 0) || wanted == 0)
				break;
			// The decoder never gives more than asked, nor more than the stream
			// claimed to hold.
			const std::uint32_t taken = std::min<std::uint32_t>(static_cast<std::uint32_t>(got), wanted);
			total += taken;
			remaining_ -= taken;
			count -= taken;
		}
		return static_cast<std::int32_t>(total);
	}

	void OggFile::Rewind()
	{
		if (!open_)
			return;
		ov_pcm_seek(&decoder_->file, 0);
		remaining_ = size_;
	}

	void OggFile::Close()
	{
		if (!open_)
			return;
		open_ = false;
		path_.clear();
		decoder_->Clear();
		source_.reset();
		size_ = remaining_ = 0;
		bytesPerFrame_ = sampleRate_ = blockAlign_ = channels_ = bytesPerSample_ = format_ = 0;
	}
}
