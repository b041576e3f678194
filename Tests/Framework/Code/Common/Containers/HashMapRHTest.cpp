/*
 * Checks HashMapRH with a few fixed cases and with long random runs compared against
 * std::unordered_map. The fixed cases cover duplicate keys, lookup by string range and a value
 * constructor that throws. In the random runs each operation is applied to the table and to the
 * model, then the table's own consistency check runs, and at intervals the full contents are
 * compared. A weak hash is used on purpose so that entries crowd together and get moved often.
 */
#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/StringRange.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace vek
{
	namespace
	{
		// Few home buckets, so runs are long, collide and wrap.
		struct ClusteringHash
		{
			// Keys 0, 61 and 122 all hash to 0. Over the 400 keys of the random runs, each hash
			// value is shared by six or seven keys.
			uint32_t operator()(uint32_t key) const { return key % 61u; }
		};

		using Map = HashMapRH<uint32_t, std::string, ClusteringHash>;
		// Entries that the table moves as bytes.
		using IdMap = HashMapRH<uint32_t, uint32_t, ClusteringHash>;

		template<class Table>
		::testing::AssertionResult Consistent(const Table& map)
		{
			// The table writes the broken rule here, so a failed assertion says what went wrong.
			std::string why;
			if (map.CheckConsistency(&why))
				return ::testing::AssertionSuccess();
			return ::testing::AssertionFailure() << why;
		}

		template<class Table>
		::testing::AssertionResult SameAs(
			const Table& map, const std::unordered_map<uint32_t, typename Table::mapped_type>& model)
		{
			// Equal sizes plus every model key found with its value mean that the table holds
			// nothing extra.
			if (map.size() != model.size())
				return ::testing::AssertionFailure() << "size " << map.size() << " vs " << model.size();
			for (const auto& [key, value] : model)
			{
				const auto it = map.find(key);
				if (it == map.end())
					return ::testing::AssertionFailure() << "missing " << key;
				if (it->second != value)
					return ::testing::AssertionFailure() << "key " << key << ": " << it->second << " vs " << value;
			}
			// Lookup does not use iteration, so the walk is counted separately; it catches an
			// iterator that skips or repeats entries.
			uint32_t walked = 0;
			for (const auto& entry : map)
			{
				(void)entry;
				++walked;
			}
			if (walked != model.size())
				return ::testing::AssertionFailure() << "walk met " << walked;
			return ::testing::AssertionSuccess();
		}
	}

	TEST(HashMapRH, InsertingAKeyTwiceKeepsTheFirstValue)
	{
		Map map;
		EXPECT_TRUE(map.Insert(5u, std::string("first")).second);
		// The refused insert returns an iterator to the existing entry, so the caller can still
		// reach the stored value.
		const auto again = map.Insert(5u, std::string("second"));
		EXPECT_FALSE(again.second);
		EXPECT_EQ(again.first->second, "first");
		EXPECT_EQ(map.size(), 1u);
		map[5u] += "!";
		EXPECT_EQ(map[5u], "first!");
		EXPECT_EQ(map[6u], ""); // subscript adds a value-initialised entry
		EXPECT_EQ(map.size(), 2u);
	}

	TEST(HashMapRH, StringKeysAreFoundByRangeAndByStdString)
	{
		HashMapRH<std::string, int> map;
		const std::string key = "Definitions/items";
		map.Insert(key, 3);
		map.Insert(std::string("Definitions"), 1);
		const std::string text = "Definitions/items.xml";
		// The first 17 characters are "Definitions/items" and the first 11 are "Definitions". A
		// range inside a longer text has no terminator at its end, so it must hash and compare by
		// length, and equal a std::string of the same characters.
		const auto byRange = map.find(const_string_range(text).substr(0, 17));
		ASSERT_NE(byRange, map.end());
		EXPECT_EQ(byRange->second, 3);
		EXPECT_EQ(map.find(const_string_range(text).substr(0, 11))->second, 1);
		EXPECT_EQ(map.find(const_string_range(text)), map.end());
		EXPECT_EQ(map.find(key)->second, 3);
		EXPECT_TRUE(map.contains(const_string_range("Definitions")));
	}

	TEST(HashMapRH, AThrowingValueLeavesTheMapAsItWas)
	{
		struct Fussy
		{
			explicit Fussy(int v) : value(v)
			{
				if (v < 0)
					throw std::invalid_argument("negative");
			}
			int value;
		};
		// A load factor of 1 and the count of 61 leave room for six entries, so the failing insert
		// is not mixed up with a growing table.
		HashMapRH<uint32_t, Fussy, ClusteringHash> map(1.0f, 61);
		// 0, 61 and 122 form a run from home 0, which pushes 1 and 2 away from their own homes.
		// Opening a slot for 183 (183 % 61 = 0) shifts them further, and after the throw the gap
		// has to be closed again or lookups would break.
		for (uint32_t key : {0u, 61u, 122u, 1u, 2u})
			map.Insert(key, Fussy(int(key)));
		// Key 183 belongs after the run at home 0, so its slot is opened first.
		EXPECT_THROW(map.TryEmplace(ClusteringHash()(183u), 183u, -1), std::invalid_argument);
		std::string why;
		EXPECT_TRUE(map.CheckConsistency(&why)) << why;
		EXPECT_EQ(map.size(), 5u);
		for (uint32_t key : {0u, 61u, 122u, 1u, 2u})
			EXPECT_EQ(map.find(key)->second.value, int(key));
	}

	namespace
	{
		// Inserts, erases (by key, iterator and while walking), reserves, load
		// factor changes, clears and copies against std::unordered_map, checking
		// every invariant after each step. valueOf(random draw) makes a value.
		template<class Table, class ValueOf>
		void CheckRandomOperations(uint32_t seed, ValueOf valueOf)
		{
			// A fixed seed makes a failing step number repeatable.
			std::mt19937 random(seed);
			// Starting with no capacity also covers operations on an empty table and its first
			// growth.
			Table map(0.9f, 0);
			std::unordered_map<uint32_t, typename Table::mapped_type> model;
			// With only 400 keys, inserts often meet an existing key and erases often find one.
			auto randomKey = [&] { return uint32_t(random() % 400); };
			for (int step = 0; step < 20000; ++step)
			{
				const uint32_t key = randomKey();
				const typename Table::mapped_type value = valueOf(random());
				switch (random() % 12)
				{
				case 0:
				case 1:
				case 2:
				{
					// This overload takes the hash from the caller, so it must be the one the
					// table would compute itself.
					const bool inserted = map.Insert(ClusteringHash()(key), key, value).second;
					EXPECT_EQ(inserted, model.emplace(key, value).second);
					break;
				}
				case 3:
					map[key] = value;
					model[key] = value;
					break;
				case 4:
				case 5:
					EXPECT_EQ(map.erase(key), uint32_t(model.erase(key)));
					break;
				case 6:
				{
					const auto it = map.find(key);
					EXPECT_EQ(it == map.end(), !model.contains(key));
					if (it != map.end())
					{
						map.erase(it);
						model.erase(key);
					}
					break;
				}
				case 7:
				{
					// Erase a stretch while walking from a random bucket.
					auto it = map.IteratorAt(map.GetNumBuckets() ? uint32_t(random() % map.GetNumBuckets()) : 0);
					for (int n = 0; n < 3 && it != map.end(); ++n)
					{
						// The model goes first, because erasing from the table ends the life of
						// the entry whose key is read here. The returned iterator is the one to
						// continue with.
						model.erase(it->first);
						it = map.erase(it);
					}
					break;
				}
				case 8:
					// The request is often below the current size, and must not lose entries then.
					map.Reserve(uint32_t(random() % 50));
					break;
				case 9:
					// Gives 0.5 to 0.99, so the limit can fall below the current load and the
					// table has to cope with that.
					map.SetMaxLoadFactor(0.5f + float(random() % 50) / 100.0f);
					break;
				case 10:
					// Clearing happens about once in 12 * 40 = 480 steps, so the table has time to
					// fill up in between.
					if (random() % 40 == 0)
					{
						map.clear();
						model.clear();
					}
					break;
				case 11:
					if (random() % 20 == 0)
					{
						// A copy is built and then moved back over the original. The contents
						// should not change, so the model is left alone.
						Table copy(map);
						map = std::move(copy);
					}
					break;
				}
				ASSERT_TRUE(Consistent(map)) << "after step " << step;
				// The full comparison looks up every key, so it runs every 100 steps, while the
				// consistency check above runs after each one.
				if (step % 100 == 0)
				{
					ASSERT_TRUE(SameAs(map, model)) << "after step " << step;
				}
			}
			EXPECT_TRUE(SameAs(map, model));
		}
	}

	TEST(HashMapRH, BehavesLikeAnUnorderedMapUnderRandomOperations)
	{
		// The same operations run with string values, which need real moves and destructors, and
		// with plain integers, so both ways of moving entries are covered.
		CheckRandomOperations<Map>(20240611, [](uint32_t draw) { return "value " + std::to_string(draw); });
		CheckRandomOperations<IdMap>(20261216, [](uint32_t draw) { return draw; });
	}
}
