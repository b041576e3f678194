/*
 * Serves reads by copying from an array it holds a share of, after checking the range against the
 * size given at construction.
 */
#include "Common/Engine/ZipFileSourceMemory.h"

#include "Common/Shared/Log.h"

#include <cstring>

namespace vek
{
	ZipFileSourceMemory::ZipFileSourceMemory(std::string name, SharedByteArray data, std::int64_t size)
		: ZipFileSource(std::move(name), size), data_(std::move(data))
	{
	}

	ZipFileSourceMemory::~ZipFileSourceMemory()
	{
		// The share held by data_ itself counts as 1, since members are destroyed only after this
		// body has run.
		if (!data_ || data_.use_count() > 1)
			VEK_LOG_WARNING("ZipFileSourceMemory data not uniquely owned at time of destruction, source: " << name_);
	}

	bool ZipFileSourceMemory::Read(std::int64_t offset, void* destination, std::uint32_t length)
	{
		if (!data_ || !Contains(offset, length))
		{
			VEK_LOG_ERROR("Not enough data to read at position " << offset << " of size " << length
															   << ", source: " << name_);
			return false;
		}
		if (length > 0)
			std::memcpy(destination, data_.get() + offset, length);
		return true;
	}
}
