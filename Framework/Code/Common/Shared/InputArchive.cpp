#include "Common/Shared/InputArchive.h"

#include <bit>
#include <utility>

namespace vek
{
	InputArchive::InputArchive(std::shared_ptr<unsigned char[]> bytes, uint32_t size)
		: InputArchive(std::move(bytes), 0, size)
	{
	}

	InputArchive::InputArchive(std::shared_ptr<unsigned char[]> bytes, uint32_t start, uint32_t end)
		: owner_(std::move(bytes))
	{
		// Without an array there is nothing to read, whatever size came with it.
		if (!owner_)
			return;
		data_ = owner_.get();
		size_ = end;
		position_ = start < end ? start : end;
	}

	void InputArchive::FailAtEnd()
	{
		failed_ = true;
		throw CorruptData("Unexpected end of stream");
	}

	void InputArchive::ReadBytes(uint32_t count, void* dest)
	{
		const unsigned char* from = Take(count);
		if (count != 0)
			std::memcpy(dest, from, count);
	}

	uint32_t InputArchive::ReadLongVarint()
	{
		// A varint ends or fails its range check by its fifth byte, so with eight
		// bytes left it cannot run past the end: its groups are taken out of one
		// 8-byte read without a bounds check or a branch per byte.
		if (!failed_ && GetRemaining() >= 8)
		{
			uint64_t word;
			std::memcpy(&word, data_ + position_, 8);
			// The last byte of the number is the first without bit 7.
			const uint64_t ends = ~word & 0x8080808080808080ull;
			const uint32_t length = ends == 0 ? 9u : uint32_t(std::countr_zero(ends) >> 3) + 1u;
			if (length >= 5)
			{
				// At shift 28 the whole fifth byte, bit 7 included, must fit in the
				// four bits left; that also ends the number there.
				if (((word >> 32) & 0xFF) > 0x0F)
				{
					position_ += 5;
					throw CorruptData("Size invalid or out of range");
				}
			}
			else
				word &= (uint64_t(1) << (8 * length)) - 1;
			position_ += length;
			return static_cast<uint32_t>((word & 0x7F) | ((word >> 1) & 0x3F80) | ((word >> 2) & 0x1FC000) |
				((word >> 3) & 0xFE00000) | ((word >> 4) & 0xF0000000));
		}
		uint32_t byte = *Take(1);
		uint32_t value = byte & 0x7F;
		for (uint32_t shift = 7; byte & 0x80; shift += 7)
		{
			byte = *Take(1);
			// The whole byte, continuation bit included, must still fit: at shift 28
			// that leaves 0 to 0x0F, which also ends the number at 5 bytes.
			if ((uint64_t(byte) << shift) > 0xFFFFFFFFu)
				throw CorruptData("Size invalid or out of range");
			value |= (byte & 0x7F) << shift;
		}
		return value;
	}

	int32_t InputArchive::ReadSignedVarint()
	{
		uint32_t byte = *Take(1);
		const bool negative = (byte & 1) != 0;
		uint32_t value = (byte >> 1) & 0x3F;
		for (uint32_t shift = 6; byte & 0x80; shift += 7)
		{
			byte = *Take(1);
			// As for unsigned varints; at shift 27 the byte may be at most 0x1F.
			if ((uint64_t(byte) << shift) > 0xFFFFFFFFu)
				throw CorruptData("Variable byte integer invalid or out of range");
			value |= (byte & 0x7F) << shift;
		}
		return static_cast<int32_t>(negative ? ~value : value);
	}

	bool InputArchive::ReadBool()
	{
		const unsigned char byte = *Take(1);
		Check(byte <= 1, "Invalid bool value");
		return byte != 0;
	}

	uint32_t InputArchive::ReadCount(uint32_t minBytesPerElement)
	{
		const uint32_t count = ReadVarint();
		CheckCount(count, minBytesPerElement);
		return count;
	}

	void InputArchive::CheckCount(uint32_t count, uint32_t minBytesPerElement)
	{
		if (failed_ || uint64_t(count) * minBytesPerElement > GetRemaining())
		{
			failed_ = true;
			throw CorruptData("Unexpected end of stream");
		}
	}

	void InputArchive::ExpectTag(const char* tag)
	{
		const unsigned char* read = Take(4);
		Check(std::memcmp(read, tag, 4) == 0, "Invalid tag");
	}

	uint32_t InputArchive::ReadVersion(uint32_t current)
	{
		const uint32_t version = ReadVarint();
		Check(version <= current, "Invalid version");
		return version;
	}

	const_string_range InputArchive::CheckedChars(const PooledField& field) const
	{
		const unsigned char* chars = data_ + field.offset;
		if (std::memchr(chars, '\0', field.length) != nullptr)
			throw CorruptData("String containing null");
		return const_string_range(reinterpret_cast<const char*>(chars), field.length);
	}

	void InputArchive::ReadPooledString(mapped_const_string_ref& dest)
	{
		const PooledField field = ReadPooledField();
		if (field.length == 0)
		{
			dest = mapped_const_string_ref();
			return;
		}
		// A back-reference to a copy this archive has interned already is one
		// lookup; the copy's characters were checked when it was read.
		if (field.backReference)
		{
			const auto known = handles_.find(field.offset);
			if (known != handles_.end() && known->second.length == field.length)
			{
				dest = known->second.handle;
				return;
			}
		}
		dest = InternStringRange(CheckedChars(field));
		handles_.TryEmplace(handles_.hash_function()(field.offset), field.offset, InternedCopy{dest, field.length});
	}

	void InputArchive::ReadPooledString(std::string& dest)
	{
		const PooledField field = ReadPooledField();
		const const_string_range chars = field.length == 0 ? const_string_range() : CheckedChars(field);
		dest.assign(chars.data(), chars.size());
	}
}
