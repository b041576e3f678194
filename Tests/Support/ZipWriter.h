#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek::test
{
	// One member of an archive the writer builds. The defaults make a member
	// every zip tool reads; the optional fields break one thing at a time.
	struct ZipMember
	{
		std::string name;
		std::string data;  // the member's bytes before compression
		bool deflate = false;

		std::uint16_t versionNeeded = 20;
		std::uint16_t flags = 0;
		std::optional<std::uint16_t> method;  // default 8 when deflated, else 0
		std::optional<std::uint32_t> crc;  // default the CRC-32 of data
		// Central-record values in place of the true ones.
		std::optional<std::uint32_t> compressedSize;
		std::optional<std::uint32_t> uncompressedSize;
		std::optional<std::uint32_t> localHeaderOffset;
		std::optional<std::uint32_t> centralSignature;
		std::optional<std::uint16_t> centralNameLength;
		// Bytes written verbatim as the member's data in place of data or its
		// deflated form (a broken stream, say). The compressed size follows
		// them, the uncompressed size and the CRC still follow data.
		std::optional<std::string> payload;
		std::string localExtra;
		std::string centralExtra;
		std::string comment;
	};

	// Builds zip archives in memory for the tests of the package reader and of
	// everything that mounts packages. Members are laid out in order, local
	// header and data each, then the central directory, then the end record.
	class ZipWriter
	{
	public:
		std::vector<ZipMember> members;

		// End-record values; the optional ones default to the true values.
		std::uint16_t thisDisk = 0;
		std::uint16_t directoryDisk = 0;
		std::optional<std::uint16_t> recordCount;
		std::optional<std::uint32_t> directoryOffset;
		std::optional<std::uint32_t> endSignature;
		std::string archiveComment;  // written after the end record, with its length
		std::string trailing;  // bytes appended after everything

		ZipMember& AddStored(std::string name, std::string data);
		ZipMember& AddDeflated(std::string name, std::string data);

		std::string Build() const;
		// Writes Build() to a file; throws when it cannot.
		void WriteTo(const std::string& path) const;
	};

	// A raw deflate stream (no zlib header), as zip members carry.
	std::string DeflateRaw(std::string_view data);
	// A zlib stream (header, deflate data, Adler-32).
	std::string ZlibCompress(std::string_view data);
}
