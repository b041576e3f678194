#include "Common/Shared/OutputArchive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

namespace vek
{
	namespace
	{
		class BadAllocation : public std::bad_alloc
		{
		public:
			const char* what() const noexcept override { return "bad allocation"; }
		};

		// Frees the archive's block once the last holder of the shared array lets go.
		// The block is set after the control block exists, so that failing to make
		// the control block cannot free bytes the archive still holds.
		struct FreeBlock
		{
			unsigned char* block = nullptr;
			void operator()(unsigned char*) const { std::free(block); }
		};

		bool IsInside(const void* p, const unsigned char* begin, uint32_t count)
		{
			const std::less<const void*> before;
			return begin != nullptr && !before(p, begin) && before(p, begin + count);
		}
	}

	OutputArchive::Buffer::~Buffer()
	{
		if (!owner)
			std::free(data);
	}

	OutputArchive::OutputArchive(uint32_t initialCapacity) : buffer_(std::make_unique<Buffer>())
	{
		Reserve(initialCapacity);
	}

	std::shared_ptr<unsigned char[]> OutputArchive::ShareBytes()
	{
		Buffer& b = *buffer_;
		if (!b.owner && b.data != nullptr)
		{
			std::shared_ptr<unsigned char[]> holder(nullptr, FreeBlock{});
			std::get_deleter<FreeBlock>(holder)->block = b.data;
			b.owner = std::shared_ptr<unsigned char[]>(holder, b.data);
		}
		return b.owner;
	}

	void OutputArchive::Reserve(uint32_t capacity)
	{
		Buffer& b = *buffer_;
		const uint32_t target = std::max(capacity, b.size);
		if (b.owner)
		{
			// The shared bytes stay with their other holders; the archive copies what
			// it has written into a block of its own.
			unsigned char* fresh = nullptr;
			if (target != 0)
			{
				fresh = static_cast<unsigned char*>(std::malloc(target));
				if (fresh == nullptr)
					throw BadAllocation();
				if (b.size != 0)
					std::memcpy(fresh, b.data, b.size);
			}
			b.owner.reset();
			b.data = fresh;
			b.capacity = target;
			return;
		}
		if (target == b.capacity)
			return;
		if (target == 0)
		{
			std::free(b.data);
			b.data = nullptr;
			b.capacity = 0;
			return;
		}
		void* resized = std::realloc(b.data, target);
		if (resized == nullptr)
			throw BadAllocation();
		b.data = static_cast<unsigned char*>(resized);
		b.capacity = target;
	}

	void OutputArchive::EnsureRoom(uint64_t count)
	{
		const Buffer& b = *buffer_;
		const uint64_t needed = uint64_t(b.size) + count;
		if (needed > 0xFFFFFFFFu)
			throw std::length_error("OutputArchive: more than 4 GB of data");
		if (needed > b.capacity)
		{
			// Grow by half again, so that appends cost amortised constant time.
			const uint64_t grown = std::max<uint64_t>(needed, uint64_t(b.capacity / 2) * 3);
			Reserve(static_cast<uint32_t>(std::min<uint64_t>(grown, 0xFFFFFFFFu)));
		}
		else if (b.owner)
		{
			// Never write into bytes that others hold through ShareBytes.
			Reserve(b.capacity);
		}
	}

	void OutputArchive::WriteBytes(const void* bytes, uint32_t count)
	{
		if (count == 0)
			return;
		Buffer& b = *buffer_;
		// The source may be a part of this very buffer, which growing may move.
		const bool inside = IsInside(bytes, b.data, b.capacity);
		const std::size_t offset = inside ? static_cast<const unsigned char*>(bytes) - b.data : 0;
		EnsureRoom(count);
		const unsigned char* from = inside ? b.data + offset : static_cast<const unsigned char*>(bytes);
		std::memmove(b.data + b.size, from, count);
		b.size += count;
	}

	void OutputArchive::OverwriteRaw4(uint32_t position, uint32_t value)
	{
		if (uint64_t(position) + 4 > buffer_->size)
			throw std::out_of_range("OutputArchive::OverwriteRaw4: outside the written bytes");
		// Bytes handed out through ShareBytes are never changed under their holders.
		EnsureRoom(0);
		std::memcpy(buffer_->data + position, &value, 4);
	}

	void OutputArchive::WriteVarintMakingRoom(uint32_t value)
	{
		unsigned char bytes[5];
		uint32_t n = 0;
		while (value > 127)
		{
			bytes[n++] = static_cast<unsigned char>((value & 0x7F) | 0x80);
			value >>= 7;
		}
		bytes[n++] = static_cast<unsigned char>(value);
		WriteBytes(bytes, n);
	}

