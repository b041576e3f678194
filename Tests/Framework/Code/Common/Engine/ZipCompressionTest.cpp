/*
 * Checks the compressed buffer format, a four-byte length followed by a zlib stream, and the raw
 * inflate used without that prefix. Buffers are packed and unpacked again, then built by hand with
 * wrong lengths or damaged streams that must be refused. UncompressBuffer fails silently and
 * leaves its outputs alone, while InflateRaw logs its own errors, so the log is captured to tell
 * the two apart.
 */
#include "Common/Engine/ZipCompression.h"

#include "Support/RecordingLogSink.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		const unsigned char* Bytes(const std::string& text)
		{
			return reinterpret_cast<const unsigned char*>(text.data());
		}

		// The length as four bytes, lowest first: 5 becomes 05 00 00 00.
		std::string SizePrefix(std::uint32_t size)
		{
			std::string prefix(4, '\0');
			for (int i = 0; i < 4; ++i)
				prefix[i] = static_cast<char>(size >> (8 * i));
			return prefix;
		}

		std::string Noise(std::size_t size)
		{
			// The fixed seed gives the same bytes on every run, so a failure can be repeated.
			std::mt19937 random(7);
			std::string bytes(size, '\0');
			for (char& byte : bytes)
				byte = static_cast<char>(random());
			return bytes;
		}
	}

	TEST(ZipCompression, CompressedBufferStartsWithItsLengthAndUncompressesToTheSameBytes)
	{
		std::string repetitive;
		for (int i = 0; i < 2000; ++i)
			repetitive += "save data chunk ";
		// 74565 is 0x00012345: every byte of the length field is distinct.
		// Zeros compress about as far as deflate goes.
		const std::string cases[] = {"", "a", repetitive, Noise(74565), std::string(3'000'000, '\0')};
		for (const std::string& input : cases)
		{
			SCOPED_TRACE(input.size());
			SharedByteArray packed;
			std::size_t packedSize = 0;
			ASSERT_TRUE(CompressBuffer(input.size(), Bytes(input), packedSize, packed));
			// UncompressBuffer refuses 8 bytes, so even the packed empty string has to be longer.
			ASSERT_GE(packedSize, 9u);
			EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed.get()), 4), SizePrefix(input.size()));
			if (input == repetitive)
			{
				// 2000 copies of 16 bytes make 32000, so the packed form must stay under 3200.
				EXPECT_LT(packedSize, input.size() / 10);
			}

			SharedByteArray unpacked;
			// Starts at a wrong value so that the empty input proves the size is really written as
			// 0.
			std::size_t unpackedSize = 1234;
			ASSERT_TRUE(UncompressBuffer(unpacked, unpackedSize, packed.get(), packedSize));
			ASSERT_EQ(unpackedSize, input.size());
			EXPECT_EQ(std::string(reinterpret_cast<const char*>(unpacked.get()), unpackedSize), input);
		}
		// The explicit length 4 keeps the closing zero byte, at which a plain C string would end.
		EXPECT_EQ(SizePrefix(74565), std::string("\x45\x23\x01\x00", 4));
	}

	TEST(ZipCompression, UncompressBufferRejectsShortCappedAndMismatchedBuffers)
	{
		test::LogCapture log;
		const std::string hello = test::ZlibCompress("hello");
		const std::string valid = SizePrefix(5) + hello;
		std::string damaged = valid;
		// Byte 6 is the first after the four length bytes and the two-byte zlib header, so the
		// deflate data itself is hit.
		damaged[6] = static_cast<char>(damaged[6] ^ 0x55);
		struct Case
		{
			const char* what;
			std::string bytes;
		} cases[] = {
			{"8 bytes", valid.substr(0, 8)},
			{"size at the cap", SizePrefix(MaxUncompressedSize) + hello},
			{"size far over the cap", SizePrefix(0xFFFFFFFFu) + hello},
			{"size more than the stream could hold", SizePrefix(100'000'000) + hello},
			{"stream gives fewer bytes", SizePrefix(9) + hello},
			{"stream gives more bytes", SizePrefix(3) + hello},
			{"stream cut short", valid.substr(0, valid.size() - 3)},
			{"damaged stream", damaged},
			{"raw deflate, no zlib header", SizePrefix(5) + test::DeflateRaw("hello")},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.what);
			SharedByteArray output;
			std::size_t outputSize = 77;
			EXPECT_FALSE(UncompressBuffer(output, outputSize, Bytes(c.bytes), c.bytes.size()));
			EXPECT_FALSE(output);
			EXPECT_EQ(outputSize, 77u);
		}
		EXPECT_TRUE(log.Lines().empty()) << "failures are the caller's to report";

		// The unchanged buffer unpacks, so each refusal above comes from the change made in its
		// case.
		SharedByteArray output;
		std::size_t outputSize = 0;
		ASSERT_TRUE(UncompressBuffer(output, outputSize, Bytes(valid), valid.size()));
		EXPECT_EQ(std::string(reinterpret_cast<const char*>(output.get()), outputSize), "hello");
	}

	TEST(ZipCompression, InflateRawNeedsTheStreamToFillExactlyTheExpectedSize)
	{
		test::LogCapture log;
		const std::string packed = test::DeflateRaw("0123456789");
		std::vector<unsigned char> out(16);
		EXPECT_TRUE(InflateRaw(10, out.data(), Bytes(packed), packed.size()));
		EXPECT_EQ(std::memcmp(out.data(), "0123456789", 10), 0);
		// The array has room for 16 bytes, so asking for 12 fails because the stream ends at 10,
		// not for lack of space.
		EXPECT_FALSE(InflateRaw(12, out.data(), Bytes(packed), packed.size()));
		EXPECT_FALSE(InflateRaw(8, out.data(), Bytes(packed), packed.size()));
		EXPECT_FALSE(InflateRaw(10, out.data(), Bytes(packed), packed.size() - 1));
		EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ERROR: Mismatching compressed size 10 != 12\n",
			"ERROR: Corrupted compressed data\n", "ERROR: Corrupted compressed data\n"}));
	}
}
