#pragma once

#include "Common/Containers/RobinHoodTable.h"
#include "Common/Shared/Mutex.h"
#include "Common/Shared/StringHash.h"
#include "Common/Shared/StringRange.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class StringPool;

	// The handle of a string interned in the pool, one pointer wide. The pool holds
	// one copy of each distinct string, so two handles are equal exactly when their
	// pointers are. The four bytes in front of the characters hold the string's
	// HashCString value, and the characters end with a NUL. A default handle is
	// the empty string (a static string outside the pool whose hash word is 0).
	// Pooled strings live until the end of the process.
	class mapped_const_string_ref
	{
	public:
		mapped_const_string_ref() : text_(EmptyText()) {}

		const char* c_str() const { return text_; }
		bool empty() const { return text_[0] == '\0'; }
		uint32_t size() const { return static_cast<uint32_t>(std::strlen(text_)); }

		// The hash word kept in front of the characters.
		uint32_t GetHash() const
		{
			uint32_t hash;
			std::memcpy(&hash, text_ - 4, sizeof hash);
			return hash;
		}

		std::string ToStdString() const { return std::string(text_); }

		// True when the characters equal text (compared up to and including the NUL).
		bool Equals(const char* text) const { return std::strcmp(text_, text) == 0; }

		bool operator==(const mapped_const_string_ref& other) const { return text_ == other.text_; }

	private:
		friend class StringPool;

		explicit mapped_const_string_ref(const char* pooled) : text_(pooled) {}

		static const char* EmptyText();

		const char* text_;
	};

	// Writes the characters as a C string.
	std::ostream& operator<<(std::ostream& out, const mapped_const_string_ref& name);

	// Hashes an interned string by reading its stored word.
	struct MappedStringHash
	{
		uint32_t operator()(const mapped_const_string_ref& name) const { return name.GetHash(); }
	};

	template<>
	struct RHHash<mapped_const_string_ref> : MappedStringHash
	{
	};

	// The program-wide store of interned strings. Strings of at most 256 characters
	// are packed into blocks of 16384 chars, each laid out as a 4-byte hash word,
	// the characters, a NUL and padding to the next multiple of 4; longer strings
	// get a std::string each (4 bytes for the hash word, then the characters).
	// Nothing is ever removed. Interning is safe from any thread.
	//
	// Most interning re-interns a name the pool holds already, so that lookup
	// takes no lock: the set is an insert-only table of slots, each published by
	// one release store of its text pointer after its hash and length, and grown
	// by copying into a table twice the size that is then published whole.
	// Readers may still be probing an older table, so those are kept until the
	// pool goes; together they are smaller than the current one. Adding a
	// string, and looking again first, happens under the lock.
	class StringPool
	{
	public:
		static constexpr uint32_t BlockSize = 16384;
		static constexpr uint32_t MaxBlockStringLength = 256;

		// The program's pool, made on first use (from any thread).
		static StringPool& Instance();

		StringPool();
		StringPool(const StringPool&) = delete;
		StringPool& operator=(const StringPool&) = delete;

		// The pooled copy of the characters, added when missing. "" and views of
		// length 0 give the static empty handle. A view is cut at its first NUL,
		// since a pooled string ends there.
		mapped_const_string_ref Intern(const char* text);
		mapped_const_string_ref Intern(const_string_range text)
		{
			if (text.empty())
				return mapped_const_string_ref();
			// Re-interning, the common case, is this lookup without a call or the lock.
			const Probe probe = MakeProbe(text.data(), text.size());
			uint32_t stop;
			if (const char* found = Find(*table_.load(std::memory_order_acquire), probe, stop))
				return mapped_const_string_ref(found);
			return InternRangeNotFound(probe);
		}

		// Stores a new string of length characters and returns its pooled copy. The
		// caller holds GetMutex() and has checked the string is not pooled yet.
		const char* Add(const char* chars, uint32_t length);

		Mutex& GetMutex() { return lock_; }

		// What the pool holds; each takes the lock.
		uint32_t GetStringCount();
		uint32_t GetBlockCount();
		uint32_t GetLongStringCount();
		// Bytes taken in the last block (0 when there is no block).
		uint32_t GetLastBlockUsed();

	private:
		// The characters a caller asks for, with their length and the tables'
		// fast byte hash. The set probes with that hash: the string hash walks
		// one character at a time, and on a re-intern that chain alone would cost
		// more than the rest of the lookup. The stored hash word in front of the
		// characters stays HashCString; it is computed once, when the string
		// enters the pool.
		struct Probe
		{
			const char* data;
			uint32_t length;
			uint32_t hash;
		};

		// One pooled string in the set; empty while text is null. hash and length
		// are written before text is published and never change after, so a
		// match is one memcmp and most mismatches none.
		struct Slot
		{
			std::atomic<const char*> text{nullptr};
			uint32_t hash = 0;
			uint32_t length = 0;
		};

		// A power-of-two number of slots probed linearly from hash & mask, kept
		// at most three quarters full.
		struct Table
		{
			explicit Table(uint32_t count) : mask(count - 1), slots(new Slot[count]) {}
			uint32_t mask;
			std::unique_ptr<Slot[]> slots;
		};

		static Probe MakeProbe(const char* data, uint32_t length)
		{
			return Probe{data, length, RHHashBytes(data, length)};
		}

		// Whether n bytes at a and b agree. Names are mostly 4 to 16 characters:
		// two overlapping loads a side compare them without a call.
		static bool SameBytes(const char* a, const char* b, uint32_t n)
		{
			if (n >= 8 && n <= 16)
				return Load<uint64_t>(a) == Load<uint64_t>(b) && Load<uint64_t>(a + n - 8) == Load<uint64_t>(b + n - 8);
			if (n >= 4 && n < 8)
				return Load<uint32_t>(a) == Load<uint32_t>(b) && Load<uint32_t>(a + n - 4) == Load<uint32_t>(b + n - 4);
			return std::memcmp(a, b, n) == 0;
		}

		template<class T>
		static T Load(const char* p)
		{
			T value;
			std::memcpy(&value, p, sizeof value);
			return value;
		}

		// The pooled copy of the probe's characters in table, or null, with the
		// empty slot where the probe stopped.
		static const char* Find(const Table& table, const Probe& probe, uint32_t& stop)
		{
			for (uint32_t b = probe.hash & table.mask;; b = (b + 1) & table.mask)
			{
				const Slot& slot = table.slots[b];
				const char* text = slot.text.load(std::memory_order_acquire);
				if (text == nullptr)
				{
					stop = b;
					return nullptr;
				}
				if (slot.hash == probe.hash && slot.length == probe.length && SameBytes(text, probe.data, probe.length))
					return text;
			}
		}
		// The rest of interning a view that the lookup without the lock missed: it
		// may hold a NUL, which ends it.
		mapped_const_string_ref InternRangeNotFound(Probe probe);
		// Copies the characters into the pool's storage and writes the hash word.
		const char* Store(const char* chars, uint32_t length);
		// Stores a string known to be missing and enters it in the current table
		// at the empty slot where its probe stopped. The caller holds the lock.
		const char* AddAt(const Probe& probe, uint32_t stop);
		// Publishes a table twice the size holding every pooled string.
		void Grow();
		// Looks again under the lock and adds the probe's characters when missing.
		mapped_const_string_ref InternMissing(const Probe& probe);

		struct Block
		{
			uint32_t used = 0;
			std::shared_ptr<char[]> storage;
		};

		Mutex lock_;
		// The table readers probe: the last of tables_.
		std::atomic<Table*> table_{nullptr};
		std::vector<std::unique_ptr<Table>> tables_;
		uint32_t count_ = 0;
		std::vector<Block> blocks_;
		std::list<std::string> longStrings_;
	};

	// The pooled copy of a string in the program's pool; "" gives the empty handle.
	// A null pointer is taken as "".
	mapped_const_string_ref InternString(const char* text);
	mapped_const_string_ref InternStringRange(const_string_range text);
	mapped_const_string_ref InternStdString(const std::string& text);

	// The first C string followed by the second.
	std::string ConcatCStrings(const char* first, const char* second);
}

template<>
struct std::hash<vek::mapped_const_string_ref>
{
	std::size_t operator()(const vek::mapped_const_string_ref& name) const { return name.GetHash(); }
};

inline vek::const_string_ref::const_string_ref(const mapped_const_string_ref& name) : text_(name.c_str()) {}
