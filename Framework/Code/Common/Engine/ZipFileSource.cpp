/*
 * Holds the range check and array allocation that package sources share, and leaves the copying
 * itself to the virtual Read.
 */
#include "Common/Engine/ZipFileSource.h"

#include "Common/Shared/Log.h"

namespace vek
{
	bool ZipFileSource::Contains(std::int64_t offset, std::uint64_t length) const
	{
		if (offset < 0 || size_ < 0 || length > static_cast<std::uint64_t>(size_))
			return false;
		// Subtracting cannot overflow, as offset + length could. With size 100 and length 30,
		// offset 70 is the last one accepted.
		return offset <= size_ - static_cast<std::int64_t>(length);
	}

	bool ZipFileSource::ReadShared(std::int64_t offset, SharedByteArray& output, std::uint32_t length)
	{
		output.reset();
		if (!Contains(offset, length))
		{
			VEK_LOG_ERROR("Not enough data to read at position " << offset << " of size " << length
															   << ", source: " << name_);
			return false;
		}
		SharedByteArray bytes(new unsigned char[length]);
		if (!Read(offset, bytes.get(), length))
			return false;
		output = bytes;
		return true;
	}
}
