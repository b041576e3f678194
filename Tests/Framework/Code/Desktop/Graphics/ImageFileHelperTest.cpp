/*
 * Puts ReadPng and DecodePng to the test: which bytes each kind of PNG turns into, what is logged
 * and left alone on failure, and how much memory a false header can claim. A test encodes a
 * picture in memory, writes it into a temporary bundle, mounts that bundle again and reads the
 * picture by its path. The mutation test skips the folder and hands its bytes straight to
 * DecodePng. Errors are read back from a captured log that grows until a test clears it, so tests
 * that compare the whole list clear it between cases.
 */
#include "Desktop/Graphics/ImageFileHelper.h"

#include "Posix/Engine/FileHandler.h"

#include "Support/AllocationWatch.h"
#include "Support/PngWriter.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::PngColor;
		using test::PngImage;

		// The length comes from the record, not from the buffer: 2 by 1 pixels of 3 channels give
		// 6 bytes. Call it only after a successful read, when both describe the same picture.
		std::vector<std::uint8_t> Bytes(const SharedByteArray& buffer, const ImageInfo& info)
		{
			// Each factor is widened first, so that the product is formed in std::size_t and not
			// in 32 bits.
			const std::size_t count = static_cast<std::size_t>(info.bufferWidth) *
				static_cast<std::size_t>(info.bufferHeight) * static_cast<std::size_t>(info.channels);
			return std::vector<std::uint8_t>(buffer.get(), buffer.get() + count);
		}

		// Samples are given one per element whatever the bit depth: a row of five 1-bit pixels is
		// five elements, and packing them is the encoder's work. For a palette picture they are
		// indices, and the caller adds the palette itself afterwards.
		PngImage Image(std::uint32_t width, std::uint32_t height, PngColor color, int bitDepth,
			std::vector<std::uint16_t> samples)
		{
			PngImage image;
			image.width = width;
			image.height = height;
			image.color = color;
			image.bitDepth = bitDepth;
			image.samples = std::move(samples);
			return image;
		}

		// Bytes that compress badly, so that the image data is long enough to cut.
		std::vector<std::uint8_t> Noise(std::size_t count, std::uint32_t seed)
		{
			// A fixed seed gives the same bytes on each run, so a failure can be repeated.
			std::mt19937 random(seed);
			std::vector<std::uint8_t> bytes(count);
			for (auto& byte : bytes)
				byte = static_cast<std::uint8_t>(random());
			return bytes;
		}

		// A picture of one RGBA pixel whose header claims another size: a few
		// bytes of data under a header of the size given.
		std::string ClaimingSize(std::uint32_t width, std::uint32_t height)
		{
			std::string png = test::EncodePng(PngImage::FromBytes(1, 1, PngColor::RGBA, {1, 2, 3, 4}));
			// The offset is that of the chunk's length field. Four bytes of length and four of
			// type come before the data, which puts the width at +8 and the height at +12.
			const std::size_t header = test::FindPngChunk(png, "IHDR");
			for (int i = 0; i < 4; ++i)
			{
				// PNG stores numbers with the highest byte first: 60000 is written as 00 00 EA 60.
				png[header + 8 + i] = static_cast<char>(width >> (24 - 8 * i));
				png[header + 12 + i] = static_cast<char>(height >> (24 - 8 * i));
			}
			// The checksum covers the size just changed. Left as it was, the file would be refused
			// for its checksum and the size would never be looked at.
			test::FixPngChunkCrcs(png);
			return png;
		}

		class ImageFileHelperTest : public ::testing::Test
		{
		protected:
			void SetUp() override { Mount(); }

			// Runs again after each bundle write, so that a read meets a file handler initialized
			// with the new file already in place.
			void Mount() { FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save"); }

			void WriteBundleFile(const std::string& path, const std::string& bytes)
			{
				root_.Write("Bundle/" + path, bytes);
				Mount();
			}

			// Holds the error lines in the order they were logged and passes over the other
			// levels. Comparing the whole list therefore also shows that no second error was
			// logged.
			std::vector<std::string> Errors()
			{
				std::vector<std::string> errors;
				for (const auto& entry : log_.Sink().Entries())
				{
					if (entry.level == LogHandler::LevelError)
						errors.push_back(entry.line);
				}
				return errors;
			}

			test::LogCapture log_;
			test::TempFolder root_;
		};

		// Grey stays at one channel, RGB and opaque palettes give three, and alpha or a
		// transparent colour in any form gives four, with grey repeated into the three colour
		// bytes.
		TEST_F(ImageFileHelperTest, EveryColourTypeBecomesEightBitPixelsOfOneThreeOrFourChannels)
		{
			// The indices are out of order, so copying the palette from its start would not give
			// the expected pixels.
			PngImage palette = Image(3, 1, PngColor::Palette, 8, {2, 0, 1});
			palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
			PngImage paletteAlpha = Image(3, 1, PngColor::Palette, 4, {2, 0, 1});
			paletteAlpha.palette = palette.palette;
			paletteAlpha.paletteAlpha = {0, 128};  // the third colour has no entry: opaque
			// For grey only the first value of the key counts. Pixels of level 7 get alpha 0 but
			// keep their colour.
			PngImage greyKey = Image(3, 1, PngColor::Grey, 8, {7, 8, 7});
			greyKey.transparentColor = {{7, 0, 0}};
			PngImage rgbKey = Image(2, 1, PngColor::RGB, 8, {1, 2, 3, 4, 5, 6});
			rgbKey.transparentColor = {{4, 5, 6}};
			// PNG interlacing works in blocks of 8 by 8, so a side of 9 leaves a partial block in
			// both directions.
			PngImage interlaced = Image(9, 9, PngColor::RGBA, 8, {});
			std::vector<std::uint8_t> interlacedBytes;
			for (std::uint16_t i = 0; i < 9 * 9 * 4; ++i)
			{
				// Rows are 36 bytes long, which 251 does not divide, so no two rows are alike and
				// a misplaced one shows.
				interlaced.samples.push_back(static_cast<std::uint16_t>(i % 251));
				interlacedBytes.push_back(static_cast<std::uint8_t>(i % 251));
			}
			interlaced.interlaced = true;

			struct Case
			{
				const char* what;
				PngImage image;
				std::int32_t channels;
				std::vector<std::uint8_t> pixels;
			};
			// Low depths are stretched to the full range, so 2-bit values are multiplied by 85 (2
			// becomes 170). Sixteen-bit samples keep their high byte: 0x1234 becomes 0x12, and 1
			// and 2 become 0.
			const Case cases[] = {
				// Five pixels a row, so that the bits of one row end inside a byte.
				{"1-bit grey", Image(5, 2, PngColor::Grey, 1, {0, 1, 1, 0, 1, 1, 0, 0, 1, 0}), 1,
					{0, 255, 255, 0, 255, 255, 0, 0, 255, 0}},
				{"2-bit grey", Image(4, 1, PngColor::Grey, 2, {0, 1, 2, 3}), 1, {0, 85, 170, 255}},
				{"8-bit grey", Image(2, 1, PngColor::Grey, 8, {3, 200}), 1, {3, 200}},
				{"16-bit grey", Image(2, 1, PngColor::Grey, 16, {0x1234, 0xFFFF}), 1, {0x12, 0xFF}},
				{"palette", palette, 3, {70, 80, 90, 10, 20, 30, 40, 50, 60}},
				{"4-bit palette with transparency", paletteAlpha, 4,
					{70, 80, 90, 255, 10, 20, 30, 0, 40, 50, 60, 128}},
				{"grey with alpha", Image(2, 1, PngColor::GreyAlpha, 8, {9, 100, 250, 0}), 4,
					{9, 9, 9, 100, 250, 250, 250, 0}},
				{"grey with a transparent value", greyKey, 4, {7, 7, 7, 0, 8, 8, 8, 255, 7, 7, 7, 0}},
				{"RGB", Image(2, 1, PngColor::RGB, 8, {1, 2, 3, 4, 5, 6}), 3, {1, 2, 3, 4, 5, 6}},
				{"RGB with a transparent colour", rgbKey, 4, {1, 2, 3, 255, 4, 5, 6, 0}},
				{"16-bit RGBA", Image(1, 2, PngColor::RGBA, 16, {0xABCD, 0x0102, 0xFF00, 0x8000, 0, 1, 2, 0xFFFF}), 4,
					{0xAB, 0x01, 0xFF, 0x80, 0, 0, 0, 0xFF}},
				{"interlaced RGBA", interlaced, 4, interlacedBytes},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				WriteBundleFile("Textures/image.png", test::EncodePng(c.image));
				SharedByteArray buffer;
				ImageInfo info;
				ASSERT_TRUE(ReadPng("Textures/image.png", buffer, info));
				EXPECT_EQ(info.width, static_cast<float>(c.image.width));
				EXPECT_EQ(info.height, static_cast<float>(c.image.height));
				EXPECT_EQ(info.bufferWidth, static_cast<std::int32_t>(c.image.width));
				EXPECT_EQ(info.bufferHeight, static_cast<std::int32_t>(c.image.height));
				EXPECT_EQ(info.channels, c.channels);
				EXPECT_EQ(Bytes(buffer, info), c.pixels);
			}
			// The log is not cleared inside the loop, so this speaks for all the cases.
			EXPECT_TRUE(Errors().empty());
		}

		// Buffer and record go in with known values and must come out the same. A reader that
		// stored results before it knew the outcome would fail here.
		TEST_F(ImageFileHelperTest, UnreadableFilesLogWhyAndLeaveBufferAndRecordUntouched)
		{
			const std::string good = test::EncodePng(PngImage::FromBytes(48, 48, PngColor::RGBA, Noise(48 * 48 * 4, 1)));
			const std::size_t data = test::FindPngChunk(good, "IDAT");
			const std::size_t end = test::FindPngChunk(good, "IEND");
			ASSERT_NE(data, std::string::npos);
			ASSERT_NE(end, std::string::npos);
			// Makes sure that the offsets used below, byte 20 of the data and the point halfway to
			// the end chunk, lie inside the image data.
			ASSERT_GT(end - data, 1000u);

			std::string damagedData = good;
			// The mask is not zero, so the byte does change. The stored checksum is now wrong; the
			// second copy gets a right one, which leaves the damage to be found behind the chunk
			// check.
			damagedData[data + 8 + 20] = static_cast<char>(damagedData[data + 8 + 20] ^ 0x5A);
			std::string damagedButSummed = damagedData;
			test::FixPngChunkCrcs(damagedButSummed);
			const std::string huge = ClaimingSize(60000, 60000);

			const std::string notOpened = "Could not open texture as png ";
			const std::string notLoaded = "Error while loading png ";
			struct Case
			{
				const char* what;
				std::string bytes;
				std::string message;
			};
			// The message depends on the signature: without its full 8 bytes at the start the file
			// counts as not opened, after that as not loaded. The JPEG bytes stand before a whole
			// PNG, which must not be searched for, and their length of 16 is given because they
			// contain zeros.
			const Case cases[] = {
				{"empty file", "", notOpened},
				{"JPEG named .png", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01", 16) + good,
					notOpened},
				{"signature only in part", good.substr(0, 7), notOpened},
				{"cut short in the image data", good.substr(0, data + (end - data) / 2), notLoaded},
				{"cut before the end chunk", good.substr(0, end), notLoaded},
				{"image data with a wrong checksum", damagedData, notLoaded},
				{"damaged image data with a right checksum", damagedButSummed, notLoaded},
				{"header beyond what the data can hold", huge, notLoaded},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				log_.Sink().Clear();
				WriteBundleFile("Textures/bad.png", c.bytes);
				// One byte with a known value: the pointer shows that the buffer was not replaced,
				// the 42 that it was not written to.
				SharedByteArray buffer(new unsigned char[1]{42});
				unsigned char* const before = buffer.get();
				ImageInfo info{1.5f, 2.5f, 3, 4, 5};
				EXPECT_FALSE(ReadPng("Textures/bad.png", buffer, info));
				EXPECT_EQ(buffer.get(), before);
				EXPECT_EQ(before[0], 42);
				EXPECT_EQ(info.width, 1.5f);
				EXPECT_EQ(info.height, 2.5f);
				EXPECT_EQ(info.bufferWidth, 3);
				EXPECT_EQ(info.bufferHeight, 4);
				EXPECT_EQ(info.channels, 5);
				EXPECT_EQ(Errors(), std::vector<std::string>{"ERROR: " + c.message + "Textures/bad.png\n"});
			}
		}

		// The header's size is weighed against the bytes of the file before the
		// pixels are allocated: a picture within the size limit that its data
		// could never fill is refused as early as one beyond the limit.
		TEST_F(ImageFileHelperTest, TinyFileClaimingAHugePictureIsRefusedBeforeAllocating)
		{
			// A picture that does decode: the watch sees its pixel buffer.
			WriteBundleFile("Textures/real.png",
				test::EncodePng(PngImage::FromBytes(512, 512, PngColor::RGBA, Noise(512 * 512 * 4, 4))));
			SharedByteArray buffer;
			ImageInfo info;
			{
				// Started after the file was encoded and written, so those allocations do not
				// count. The inner scope ends it before the loop starts its own.
				const test::AllocationWatch watch;
				ASSERT_TRUE(ReadPng("Textures/real.png", buffer, info));
				if (test::AllocationWatch::Available())
				{
					// This is 1,048,576 bytes, the same figure as the upper bound in the loop
					// below. It shows that the watch would notice a pixel buffer of that size.
					EXPECT_GE(watch.Largest(), std::size_t{512 * 512 * 4});
				}
			}

			struct Case
			{
				std::uint32_t width, height;
			};
			// Beyond the size limit, and within it but far beyond the data.
			for (const Case& c : {Case{60000, 60000}, Case{8000, 8000}})
			{
				SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height));
				const std::string bytes = ClaimingSize(c.width, c.height);
				ASSERT_LT(bytes.size(), 100u);
				WriteBundleFile("Textures/huge.png", bytes);
				log_.Sink().Clear();
				const test::AllocationWatch watch;
				EXPECT_FALSE(ReadPng("Textures/huge.png", buffer, info));
				EXPECT_EQ(Errors(), std::vector<std::string>{"ERROR: Error while loading png Textures/huge.png\n"});
				if (test::AllocationWatch::Available())
				{
					EXPECT_LT(watch.Largest(), std::size_t{1024 * 1024});
				}
			}
		}

		// A file that is not there gives the same message as one without the PNG signature.
		TEST_F(ImageFileHelperTest, MissingFileIsReportedAsNotAPng)
		{
			SharedByteArray buffer;
			ImageInfo info;
			EXPECT_FALSE(ReadPng("Textures/none.png", buffer, info));
			EXPECT_FALSE(buffer);
			EXPECT_EQ(Errors(), std::vector<std::string>{"ERROR: Could not open texture as png Textures/none.png\n"});
		}

		// Mutated pictures of every colour type go through the decoder: it may
		// refuse them, never crash, overrun or leak (the sanitizers watch), and
		// what it accepts is a whole buffer of the size it reports.
		TEST_F(ImageFileHelperTest, MutatedFilesNeverCrashTheDecoder)
		{
			// Seven 2-bit indices fill 14 bits, so rows end inside a byte. Two bits can name four
			// colours and the palette has three, so an edit can produce an index beyond it.
			PngImage palette = Image(7, 5, PngColor::Palette, 2, std::vector<std::uint16_t>(35, 1));
			palette.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
			palette.paletteAlpha = {100};
			PngImage interlaced = PngImage::FromBytes(13, 11, PngColor::RGB, Noise(13 * 11 * 3, 2));
			interlaced.interlaced = true;
			const std::vector<std::string> seeds = {
				test::EncodePng(PngImage::FromBytes(16, 16, PngColor::RGBA, Noise(16 * 16 * 4, 3))),
				test::EncodePng(Image(9, 3, PngColor::Grey, 1, std::vector<std::uint16_t>(27, 1))),
				test::EncodePng(Image(4, 4, PngColor::GreyAlpha, 16, std::vector<std::uint16_t>(32, 0x1234))),
				test::EncodePng(palette),
				test::EncodePng(interlaced),
			};

			std::mt19937 random(20240601);
			// The argument must not be 0. That is why the edit loop stops as soon as a cut has
			// left no bytes.
			auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
			int accepted = 0;
			for (int round = 0; round < 3000; ++round)
			{
				std::string bytes = seeds[below(seeds.size())];
				const std::size_t edits = 1 + below(4);
				for (std::size_t e = 0; e < edits && !bytes.empty(); ++e)
				{
					switch (below(5))
					{
					case 0:  // a flipped bit
						bytes[below(bytes.size())] ^= static_cast<char>(1 << below(8));
						break;
					case 1:  // a byte replaced, often in the header
						// The first 40 bytes hold the signature, the whole header chunk and the
						// start of the next one. The minimum keeps the index inside a file that
						// was already cut shorter.
						bytes[below(std::min<std::size_t>(bytes.size(), below(2) ? 40 : bytes.size()))] =
							static_cast<char>(random());
						break;
					case 2:  // cut short
						bytes.resize(below(bytes.size()));
						break;
					case 3:  // bytes put in
						bytes.insert(below(bytes.size()), below(16), static_cast<char>(random()));
						break;
					default:  // a run of bytes dropped
						bytes.erase(below(bytes.size()), below(16));
						break;
					}
				}
				// Half of them carry right checksums, to reach the decoder behind
				// the chunk checks.
				if (below(2) == 0)
					test::FixPngChunkCrcs(bytes);

				SharedByteArray buffer;
				ImageInfo info;
				// No file of this name exists; the picture comes from memory alone.
				const bool ok = DecodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
					"Textures/fuzz.png", buffer, info);
				if (ok)
				{
					++accepted;
					ASSERT_TRUE(info.channels == 1 || info.channels == 3 || info.channels == 4);
					ASSERT_GT(info.bufferWidth, 0);
					ASSERT_GT(info.bufferHeight, 0);
					unsigned sum = 0;
					// Reading every byte up to the reported size lets the sanitizers notice a
					// buffer shorter than the record claims.
					for (std::uint8_t byte : Bytes(buffer, info))
						sum += byte;
					(void)sum;
				}
				else
				{
					// A refusal leaves the buffer empty and logs exactly one error, which holds
					// only because the log is cleared at the end of each round.
					ASSERT_FALSE(buffer);
					ASSERT_EQ(Errors().size(), 1u);
				}
				log_.Sink().Clear();
			}
			// Some mutations keep a readable picture (a flipped pixel bit with its
			// checksum mended), so the run reaches the pixel decoding too.
			EXPECT_GT(accepted, 0);
		}
	}
}
