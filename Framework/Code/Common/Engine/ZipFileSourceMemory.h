#pragma once

#include "Common/Engine/ZipFileSource.h"

namespace vek
{
	// A whole package held in memory. Nothing changes the bytes after
	// construction, so reads from several threads need no lock.
	class ZipFileSourceMemory : public ZipFileSource
	{
	public:
		// data holds size bytes; the source takes its share of the array.
		ZipFileSourceMemory(std::string name, SharedByteArray data, std::int64_t size);
		// Warns when someone else still holds the bytes: the package's memory is
		// then not freed with the directory as it should be.
		~ZipFileSourceMemory() override;

		bool Open() override { return true; }
		bool Read(std::int64_t offset, void* destination, std::uint32_t length) override;

	private:
		SharedByteArray data_;
	};
}
