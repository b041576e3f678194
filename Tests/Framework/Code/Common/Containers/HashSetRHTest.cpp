#include "Common/Containers/HashSetRH.h"
#include "Common/Shared/StringHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Integers hash to themselves and go to hash mod the bucket count, so a test
		// places keys in buckets it chooses.
		struct PlacingHash
		{
			static constexpr bool rhModuloPlacement = true;
			uint32_t operator()(uint32_t key) const { return key; }
		};

		using IdentitySet = HashSetRH<uint32_t, PlacingHash>;

		// C strings owned elsewhere, hashed with the string hash: the string pool's set.
		struct CStringHash
		{
			uint32_t operator()(const char* text) const { return HashCString(text); }
		};

		struct CStringEqual
		{
			bool operator()(const char* stored, const char* text) const { return std::strcmp(stored, text) == 0; }
		};

		using CStringSet = HashSetRH<const char*, CStringHash, CStringEqual>;

		template<class Set>
		::testing::AssertionResult Consistent(const Set& set)
		{
			std::string why;
			if (set.CheckConsistency(&why))
				return ::testing::AssertionSuccess();
			return ::testing::AssertionFailure() << why;
		}

		uint32_t BucketOf(const IdentitySet& set, uint32_t key) { return set.find(key).GetBucket(); }
	}

	// An insertion past the threshold asks for at least 15/8 of the buckets and
	// takes the listed prime at or above that: a prime a little under twice
	// the last one is taken, not skipped.
	TEST(HashSetRH, GrowsAtTheLoadFactorToTheNextListedPrime)
	{
		struct Case
		{
			float maxLoadFactor;
			uint32_t buckets;
			uint32_t threshold;
			uint32_t inserts;
			uint32_t bucketsAfter;
		};
		const Case cases[] = {
			{0.9f, 0, 0, 1, 7},
			{0.9f, 7, 6, 6, 7},
			{0.9f, 7, 6, 7, 17},
			{0.8f, 14057, 11245, 11245, 14057},
			{0.8f, 14057, 11245, 11246, 49157},
			{0.9f, 98317, 88485, 88486, 196613},
			{1.0f, 11, 11, 11, 11},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(testing::Message() << c.buckets << " buckets at " << c.maxLoadFactor << ", " << c.inserts
											<< " inserts");
			IdentitySet set(c.maxLoadFactor, c.buckets);
			EXPECT_EQ(set.GetGrowThreshold(), c.threshold);
			for (uint32_t i = 0; i < c.inserts; ++i)
				ASSERT_TRUE(set.Insert(i * 7919u).second);
			EXPECT_EQ(set.GetNumBuckets(), c.bucketsAfter);
			EXPECT_EQ(set.size(), c.inserts);
			EXPECT_TRUE(Consistent(set));
		}
	}

	TEST(HashSetRH, ZeroBucketTableAllocatesNothingAndFindsNothing)
	{
		IdentitySet set(0.9f, 0);
		EXPECT_EQ(set.begin(), set.end());
		EXPECT_EQ(set.find(5u), set.end());
		const RHPosition pos = set.FindPosition(5u, 5u);
		EXPECT_EQ(pos.bucket, 0u);
		EXPECT_EQ(pos.distance, 0);
		EXPECT_EQ(set.erase(5u), 0u);
		EXPECT_TRUE(Consistent(set));
	}

	TEST(HashSetRH, ReserveAndLoadFactorRebuildOnlyWhenTheThresholdFallsShort)
	{
		IdentitySet set(0.9f, 7);
		EXPECT_FALSE(set.Reserve(6));
		EXPECT_EQ(set.GetNumBuckets(), 7u);
		EXPECT_TRUE(set.Reserve(7)); // asks for 7 + 7 - 6 = 8 buckets
		EXPECT_EQ(set.GetNumBuckets(), 11u);

		IdentitySet loaded(0.9f, 29);
		for (uint32_t i = 0; i < 20; ++i)
			loaded.Insert(i * 3u);
		loaded.SetMaxLoadFactor(0.95f);
		EXPECT_EQ(loaded.GetNumBuckets(), 29u);
		EXPECT_EQ(loaded.GetGrowThreshold(), 27u);
		loaded.SetMaxLoadFactor(0.5f); // threshold 14 < 20: asks for 20 + 29 - 14 = 35
		EXPECT_EQ(loaded.GetNumBuckets(), 37u);
		EXPECT_EQ(loaded.GetGrowThreshold(), 18u);
		EXPECT_TRUE(Consistent(loaded));
		for (uint32_t i = 0; i < 20; ++i)
			EXPECT_TRUE(loaded.contains(i * 3u)) << i;
	}

	// A rebuild places the entries as inserting them one by one in the old
	// bucket order would, whether they are copied as bytes (ids) or moved
	// (strings): sizes where runs wrap, crowded and spread hashes.
	TEST(HashSetRH, ARebuildLaysTheEntriesOutAsInsertingThemInBucketOrder)
	{
		struct CrowdingHash
		{
			uint32_t operator()(uint32_t key) const { return key % 61u; }
			uint32_t operator()(const std::string& key) const { return HashCString(key.c_str()) % 61u; }
		};
		struct SpreadHash
		{
			uint32_t operator()(uint32_t key) const { return key * 2654435761u; }
			uint32_t operator()(const std::string& key) const { return HashCString(key.c_str()); }
		};
		auto check = [](auto set, const auto& keys, uint32_t extra) {
			using Set = decltype(set);
			for (const auto& key : keys)
				set.Insert(key);
			const std::vector<typename Set::key_type> order(set.begin(), set.end());
			ASSERT_TRUE(set.Reserve(extra));
			Set expected(1.0f, set.GetNumBuckets());
			for (const auto& key : order)
				expected.Insert(key);
			ASSERT_TRUE(Consistent(set));
			EXPECT_EQ(set.size(), order.size());
			for (auto it = expected.begin(); it != expected.end(); ++it)
			{
				const auto found = set.find(*it);
				ASSERT_NE(found, set.end());
				EXPECT_EQ(found.GetBucket(), it.GetBucket());
			}
		};
		std::mt19937 random(77);
		for (uint32_t buckets : {7u, 11u, 29u, 97u, 1031u})
		{
			SCOPED_TRACE(testing::Message() << buckets << " buckets");
			std::set<uint32_t> ids;
			while (ids.size() < buckets * 9 / 10)
				ids.insert(uint32_t(random()));
			std::set<std::string> names;
			for (uint32_t id : ids)
				names.insert("Node" + std::to_string(id % 100000));
			// Each extra count asks for the next one or two listed sizes.
			for (uint32_t extra : {buckets / 2, buckets * 2})
			{
				check(HashSetRH<uint32_t, CrowdingHash>(1.0f, buckets), ids, extra);
				check(HashSetRH<uint32_t, SpreadHash>(1.0f, buckets), ids, extra);
				check(HashSetRH<std::string, CrowdingHash>(1.0f, buckets), names, extra);
				check(HashSetRH<std::string, SpreadHash>(1.0f, buckets), names, extra);
			}
		}
	}

	TEST(HashSetRH, InsertingAKeyTwiceKeepsOneEntry)
	{
		IdentitySet set;
		const auto first = set.Insert(42u);
		const auto second = set.Insert(42u);
		EXPECT_TRUE(first.second);
		EXPECT_FALSE(second.second);
		EXPECT_EQ(first.first, second.first);
		EXPECT_EQ(set.size(), 1u);
		EXPECT_EQ(*second.first, 42u);
	}

	TEST(HashSetRH, InsertOpensASlotAcrossTheWrap)
	{
		IdentitySet set(1.0f, 11);
		set.Insert(10u); // home 10
		set.Insert(21u); // home 10, wraps to bucket 0
		set.Insert(1u);  // home 1
		set.Insert(32u); // home 10: richer than 1 at bucket 1, which moves on
		EXPECT_EQ(BucketOf(set, 10u), 10u);
		EXPECT_EQ(BucketOf(set, 21u), 0u);
		EXPECT_EQ(BucketOf(set, 32u), 1u);
		EXPECT_EQ(set.GetBucketDistance(1), 2);
		EXPECT_EQ(BucketOf(set, 1u), 2u);
		EXPECT_EQ(set.GetBucketDistance(2), 1);
		const RHPosition absent = set.FindPosition(43u, 43u); // home 10, lands after the run
		EXPECT_EQ(absent.bucket, 2u);
		EXPECT_EQ(absent.distance, 3);
		EXPECT_TRUE(Consistent(set));
	}

	TEST(HashSetRH, EraseShiftsTheRunBackAcrossTheWrapAndStopsAtAHomeEntry)
	{
		IdentitySet set(1.0f, 11);
		for (uint32_t key : {9u, 20u, 31u, 42u}) // home 9: buckets 9, 10, 0, 1
			set.Insert(key);
		set.Insert(2u); // home 2, right after the run
		set.Insert(5u);
		set.Insert(16u); // home 5 at bucket 6
		set.Insert(7u);  // home 7 at bucket 7, distance 0
		ASSERT_TRUE(Consistent(set));
		EXPECT_EQ(BucketOf(set, 42u), 1u);
		EXPECT_EQ(BucketOf(set, 2u), 2u);

		set.erase(set.find(9u));
		EXPECT_EQ(BucketOf(set, 20u), 9u);
		EXPECT_EQ(BucketOf(set, 31u), 10u);
		EXPECT_EQ(BucketOf(set, 42u), 0u);
		EXPECT_EQ(set.GetBucketDistance(0), 2);
		EXPECT_EQ(set.GetBucketDistance(1), 255); // the run ended; 2 stays home
		EXPECT_EQ(BucketOf(set, 2u), 2u);

		set.erase(set.find(5u));
		EXPECT_EQ(BucketOf(set, 16u), 5u);
		EXPECT_EQ(set.GetBucketDistance(5), 0);
		EXPECT_EQ(set.GetBucketDistance(6), 255);
		EXPECT_EQ(BucketOf(set, 7u), 7u);
		EXPECT_EQ(set.size(), 6u);
		EXPECT_TRUE(Consistent(set));
	}

	TEST(HashSetRH, ErasingWhileWalkingMeetsEveryEntryOnce)
	{
		// Homes in buckets 0 to 12 and at most 13 keys: runs are long and collide
		// but never reach the last bucket.
		std::mt19937 random(7);
		for (int round = 0; round < 200; ++round)
		{
			IdentitySet set(1.0f, 31);
			std::set<uint32_t> keys;
			const int count = 1 + int(random() % 13);
			while (int(keys.size()) < count)
			{
				const uint32_t key = random() % 13 + 31 * (random() % 5);
				if (set.Insert(key).second)
					keys.insert(key);
			}
			std::map<uint32_t, int> met;
			for (auto it = set.begin(); it != set.end();)
			{
				++met[*it];
				if (*it % 2 == 1 || random() % 3 == 0)
				{
					keys.erase(*it);
					it = set.erase(it);
				}
				else
					++it;
				ASSERT_TRUE(Consistent(set));
			}
			for (const auto& [key, times] : met)
				EXPECT_EQ(times, 1) << "key " << key << " in round " << round;
			EXPECT_EQ(met.size(), size_t(count));
			EXPECT_EQ(std::set<uint32_t>(set.begin(), set.end()), keys);
		}
	}

	TEST(HashSetRH, EraseWalkMeetsAnEntryShiftedFromBucketZeroIntoTheLastAgain)
	{
		IdentitySet set(1.0f, 11);
		set.Insert(9u);
		set.Insert(20u); // home 9, bucket 10
		set.Insert(31u); // home 9, wraps to bucket 0
		std::vector<uint32_t> met;
		for (auto it = set.begin(); it != set.end();)
		{
			met.push_back(*it);
			it = *it == 9u ? set.erase(it) : std::next(it);
		}
		EXPECT_EQ(met, (std::vector<uint32_t>{31u, 9u, 20u, 31u}));
		EXPECT_EQ(BucketOf(set, 31u), 10u);
		EXPECT_TRUE(Consistent(set));
	}

	// Keys that all hash to multiples of the bucket count share home bucket 0; a
	// run of 255 of them leaves the next key, or an entry it would push on, 255
	// buckets from home. The table grows to the next listed prime instead, where
	// the multiples spread out.
	TEST(HashSetRH, ARunTooLongForADistanceByteGrowsTheTable)
	{
		struct Case
		{
			const char* what;
			std::vector<uint32_t> keys;
		};
		std::vector<uint32_t> probe, shift = {0u};
		for (uint32_t i = 0; i < 256; ++i)
			probe.push_back(i * 521u); // the 256th would lie 255 from home 0
		for (uint32_t i = 0; i < 255; ++i)
			shift.push_back(1u + i * 521u); // home 1 at buckets 1 to 255, the last 254 from home
		shift.push_back(521u); // home 0: lands at bucket 1 and pushes that run on
		const Case cases[] = {{"the new key's probe", probe}, {"an entry moved on to open a slot", shift}};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.what);
			IdentitySet set(1.0f, 521);
			for (size_t i = 0; i + 1 < c.keys.size(); ++i)
				ASSERT_TRUE(set.Insert(c.keys[i]).second);
			ASSERT_EQ(set.GetNumBuckets(), 521u);
			ASSERT_TRUE(Consistent(set));
			const RHPosition last = set.FindPosition(c.keys.back(), c.keys.back());
			EXPECT_FALSE(last.Found());
			EXPECT_TRUE(set.Insert(c.keys.back()).second);
			EXPECT_EQ(set.GetNumBuckets(), 769u);
			EXPECT_EQ(set.size(), c.keys.size());
			EXPECT_TRUE(Consistent(set));
			for (uint32_t key : c.keys)
				EXPECT_TRUE(set.contains(key)) << key;
		}
	}

	TEST(HashSetRH, AnAbsentKeyBehindARunAtTheLongestDistanceIsNotFound)
	{
		IdentitySet set(1.0f, 521);
		for (uint32_t i = 0; i < 255; ++i)
			set.Insert(i * 521u); // buckets 0 to 254, the last 254 from home
		set.Insert(255u);         // at home right after them
		const RHPosition absent = set.FindPosition(255u * 521u, 0u);
		EXPECT_FALSE(absent.Found());
		EXPECT_EQ(absent.bucket, 255u);
		EXPECT_EQ(absent.distance, 255);
		EXPECT_EQ(set.find(255u * 521u), set.end());
		EXPECT_FALSE(set.contains(300u * 521u));
		EXPECT_EQ(set.erase(256u * 521u), 0u);
		EXPECT_EQ(set.GetNumBuckets(), 521u);
	}

	// The string hash of numbered names falls into a few narrow bands: in a table
	// of the string pool's size and load factor, some thousands of them make runs
	// longer than a distance byte spans before the load threshold. The default
	// table (0.9, grown from nothing) meets them as the archive's string set.
	TEST(HashSetRH, TwentyThousandNumberedNamesUnderTheStringHashStayConsistent)
	{
		constexpr uint32_t count = 20000;
		struct Case
		{
			const char* prefix;
			float maxLoadFactor;
			uint32_t buckets;
		};
		const Case cases[] = {
			{"Entity", 0.8f, 14057},
			{"Node", 0.8f, 14057},
			{"Component.Name.", 0.8f, 14057},
			{"Entity", 0.9f, 0},
			{"Level_", 0.9f, 0},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(testing::Message() << c.prefix << " in " << c.buckets << " buckets at " << c.maxLoadFactor);
			std::vector<std::string> names;
			names.reserve(count + 1000);
			for (uint32_t i = 0; i < count + 1000; ++i)
				names.push_back(c.prefix + std::to_string(i));
			CStringSet set(c.maxLoadFactor, c.buckets);
			for (uint32_t i = 0; i < count; ++i)
			{
				ASSERT_TRUE(set.Insert(HashCString(names[i].c_str()), names[i].c_str()).second) << i;
				if ((i + 1) % 1000 == 0)
				{
					ASSERT_TRUE(Consistent(set)) << "after " << i + 1 << " names";
				}
			}
			EXPECT_TRUE(Consistent(set));
			EXPECT_EQ(set.size(), count);
			for (uint32_t i = 0; i < count; ++i)
			{
				const auto it = set.find(names[i].c_str());
				ASSERT_NE(it, set.end()) << i;
				ASSERT_EQ(*it, names[i].c_str()) << i;
				ASSERT_FALSE(set.Insert(names[i].c_str()).second) << i;
			}
			// A copy of the characters finds the stored pointer; names never added do not.
			EXPECT_EQ(*set.find(std::string(names[7]).c_str()), names[7].c_str());
			for (uint32_t i = count; i < count + 1000; ++i)
				ASSERT_EQ(set.find(names[i].c_str()), set.end()) << i;
		}
	}

	TEST(HashSetRH, ClearKeepsTheBucketsAndCopiesAreIndependent)
	{
		IdentitySet set(0.9f, 53);
		for (uint32_t i = 0; i < 40; ++i)
			set.Insert(i);
		IdentitySet copy(set);
		set.clear();
		EXPECT_TRUE(set.empty());
		EXPECT_EQ(set.GetNumBuckets(), 53u);
		EXPECT_EQ(set.begin(), set.end());
		EXPECT_TRUE(Consistent(set));
		EXPECT_EQ(copy.size(), 40u);
		EXPECT_TRUE(copy.contains(39u));
		EXPECT_TRUE(Consistent(copy));
	}

