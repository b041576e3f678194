/*
 * Checks the saved data of one level: the explored mask, an opaque blob that may be compressed,
 * and two flags. The tests set a blob, compress it, write the chunk and read it back, then compare
 * bytes as well as buffer addresses. The addresses tell whether a buffer was shared, kept or newly
 * made, which equal contents could not show.
 */
#include "Game/State/PersistentLevelData.h"

#include "StateDefinitions.h"

#include "Common/Engine/ZipCompression.h"
#include "Common/Shared/Log.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vek
{
	namespace
	{
		using test::Bytes;

		void SetBlob(PersistentLevelData& data, const std::string& text)
		{
			// Allocates exactly the text's length, with no terminator.
			data.blob.reset(new unsigned char[text.size()]);
			std::memcpy(data.blob.get(), text.data(), text.size());
			data.blobSize = static_cast<uint32_t>(text.size());
			// Size and flag must change together with the buffer. A flag left true would make
			// GetUncompressed try to unpack raw text.
			data.isCompressed = false;
		}

		std::string Text(const SharedByteArray& bytes, uint32_t size)
		{
			// The size has to be passed because the buffer has no terminator to stop at.
			return std::string(reinterpret_cast<const char*>(bytes.get()), size);
		}

		TEST(PersistentLevelData, AFreshObjectWritesAnEmptyMaskNoBlobAndFreshFlags)
		{
			const Bytes bytes = test::Written([](OutputArchive& out) { PersistentLevelData().Write(out); });
			EXPECT_EQ(bytes, (Bytes{0x50, 0x4C, 0x65, 0x44, 0x01, 0x54, 0x4D, 0x73, 0x6B, 0x00, 0x00, 0x00, 0x00,
								 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}));
		}

		TEST(PersistentLevelData, ChunkReadsBackMaskBlobAndFlags)
		{
			PersistentLevelData data;
			data.exploredMask.Resize({3, 2});
			data.exploredMask.Fill(0x21);
			SetBlob(data, "PLDT level state");
			data.Compress();
			data.completed = true;
			data.isFresh = false;
			const Bytes bytes = test::Written([&](OutputArchive& out) { data.Write(out); });

			PersistentLevelData read;
			InputArchive in = test::ArchiveOf(bytes);
			read.Read(in);
			EXPECT_EQ(in.GetRemaining(), 0u);
			EXPECT_EQ(read.exploredMask.GetWidth(), 3);
			// The last cell of a 3 by 2 mask, so the whole grid has to have come through.
			EXPECT_EQ(read.exploredMask.Get(2, 1, 0), 0x21);
			EXPECT_TRUE(read.isCompressed);
			EXPECT_TRUE(read.completed);
			EXPECT_FALSE(read.isFresh);
			// Compares addresses: the reader owns a buffer of its own.
			EXPECT_NE(read.blob, data.blob);
			SharedByteArray raw;
			uint32_t size = 0;
			read.GetUncompressed(raw, size);
			EXPECT_EQ(Text(raw, size), "PLDT level state");
			EXPECT_EQ(test::Written([&](OutputArchive& out) { read.Write(out); }), bytes);
		}

		TEST(PersistentLevelData, AVersionZeroChunkKeepsIsFresh)
		{
			Bytes bytes = test::Written([](OutputArchive& out) { PersistentLevelData().Write(out); });
			// Byte 4 holds the chunk version. Version 0 ends before isFresh, which is the last
			// byte of version 1, so that byte goes too.
			bytes[4] = 0x00;
			bytes.pop_back();
			// With both starting values, a reader that set isFresh to a fixed default would fail
			// one of the two rounds.
			for (const bool fresh : {true, false})
			{
				PersistentLevelData read;
				read.isFresh = fresh;
				InputArchive in = test::ArchiveOf(bytes);
				read.Read(in);
				EXPECT_EQ(in.GetRemaining(), 0u);
				EXPECT_EQ(read.isFresh, fresh);
			}
		}

		TEST(PersistentLevelData, CompressingTwiceCompressesOnce)
		{
			PersistentLevelData data;
			SetBlob(data, std::string(300, 'x'));
			data.Compress();
			ASSERT_TRUE(data.isCompressed);
			// Holding the first packed buffer keeps it alive, so a second compression could not be
			// given the same address and pass the comparison below by chance.
			const SharedByteArray packed = data.blob;
			const uint32_t packedSize = data.blobSize;
			EXPECT_LT(packedSize, 300u);
			data.Compress();
			EXPECT_EQ(data.blob, packed);
			EXPECT_EQ(data.blobSize, packedSize);

			SharedByteArray raw;
			uint32_t size = 0;
			data.GetUncompressed(raw, size);
			EXPECT_EQ(Text(raw, size), std::string(300, 'x'));
			// Unpacking goes into a separate buffer, and the stored blob stays compressed.
			EXPECT_EQ(data.blob, packed);
			EXPECT_TRUE(data.isCompressed);
		}

		TEST(PersistentLevelData, ARawBlobIsHandedOutWithoutACopy)
		{
			PersistentLevelData data;
			SetBlob(data, "raw");
			SharedByteArray raw;
			uint32_t size = 0;
			data.GetUncompressed(raw, size);
			EXPECT_EQ(raw.get(), data.blob.get());
			EXPECT_EQ(size, 3u);
		}

		TEST(PersistentLevelData, ADamagedCompressedBlobIsFatal)
		{
			PersistentLevelData data;
			SetBlob(data, std::string(64, 'y'));
			data.Compress();
			// XOR with 0xFF flips all eight bits, so the byte is certain to differ from the one
			// written.
			data.blob[data.blobSize - 1] ^= 0xFF; // the stream's checksum
			test::LogCapture log;
			SharedByteArray raw;
			uint32_t size = 0;
			try
			{
				data.GetUncompressed(raw, size);
				ADD_FAILURE() << "no FatalError";
			}
			catch (const FatalError& error)
			{
				EXPECT_STREQ(error.what(), "Could not uncompress level data blob, corrupt or out of memory.\n");
			}
			// The output is left untouched on failure, so a caller never sees half-unpacked data.
			EXPECT_EQ(raw, nullptr);
		}
	}
}
