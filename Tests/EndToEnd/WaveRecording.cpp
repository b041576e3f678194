/*
 * Turns the bytes of a 16-bit PCM wave file into one mono float sample per frame, and also counts
 * the frames of a file that may still be growing. Both paths walk the chunks to find the format
 * and where the samples begin, then work out how many whole frames lie there. Parsing needs all
 * the bytes, while counting needs only the head of the file and its size on disk. Failures travel
 * as text in an error field, never as an exception thrown here, and a layout with an error yields
 * no frames.
 */
#include "WaveRecording.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vek::test
{
	namespace
	{
		namespace fs = std::filesystem;

		// Little-endian whatever the host's byte order: 22 56 00 00 in hex reads as 0x5622, 22050.
		// The caller must have checked that four bytes are there.
		std::uint32_t Read32(const std::vector<unsigned char>& bytes, std::size_t at)
		{
			return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
				std::uint32_t(bytes[at + 3]) << 24;
		}

		std::uint16_t Read16(const std::vector<unsigned char>& bytes, std::size_t at)
		{
			return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
		}

		// The length check comes first, so a tag running past the end is a mismatch and not a read
		// out of bounds.
		bool Tagged(const std::vector<unsigned char>& bytes, std::size_t at, const char* tag)
		{
			return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, tag, 4) == 0;
		}

		WaveRecording Broken(std::string why)
		{
			WaveRecording wave;
			wave.error = std::move(why);
			return wave;
		}
	}

	namespace
	{
		// Where a wave file's samples begin and how they are laid out.
		struct WaveLayout
		{
			int rate = 0;
			int channels = 0;
			std::size_t blockAlign = 0;
			std::size_t dataAt = 0;
			// The data chunk's size as written: 0 or more than there is while
			// the writer has not closed the file yet.
			std::uint32_t dataSize = 0;
			std::string error;
		};

		// The file's size is passed apart from the bytes because RecordedFrames hands over only
		// the head of a longer file. The walk stops at the data chunk's header, so the samples
		// themselves need not be in the bytes.
		WaveLayout ReadLayout(const std::vector<unsigned char>& bytes, std::uintmax_t fileSize)
		{
			WaveLayout layout;
			if (fileSize == 0)
				layout.error = "the wave file is empty";
			else if (bytes.size() < 12 || !Tagged(bytes, 0, "RIFF") || !Tagged(bytes, 8, "WAVE"))
				layout.error = "not a RIFF/WAVE file (" + std::to_string(fileSize) + " bytes)";
			std::size_t at = 12;
			while (layout.error.empty() && at + 8 <= bytes.size())
			{
				const std::uint32_t size = Read32(bytes, at + 4);
				const std::size_t body = at + 8;
				if (Tagged(bytes, at, "fmt "))
				{
					if (size < 16 || body + 16 > bytes.size())
						layout.error = "the wave file's format chunk is cut short";
					else
					{
						std::uint16_t format = Read16(bytes, body);
						// The extensible format names the samples' kind in its sub-format.
						if (format == 0xFFFE && size >= 40 && body + 26 <= bytes.size())
							format = Read16(bytes, body + 24);
						layout.channels = Read16(bytes, body + 2);
						layout.rate = static_cast<int>(Read32(bytes, body + 4));
						layout.blockAlign = Read16(bytes, body + 12);
						const std::uint16_t bits = Read16(bytes, body + 14);
						if (format != 1 || bits != 16)
							layout.error = "not 16-bit PCM: format " + std::to_string(format) + ", " +
								std::to_string(bits) + " bits a sample";
						else if (layout.channels == 0 || layout.rate <= 0 ||
							layout.blockAlign != 2 * std::size_t(layout.channels))
							layout.error = "the wave file's format chunk is inconsistent";
					}
				}
				else if (Tagged(bytes, at, "data"))
				{
					// A block align of 0 doubles as the sign that no format chunk was seen, since
					// one that passed the checks above has at least 2.
					if (layout.blockAlign == 0)
						layout.error = "the wave file's data comes before its format";
					layout.dataAt = body;
					layout.dataSize = size;
					return layout;
				}
				// Chunks are padded to an even length.
				at = body + size + (size & 1);
			}
			if (layout.error.empty())
				layout.error =
					layout.blockAlign == 0 ? "the wave file has no format chunk" : "the wave file has no data chunk";
			return layout;
		}

		// The whole frames of the data chunk in a file of that size.
		std::size_t DataFrames(const WaveLayout& layout, std::uintmax_t fileSize)
		{
			// An error may come with a block align of 0, so this test also guards the division
			// below; the size test keeps the unsigned subtraction from wrapping.
			if (!layout.error.empty() || fileSize < layout.dataAt)
				return 0;
			const std::uintmax_t left = fileSize - layout.dataAt;
			// With samples from byte 44, a file of 55 bytes and a size of 0xFFFFFFFF, the 11 bytes
			// left count; at 4 bytes a frame that makes 2 frames, and the 3 odd bytes are dropped.
			const std::uintmax_t length = layout.dataSize == 0 || layout.dataSize > left ? left : layout.dataSize;
			return static_cast<std::size_t>(length / layout.blockAlign);
		}
	}

	WaveRecording ParseWave(const std::vector<unsigned char>& bytes)
	{
		const WaveLayout layout = ReadLayout(bytes, bytes.size());
		if (!layout.error.empty())
			return Broken(layout.error);
		WaveRecording wave;
		wave.rate = layout.rate;
		wave.channels = layout.channels;
		// Counting against the bytes in hand, not the size the header claims, keeps the reads
		// below inside the vector.
		wave.samples.resize(DataFrames(layout, bytes.size()));
		for (std::size_t i = 0; i < wave.samples.size(); ++i)
		{
			int sum = 0;
			for (int c = 0; c < wave.channels; ++c)
				sum += static_cast<std::int16_t>(
					Read16(bytes, layout.dataAt + i * layout.blockAlign + 2 * std::size_t(c)));
			// Dividing by the channel count as well gives the mean: a stereo frame of 16384 and 0
			// becomes 0.25.
			wave.samples[i] = float(sum) / (32768.0f * float(wave.channels));
		}
		return wave;
	}

	std::int64_t RecordedFrames(const fs::path& file)
	{
		std::error_code error;
		const std::uintmax_t size = fs::file_size(file, error);
		std::ifstream in(file, std::ios::binary);
		// Tested before the size is used, as a failed file_size returns the largest value there
		// is.
		if (error || !in)
			return 0;
		// The header lies in the first few hundred bytes.
		std::vector<unsigned char> head(std::min<std::uintmax_t>(size, 4096));
		in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
		// Cut to what was really read, so that zeros left in the buffer are not parsed as chunks.
		// A data chunk that starts beyond this head gives 0 frames.
		head.resize(static_cast<std::size_t>(in.gcount()));
		return static_cast<std::int64_t>(DataFrames(ReadLayout(head, size), size));
	}

	WaveRecording ReadWave(const fs::path& file)
	{
		std::ifstream in(file, std::ios::binary);
		if (!in)
			return Broken("cannot read " + file.string());
		const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
		WaveRecording wave = ParseWave(bytes);
		if (!wave.error.empty())
			wave.error = file.string() + ": " + wave.error;
		return wave;
	}
}
