#pragma once

#include "Common/Engine/ZipFileSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	// One member of a zip package, as its central-directory record gives it.
	struct ZipEntry
	{
		// The member's file name bytes as the zip stores them ('/' separators).
		std::string name;
		// The byte source of the member's package, owned by its ZipFile; null in
		// a record that has no member.
		ZipFileSource* source = nullptr;
		// Where the member's local file header begins.
		std::uint32_t localHeaderOffset = 0;
		// Where the member's data begins; -1 until the first read finds it. Two
		// threads reading the member first at the same time both store the
		// same value, so the store needs no lock, only to be atomic.
		mutable std::atomic<std::int64_t> dataOffset{-1};
		// The CRC-32 of the member's uncompressed bytes, as the central record
		// stores it; a read hands out nothing that does not match it.
		std::uint32_t crc = 0;
		std::uint32_t compressedSize = 0;
		std::uint32_t uncompressedSize = 0;
		// The method is deflate; otherwise the data is stored.
		bool deflated = false;

		ZipEntry() = default;
		ZipEntry(const ZipEntry& other) { *this = other; }
		ZipEntry& operator=(const ZipEntry& other)
		{
			name = other.name;
			source = other.source;
			localHeaderOffset = other.localHeaderOffset;
			dataOffset.store(other.dataOffset.load(std::memory_order_relaxed), std::memory_order_relaxed);
			crc = other.crc;
			compressedSize = other.compressedSize;
			uncompressedSize = other.uncompressedSize;
			deflated = other.deflated;
			return *this;
		}
	};

	// One zip package: its byte source and the reading of its central directory
	// and members. Supports one disk, no encryption, the methods stored and
	// deflate, and version 2.0 features; anything else rejects the package.
	// Entries point at the source this object holds, so whoever keeps the
	// entries keeps the ZipFile (the file directory's package list does).
	class ZipFile
	{
	public:
		// Keeps the source, opens it and appends one entry per central-directory
		// record. Only the end record and the directory are read; member data is
		// found on first read. On false an ERROR says why, and entries may hold
		// the records read before the error: they must not be used.
		bool Open(std::shared_ptr<ZipFileSource> source, std::vector<ZipEntry>& entries);

		// Finds where the member's data begins, reading its local header the
		// first time.
		static bool LocateData(const ZipEntry& entry);

		// Makes output the member's bytes, as many as its uncompressed size,
		// read from source (the entry's own). False, with an ERROR logged and
		// output unchanged, when the member cannot be read or its bytes do not
		// match their CRC-32 (damaged data that still inflates is refused too);
		// other members are unaffected.
		static bool ReadEntry(const ZipEntry& entry, ZipFileSource& source, SharedByteArray& output);

		const std::shared_ptr<ZipFileSource>& GetSource() const { return source_; }

	private:
		static bool LocateData(const ZipEntry& entry, ZipFileSource& source);

		std::shared_ptr<ZipFileSource> source_;
	};
}
