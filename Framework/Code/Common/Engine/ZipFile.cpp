#include "Common/Engine/ZipFile.h"

#include "Common/Engine/ZipCompression.h"
#include "Common/Shared/Log.h"

#include <zlib.h>

namespace vek
{
	namespace
	{
		constexpr std::uint32_t EndOfCentralDirectorySignature = 0x06054b50;
		constexpr std::uint32_t CentralDirectoryFileHeaderSignature = 0x02014b50;
		constexpr std::uint32_t EndOfCentralDirectorySize = 22;
		constexpr std::uint32_t CentralDirectoryFileHeaderSize = 46;
		constexpr std::uint32_t LocalFileHeaderSize = 30;
		// Version 2.0: deflate, folders. ZIP64 (4.5) and the rest are not read.
		constexpr std::uint16_t SupportedVersion = 20;
		constexpr std::uint16_t MethodStored = 0;
		constexpr std::uint16_t MethodDeflate = 8;
		constexpr std::uint16_t FlagEncrypted = 0x0001;

		std::uint16_t U16(const unsigned char* bytes)
		{
			return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
		}

		std::uint32_t U32(const unsigned char* bytes)
		{
			return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
				static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
		}
	}

	bool ZipFile::Open(std::shared_ptr<ZipFileSource> source, std::vector<ZipEntry>& entries)
	{
		source_ = std::move(source);
		if (!source_ || !source_->Open())
			return false;
		ZipFileSource& zip = *source_;
		const std::string& name = zip.GetName();

		// Only an end record that is exactly the last bytes is found: a package
		// with an archive comment or anything appended is rejected here.
		unsigned char end[EndOfCentralDirectorySize];
		if (!zip.Read(zip.GetSize() - EndOfCentralDirectorySize, end, EndOfCentralDirectorySize))
		{
			VEK_LOG_ERROR("Could not read to EndOfCentralDirectoryHeader for zip " << name);
			return false;
		}
		const std::uint32_t signature = U32(end);
		if (signature != EndOfCentralDirectorySignature)
		{
			VEK_LOG_ERROR("Mismatching signature 0x" << std::hex << signature << std::dec
													 << " of EndOfCentralDirectoryHeader for zip " << name);
			return false;
		}
		const std::uint16_t thisDisk = U16(end + 4);
		const std::uint16_t directoryDisk = U16(end + 6);
		if (thisDisk != 0 || (directoryDisk != 0 && directoryDisk != 1))
		{
			VEK_LOG_ERROR("Only supports one disk zips, " << name);
			return false;
		}
		const std::uint16_t recordCount = U16(end + 8);
		std::int64_t position = U32(end + 16);

		for (std::uint32_t record = 0; record < recordCount; ++record)
		{
			unsigned char header[CentralDirectoryFileHeaderSize];
			if (!zip.Read(position, header, CentralDirectoryFileHeaderSize))
			{
				VEK_LOG_ERROR("Could not read to CentralDirectoryFileHeader for zip " << name);
				return false;
			}
			if (U32(header) != CentralDirectoryFileHeaderSignature)
			{
				VEK_LOG_ERROR("Mismatching signature for CentralDirectoryFileHeader for zip " << name);
				return false;
			}
			const std::uint16_t versionNeeded = U16(header + 6);
			if (versionNeeded > SupportedVersion)
			{
				VEK_LOG_ERROR("Zip is using unsupported features, requires version " << versionNeeded << ": "
																					 << name);
				return false;
			}
			if (U16(header + 8) & FlagEncrypted)
			{
				VEK_LOG_ERROR("File encrypted in zip " << name);
				return false;
			}
			const std::uint16_t method = U16(header + 10);
			if (method != MethodStored && method != MethodDeflate)
			{
				VEK_LOG_ERROR("Zip is using unsupported compression " << name);
				return false;
			}
			const std::uint16_t nameLength = U16(header + 28);
			const std::uint16_t extraLength = U16(header + 30);
			const std::uint16_t commentLength = U16(header + 32);

			ZipEntry& entry = entries.emplace_back();
			entry.name.resize(nameLength);
			if (nameLength > 0 && !zip.Read(position + CentralDirectoryFileHeaderSize, entry.name.data(), nameLength))
			{
				VEK_LOG_ERROR("Could not read file CentralDirectoryFileHeader in zip " << name);
				return false;
			}
			entry.source = source_.get();
			entry.localHeaderOffset = U32(header + 42);
			entry.crc = U32(header + 16);
			entry.compressedSize = U32(header + 20);
			entry.uncompressedSize = U32(header + 24);
			entry.deflated = method == MethodDeflate;

			position += CentralDirectoryFileHeaderSize + nameLength + extraLength + commentLength;
		}
		return true;
	}

