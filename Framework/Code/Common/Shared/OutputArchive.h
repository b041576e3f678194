#pragma once

#include "Common/Containers/HashSetRH.h"
#include "Common/Shared/StringHash.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace vek
{
	// Appends values to a growable byte buffer in the layout InputArchive reads:
	// little-endian, byte-aligned, no padding. Counts and indices go in as varints;
	// each persistent class frames its fields with WriteTag. Pooled strings are
	// written in full the first time and as a back-reference to that copy
	// afterwards.
	//
	// An archive is filled once and then handed on as bytes. It can be moved but
	// not copied; a moved-from archive may only be destroyed or assigned to.
	class OutputArchive
	{
	public:
		// The save-game writer starts with 1024 bytes.
		explicit OutputArchive(uint32_t initialCapacity = 1024);
		OutputArchive(OutputArchive&&) noexcept = default;
		OutputArchive& operator=(OutputArchive&&) noexcept = default;
		OutputArchive(const OutputArchive&) = delete;
		OutputArchive& operator=(const OutputArchive&) = delete;

		const unsigned char* GetData() const { return buffer_->data; }
		uint32_t GetSize() const { return buffer_->size; }
		uint32_t GetCapacity() const { return buffer_->capacity; }

		// The bytes as a shared array, without copying (GetSize() of them are
		// written). The archive may go on writing: its next write first moves the
		// bytes into a block of its own, so what the holders of the array see never
		// changes.
		std::shared_ptr<unsigned char[]> ShareBytes();

		// Makes room for capacity bytes. Written bytes are always kept, so a
		// capacity below the size is taken as the size. A shared block is replaced
		// by a block of the archive's own. Allocation failure throws std::bad_alloc
		// ("bad allocation") and leaves the archive as it was.
		void Reserve(uint32_t capacity);

		// Unsigned LEB128: 7 bits a byte, lowest group first, bit 7 on every byte
		// but the last; at most 5 bytes.
		void WriteVarint(uint32_t value)
		{
			// With room for the longest varint in a block of its own, the archive
			// writes the bytes in place, inline: saves write several a record.
			Buffer& b = *buffer_;
			if (!b.owner && b.capacity - b.size >= 5) [[likely]]
			{
				unsigned char* at = b.data + b.size;
				uint32_t n = 0;
				while (value > 127)
				{
					at[n++] = static_cast<unsigned char>((value & 0x7F) | 0x80);
					value >>= 7;
				}
				at[n++] = static_cast<unsigned char>(value);
				b.size += n;
				return;
			}
			WriteVarintMakingRoom(value);
		}
		// Bit 0 of the first byte is the sign (a negative value is stored as its
		// complement), bits 1 to 6 the low six bits, bit 7 more; then 7-bit groups.
		void WriteSignedVarint(int32_t value);
		// The four characters of tag in text order, then version as a varint.
		void WriteTag(const char* tag, uint32_t version);
		void WriteBytes(const void* bytes, uint32_t count);
		// One byte, 0 or 1.
		void WriteBool(bool value) { WriteRaw1(static_cast<unsigned char>(value ? 1 : 0)); }

		// Raw copies of 1, 4, 8, 16 or 24-byte values as they lie in memory.
		template<class T>
		void WriteRaw1(const T& value)
		{
			WriteRaw<1>(value);
		}
		template<class T>
		void WriteRaw4(const T& value)
		{
			WriteRaw<4>(value);
		}
		template<class T>
		void WriteRaw8(const T& value)
		{
			WriteRaw<8>(value);
		}
		template<class T>
		void WriteRaw16(const T& value)
		{
			WriteRaw<16>(value);
		}
		template<class T>
		void WriteRaw24(const T& value)
		{
			WriteRaw<24>(value);
		}

		// Replaces 4 bytes written earlier at position, as they lie in memory: a
		// size whose place was written before its value was known. The bytes
		// must lie inside what was written (std::out_of_range otherwise).
		void OverwriteRaw4(uint32_t position, uint32_t value);

		// A vector of 32-bit values: the count as a varint, then the elements raw.
		template<class T, class Allocator>
		void WriteVector(const std::vector<T, Allocator>& values)
		{
			static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>, "32-bit elements only");
			if (values.size() > 0xFFFFFFFFu / 4)
				throw std::length_error("OutputArchive::WriteVector: too many elements");
			WriteVarint(static_cast<uint32_t>(values.size()));
			WriteBytes(values.data(), static_cast<uint32_t>(values.size() * 4));
		}

		// A length varint (0 for the empty string, and nothing more), then either a
		// varint 0 and the characters, or, when the same characters were written in
		// full earlier in this archive, the distance in bytes from this field back
		// to that copy.
		void WritePooledString(const mapped_const_string_ref& text);
		void WritePooledString(const_string_range text);
		void WritePooledString(const std::string& text) { WritePooledString(const_string_range(text)); }
		void WritePooledString(const char* text) { WritePooledString(const_string_range(text)); }

		// Cuts the archive back to length bytes (a longer length changes nothing).
		// Strings whose copy is cut off are forgotten, so a later write puts them
		// in full again. Writers use it to take back a section that turned out
		// empty.
		void Truncate(uint32_t length);

		// Checks that the written-string set and its log agree: the same records,
		// each inside the written bytes, log in buffer order, every record found by
		// its characters. For tests after each operation of a randomised run.
		bool CheckConsistency(std::string* failure = nullptr) const;

	private:
		static_assert(std::endian::native == std::endian::little,
			"archives are little-endian and are copied as they lie in memory");

		// The bytes. It lives on the heap so that written-string records, which
		// point at it, survive a move of the archive.
		struct Buffer
		{
			// Set while the bytes belong to a shared array; otherwise the archive
			// owns a malloc'd block.
			std::shared_ptr<unsigned char[]> owner;
			unsigned char* data = nullptr;
			uint32_t capacity = 0;
			uint32_t size = 0;

			~Buffer();
		};

		// The first copy of a string: offsets, not pointers, so the record stays
		// valid when the buffer moves as it grows. It keeps the string hash of its
		// characters, so that the set never hashes characters again (a rebuild
		// reads the word) and compares them only when the hashes agree.
		struct WrittenString
		{
			const Buffer* archive;
			uint32_t position;
			uint32_t length;
			uint32_t hash;
			// The pooled characters this copy was written from, or null: the same
			// pooled string again matches without comparing the bytes.
			const char* pooled;

			const_string_range Chars() const
			{
				return const_string_range(reinterpret_cast<const char*>(archive->data) + position, length);
			}
		};

		// Characters to look up, with their string hash (HashRange, which is also
		// an interned string's stored hash word).
		struct TextProbe
		{
			const_string_range text;
			uint32_t hash;
			const char* pooled; // the interned string's characters, or null
		};

		struct WrittenStringHash
		{
			uint32_t operator()(const WrittenString& s) const { return s.hash; }
			uint32_t operator()(const TextProbe& probe) const { return probe.hash; }
		};

		struct WrittenStringEqual
		{
			bool operator()(const WrittenString& stored, const WrittenString& other) const
			{
				return stored.hash == other.hash && stored.Chars() == other.Chars();
			}
			bool operator()(const WrittenString& stored, const TextProbe& probe) const
			{
				return stored.hash == probe.hash &&
					   ((probe.pooled != nullptr && stored.pooled == probe.pooled) || stored.Chars() == probe.text);
			}
		};

		void WriteVarintMakingRoom(uint32_t value);
		// Grows (or takes a shared block over) so that count more bytes fit.
		void EnsureRoom(uint64_t count);
		// hash: HashRange of the characters (or the interned string's hash word);
		// pooled: the interned string's characters, or null.
		void WritePooled(const_string_range text, uint32_t hash, const char* pooled);

		template<std::size_t N, class T>
		void WriteRaw(const T& value)
		{
			static_assert(sizeof(T) == N, "the value must have the size of the write");
			static_assert(std::is_trivially_copyable_v<T>, "raw writes copy bytes");
			// In place while the block is the archive's own and has room; the
			// bytes go past the written ones, so the value cannot overlap them.
			Buffer& b = *buffer_;
			if (!b.owner && b.capacity - b.size >= N) [[likely]]
			{
				std::memcpy(b.data + b.size, &value, N);
				b.size += N;
				return;
			}
			WriteBytes(&value, N);
		}

		std::unique_ptr<Buffer> buffer_;
		HashSetRH<WrittenString, WrittenStringHash, WrittenStringEqual> strings_;
		// The records of strings_ in the order written, which is buffer order.
		std::vector<WrittenString> log_;
	};
}
