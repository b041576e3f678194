/*
 * Reads ranges of a package through one C file handle, which Open leaves open and the destructor
 * closes. Open measures the file by seeking to its end, and Read seeks and reads under the same
 * mutex because the handle has a single position.
 */
#include "Common/Engine/ZipFileSourceFopen.h"

#include "Common/Shared/Log.h"

#include <sys/types.h>

namespace vek
{
	ZipFileSourceFopen::ZipFileSourceFopen(std::string path) : ZipFileSource(std::move(path), 0) {}

	ZipFileSourceFopen::~ZipFileSourceFopen()
	{
		if (file_)
			std::fclose(file_);
	}

	bool ZipFileSourceFopen::Open()
	{
		Mutex::ScopedLock lock(mutex_);
		// Opening again starts afresh, so when fopen fails the size is 0 and no closed handle
		// remains.
		if (file_)
		{
			std::fclose(file_);
			file_ = nullptr;
			size_ = 0;
		}
		file_ = std::fopen(name_.c_str(), "rb");
		if (!file_)
		{
			VEK_LOG_ERROR("Could not open file " << name_);
			return false;
		}
		// fseeko and ftello: positions past 2 GiB stay exact.
		const off_t end = fseeko(file_, 0, SEEK_END) == 0 ? ftello(file_) : -1;
		if (end < 0)
		{
			VEK_LOG_ERROR("Could not seek end of file " << name_);
			return false;
		}
		size_ = end;
		return true;
	}

	bool ZipFileSourceFopen::Read(std::int64_t offset, void* destination, std::uint32_t length)
	{
		Mutex::ScopedLock lock(mutex_);
		if (!file_ || offset < 0 || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
		{
			VEK_LOG_ERROR("Could not seek to position " << offset << " in file " << name_);
			return false;
		}
		// Seeking past the end can succeed, so a range beyond the file shows up here as a short
		// count.
		if (length > 0 && std::fread(destination, 1, length, file_) != length)
		{
			VEK_LOG_ERROR("Could not read data at position " << offset << " of size " << length << " in file "
															 << name_);
			return false;
		}
		return true;
	}
}