	bool ZipFile::LocateData(const ZipEntry& entry)
	{
		if (!entry.source)
		{
			VEK_LOG_ERROR("Could not read local file header for entry " << entry.name << " zip (none)");
			return false;
		}
		return LocateData(entry, *entry.source);
	}

	bool ZipFile::LocateData(const ZipEntry& entry, ZipFileSource& source)
	{
		if (entry.dataOffset.load(std::memory_order_relaxed) != -1)
			return true;
		// Only the local name and extra lengths matter: they may differ from
		// the central record's, and they decide where the data begins.
		unsigned char header[LocalFileHeaderSize];
		if (!source.Read(entry.localHeaderOffset, header, LocalFileHeaderSize))
		{
			VEK_LOG_ERROR("Could not read local file header for entry " << entry.name << " zip "
																		<< source.GetName());
			return false;
		}
		const std::int64_t offset =
			static_cast<std::int64_t>(entry.localHeaderOffset) + LocalFileHeaderSize + U16(header + 26) + U16(header + 28);
		entry.dataOffset.store(offset, std::memory_order_relaxed);
		return true;
	}

	bool ZipFile::ReadEntry(const ZipEntry& entry, ZipFileSource& source, SharedByteArray& output)
	{
		if (!LocateData(entry, source))
			return false;
		const std::string& name = source.GetName();
		// Sizes come from the directory, so they are checked before anything is
		// allocated: a stored member's two sizes must agree (callers take the
		// uncompressed size as the array's length), and a deflated one unpacks
		// to no more than its data could hold and than the cap the size-prefixed
		// buffers have. The compressed size itself is checked against the
		// package's bytes by the read.
		if (!entry.deflated && entry.compressedSize != entry.uncompressedSize)
		{
			VEK_LOG_ERROR("Mismatching stored size " << entry.compressedSize << " != " << entry.uncompressedSize
													 << " for entry " << entry.name << " for zip " << name);
			return false;
		}
		if (entry.uncompressedSize >= MaxUncompressedSize ||
			(entry.deflated && !IsPlausibleUncompressedSize(entry.uncompressedSize, entry.compressedSize)))
		{
			VEK_LOG_ERROR("Entry " << entry.name << " too large (" << entry.uncompressedSize << " bytes) for zip "
								   << name);
			return false;
		}
		SharedByteArray packed;
		if (!source.ReadShared(entry.dataOffset.load(std::memory_order_relaxed), packed, entry.compressedSize))
		{
			VEK_LOG_ERROR("Could not read file content for entry " << entry.name << " for zip " << name);
			return false;
		}
		SharedByteArray bytes = packed;
		if (entry.deflated)
		{
			bytes = SharedByteArray(new unsigned char[entry.uncompressedSize]);
			if (!InflateRaw(entry.uncompressedSize, bytes.get(), packed.get(), entry.compressedSize))
				return false;
		}
		// Damage that still inflates to the stated size, or any damage to a
		// stored member, is only seen here.
		const uLong crc = ::crc32(::crc32(0L, Z_NULL, 0), bytes.get(), entry.uncompressedSize);
		if (crc != entry.crc)
		{
			VEK_LOG_ERROR("Checksum mismatch for entry " << entry.name << " in zip " << name);
			return false;
		}
		output = bytes;
		return true;
	}
}
