/*
 * Turns a list of members into the bytes of a zip archive, and compresses data through zlib. Build
 * makes one pass over the members, appending each local header and its data to the output while
 * collecting the matching central records in a second string, which is appended once the loop
 * ends. Overrides are resolved as each field is written, so adding members only fills in the list,
 * and compression waits until Build.
 */
#include "Support/ZipWriter.h"

#include "Common/Shared/Crc32.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace vek::test
{
	namespace
	{
		// Writes the low byte first and drops anything above bit 15, so 0x0800 becomes 00 08.
		void Put16(std::string& out, std::uint32_t value)
		{
			out.push_back(static_cast<char>(value & 0xff));
			out.push_back(static_cast<char>(value >> 8 & 0xff));
		}

		// Low half first, so 0x04034b50 comes out as 50 4b 03 04, the "PK" that opens a local
		// header.
		void Put32(std::string& out, std::uint32_t value)
		{
			Put16(out, value & 0xffff);
			Put16(out, value >> 16);
		}

		// The sign of windowBits picks the wrapping: zlib writes no header or checksum for a
		// negative value.
		std::string Deflate(std::string_view data, int windowBits)
		{
			z_stream stream{};
			if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
				throw std::runtime_error("deflateInit2 failed");
			// The bound depends on the stream's settings, so it is asked for after deflateInit2.
			// With that much room, a single Z_FINISH call can complete the stream.
			std::string out(deflateBound(&stream, data.size()), '\0');
			stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
			stream.avail_in = static_cast<uInt>(data.size());
			stream.next_out = reinterpret_cast<Bytef*>(out.data());
			stream.avail_out = static_cast<uInt>(out.size());
			const int result = deflate(&stream, Z_FINISH);
			out.resize(stream.total_out);
			// Runs before the result is checked, so zlib's state is freed on the throwing path
			// too.
			deflateEnd(&stream);
			if (result != Z_STREAM_END)
				throw std::runtime_error("deflate failed");
			return out;
		}
	}

	std::string DeflateRaw(std::string_view data)
	{
		return Deflate(data, -15);
	}

	std::string ZlibCompress(std::string_view data)
	{
		return Deflate(data, 15);
	}

	// The returned reference points into the members vector; adding another member may reallocate
	// it and leave the reference dangling.
	ZipMember& ZipWriter::AddStored(std::string name, std::string data)
	{
		ZipMember& member = members.emplace_back();
		member.name = std::move(name);
		member.data = std::move(data);
		return member;
	}

	ZipMember& ZipWriter::AddDeflated(std::string name, std::string data)
	{
		ZipMember& member = AddStored(std::move(name), std::move(data));
		member.deflate = true;
		return member;
	}

	std::string ZipWriter::Build() const
	{
		constexpr std::uint32_t DosDate = 0x21;  // 1980-01-01
		std::string out;
		std::string directory;
		for (const ZipMember& member : members)
		{
			const std::string& raw = member.data;
			// A payload wins over the deflate flag, which then still decides the default method
			// number.
			const std::string packed = member.payload ? *member.payload : member.deflate ? DeflateRaw(raw) : raw;
			const std::uint16_t method = member.method.value_or(member.deflate ? 8 : 0);
			const std::uint32_t crc = member.crc.value_or(ComputeCrc32(member.data.data(), member.data.size()));
			// Taken before the header is appended. If the first member is "a.txt" with 3 stored
			// bytes and no extra, the second starts at 30 + 5 + 3 = 38.
			const std::uint32_t localOffset = static_cast<std::uint32_t>(out.size());

			Put32(out, 0x04034b50);
			Put16(out, member.versionNeeded);
			Put16(out, member.flags);
			Put16(out, method);
			Put16(out, 0);
			Put16(out, DosDate);
			Put32(out, crc);
			// The local header takes the real sizes even when overrides are set, so an override
			// makes the two records disagree.
			Put32(out, static_cast<std::uint32_t>(packed.size()));
			Put32(out, static_cast<std::uint32_t>(raw.size()));
			Put16(out, static_cast<std::uint32_t>(member.name.size()));
			Put16(out, static_cast<std::uint32_t>(member.localExtra.size()));
			out += member.name;
			out += member.localExtra;
			out += packed;

			Put32(directory, member.centralSignature.value_or(0x02014b50));
			Put16(directory, 20);
			Put16(directory, member.versionNeeded);
			Put16(directory, member.flags);
			Put16(directory, method);
			Put16(directory, 0);
			Put16(directory, DosDate);
			Put32(directory, crc);
			Put32(directory, member.compressedSize.value_or(static_cast<std::uint32_t>(packed.size())));
			Put32(directory, member.uncompressedSize.value_or(static_cast<std::uint32_t>(raw.size())));
			Put16(directory, member.centralNameLength.value_or(static_cast<std::uint16_t>(member.name.size())));
			Put16(directory, static_cast<std::uint32_t>(member.centralExtra.size()));
			Put16(directory, static_cast<std::uint32_t>(member.comment.size()));
			Put16(directory, 0);  // disk number start
			Put16(directory, 0);  // internal attributes
			Put32(directory, 0);  // external attributes
			Put32(directory, member.localHeaderOffset.value_or(localOffset));
			directory += member.name;
			directory += member.centralExtra;
			directory += member.comment;
		}
		// Must be read before the directory is appended, or it would point past the directory.
		const std::uint32_t directoryStart = static_cast<std::uint32_t>(out.size());
		out += directory;
		const std::uint16_t count = recordCount.value_or(static_cast<std::uint16_t>(members.size()));
		Put32(out, endSignature.value_or(0x06054b50));
		Put16(out, thisDisk);
		Put16(out, directoryDisk);
		Put16(out, count);
		Put16(out, count);
		Put32(out, static_cast<std::uint32_t>(directory.size()));
		Put32(out, directoryOffset.value_or(directoryStart));
		Put16(out, static_cast<std::uint32_t>(archiveComment.size()));
		out += archiveComment;
		out += trailing;
		return out;
	}

	void ZipWriter::WriteTo(const std::string& path) const
	{
		const std::string bytes = Build();
		std::ofstream file(path, std::ios::binary);
		file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		// Also catches a failed open, since writing to an unopened stream sets its error state.
		if (!file)
			throw std::runtime_error("could not write " + path);
	}
}
