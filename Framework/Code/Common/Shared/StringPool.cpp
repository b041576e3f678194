#include "Common/Shared/StringPool.h"

#include <cstring>
#include <ostream>
#include <stdexcept>

namespace vek
{
	namespace
	{
		// The empty name: a zero hash word and a NUL, outside the pool.
		alignas(4) constexpr char emptyPooledString[8] = {};
	}

	const char* mapped_const_string_ref::EmptyText() { return emptyPooledString + 4; }

	std::ostream& operator<<(std::ostream& out, const mapped_const_string_ref& name) { return out << name.c_str(); }

	StringPool& StringPool::Instance()
	{
		// Made on the first call from whichever thread comes first; the language
		// makes that creation safe when two threads race for it.
		static StringPool pool;
		return pool;
	}

	namespace
	{
		// Small, so that a pool of a few names stays in the cache; growing is cheap.
		constexpr uint32_t initialSlots = 1024;
	}

	StringPool::StringPool()
	{
		tables_.push_back(std::make_unique<Table>(initialSlots));
		table_.store(tables_.back().get(), std::memory_order_release);
	}

	mapped_const_string_ref StringPool::Intern(const char* text)
	{
		if (text == nullptr || text[0] == '\0')
			return mapped_const_string_ref();
		const Probe probe = MakeProbe(text, static_cast<uint32_t>(std::strlen(text)));
		uint32_t stop;
		if (const char* found = Find(*table_.load(std::memory_order_acquire), probe, stop))
			return mapped_const_string_ref(found);
		return InternMissing(probe);
	}

	mapped_const_string_ref StringPool::InternRangeNotFound(Probe probe)
	{
		// A pooled string holds no NUL, so a view that matched one held none
		// either: the search for one is left to views that are not pooled yet.
		// A pooled string ends at its first NUL, so that is where the view ends
		// too; otherwise its hash word and its set entry would disagree with its
		// text.
		if (const void* nul = std::memchr(probe.data, '\0', probe.length))
		{
			const auto length = static_cast<uint32_t>(static_cast<const char*>(nul) - probe.data);
			if (length == 0)
				return mapped_const_string_ref();
			probe = MakeProbe(probe.data, length);
			uint32_t stop;
			if (const char* found = Find(*table_.load(std::memory_order_acquire), probe, stop))
				return mapped_const_string_ref(found);
		}
		return InternMissing(probe);
	}

	mapped_const_string_ref StringPool::InternMissing(const Probe& probe)
	{
		Mutex::ScopedLock lock(lock_);
		// Another thread may have added it, or grown the table, since the look
		// without the lock.
		uint32_t stop;
		if (const char* found = Find(*table_.load(std::memory_order_relaxed), probe, stop))
			return mapped_const_string_ref(found);
		return mapped_const_string_ref(AddAt(probe, stop));
	}

	const char* StringPool::Add(const char* chars, uint32_t length)
	{
		const Probe probe = MakeProbe(chars, length);
		uint32_t stop;
		// A caller that adds a pooled string after all gets the pooled copy, not a
		// second one, which would break the one-copy rule.
		if (const char* found = Find(*table_.load(std::memory_order_relaxed), probe, stop))
			return found;
		return AddAt(probe, stop);
	}

	const char* StringPool::AddAt(const Probe& probe, uint32_t stop)
	{
		Table* table = table_.load(std::memory_order_relaxed);
		if (uint64_t(count_) + 1 > (uint64_t(table->mask) + 1) / 4 * 3)
		{
			Grow();
			table = table_.load(std::memory_order_relaxed);
			Find(*table, probe, stop);
		}
		// Stored only once the table has room, so that a failed allocation
		// leaves nothing behind.
		const char* result = Store(probe.data, probe.length);
		Slot& slot = table->slots[stop];
		slot.hash = probe.hash;
		slot.length = probe.length;
		slot.text.store(result, std::memory_order_release);
		++count_;
		return result;
	}

	void StringPool::Grow()
	{
		const Table& from = *table_.load(std::memory_order_relaxed);
		const uint64_t count = (uint64_t(from.mask) + 1) * 2;
		if (count > (uint64_t(1) << 31))
			throw std::length_error("StringPool: too many strings");
		auto grown = std::make_unique<Table>(static_cast<uint32_t>(count));
		for (uint32_t b = 0; b <= from.mask; ++b)
		{
			const Slot& old = from.slots[b];
			const char* text = old.text.load(std::memory_order_relaxed);
			if (text == nullptr)
				continue;
			uint32_t to = old.hash & grown->mask;
			while (grown->slots[to].text.load(std::memory_order_relaxed) != nullptr)
				to = (to + 1) & grown->mask;
			Slot& slot = grown->slots[to];
			slot.hash = old.hash;
			slot.length = old.length;
			slot.text.store(text, std::memory_order_relaxed);
		}
		// Readers that still probe the old table find what it holds; what they miss
		// they look for again under the lock, in this one.
		tables_.push_back(std::move(grown));
		table_.store(tables_.back().get(), std::memory_order_release);
	}

	const char* StringPool::Store(const char* chars, uint32_t length)
	{
		char* result;
		if (length <= MaxBlockStringLength)
		{
			if (blocks_.empty() || blocks_.back().used + length + 5 > BlockSize)
				blocks_.push_back(Block{0, std::shared_ptr<char[]>(new char[BlockSize]())});
			Block& block = blocks_.back();
			result = block.storage.get() + block.used + 4;
			std::memcpy(result, chars, length);
			result[length] = '\0';
			block.used = (block.used + 4 + length + 1 + 3) & ~3u;
		}
		else
		{
			std::string& text = longStrings_.emplace_back();
			text.reserve(4 + std::size_t(length));
			text.append(4, '\0');
			text.append(chars, length);
			result = text.data() + 4;
		}
		const uint32_t hash = HashRange(result, length);
		std::memcpy(result - 4, &hash, sizeof hash);
		return result;
	}

	uint32_t StringPool::GetStringCount()
	{
		Mutex::ScopedLock lock(lock_);
		return count_;
	}

	uint32_t StringPool::GetBlockCount()
	{
		Mutex::ScopedLock lock(lock_);
		return static_cast<uint32_t>(blocks_.size());
	}

	uint32_t StringPool::GetLongStringCount()
	{
		Mutex::ScopedLock lock(lock_);
		return static_cast<uint32_t>(longStrings_.size());
	}

	uint32_t StringPool::GetLastBlockUsed()
	{
		Mutex::ScopedLock lock(lock_);
		return blocks_.empty() ? 0 : blocks_.back().used;
	}

	mapped_const_string_ref InternString(const char* text) { return StringPool::Instance().Intern(text); }

	mapped_const_string_ref InternStringRange(const_string_range text) { return StringPool::Instance().Intern(text); }

	mapped_const_string_ref InternStdString(const std::string& text)
	{
		return StringPool::Instance().Intern(const_string_range(text));
	}

	std::string ConcatCStrings(const char* first, const char* second)
	{
		std::string result(first);
		result += second;
		return result;
	}
}
