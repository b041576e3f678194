#pragma once

#include "Common/Engine/ZipFileSource.h"
#include "Common/Shared/Mutex.h"

#include <cstdio>

namespace vek
{
	// A package read from its file on demand. The file stays open from Open
	// until the source is destroyed. Seek and read happen under one lock, so
	// the main thread and the loading worker may read members at once.
	class ZipFileSourceFopen : public ZipFileSource
	{
	public:
		explicit ZipFileSourceFopen(std::string path);
		~ZipFileSourceFopen() override;

		bool Open() override;
		bool Read(std::int64_t offset, void* destination, std::uint32_t length) override;

	private:
		std::FILE* file_ = nullptr;
		Mutex mutex_;
	};
}
