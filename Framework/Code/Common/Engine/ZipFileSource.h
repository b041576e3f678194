#pragma once

#include "Common/Shared/SharedByteArray.h"

#include <cstdint>
#include <string>

namespace vek
{
	// Arrays made by CompressBuffer release with free, all others with array
	// delete; a SharedByteArray carries its own deleter, so holders need not know.

	// Where the bytes of one zip package come from: a file read on demand or a
	// whole package held in memory. Offsets and sizes are 64-bit so that a range
	// check can never wrap, whatever a damaged directory claims.
	class ZipFileSource
	{
	public:
		virtual ~ZipFileSource() = default;
		ZipFileSource(const ZipFileSource&) = delete;
		ZipFileSource& operator=(const ZipFileSource&) = delete;

		// Makes the bytes readable and the size known; logs why when it cannot.
		virtual bool Open() = 0;

		// Makes output a new array of length bytes read from offset. The range is
		// checked against the size first, so a length taken from a damaged
		// record never allocates more than the package holds. On failure output
		// is empty.
		virtual bool ReadShared(std::int64_t offset, SharedByteArray& output, std::uint32_t length);

		// Copies length bytes from offset; false, with an ERROR logged, when the
		// range is not wholly inside the package or the bytes cannot be read.
		virtual bool Read(std::int64_t offset, void* destination, std::uint32_t length) = 0;

		// The number of bytes of the package; 0 until opened for a file.
		std::int64_t GetSize() const { return size_; }
		// The package's path, used in every message.
		const std::string& GetName() const { return name_; }

	protected:
		ZipFileSource(std::string name, std::int64_t size) : size_(size), name_(std::move(name)) {}

		// True when [offset, offset + length) lies inside [0, size).
		bool Contains(std::int64_t offset, std::uint64_t length) const;

		std::int64_t size_;
		std::string name_;
	};
}
