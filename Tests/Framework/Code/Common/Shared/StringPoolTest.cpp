/*
 * Checks a pool that keeps one lasting copy of each distinct string and hands out handles to it,
 * so equal texts give equal pointers. Each copy has its hash stored in front; short strings are
 * packed into blocks and long ones are allocated singly. Tests that count strings or blocks use a
 * StringPool of their own, while InternString, InternStringRange and InternStdString work on one
 * shared pool. The last tests intern from several threads at once and compare the pointers each
 * one got.
 */
#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/StringPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vek
{
	namespace
	{
		// Distinct strings of one length: a number padded with a letter.
		std::string Numbered(uint32_t n, uint32_t length, char fill = '.')
		{
			std::string text = std::to_string(n);
			// resize also cuts, so length must hold all digits of n: 12 and 13 at length 1 would
			// both become "1".
			text.resize(length, fill);
			return text;
		}
	}

	TEST(StringPool, EmptyStringsShareOneStaticHandleOutsideThePool)
	{
		StringPool pool;
		const std::string empty;
		const mapped_const_string_ref handles[] = {
			pool.Intern(""),
			pool.Intern(const_string_range("abc").substr(3)),
			InternString(""),
			InternStringRange(const_string_range()),
			InternStdString(empty),
			InternString(nullptr),
			mapped_const_string_ref(),
		};
		for (const auto& handle : handles)
		{
			EXPECT_EQ(handle.c_str(), handles[0].c_str());
			EXPECT_EQ(handle.GetHash(), 0u);
			EXPECT_TRUE(handle.empty());
		}
		// None of the calls on this pool stored anything or opened a block.
		EXPECT_EQ(pool.GetStringCount(), 0u);
		EXPECT_EQ(pool.GetBlockCount(), 0u);
	}

	TEST(StringPool, TheThreeInternCallsGiveOnePointer)
	{
		// The shared pool keeps its strings after the test, so the text carries the test's name to
		// stay apart from others.
		const std::string owned = "StringPoolTest.OnePointer";
		// Puts the text inside a longer one, so the range has no NUL at its end and must be
		// compared by its length.
		const std::string around = "[" + owned + "]";
		const mapped_const_string_ref byCString = InternString(owned.c_str());
		const mapped_const_string_ref byRange =
			InternStringRange(const_string_range(around).substr(1, uint32_t(owned.size())));
		const mapped_const_string_ref byStdString = InternStdString(owned);
		EXPECT_EQ(byCString.c_str(), byRange.c_str());
		EXPECT_EQ(byCString.c_str(), byStdString.c_str());
		// The handle points to the pool's copy, so it does not depend on the caller's string.
		EXPECT_NE(byCString.c_str(), owned.c_str());
		EXPECT_TRUE(byCString == byRange);
		EXPECT_EQ(byCString.GetHash(), HashCString(owned.c_str()));
		EXPECT_EQ(byCString.ToStdString(), owned);
		EXPECT_TRUE(byCString.Equals(owned.c_str()));
		EXPECT_FALSE(byCString.Equals("StringPoolTest.OnePointe"));
		std::ostringstream out;
		out << byCString;
		EXPECT_EQ(out.str(), owned);
		EXPECT_EQ(const_string_ref(byCString).c_str(), byCString.c_str());
	}

	TEST(StringPool, APrefixOrALongerViewDoesNotMatchAPooledString)
	{
		StringPool pool;
		const mapped_const_string_ref full = pool.Intern("abcdef");
		const std::string text = "abcdefgh";
		// Neither view ends in a NUL, so a comparison that ignored the length on either side would
		// take "abc" or "abcdefg" for "abcdef".
		const mapped_const_string_ref prefix = pool.Intern(const_string_range(text).substr(0, 3));
		const mapped_const_string_ref longer = pool.Intern(const_string_range(text).substr(0, 7));
		EXPECT_NE(prefix.c_str(), full.c_str());
		EXPECT_NE(longer.c_str(), full.c_str());
		EXPECT_STREQ(prefix.c_str(), "abc");
		EXPECT_STREQ(longer.c_str(), "abcdefg");
		EXPECT_EQ(pool.GetStringCount(), 3u);
		// Exactly six characters do match, though the text goes on after them.
		EXPECT_EQ(pool.Intern(const_string_range(text).substr(0, 6)).c_str(), full.c_str());
	}

	TEST(StringPool, AViewEndsAtItsFirstNul)
	{
		StringPool pool;
		const char raw[] = {'a', 'b', '\0', 'c'};
		const mapped_const_string_ref name = pool.Intern(const_string_range(raw, 4));
		// The length says 4, but hash and copy stop at the NUL, so the view is the same string as
		// "ab".
		EXPECT_EQ(name.c_str(), pool.Intern("ab").c_str());
		EXPECT_EQ(name.GetHash(), HashCString("ab"));
		// This view starts with the NUL and so counts as empty, which gives the shared static
		// handle.
		EXPECT_EQ(pool.Intern(const_string_range(raw + 2, 2)).c_str(), mapped_const_string_ref().c_str());
	}

	TEST(StringPool, StringsUpTo256CharactersGoIntoBlocksLongerOnesGetTheirOwn)
	{
		StringPool pool;
		const std::string blockString(256, 'b');
		const std::string longString(257, 'l');
		const mapped_const_string_ref inBlock = pool.Intern(blockString.c_str());
		EXPECT_EQ(pool.GetBlockCount(), 1u);
		EXPECT_EQ(pool.GetLongStringCount(), 0u);
		EXPECT_EQ(pool.GetLastBlockUsed(), 264u); // 4 + 256 + 1, rounded up to 4
		const mapped_const_string_ref own = pool.Intern(longString.c_str());
		EXPECT_EQ(pool.GetLongStringCount(), 1u);
		// Unchanged, so the long string took no space in the block.
		EXPECT_EQ(pool.GetLastBlockUsed(), 264u);
		EXPECT_EQ(inBlock.ToStdString(), blockString);
		EXPECT_EQ(own.ToStdString(), longString);
		EXPECT_EQ(own.GetHash(), HashCString(longString.c_str()));
		// Long strings are found again like short ones: no second copy is made.
		EXPECT_EQ(pool.Intern(const_string_range(longString)).c_str(), own.c_str());
		EXPECT_EQ(pool.GetLongStringCount(), 1u);
	}

	TEST(StringPool, AStringFillsABlockExactlyAndOneByteMoreOpensANewBlock)
	{
		StringPool pool;
		// 63 entries of 4 + 251 + 1 = 256 bytes leave 256 = 251 + 5 bytes.
		for (uint32_t i = 0; i < 63; ++i)
			pool.Intern(Numbered(i, 251).c_str());
		// Numbered(i, 251) gives 256-byte entries, a multiple of 4, so no padding disturbs the sum
		// of 16128.
		ASSERT_EQ(pool.GetLastBlockUsed(), 63u * 256u);
		const mapped_const_string_ref last = pool.Intern(Numbered(63, 251).c_str());
		EXPECT_EQ(pool.GetBlockCount(), 1u);
		// The 64th entry ends exactly at the block's end, which must still count as fitting.
		EXPECT_EQ(pool.GetLastBlockUsed(), StringPool::BlockSize);
		EXPECT_EQ(last.ToStdString(), Numbered(63, 251));

		StringPool other;
		for (uint32_t i = 0; i < 63; ++i)
			other.Intern(Numbered(i, 251).c_str());
		other.Intern(Numbered(63, 252).c_str()); // needs 257 of the 256 left
		EXPECT_EQ(other.GetBlockCount(), 2u);
		// Only the new block is measured: 4 + 252 + 1 = 257, rounded up to 260. The 256 bytes left
		// in the first block are not included.
		EXPECT_EQ(other.GetLastBlockUsed(), 260u);
	}

	TEST(StringPool, ShortStringsArePackedFourBytesApartWithTheirHashInFront)
	{
		// A new pool, so that the twelve strings lie one after the other in a single block and
		// their addresses can be subtracted.
		StringPool pool;
		std::vector<mapped_const_string_ref> names;
		for (uint32_t length = 1; length <= 12; ++length)
			names.push_back(pool.Intern(Numbered(length, length, 'x').c_str()));
		for (size_t i = 0; i < names.size(); ++i)
		{
			EXPECT_EQ(reinterpret_cast<uintptr_t>(names[i].c_str()) % 4, 0u);
			EXPECT_EQ(names[i].GetHash(), HashCString(names[i].c_str()));
			if (i > 0)
			{
				// 4 hash bytes, the characters and the NUL, rounded up to 4.
				const std::ptrdiff_t step = names[i].c_str() - names[i - 1].c_str();
				// Lengths start at 1, so i is the length of the string before this one. For i = 3
				// the step is 4 + 3 + 1 = 8; for i = 4 it is 9, rounded up to 12.
				EXPECT_EQ(step, std::ptrdiff_t((4 + i + 1 + 3) & ~size_t(3))) << i;
			}
		}
	}

	TEST(StringPool, KeepsEveryStringWhenItsSetGrows)
	{
		StringPool pool;
		// Keeps plain pointers: the set may move to a larger table, but the characters must stay
		// where they are.
		std::vector<const char*> first;
		for (uint32_t i = 0; i < 12000; ++i) // past the set's threshold of 11245
			first.push_back(pool.Intern(Numbered(i, 10 + i % 7).c_str()).c_str());
		EXPECT_EQ(pool.GetStringCount(), 12000u);
		for (uint32_t i = 0; i < 12000; ++i)
			ASSERT_EQ(pool.Intern(const_string_range(Numbered(i, 10 + i % 7))).c_str(), first[i]) << i;
	}

	// Numbered names are what the string hash crowds together most: thousands of
	// them make runs in the pool's set longer than its distance bytes span.
	TEST(StringPool, TwentyThousandNumberedNamesEachGetOneLastingCopy)
	{
		constexpr uint32_t count = 20000;
		for (const char* prefix : {"Entity", "Node", "Component.Name."})
		{
			SCOPED_TRACE(prefix);
			// One pool per prefix, so the count starts at 0 each time.
			StringPool pool;
			std::vector<const char*> first;
			for (uint32_t i = 0; i < count; ++i)
				first.push_back(pool.Intern((prefix + std::to_string(i)).c_str()).c_str());
			EXPECT_EQ(pool.GetStringCount(), count);
			for (uint32_t i = 0; i < count; ++i)
			{
				const std::string name = prefix + std::to_string(i);
				// Compared after all names are in, so a copy that a later one overwrote would be
				// noticed.
				ASSERT_STREQ(first[i], name.c_str()) << i;
				ASSERT_EQ(pool.Intern(const_string_range(name)).c_str(), first[i]) << i;
				ASSERT_EQ(pool.Intern(name.c_str()).GetHash(), HashCString(name.c_str())) << i;
			}
			// The second pass only found names; a missed lookup would have added a duplicate and
			// raised the count.
			EXPECT_EQ(pool.GetStringCount(), count);
		}
	}

	TEST(StringPool, InternedNamesKeyHashContainersByTheirStoredHash)
	{
		HashMapRH<mapped_const_string_ref, int> map;
		std::unordered_map<mapped_const_string_ref, int> standard;
		const mapped_const_string_ref name = InternString("StringPoolTest.Key");
		map[name] = 1;
		standard[name] = 2;
		// The key is interned anew from another string type and still finds the entry made with
		// name.
		EXPECT_EQ(map.find(InternStdString("StringPoolTest.Key"))->second, 1);
		EXPECT_EQ(standard.at(InternString("StringPoolTest.Key")), 2);
		// Interning the other name puts it into the pool but not into the map.
		EXPECT_EQ(map.find(InternString("StringPoolTest.Other")), map.end());
		EXPECT_EQ(std::hash<mapped_const_string_ref>()(name), HashCString("StringPoolTest.Key"));
		EXPECT_TRUE(map.CheckConsistency());
	}

	TEST(StringPool, ThreadsInterningTheSameStringsGetTheSamePointers)
	{
		constexpr uint32_t count = 3000;
		std::vector<std::string> texts;
		// Every 50th text gets 300 more characters, which takes it over the 256 limit, so long
		// strings are raced for as well.
		for (uint32_t i = 0; i < count; ++i)
			texts.push_back("StringPoolTest.Thread." + std::to_string(i) + (i % 50 == 0 ? std::string(300, 'z') : ""));
		// Each caller interns all texts in an order set by its seed, so a given text may be new to
		// one thread and already pooled for another. Results are stored by text index, which makes
		// the three lists comparable.
		auto work = [&](uint32_t seed, std::vector<const char*>& out) {
			std::vector<uint32_t> order(count);
			for (uint32_t i = 0; i < count; ++i)
				order[i] = i;
			std::shuffle(order.begin(), order.end(), std::mt19937(seed));
			out.assign(count, nullptr);
			// Odd indices go through std::string and even ones through the C string, so both calls
			// run concurrently.
			for (uint32_t i : order)
				out[i] = (i % 2 ? InternStdString(texts[i]) : InternString(texts[i].c_str())).c_str();
		};
		std::vector<const char*> a, b, c;
		std::thread first(work, 1, std::ref(a));
		std::thread second(work, 2, std::ref(b));
		// This thread is the third worker. The joins must come before a and b are read.
		work(3, c);
		first.join();
		second.join();
		for (uint32_t i = 0; i < count; ++i)
		{
			ASSERT_EQ(a[i], b[i]) << i;
			ASSERT_EQ(a[i], c[i]) << i;
			ASSERT_EQ(std::string(a[i]), texts[i]);
		}
	}

	// Lookups of pooled names take no lock, so they run while other threads add
	// names and the set is copied into larger tables several times over.
	TEST(StringPool, ThreadsLookingUpWhileTheSetGrowsFindEveryStringOnce)
	{
		constexpr uint32_t early = 500;
		constexpr uint32_t count = 20000;
		StringPool pool;
		std::vector<const char*> pooled;
		// These names are pooled before any thread starts, so every later request for them must
		// find the existing copy.
		for (uint32_t i = 0; i < early; ++i)
			pooled.push_back(pool.Intern(("Early." + std::to_string(i)).c_str()).c_str());
		// Both threads add the same 20000 names in different orders, so they compete to be first
		// with each one.
		auto add = [&](uint32_t seed, std::vector<const char*>& out) {
			std::vector<uint32_t> order(count);
			for (uint32_t i = 0; i < count; ++i)
				order[i] = i;
			std::shuffle(order.begin(), order.end(), std::mt19937(seed));
			out.assign(count, nullptr);
			for (uint32_t i : order)
				out[i] = pool.Intern(const_string_range("Late." + std::to_string(i))).c_str();
		};
		std::vector<const char*> a, b;
		std::thread first(add, 1, std::ref(a));
		std::thread second(add, 2, std::ref(b));
		// Looks up the 500 early names 20 times over while the two threads may still be adding
		// theirs.
		for (uint32_t round = 0; round < 20; ++round)
			for (uint32_t i = 0; i < early; ++i)
				ASSERT_EQ(pool.Intern(const_string_range("Early." + std::to_string(i))).c_str(), pooled[i]) << i;
		first.join();
		second.join();
		// Names requested by both threads count once: 500 + 20000 = 20500.
		EXPECT_EQ(pool.GetStringCount(), early + count);
		for (uint32_t i = 0; i < count; ++i)
		{
			ASSERT_EQ(a[i], b[i]) << i;
			ASSERT_STREQ(a[i], ("Late." + std::to_string(i)).c_str());
		}
	}

	TEST(StringPool, ConcatCStringsJoinsTwoStrings)
	{
		EXPECT_EQ(ConcatCStrings("Bundle/", "icon.bmp"), "Bundle/icon.bmp");
		EXPECT_EQ(ConcatCStrings("", ""), "");
	}
}
