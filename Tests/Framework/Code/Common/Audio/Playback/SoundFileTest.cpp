/*
 * Builds WAV and Ogg files in a temporary bundle, opens them through the readers, and checks the
 * chosen reader, the format, the decoded data and the logged errors. Good files come from
 * SoundSynth. Broken ones are made by changing single header fields of a good WAV or by joining
 * two Ogg streams. Tests write their files with Put or WriteTone, then call Mount, and only then
 * open anything.
 */
#include "Common/Audio/Playback/OggFile.h"
#include "Common/Audio/Playback/SoundFile.h"
#include "Common/Audio/Playback/WavFile.h"

#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/SoundFixtures.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Bytes = std::vector<unsigned char>;

		// Writes the value low byte first, as WAV headers store it: 100 at offset 40 becomes 64 00
		// 00 00 in hex. The vector must already hold at least at + 4 bytes.
		void Put32(Bytes& bytes, std::size_t at, std::uint32_t value)
		{
			for (int i = 0; i < 4; ++i)
				bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
		}

		// A mono 16-bit WAV of that many PCM bytes (a short tone).
		Bytes MakeWav(std::size_t pcmBytes)
		{
			// Two bytes make one sample, so 1000 bytes ask for 500 samples. The seconds are a
			// floating-point value that may round to another sample count, so the bytes are then
			// cut or padded to the 44-byte header plus pcmBytes, and the data size at offset 40 is
			// rewritten to match.
			SoundSynth::Sound sound;
			sound.seconds = double(pcmBytes / 2) / sound.sampleRate;
			Bytes bytes = SoundSynth::EncodeWav(sound, SoundSynth::Synthesize(sound));
			bytes.resize(44 + pcmBytes);
			Put32(bytes, 40, static_cast<std::uint32_t>(pcmBytes));
			return bytes;
		}

		class SoundFileTest : public ::testing::Test
		{
		protected:
			// Puts the files in a fresh bundle and mounts it.
			void Mount() { FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save"); }
			void Put(const std::string& path, const Bytes& bytes) { test::WriteBytes(root_, "Bundle/" + path, bytes); }

			test::TempFolder root_;
			test::LogCapture log_;
		};

		TEST_F(SoundFileTest, CreatePicksTheReaderByExtension)
		{
			// "music" exists in both formats and resolves to the .wav, while "only" falls back to
			// .ogg. The extension test is case-sensitive, so Sound.WAV is refused even though the
			// file is there.
			test::WriteTone(root_, "Bundle/Audio/music.ogg", 0.05);
			test::WriteTone(root_, "Bundle/Audio/only.ogg", 0.05);
			test::WriteTone(root_, "Bundle/Audio/music.wav", 0.05);
			test::WriteTone(root_, "Bundle/Audio/Sound.WAV", 0.05);
			Mount();
			const auto music = SoundFile::Create("Audio/music");
			ASSERT_NE(music, nullptr);
			EXPECT_EQ(music->GetPath(), "Audio/music.wav");
			ASSERT_NE(SoundFile::Create("Audio/only"), nullptr);
			EXPECT_EQ(SoundFile::Create("Audio/only")->GetPath(), "Audio/only.ogg");
			EXPECT_EQ(SoundFile::Create("Audio/Sound.WAV"), nullptr);
			EXPECT_TRUE(log_.Contains("ERROR: Missing or unknown sound file extension 'WAV' in filename Audio/Sound.WAV"));
		}

		TEST_F(SoundFileTest, ANameWithoutAFileIsReportedMissing)
		{
			test::WriteTone(root_, "Bundle/Audio/menu_move.ogg", 0.05);
			Mount();
			EXPECT_EQ(SoundFile::Create("Audio/menu_select"), nullptr);
			// Comparing the whole problem list also shows that the two failed lookups give one
			// error and not one per extension.
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{
				"ERROR: Missing sound file Audio/menu_select: no such file (looked for .wav and .ogg)\n"});
		}

		TEST_F(SoundFileTest, BrokenWavFilesAreRefusedWithTheirReason)
		{
			// Header offsets used below: 12 holds the format chunk's id, 16 its size, 32 the block
			// align, 36 the data chunk's id and 40 its size.
			const Bytes whole = MakeWav(100);
			Bytes listFirst = whole;
			std::memcpy(listFirst.data() + 12, "LIST", 4);
			Bytes zeroAlign = MakeWav(100);
			zeroAlign[32] = 0;
			Bytes wrongAlign = MakeWav(100);
			// A mono 16-bit frame takes 2 bytes, so an align of 4 contradicts the rest of the
			// header.
			wrongAlign[32] = 4;
			Bytes hugeFormat = MakeWav(100);
			// Added to the 16 bytes of a plain format chunk, this size wraps to 0 in 32 bits. A
			// reader that summed carelessly would seek backwards and not report the end of the
			// file.
			Put32(hugeFormat, 16, 0xFFFFFFF0u);
			Bytes hugeSkip = MakeWav(100);
			// Renaming the data chunk makes the reader skip it. Its body starts at 44, and 44 +
			// 0xFFFFFFF8 wraps to 36 in 32 bits, the start of the same chunk, so wrapped
			// arithmetic would loop forever.
			std::memcpy(hugeSkip.data() + 36, "junk", 4);
			Put32(hugeSkip, 40, 0xFFFFFFF8u);
			Bytes gib = MakeWav(100);
			// Exactly 1 GiB is already too big; one byte less is accepted in the test that
			// follows.
			Put32(gib, 40, 0x40000000u);
			struct Case
			{
				const char* name;
				Bytes bytes;
				const char* message;
			};
			const Case cases[] = {
				{"short.wav", Bytes(whole.begin(), whole.begin() + 36), "Wav file smaller than header"},
				{"list.wav", listFirst, "Wav format chunk missing"},
				{"zero_align.wav", zeroAlign, "Wav block align invalid"},
				{"wrong_align.wav", wrongAlign, "Wav block align invalid"},
				{"huge_format.wav", hugeFormat, "Could not seek extra data, unexpected eof?"},
				{"huge_skip.wav", hugeSkip, "Wav file smaller than data chunk"},
				{"gib.wav", gib, "Wav bigger than 1 GiB"},
			};
			for (const Case& c : cases)
				Put(c.name, c.bytes);
			Mount();
			for (const Case& c : cases)
			{
				// A new reader for each case, so a failed open cannot affect the next one.
				WavFile file;
				EXPECT_FALSE(file.Open(c.name)) << c.name;
				EXPECT_FALSE(file.IsOpen());
				EXPECT_TRUE(log_.Contains(std::string("ERROR: ") + c.message + ", file: " + c.name)) << c.name;
			}
		}

		TEST_F(SoundFileTest, WavReadsLoopAndEndAndTakeAClaimBeyondTheFile)
		{
			Put("sound.wav", MakeWav(1000));
			Bytes claim = MakeWav(100);
			// The header claims one byte less than 1 GiB, but only 100 bytes of data follow.
			Put32(claim, 40, 0x3FFFFFFFu);
			Put("claim.wav", claim);
			Mount();

			WavFile file;
			ASSERT_TRUE(file.Open("sound.wav"));
			EXPECT_EQ(file.GetFormat(), SoundFile::FormatMono16);
			SharedByteArray buffer;
			// A looping read fills the whole request: 2500 bytes from a 1000-byte sound are two
			// full passes and half of a third, compared piece by piece below.
			EXPECT_EQ(file.Read(2500, true, buffer), 2500);
			// The looping read stopped 500 bytes into the sound, so a rewind is needed to get all
			// of it.
			file.Rewind();
			SharedByteArray whole;
			// Without looping the read is cut at the end and returns what it got; the next read
			// returns 0.
			EXPECT_EQ(file.Read(5000, false, whole), 1000);
			EXPECT_EQ(std::memcmp(buffer.get(), whole.get(), 1000), 0);
			EXPECT_EQ(std::memcmp(buffer.get() + 1000, whole.get(), 1000), 0);
			EXPECT_EQ(std::memcmp(buffer.get() + 2000, whole.get(), 500), 0);
			EXPECT_EQ(file.Read(100, false, whole), 0);

			WavFile large;
			ASSERT_TRUE(large.Open("claim.wav"));
			// The size comes from the header claim, while Read returns just the bytes that are
			// present. A caller cannot rely on GetSize bytes arriving.
			EXPECT_EQ(large.GetSize(), 0x3FFFFFFFu);
			SharedByteArray chunk;
			EXPECT_EQ(large.Read(4096, false, chunk), 100);
		}

		TEST_F(SoundFileTest, MonoOggDecodesToItsTone)
		{
			test::WriteTone(root_, "Bundle/tone.ogg", 0.2, 441.0);
			Mount();
			OggFile file;
			ASSERT_TRUE(file.Open("tone.ogg"));
			EXPECT_EQ(file.GetFormat(), 0x1101);
			EXPECT_EQ(file.GetBlockAlign(), 2);
			EXPECT_EQ(file.GetBytesPerSample(), 2);
			EXPECT_EQ(file.GetSampleRate(), 22050);
			SharedByteArray pcm;
			const std::int32_t got = file.Read(file.GetSize(), false, pcm);
			ASSERT_EQ(static_cast<std::uint32_t>(got), file.GetSize());
			// Zero crossings upward: one per period of the 441 Hz tone.
			const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.get());
			// Vorbis is lossy, so samples cannot be compared exactly. Counting periods works
			// instead: 441 * 0.2 is about 88, with 3 allowed for the edges.
			int crossings = 0;
			for (std::int32_t i = 1; i < got / 2; ++i)
				crossings += samples[i - 1] < 0 && samples[i] >= 0;
			EXPECT_NEAR(crossings, 441 * 0.2, 3);
			EXPECT_EQ(file.Read(100, false, pcm), 0);
		}

		TEST_F(SoundFileTest, ChainedOggIsRefused)
		{
			SoundSynth::Sound sound;
			const auto samples = SoundSynth::Synthesize(sound);
			// The same sound is encoded twice with a different last argument and joined, giving
			// one file with two logical streams in a row.
			Bytes chained = SoundSynth::EncodeOgg(sound, samples, 1);
			const Bytes second = SoundSynth::EncodeOgg(sound, samples, 2);
			chained.insert(chained.end(), second.begin(), second.end());
			Put("two.ogg", chained);
			Put("junk.ogg", Bytes(200, 7));
			Mount();
			// One reader serves both files, so the second Open also checks that it works after a
			// refused one.
			OggFile file;
			EXPECT_FALSE(file.Open("two.ogg"));
			EXPECT_TRUE(log_.Contains("ERROR: Ogg is using multiple logical bitstreams, which we don't support. two.ogg"));
			EXPECT_FALSE(file.Open("junk.ogg"));
			EXPECT_TRUE(log_.Contains("ERROR: Could not open ogg file junk.ogg, error "));
		}
	}
}
