/*
 * Turns one text line describing a sound into the bytes of an audio file. ParseLine fills a Sound
 * and checks it, Encode picks the format from the file name, Synthesize makes interleaved 16-bit
 * samples, and EncodeWav or EncodeOgg wraps them; WriteFile then stores the bytes. The steps share
 * no state: each takes its whole input as arguments. The channel count and bit depth are checked
 * in ParseLine alone, so a Sound filled in by hand must already hold valid ones.
 */
#include "SoundSynth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vek::SoundSynth
{
	namespace
	{
		constexpr double Pi = 3.14159265358979323846;

		// Least significant byte first, as RIFF wants, whatever the byte order of the machine:
		// 0x01020304 goes out as 04 03 02 01.
		void Put32(std::vector<unsigned char>& out, std::uint32_t value)
		{
			for (int i = 0; i < 4; ++i)
				out.push_back(static_cast<unsigned char>(value >> (8 * i)));
		}

		void Put16(std::vector<unsigned char>& out, std::uint16_t value)
		{
			out.push_back(static_cast<unsigned char>(value));
			out.push_back(static_cast<unsigned char>(value >> 8));
		}

		// Byte by byte: GCC 12 at -O3 takes a range insert into a vector
		// still empty for an overflowing copy.
		void PutTag(std::vector<unsigned char>& out, const char* tag)
		{
			for (int i = 0; i < 4; ++i)
				out.push_back(static_cast<unsigned char>(tag[i]));
		}

		// The page only points into memory the Ogg stream owns, so both parts are copied here,
		// before the next call on the stream can reuse it.
		void AppendPage(std::vector<unsigned char>& out, const ogg_page& page)
		{
			out.insert(out.end(), page.header, page.header + page.header_len);
			out.insert(out.end(), page.body, page.body + page.body_len);
		}
	}

	namespace
	{
		// The notes one after the other over the whole length, each shaped by
		// a 10 ms rise and fall, over the drone.
		std::vector<double> MelodySignal(const Sound& sound, std::size_t frames)
		{
			std::vector<double> signal(frames, 0.0);
			// At least 1, so that a sound without notes still divides below; it then plays a
			// single note at the base frequency.
			const std::size_t count = std::max<std::size_t>(sound.notes.size(), 1);
			// The division drops a remainder, which the last note takes: 22050 frames over 4 notes
			// give 5512 each and 5514 for the last. At least 1 frame, since the loop divides by it
			// even when there are more notes than frames.
			const std::size_t perNote = std::max<std::size_t>(frames / count, 1);
			// The rise and fall in frames, 220.5 at 22050 Hz.
			const double edge = std::max(1.0, 0.01 * sound.sampleRate);
			// Whole drone periods over the length, so that it joins its start too.
			const double seconds = double(frames) / sound.sampleRate;
			// At 2 seconds, 110.3 Hz would make 220.6 periods; rounding to 221 gives 110.5 Hz. A
			// drone of less than half a period over the length rounds to 0 and is left out.
			const double drone = seconds > 0.0 ? std::round(sound.endFrequency * seconds) / seconds : 0.0;
			double phase = 0.0;
			double dronePhase = 0.0;
			for (std::size_t i = 0; i < frames; ++i)
			{
				// The frames of the remainder would index one past the last note; the minimum
				// keeps them in it.
				const std::size_t note = std::min(i / perNote, count - 1);
				const int semitones = sound.notes.empty() ? 0 : sound.notes[note];
				const double frequency = sound.frequency * std::pow(2.0, semitones / 12.0);
				const double into = double(i - note * perNote);
				const double left = double((note + 1 == count ? frames : (note + 1) * perNote) - i);
				// Zero at a note's first frame and 1/edge at its last. A note shorter than two
				// edges never reaches 1, because the smaller of rise and fall wins.
				const double envelope = std::min({1.0, into / edge, left / edge});
				// The shares 0.8 and 0.2 add up to 1, so notes and drone together stay within -1
				// to 1.
				double value = 0.8 * envelope * std::sin(phase);
				if (drone > 0.0)
					value += 0.2 * std::sin(dronePhase);
				// The phase is summed step by step, not computed from i, so that a change of note
				// bends the wave without a jump.
				phase += 2.0 * Pi * frequency / sound.sampleRate;
				dronePhase += 2.0 * Pi * drone / sound.sampleRate;
				signal[i] = value;
			}
			return signal;
		}
	}

	std::vector<std::int16_t> Synthesize(const Sound& sound)
	{
		const std::size_t lead = static_cast<std::size_t>(std::max(0.0, sound.leadIn) * sound.sampleRate);
		const std::size_t frames = static_cast<std::size_t>(std::max(0.0, sound.seconds) * sound.sampleRate);
		// Zero-filled, which is already the lead-in's silence; the loop writes only from frame
		// lead onwards.
		std::vector<std::int16_t> samples((lead + frames) * static_cast<std::size_t>(sound.channels), 0);
		// A fixed start value, so that the same description gives the same noise on every run.
		std::uint32_t noise = 22222;
		double phase = 0.0;
		const std::vector<double> melody = sound.kind == Kind::Melody ? MelodySignal(sound, frames) : std::vector<double>();
		for (std::size_t i = 0; i < frames; ++i)
		{
			// Runs from 0 to exactly 1 at the last frame, so a sweep arrives at its end frequency;
			// a single frame would divide by zero and takes 0 instead.
			const double t = frames > 1 ? double(i) / double(frames - 1) : 0.0;
			double value = 0.0;
			if (sound.kind == Kind::Melody)
				value = melody[i];
			else if (sound.kind == Kind::Noise)
			{
				// A linear congruential generator that relies on unsigned wrap-around modulo 2^32.
				noise = noise * 1664525u + 1013904223u;
				// The low bits of such a generator repeat after short periods, so the lowest eight
				// are dropped; the other 24 map to -1 up to just under 1.
				value = double(noise >> 8) / double(1u << 24) * 2.0 - 1.0;
				if (sound.frequency > 0.0)
				{
					value = 0.5 * value + 0.5 * std::sin(phase);
					phase += 2.0 * Pi * sound.frequency / sound.sampleRate;
				}
			}
			else
			{
				// Linear in time: from 200 to 400 Hz the frequency is 300 Hz halfway.
				const double frequency =
					sound.kind == Kind::Sweep ? sound.frequency + (sound.endFrequency - sound.frequency) * t : sound.frequency;
				value = std::sin(phase);
				phase += 2.0 * Pi * frequency / sound.sampleRate;
			}
			// Clamped before the scaling, so an amplitude above 1 flattens the peaks instead of
			// overflowing the 16-bit cast.
			const double scaled = std::clamp(value * sound.amplitude, -1.0, 1.0) * 32767.0;
			for (int c = 0; c < sound.channels; ++c)
				samples[(lead + i) * static_cast<std::size_t>(sound.channels) + static_cast<std::size_t>(c)] =
					static_cast<std::int16_t>(std::lround(scaled));
		}
		return samples;
	}

	std::vector<unsigned char> EncodeWav(const Sound& sound, const std::vector<std::int16_t>& samples)
	{
		const std::uint32_t bytesPerSample = sound.bits == 8 ? 1 : 2;
		const std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size()) * bytesPerSample;
		const std::uint32_t blockAlign = bytesPerSample * static_cast<std::uint32_t>(sound.channels);
		std::vector<unsigned char> out;
		PutTag(out, "RIFF");
		// The RIFF size leaves out its own first eight bytes: 4 for "WAVE", 24 for the "fmt "
		// chunk and 8 for the data chunk's header make 36.
		Put32(out, 36 + dataSize);
		PutTag(out, "WAVE");
		PutTag(out, "fmt ");
		Put32(out, 16);
		// Format 1 is uncompressed PCM.
		Put16(out, 1);
		Put16(out, static_cast<std::uint16_t>(sound.channels));
		Put32(out, static_cast<std::uint32_t>(sound.sampleRate));
		// Bytes per second: 16-bit stereo at 22050 Hz has blocks of 4 bytes, which makes 88200.
		Put32(out, static_cast<std::uint32_t>(sound.sampleRate) * blockAlign);
		Put16(out, static_cast<std::uint16_t>(blockAlign));
		Put16(out, static_cast<std::uint16_t>(sound.bits));
		PutTag(out, "data");
		Put32(out, dataSize);
		for (const std::int16_t sample : samples)
		{
			// 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0, 0 becomes 128
			// and 32767 becomes 255.
			if (bytesPerSample == 1)
				out.push_back(static_cast<unsigned char>((sample >> 8) + 128));
			else
				Put16(out, static_cast<std::uint16_t>(sample));
		}
		return out;
	}

	std::vector<unsigned char> EncodeOgg(const Sound& sound, const std::vector<std::int16_t>& samples, int serial)
	{
		std::vector<unsigned char> out;
		vorbis_info info;
		vorbis_info_init(&info);
		// Variable bitrate at quality 0.4. When the encoder rejects the channels or the rate, the
		// empty result is the only sign of it, and Encode passes it on.
		if (vorbis_encode_init_vbr(&info, sound.channels, sound.sampleRate, 0.4f) != 0)
		{
			vorbis_info_clear(&info);
			return out;
		}
		vorbis_comment comment;
		vorbis_comment_init(&comment);
		vorbis_dsp_state dsp;
		// Each state is built on the one before, the block on the dsp state and that on the info,
		// so this order matters.
		vorbis_analysis_init(&dsp, &info);
		vorbis_block block;
		vorbis_block_init(&dsp, &block);
		ogg_stream_state stream;
		ogg_stream_init(&stream, serial);

		ogg_packet header, headerComment, headerCode;
		// A Vorbis decoder needs these three packets, in this order, before any audio.
		vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
		ogg_stream_packetin(&stream, &header);
		ogg_stream_packetin(&stream, &headerComment);
		ogg_stream_packetin(&stream, &headerCode);
		ogg_page page;
		// Flushing forces the headers out even though they do not fill a page, so the audio starts
		// on a fresh page as the Vorbis mapping requires.
		while (ogg_stream_flush(&stream, &page) != 0)
			AppendPage(out, page);

		const std::size_t channels = static_cast<std::size_t>(sound.channels);
		const std::size_t frames = samples.size() / channels;
		constexpr std::size_t Chunk = 1024;
		std::size_t at = 0;
		bool ended = false;
		while (!ended)
		{
			// 2205 frames go in as 1024, 1024 and 157, then a count of 0 ends the stream. The
			// offset never passes frames, so the unsigned subtraction cannot wrap.
			const std::size_t count = std::min(Chunk, frames - at);
			if (count == 0)
			{
				// The end of the stream: the encoder flushes its last blocks.
				vorbis_analysis_wrote(&dsp, 0);
				ended = true;
			}
			else
			{
				// The encoder wants one float array per channel, so the interleaved samples are
				// taken apart here.
				float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
				for (std::size_t i = 0; i < count; ++i)
					for (std::size_t c = 0; c < channels; ++c)
						buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
				vorbis_analysis_wrote(&dsp, static_cast<int>(count));
				at += count;
			}
			// One chunk may complete no block or several, so the blocks are drained until the
			// encoder asks for more input.
			while (vorbis_analysis_blockout(&dsp, &block) == 1)
			{
				vorbis_analysis(&block, nullptr);
				vorbis_bitrate_addblock(&block);
				ogg_packet packet;
				while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
				{
					ogg_stream_packetin(&stream, &packet);
					// Gives pages only once enough data has gathered; what is left at the end is
					// flushed after the loop.
					while (ogg_stream_pageout(&stream, &page) != 0)
						AppendPage(out, page);
				}
			}
		}
		while (ogg_stream_flush(&stream, &page) != 0)
			AppendPage(out, page);

		// Torn down in reverse, the info last because the dsp state still refers to it.
		ogg_stream_clear(&stream);
		vorbis_block_clear(&block);
		vorbis_dsp_clear(&dsp);
		vorbis_comment_clear(&comment);
		vorbis_info_clear(&info);
		return out;
	}

	// The comparison is case-sensitive, so ".WAV" gives an empty result. Nothing is synthesized
	// before the format is known.
	std::vector<unsigned char> Encode(const Sound& sound, const std::string& fileName)
	{
		const std::string extension = std::filesystem::path(fileName).extension().string();
		if (extension == ".wav")
			return EncodeWav(sound, Synthesize(sound));
		if (extension == ".ogg")
			return EncodeOgg(sound, Synthesize(sound));
		return {};
	}

	bool ParseLine(const std::string& line, std::string& fileName, Sound& sound, std::string& error)
	{
		error.clear();
		// Without a '#' the find gives npos and the whole line is taken.
		std::istringstream in(line.substr(0, line.find('#')));
		std::string kind;
		if (!(in >> fileName))
			return false;
		// Reset, so that a Sound reused from line to line does not gather the notes of earlier
		// ones.
		sound = Sound();
		if (!(in >> kind >> sound.frequency >> sound.endFrequency >> sound.seconds >> sound.channels >> sound.bits))
		{
			error = "expected: <file> <kind> <frequency> <end frequency> <seconds> <channels> <bits> [<amplitude>]";
			return false;
		}
		in >> sound.amplitude;
		// A line that ends before the amplitude keeps the default 0.5 and leaves the notes empty.
		// The notes are one word, so the list must have no blanks in it.
		std::string notes;
		in >> notes;
		if (kind == "tone")
			sound.kind = Kind::Tone;
		else if (kind == "sweep")
			sound.kind = Kind::Sweep;
		else if (kind == "noise")
			sound.kind = Kind::Noise;
		else if (kind == "melody")
		{
			sound.kind = Kind::Melody;
			std::istringstream list(notes);
			std::string note;
			// A trailing comma adds no note ("0,4," is two), while a doubled one gives an empty
			// note and is refused below.
			while (std::getline(list, note, ','))
			{
				char* end = nullptr;
				const long value = std::strtol(note.c_str(), &end, 10);
				// The empty test is needed because strtol on "" also stops at the terminator; the
				// test of end catches "4x".
				if (note.empty() || *end != '\0' || value < -48 || value > 48)
				{
					error = "a melody's notes are semitones from -48 to 48, separated by commas";
					return false;
				}
				sound.notes.push_back(static_cast<int>(value));
			}
			if (sound.notes.empty())
				error = "a melody needs its notes after the amplitude";
		}
		else
			error = "unknown kind " + kind;
		// The checks go on after a failure and each overwrites the reason, so the last one to fail
		// is reported: an unknown kind with 3 channels complains about the channels.
		if (sound.channels != 1 && sound.channels != 2)
			error = "channels must be 1 or 2";
		if (sound.bits != 8 && sound.bits != 16)
			error = "bits must be 8 or 16";
		const std::string extension = std::filesystem::path(fileName).extension().string();
		if (extension != ".wav" && extension != ".ogg")
			error = "the file must end in .wav or .ogg";
		return error.empty();
	}

	bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
	{
		const std::filesystem::path target(path);
		// A bare file name has no folder to create. A folder that cannot be created throws, while
		// a failed open or write returns false.
		if (target.has_parent_path())
			std::filesystem::create_directories(target.parent_path());
		std::ofstream out(target, std::ios::binary);
		out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
		return static_cast<bool>(out);
	}
}
