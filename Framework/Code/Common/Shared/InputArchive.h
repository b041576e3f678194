#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/MathTools.h"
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
	// The number of values an enumeration may take when it is read back from an
	// archive (the stored value must lie in 0 to count - 1). Specialised for each
	// enumeration that is read with InputArchive::ReadEnum<E>() without a count.
	template<class E>
	struct ArchiveEnumCount;

	template<>
	struct ArchiveEnumCount<MathTools::InterpolationMethodEnum>
		: std::integral_constant<int32_t, MathTools::InterpolationMethodCount>
	{
	};

	// Reads the values that an OutputArchive wrote, from a shared byte array, front
	// to back, with every read checked against the readable size. Malformed data
	// throws CorruptData saying what was wrong; callers catch it around a whole
	// file or section. The first read past the end also sets the failed flag, and
	// from then on every read fails: the archive is not usable after that.
	//
	// Values are little-endian and byte-aligned. Counts and indices are varints;
	// each persistent class frames its fields with a four-character tag and a
	// version.
	class InputArchive
	{
	public:
		class CorruptData : public std::runtime_error
		{
		public:
			explicit CorruptData(const std::string& message) : std::runtime_error(message) {}
			explicit CorruptData(const char* message) : std::runtime_error(message) {}
		};

		// Reads the first size bytes of bytes from position 0. An empty array reads
		// as no bytes at all.
		InputArchive(std::shared_ptr<unsigned char[]> bytes, uint32_t size);
		// Reads the bytes from start up to end; start is clamped to end. Positions
		// stay offsets from the array's first byte, so strings may refer back to
		// copies written before start (a section read on its own out of a larger
		// archive).
		InputArchive(std::shared_ptr<unsigned char[]> bytes, uint32_t start, uint32_t end);

		const unsigned char* GetData() const { return data_; }
		uint32_t GetSize() const { return size_; }
		uint32_t GetPosition() const { return position_; }
		uint32_t GetRemaining() const { return size_ - position_; }
		bool HasFailed() const { return failed_; }

		// Moves the read position, clamped to the size, for readers that skip data.
		void SetPosition(uint32_t position) { position_ = position < size_ ? position : size_; }

		// Raw copies of 1, 4, 8, 16 or 24 bytes: single bytes, 32-bit integers and
		// floats, 64-bit values and doubles, records such as fpRect and Color4.
		template<class T>
		void ReadRaw1(T& dest)
		{
			ReadRaw<1>(dest);
		}
		template<class T>
		void ReadRaw4(T& dest)
		{
			ReadRaw<4>(dest);
		}
		template<class T>
		void ReadRaw8(T& dest)
		{
			ReadRaw<8>(dest);
		}
		template<class T>
		void ReadRaw16(T& dest)
		{
			ReadRaw<16>(dest);
		}
		template<class T>
		void ReadRaw24(T& dest)
		{
			ReadRaw<24>(dest);
		}

		// Copies count bytes into dest.
		void ReadBytes(uint32_t count, void* dest);

		// Copy count elements of 4, 8 or 16 bytes into dest. The byte count is
		// figured in 64 bits, so a huge count read from the data can't wrap around
		// to a small read.
		template<class T>
		void ReadRawArray4(T* dest, uint32_t count)
		{
			ReadRawArray<4>(dest, count);
		}
		template<class T>
		void ReadRawArray8(T* dest, uint32_t count)
		{
			ReadRawArray<8>(dest, count);
		}
		template<class T>
		void ReadRawArray16(T* dest, uint32_t count)
		{
			ReadRawArray<16>(dest, count);
		}

		// The same as ReadRawArray8 without throwing: when the elements are not all
		// there (or the archive has failed already) the failed flag is set and
		// nothing is copied. The caller tests HasFailed afterwards.
		template<class T>
		void TryReadRawArray8(T* dest, uint32_t count) noexcept
		{
			static_assert(sizeof(T) == 8 && std::is_trivially_copyable_v<T>, "8-byte elements only");
			const uint64_t bytes = uint64_t(count) * 8;
			if (failed_ || bytes > GetRemaining())
			{
				failed_ = true;
				return;
			}
			if (bytes != 0)
				std::memcpy(dest, data_ + position_, bytes);
			position_ += static_cast<uint32_t>(bytes);
		}

		// Unsigned LEB128 of at most 5 bytes; more than 32 bits throws "Size invalid
		// or out of range".
		uint32_t ReadVarint()
		{
			// Most varints are one byte (ids, counts, versions, lengths): those
			// inline, the rest through the general reader.
			if (!failed_ && position_ < size_ && data_[position_] < 0x80) [[likely]]
				return data_[position_++];
			return ReadLongVarint();
		}
		// Sign in bit 0 of the first byte (a negative value is stored as its
		// complement), then 6 and 7-bit groups; more than 32 bits throws "Variable
		// byte integer invalid or out of range".
		int32_t ReadSignedVarint();
		// One byte, 0 or 1; anything else throws "Invalid bool value".
		bool ReadBool();

		// A signed varint that must lie in 0 to count - 1, else "Invalid enum value.".
		template<class E>
		void ReadEnum(E& dest, int32_t count)
		{
			const int32_t value = ReadSignedVarint();
			Check(value >= 0 && value < count, "Invalid enum value.");
			dest = static_cast<E>(value);
		}
		template<class E>
		E ReadEnum()
		{
			E value;
			ReadEnum(value, ArchiveEnumCount<E>::value);
			return value;
		}

		// A varint count of elements that take at least minBytesPerElement bytes
		// each in the data. A count that the bytes left can't hold throws
		// "Unexpected end of stream" (and fails the archive) before the caller
		// allocates anything for it: reading the elements would have failed anyway.
		uint32_t ReadCount(uint32_t minBytesPerElement = 1);
		// The same check for a count the caller read some other way.
		void CheckCount(uint32_t count, uint32_t minBytesPerElement);

		// A vector of 32-bit values written by OutputArchive::WriteVector: a varint
		// count, then the elements raw. The count is checked before the vector grows.
		template<class T, class Allocator>
		void ReadVector(std::vector<T, Allocator>& dest)
		{
			static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>, "32-bit elements only");
			const uint32_t count = ReadCount(4);
			dest.resize(count);
			ReadRawArray4(dest.data(), count);
		}

		// Reads 4 bytes; unless they are the four characters of tag, throws
		// "Invalid tag".
		void ExpectTag(const char* tag);
		// Reads a varint version; above current (the newest the reader knows) throws
		// "Invalid version". The reader uses the result to read older layouts.
		uint32_t ReadVersion(uint32_t current);
		// Throws CorruptData with message when condition is false.
		void Check(bool condition, const char* message)
		{
			if (!condition)
				throw CorruptData(message);
		}

		// A string written by OutputArchive::WritePooledString: interned, or copied
		// into a std::string. Bad lengths or back-references throw "Invalid string
		// size value", "Invalid string offset value" or "Invalid string offset or
		// size value"; a NUL among the characters throws "String containing null".
		// Interning looks the characters up straight from the buffer.
		void ReadPooledString(mapped_const_string_ref& dest);
		void ReadPooledString(std::string& dest);

	private:
		static_assert(std::endian::native == std::endian::little,
			"archives are little-endian and are copied as they lie in memory");

		// The next n bytes, or "Unexpected end of stream" (setting failed) when they
		// are not all there or the archive has failed already.
		const unsigned char* Take(uint64_t n)
		{
			if (failed_ || n > GetRemaining()) [[unlikely]]
				FailAtEnd();
			const unsigned char* at = data_ + position_;
			position_ += static_cast<uint32_t>(n);
			return at;
		}
		// Marks the archive failed and throws the end-of-stream error.
		[[noreturn]] void FailAtEnd();
		uint32_t ReadLongVarint();

		// The fields of a pooled string: its length and where its characters start
		// in the buffer, all checked but for NULs among the characters.
		struct PooledField
		{
			uint32_t length = 0;
			uint32_t offset = 0;
			bool backReference = false;
		};

		// An interned copy of the characters that start at some offset.
		struct InternedCopy
		{
			mapped_const_string_ref handle;
			uint32_t length;
		};

		// Defined here so that it is built in the caller's registers: returned
		// from a call, the three fields go through memory in pieces and are
		// read back whole, which stalls every read.
		PooledField ReadPooledField()
		{
			PooledField field;
			field.length = ReadVarint();
			if (field.length == 0)
				return field;
			// A back-reference counts from the first byte of its own field.
			const uint32_t backField = position_;
			const uint32_t back = ReadVarint();
			if (back != 0)
			{
				Check(back <= backField, "Invalid string offset value");
				// The earlier copy ends before this field, so it lies inside the buffer.
				Check(back >= field.length, "Invalid string offset or size value");
				field.offset = backField - back;
				field.backReference = true;
			}
			else
			{
				Check(field.length <= GetRemaining(), "Invalid string size value");
				field.offset = position_;
				Take(field.length);
			}
			return field;
		}
		// The field's characters, or "String containing null".
		const_string_range CheckedChars(const PooledField& field) const;

		template<std::size_t N, class T>
		void ReadRaw(T& dest)
		{
			static_assert(sizeof(T) == N, "the destination must have the size of the read");
			static_assert(std::is_trivially_copyable_v<T>, "raw reads copy bytes");
			// Any byte but 0 or 1 would be an invalid bool.
			static_assert(!std::is_same_v<T, bool>, "bools are read with ReadBool");
			std::memcpy(&dest, Take(N), N);
		}

		template<std::size_t N, class T>
		void ReadRawArray(T* dest, uint32_t count)
		{
			static_assert(sizeof(T) == N, "the elements must have the size of the read");
			static_assert(std::is_trivially_copyable_v<T>, "raw reads copy bytes");
			const uint64_t bytes = uint64_t(count) * N;
			const unsigned char* from = Take(bytes);
			if (bytes != 0)
				std::memcpy(dest, from, bytes);
		}

		std::shared_ptr<unsigned char[]> owner_;
		const unsigned char* data_ = nullptr;
		uint32_t size_ = 0;
		uint32_t position_ = 0;
		bool failed_ = false;
		// The handle of each pooled string interned so far, by the offset of its
		// characters, so that a back-reference to it costs one lookup.
		HashMapRH<uint32_t, InternedCopy> handles_;
	};
}