	void OutputArchive::WriteSignedVarint(int32_t value)
	{
		const bool negative = value < 0;
		// The complement of a negative value is not negative, so the sign bit is
		// all it takes to tell them apart.
		uint32_t stored = negative ? ~static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
		unsigned char bytes[5];
		uint32_t n = 0;
		bytes[n++] = static_cast<unsigned char>((negative ? 1 : 0) | ((stored & 0x3F) << 1) | (stored > 63 ? 0x80 : 0));
		if (stored > 63)
		{
			stored >>= 6;
			while (stored > 127)
			{
				bytes[n++] = static_cast<unsigned char>((stored & 0x7F) | 0x80);
				stored >>= 7;
			}
			bytes[n++] = static_cast<unsigned char>(stored);
		}
		WriteBytes(bytes, n);
	}

	void OutputArchive::WriteTag(const char* tag, uint32_t version)
	{
		WriteBytes(tag, 4);
		WriteVarint(version);
	}

	void OutputArchive::WritePooledString(const mapped_const_string_ref& text)
	{
		if (text.empty())
			WriteVarint(0);
		else
			// A pooled string carries its hash, which is HashRange of its characters.
			WritePooled(const_string_range(text.c_str(), text.size()), text.GetHash(), text.c_str());
	}

	void OutputArchive::WritePooledString(const_string_range text)
	{
		if (text.empty())
			WriteVarint(0);
		else
			WritePooled(text, HashRange(text.data(), text.size()), nullptr);
	}

	void OutputArchive::WritePooled(const_string_range text, uint32_t hash, const char* pooled)
	{
		if (IsInside(text.data(), buffer_->data, buffer_->capacity))
		{
			// Characters out of this archive's own bytes would move as it grows.
			const std::string copy = text.ToStdString();
			WritePooled(const_string_range(copy), hash, nullptr);
			return;
		}
		WriteVarint(text.size());
		// One probe: a new string goes in where it ended.
		const RHPosition found = strings_.FindPosition(TextProbe{text, hash, pooled}, hash);
		if (found.Found())
		{
			// The size is where the back field goes, and the copy lies before it.
			WriteVarint(GetSize() - strings_.IteratorAt(found.bucket)->position);
			return;
		}
		WriteVarint(0);
		const WrittenString record{buffer_.get(), GetSize(), text.size(), hash, pooled};
		WriteBytes(text.data(), text.size());
		log_.push_back(record);
		try
		{
			strings_.InsertAt(found, hash, record);
		}
		catch (...)
		{
			// The copy stays in the bytes, unrecorded: later writes put it in full.
			log_.pop_back();
			throw;
		}
	}

	void OutputArchive::Truncate(uint32_t length)
	{
		// The log is in buffer order, so the strings cut off are at its end. A copy
		// that the cut goes through is forgotten too: its characters are no longer
		// all there for later writes to refer to.
		while (!log_.empty() && uint64_t(log_.back().position) + log_.back().length > length)
		{
			strings_.erase(log_.back());
			log_.pop_back();
		}
		buffer_->size = std::min(length, buffer_->size);
	}

	bool OutputArchive::CheckConsistency(std::string* failure) const
	{
		auto fail = [&](const std::string& why) {
			if (failure)
				*failure = why;
			return false;
		};
		if (!strings_.CheckConsistency(failure))
			return false;
		if (strings_.size() != log_.size())
			return fail("the string set holds " + std::to_string(strings_.size()) + " records, the log " +
				std::to_string(log_.size()));
		uint64_t end = 0;
		for (std::size_t i = 0; i < log_.size(); ++i)
		{
			const WrittenString& record = log_[i];
			const std::string where = "string record " + std::to_string(i);
			if (record.archive != buffer_.get())
				return fail(where + " belongs to another archive");
			if (record.position < end)
				return fail(where + " starts before the end of the one before it");
			end = uint64_t(record.position) + record.length;
			if (end > buffer_->size)
				return fail(where + " runs past the written bytes");
			if (record.hash != HashRange(record.Chars().data(), record.length))
				return fail(where + " keeps a hash that is not its characters' hash");
			if (record.pooled != nullptr && !(const_string_range(record.pooled, record.length) == record.Chars()))
				return fail(where + " names pooled characters that are not its own");
			const auto it = strings_.find(record);
			if (it == strings_.end() || it->position != record.position)
				return fail(where + " is not the set's record of its characters");
		}
		return true;
	}
}
