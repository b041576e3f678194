#include "Common/Shared/StringPool.h"

#include <cstring>
#include <ostream>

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

	StringPool::StringPool() : set_(0.8f, 14057) {}

	mapped_const_string_ref StringPool::Intern(const char* text)
	{
		if (text == nullptr || text[0] == '\0')
			return mapped_const_string_ref();
		return Intern(MakeProbe(text, static_cast<uint32_t>(std::strlen(text))));
	}

	mapped_const_string_ref StringPool::Intern(const_string_range text)
	{
		// A pooled string ends at its first NUL, so that is where the view ends too;
		// otherwise its hash word and its set entry would disagree with its text.
		if (const void* nul = std::memchr(text.data(), '\0', text.size()))
			text = const_string_range(text.data(), static_cast<uint32_t>(static_cast<const char*>(nul) - text.data()));
		if (text.empty())
			return mapped_const_string_ref();
		return Intern(MakeProbe(text.data(), text.size()));
	}

	mapped_const_string_ref StringPool::Intern(const Probe& probe)
	{
		// One hash and one probe: a miss inserts where the probe ended.
		Mutex::ScopedLock lock(lock_);
		const RHPosition pos = set_.FindPosition(probe, probe.hash);
		if (pos.Found())
			return mapped_const_string_ref(set_.IteratorAt(pos.bucket)->text);
		const char* result = Store(probe.data, probe.length);
		set_.InsertAt(pos, probe.hash, Pooled{result, probe.hash, probe.length});
		return mapped_const_string_ref(result);
	}

	const char* StringPool::Add(const char* chars, uint32_t length)
	{
		const Probe probe = MakeProbe(chars, length);
		const char* result = Store(chars, length);
		set_.Insert(probe.hash, Pooled{result, probe.hash, length});
		return result;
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
		return set_.size();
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
