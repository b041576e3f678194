/*
 * Measures how strongly given frequencies sound in a recording and finds when a sound of the test
 * bundle was played. A search slides half-overlapping windows over a stretch of frames and
 * compares the wanted frequency with its rivals in each. FindSound looks the name up in a table
 * read from the bundle's source lists, then searches for a plain sound against its neighbouring
 * pitches and for music by its drone against the other pieces' drones. The wave parsing that
 * supplies the recordings stands here too, and its error text is passed on by the searches.
 */
#include "WaveTones.h"

#include "SoundSynth.h"
#include "VekPaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vek::test
{
	namespace
	{
		namespace fs = std::filesystem;
		constexpr double Pi = 3.14159265358979323846;

		std::uint32_t Read32(const std::vector<unsigned char>& bytes, std::size_t at)
		{
			return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
				std::uint32_t(bytes[at + 3]) << 24;
		}

		std::uint16_t Read16(const std::vector<unsigned char>& bytes, std::size_t at)
		{
			return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
		}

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

		// The windows of that many frames from begin on, each half over the
		// one before, as long as they fit before end.
		template<class Look>
		void EachWindow(std::int64_t begin, std::int64_t end, std::int64_t frames, Look look)
		{
			// Half a window, but at least one frame, or a window of one frame would never advance.
			// With 2205 frames the hop is 1102, so a stretch from 0 to 4410 is looked at from 0,
			// 1102 and 2204.
			const std::int64_t hop = std::max<std::int64_t>(frames / 2, 1);
			for (std::int64_t at = begin; at + frames <= end; at += hop)
				look(at);
		}

		std::string Seconds(double seconds)
		{
			char text[32];
			std::snprintf(text, sizeof text, "%.2f s", seconds);
			return text;
		}

		// The stretch clamped to the recording, or why no window fits in it.
		std::string Clamp(const WaveRecording& wave, std::int64_t& begin, std::int64_t& end, double window,
			std::int64_t& frames)
		{
			// Changes begin, end and frames in place; an empty result means that at least one
			// window fits. A window of 0.1 s at 22050 Hz becomes 2205 frames.
			if (!wave.error.empty())
				return wave.error;
			frames = static_cast<std::int64_t>(std::lround(window * wave.rate));
			begin = std::max<std::int64_t>(begin, 0);
			end = std::min(end, wave.Frames());
			// The larger of begin and end is reported, so a stretch starting after the recording's
			// end does not read backwards in the message.
			if (frames <= 0 || end - begin < frames)
				return "the recording from " + Seconds(wave.Seconds(begin)) + " to " +
					Seconds(wave.Seconds(std::max(begin, end))) + " is shorter than a window of " + Seconds(window);
			return {};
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

		// Walks the chunks from byte 12, skipping unknown ones, until the data chunk or an error.
		// The bytes may be just the head of the file; fileSize serves the messages here and the
		// frame count in DataFrames.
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
					// Both tests are needed: the size the chunk claims and the bytes really
					// present, since a head or an unfinished file may end inside it.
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
			if (!layout.error.empty() || fileSize < layout.dataAt)
				return 0;
			// An unset or too large size falls back to everything after the header, which is how a
			// file still being written gets counted.
			const std::uintmax_t left = fileSize - layout.dataAt;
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
		wave.samples.resize(DataFrames(layout, bytes.size()));
		for (std::size_t i = 0; i < wave.samples.size(); ++i)
		{
			int sum = 0;
			for (int c = 0; c < wave.channels; ++c)
				sum += static_cast<std::int16_t>(
					Read16(bytes, layout.dataAt + i * layout.blockAlign + 2 * std::size_t(c)));
			wave.samples[i] = float(sum) / (32768.0f * float(wave.channels));
		}
		return wave;
	}

	std::int64_t RecordedFrames(const fs::path& file)
	{
		std::error_code error;
		const std::uintmax_t size = fs::file_size(file, error);
		std::ifstream in(file, std::ios::binary);
		if (error || !in)
			return 0;
		// The header lies in the first few hundred bytes.
		std::vector<unsigned char> head(std::min<std::uintmax_t>(size, 4096));
		in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
		// Only the bytes really read may be parsed; the frame count then comes from the size taken
		// above, so frames written since are left for the next call.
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

	// The Goertzel algorithm: a two-term recurrence that gives the strength of one frequency
	// without a full Fourier transform. The result is an amplitude on the samples' scale, so a
	// steady sine of amplitude 0.5 measures about 0.5. A stretch outside the recording counts as
	// silence, 0.
	double ToneStrength(const WaveRecording& wave, std::int64_t begin, std::int64_t count, double frequency)
	{
		if (begin < 0 || count <= 1 || begin + count > wave.Frames() || wave.rate <= 0)
			return 0.0;
		const double coefficient = 2.0 * std::cos(2.0 * Pi * frequency / wave.rate);
		double previous = 0.0;
		double beforePrevious = 0.0;
		double weights = 0.0;
		for (std::int64_t i = 0; i < count; ++i)
		{
			// The Hann window keeps a strong tone nearby from leaking in.
			const double weight = 0.5 - 0.5 * std::cos(2.0 * Pi * double(i) / double(count - 1));
			weights += weight;
			const double next = double(wave.samples[static_cast<std::size_t>(begin + i)]) * weight +
				coefficient * previous - beforePrevious;
			beforePrevious = previous;
			previous = next;
		}
		const double power =
			previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
		// Rounding can push the power slightly below zero, hence the clamp. Dividing by the summed
		// weights undoes the window's damping, and the factor 2 restores the half of a real sine's
		// amplitude that lies at the negative frequency.
		return 2.0 * std::sqrt(std::max(power, 0.0)) / weights;
	}

	namespace
	{
		// The first window of the stretch where the frequency is at least
		// `least` strong and `contrast` times as strong as the loudest of its
		// rivals; else the strongest window.
		ToneSearch Search(const WaveRecording& wave, std::int64_t begin, std::int64_t end, double frequency,
			const std::vector<double>& rivals, double window, double least, double contrast)
		{
			ToneSearch search;
			std::int64_t frames = 0;
			search.error = Clamp(wave, begin, end, window, frames);
			if (!search.error.empty())
				return search;
			EachWindow(begin, end, frames, [&](std::int64_t at) {
				// EachWindow cannot be stopped early, so the windows after the first match are
				// passed over here.
				if (search.found)
					return;
				const double strength = ToneStrength(wave, at, frames, frequency);
				double loudest = 0.0;
				for (const double rival : rivals)
					loudest = std::max(loudest, ToneStrength(wave, at, frames, rival));
				// With a least of 0.05 and a contrast of 3, a strength of 0.3 passes beside a
				// rival of 0.08 (0.24 needed) but not beside one of 0.12 (0.36 needed). Without
				// rivals only the least strength counts.
				search.found = strength >= least && strength >= contrast * loudest;
				// A match replaces the best window so far even when it is weaker, as an earlier,
				// louder window may have failed on contrast.
				if (search.found || strength > search.strength)
				{
					search.strength = strength;
					search.at = at;
				}
			});
			return search;
		}
	}

	ToneSearch FindTone(const WaveRecording& wave, std::int64_t begin, std::int64_t end, double frequency,
		double window, double least, double contrast)
	{
		// The rivals lie 3.5% to either side, 965 and 1035 Hz for 1000 Hz, so noise spread over
		// the whole band does not stand out as a tone. The window must be long enough to part
		// them: a Hann window's main lobe reaches 2 / window Hz each way, so 1000 Hz needs more
		// than about 0.06 s.
		return Search(wave, begin, end, frequency, {frequency * 0.965, frequency * 1.035}, window, least, contrast);
	}

	ToneSearch FindDrone(const WaveRecording& wave, std::int64_t begin, std::int64_t end, double drone,
		const std::vector<double>& others, double window, double least, double contrast)
	{
		return Search(wave, begin, end, drone, others, window, least, contrast);
	}

	// All or nothing: a list that does not open or a line with an error gives an empty table, not
	// a partial one.
	BundleTones ReadBundleTones(const fs::path& sources)
	{
		BundleTones tones;
		for (const char* list : {"sounds.txt", "music.txt"})
		{
			std::ifstream in(sources / list);
			if (!in)
				return {};
			std::string line;
			while (std::getline(in, line))
			{
				std::string file;
				std::string error;
				SoundSynth::Sound sound;
				if (!SoundSynth::ParseLine(line, file, sound, error))
				{
					// ParseLine also returns false without an error, for a line that holds no
					// sound; that one is skipped.
					if (!error.empty())
						return {};
					continue;
				}
				BundleTone tone;
				switch (sound.kind)
				{
				case SoundSynth::Kind::Tone:
				case SoundSynth::Kind::Noise:
					tone.frequency = sound.frequency;
					break;
				case SoundSynth::Kind::Melody:
					// A melody is recognised by its drone, held in endFrequency; its notes are
					// semitones above the base frequency, so note 12 is twice the base.
					tone.frequency = sound.endFrequency;
					tone.music = true;
					for (const int note : sound.notes)
						tone.notes.push_back(sound.frequency * std::pow(2.0, note / 12.0));
					break;
				case SoundSynth::Kind::Sweep:
					break;
				}
				// Entries without a frequency stay out, and FindSound then reports their names as
				// unknown. The key is the file name without folder or extension, so of two files
				// with the same stem the later one read wins.
				if (tone.frequency > 0.0)
					tones[fs::path(file).stem().string()] = tone;
			}
		}
		return tones;
	}

	const BundleTones& TheBundleTones()
	{
		// Read once, on the first call, and kept for the rest of the run, an empty table included.
		static const BundleTones tones = ReadBundleTones(fs::path(VEK_BUNDLE_DIR) / "Sources" / "Audio");
		return tones;
	}

	ToneSearch FindSound(const WaveRecording& wave, std::int64_t begin, std::int64_t end, const std::string& name)
	{
		const BundleTones& tones = TheBundleTones();
		const auto found = tones.find(name);
		if (found == tones.end())
		{
			ToneSearch search;
			search.error = "no sound of the bundle is called " + name;
			return search;
		}
		const BundleTone& tone = found->second;
		if (!tone.music)
			return FindTone(wave, begin, end, tone.frequency);
		std::vector<double> others;
		for (const auto& [other, its] : tones)
		{
			// The piece itself must be left out, or it would be its own rival and fail any
			// contrast above 1. For the same reason two pieces of music need different drones to
			// be told apart.
			if (its.music && other != name)
				others.push_back(its.frequency);
		}
		return FindDrone(wave, begin, end, tone.frequency, others);
	}
}
