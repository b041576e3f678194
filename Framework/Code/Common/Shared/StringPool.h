#pragma once

#include "Common/Containers/HashSetRH.h"
#include "Common/Shared/Mutex.h"
#include "Common/Shared/StringHash.h"
#include "Common/Shared/StringRange.h"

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
		mapped_const_string_ref Intern(const_string_range text);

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
		// One pooled string in the set. The set probes with the tables' fast byte
		// hash: the string hash walks one character at a time, and on a re-intern
		// that chain alone would cost more than the rest of the lookup. The stored
		// hash word in front of the characters stays HashCString; it is computed
		// once, when the string enters the pool. Keeping the length lets a match be
		// one memcmp.
		struct Pooled
		{
			const char* text;
			uint32_t hash;
			uint32_t length;
		};

		// The characters a caller asks for, with their length and fast hash.
		struct Probe
		{
			const char* data;
			uint32_t length;
			uint32_t hash;
		};

		struct PooledHash
		{
			uint32_t operator()(const Pooled& pooled) const { return pooled.hash; }
			uint32_t operator()(const Probe& probe) const { return probe.hash; }
		};

		struct PooledEqual
		{
			bool operator()(const Pooled& pooled, const Probe& probe) const
			{
				return pooled.hash == probe.hash && pooled.length == probe.length &&
					   std::memcmp(pooled.text, probe.data, probe.length) == 0;
			}
			bool operator()(const Pooled& pooled, const Pooled& other) const
			{
				return (*this)(pooled, Probe{other.text, other.length, other.hash});
			}
		};

		static Probe MakeProbe(const char* data, uint32_t length)
		{
			return Probe{data, length, RHHashBytes(data, length)};
		}

		// Copies the characters into the pool's storage and writes the hash word.
		const char* Store(const char* chars, uint32_t length);
		mapped_const_string_ref Intern(const Probe& probe);

		struct Block
		{
			uint32_t used = 0;
			std::shared_ptr<char[]> storage;
		};

		Mutex lock_;
		HashSetRH<Pooled, PooledHash, PooledEqual> set_;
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
