/*
 * Packs, unpacks and serializes the state a level leaves behind. The blob, its size and the
 * compressed flag describe one buffer and have to change together, so Compress assigns all three
 * only after packing has succeeded. Write stores the buffer in whichever form it holds, and Read
 * restores that form with its flag, so unpacking waits until GetUncompressed asks for it.
 */
#include "Game/State/PersistentLevelData.h"

#include "Common/Engine/ZipCompression.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"

#include <limits>

namespace vek
{
	void PersistentLevelData::Compress()
	{
		if (isCompressed)
			return;
		SharedByteArray packed;
		std::size_t packedSize = 0;
		// The size limit is checked here because the cast to the 32-bit blobSize below would
		// otherwise cut a larger size short.
		if (!CompressBuffer(blobSize, blob.get(), packedSize, packed) ||
			packedSize > std::numeric_limits<uint32_t>::max())
			VEK_LOG_FATAL("Was unable to compress level data blob for, likely out of memory.");
		blob = std::move(packed);
		blobSize = static_cast<uint32_t>(packedSize);
		isCompressed = true;
	}

	void PersistentLevelData::GetUncompressed(SharedByteArray& bytes, uint32_t& size) const
	{
		if (!isCompressed)
		{
			// Writing through the returned array would change the stored state too.
			bytes = blob;
			size = blobSize;
			return;
		}
		SharedByteArray unpacked;
		std::size_t unpackedSize = 0;
		// The size field holds 4 bytes and the service caps it far below that,
		// so what unpacks fits the 32-bit size.
		if (!UncompressBuffer(unpacked, unpackedSize, blob.get(), blobSize))
			VEK_LOG_FATAL("Could not uncompress level data blob, corrupt or out of memory.");
		bytes = std::move(unpacked);
		size = static_cast<uint32_t>(unpackedSize);
	}

	void PersistentLevelData::Write(OutputArchive& out) const
	{
		out.WriteTag("PLeD", 1);
		exploredMask.WriteChunk(out);
		out.WriteVarint(blobSize);
		if (blobSize != 0)
			out.WriteBytes(blob.get(), blobSize);
		out.WriteBool(isCompressed);
		out.WriteBool(completed);
		out.WriteBool(isFresh);
	}

	void PersistentLevelData::Read(InputArchive& in)
	{
		in.ExpectTag("PLeD");
		const uint32_t version = in.ReadVersion(1);
		exploredMask.ReadChunk(in);
		const uint32_t size = in.ReadCount(1);
		SharedByteArray bytes;
		if (size != 0)
		{
			bytes.reset(new unsigned char[size]);
			in.ReadBytes(size, bytes.get());
		}
		// With size 0 bytes is still null, so any blob held before is dropped.
		blob = std::move(bytes);
		blobSize = size;
		isCompressed = in.ReadBool();
		completed = in.ReadBool();
		if (version >= 1)
			isFresh = in.ReadBool();
	}
}