#if VEK_CONTAINER_CHECKS
	TEST(HashSetRHDeathTest, MisuseStopsWithTheCheckText)
	{
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		struct Case
		{
			const char* text;
			std::function<void()> misuse;
		};
		const Case cases[] = {
			{"it != cend\\(\\)", [] { IdentitySet set; set.Insert(1u); set.erase(set.end()); }},
			{"bdis\\[in_bucket\\] != emptyBdiValue", [] { IdentitySet set(0.9f, 7); set.EraseAt(3); }},
			{"map == rhs.map", [] { IdentitySet a, b; (void)(a.begin() == b.begin()); }},
			{"i < map->numBuckets", [] { IdentitySet set(0.9f, 7); (void)*set.end(); }},
			{"i_ <= map_->numBuckets", [] { IdentitySet set(0.9f, 7); (void)set.IteratorAt(8); }},
			{"mlf >= boost::unordered::detail::minimum_max_load_factor", [] { IdentitySet set(0.0001f, 7); }},
			{"bdi != emptyBdiValue",
				[] {
					// Every key hashes alike: the 256th lies 255 buckets away at any size.
					HashSetRH<uint32_t, std::function<uint32_t(uint32_t)>> set(
						0.9f, 389, [](uint32_t) { return 0u; });
					for (uint32_t i = 0; i < 256; ++i)
						set.Insert(i);
				}},
		};
		for (const Case& c : cases)
			EXPECT_DEATH(c.misuse(), c.text);
	}
#else
	TEST(HashSetRH, AHashThatCrowdsEveryKeyTogetherThrowsAndKeepsTheTable)
	{
		HashSetRH<uint32_t, std::function<uint32_t(uint32_t)>> set(0.9f, 389, [](uint32_t) { return 0u; });
		for (uint32_t i = 0; i < 255; ++i)
			ASSERT_TRUE(set.Insert(i).second);
		EXPECT_THROW(set.Insert(255u), std::length_error);
		EXPECT_EQ(set.size(), 255u);
		EXPECT_FALSE(set.contains(255u));
		EXPECT_TRUE(set.contains(254u));
		EXPECT_TRUE(Consistent(set));
	}
#endif
}
