#pragma once

#include "Common/Containers/ContainerCheck.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#define VEK_RH_GROUPS 1
#else
#define VEK_RH_GROUPS 0
#endif

// The machinery shared by HashSetRH and HashMapRH: one flat array of entries with
// linear probing and Robin-Hood placement. Every bucket keeps two bytes: the
// distance of its entry from the entry's home bucket (255 marks an empty bucket)
// and eight bits of the entry's hash, so that a probe compares keys only where
// those bits agree. An insertion opens a slot by shifting the rest of the run
// forward, an erase shifts the following run back, so there are no tombstones and
// a probe stops at the first bucket whose entry is closer to home than the probe
// itself.
//
// The home bucket is not the hash mod the bucket count: the 32-bit hash is first
// spread by a 64-bit multiply, and its high word scaled to the bucket count. The
// string hash of numbered names ("Node1", "Node2", ...) falls into a few narrow
// bands, and integer keys often count up; both would otherwise pile into long
// runs. A hasher whose values already say where a key belongs (a test that places
// keys in chosen buckets) declares rhModuloPlacement, and its keys go to hash mod
// the bucket count.
//
// A distance never exceeds 254. A hash that still crowds keys together makes runs
// longer than that below the load threshold, so an insertion or rebuild that would
// put the new key or a shifted entry 255 buckets from home grows the table to the
// next listed prime instead and tries again.

namespace vek
{
	// Default 32-bit hash of a key. Integers and pointers hash to their value
	// (folded to 32 bits): the bucket counts are primes, which spreads them well.
	// Other key types specialise this or pass their own hasher.
	template<class Key>
	struct RHHash;

	template<class Key>
		requires std::integral<Key> || std::is_enum_v<Key>
	struct RHHash<Key>
	{
		uint32_t operator()(Key key) const
		{
			const uint64_t v = static_cast<uint64_t>(key);
			return static_cast<uint32_t>(v ^ (v >> 32));
		}
	};

	template<class T>
	struct RHHash<T*>
	{
		uint32_t operator()(const T* key) const
		{
			const uint64_t v = reinterpret_cast<uintptr_t>(key);
			return static_cast<uint32_t>(v ^ (v >> 32));
		}
	};

	namespace detail
	{
		inline uint64_t RHLoad8(const unsigned char* p)
		{
			uint64_t v;
			std::memcpy(&v, p, 8);
			return v;
		}

		inline uint64_t RHLoad4(const unsigned char* p)
		{
			uint32_t v;
			std::memcpy(&v, p, 4);
			return v;
		}

		// The 128-bit product of a and b, its halves folded together by XOR.
		inline uint64_t RHFoldMultiply(uint64_t a, uint64_t b)
		{
			const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
			return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
		}
	}

	// A fast 32-bit hash of bytes for tables keyed by text that is not pooled.
	// It takes 16 bytes a step instead of one character, and its values never
	// leave the process (unlike HashCString, which pooled strings and save files
	// carry), so tables are free to use it.
	inline uint32_t RHHashBytes(const void* data, std::size_t length)
	{
		constexpr uint64_t k0 = 0x9E3779B97F4A7C15ull;
		constexpr uint64_t k1 = 0xBF58476D1CE4E5B9ull;
		constexpr uint64_t k2 = 0x94D049BB133111EBull;
		const auto* p = static_cast<const unsigned char*>(data);
		uint64_t h = k2 ^ (uint64_t(length) * k0);
		std::size_t left = length;
		while (left > 16)
		{
			h = detail::RHFoldMultiply(detail::RHLoad8(p) ^ k0, detail::RHLoad8(p + 8) ^ h);
			p += 16;
			left -= 16;
		}
		uint64_t a = 0, b = 0;
		if (left >= 8)
		{
			a = detail::RHLoad8(p);
			b = detail::RHLoad8(p + left - 8);
		}
		else if (left >= 4)
		{
			a = detail::RHLoad4(p);
			b = detail::RHLoad4(p + left - 4);
		}
		else if (left > 0)
			a = (uint64_t(p[0]) << 16) | (uint64_t(p[left >> 1]) << 8) | p[left - 1];
		h = detail::RHFoldMultiply(a ^ k1 ^ h, b ^ k0);
		h = detail::RHFoldMultiply(h ^ k2, uint64_t(length) ^ k1);
		return static_cast<uint32_t>(h ^ (h >> 32));
	}

	// Result of a probe: distance -1 when the key is present at bucket, otherwise
	// the bucket where the key would be placed and the distance it would get there.
	// A distance of 255 means the key is absent and its run is too long for a
	// distance byte: inserting it grows the table first.
	struct RHPosition
	{
		uint32_t bucket = 0;
		int32_t distance = 0;

		bool Found() const { return distance < 0; }
	};

	namespace detail
	{
		inline constexpr uint8_t emptyBdiValue = 255;
		// The farthest an entry may lie from its home bucket.
		inline constexpr uint8_t maxBdiValue = 254;
		// Growing only for the sake of a long run stops at 16 buckets an entry (or
		// 65536 buckets for a small table): a hash that still sends more than 254
		// keys to one place in a table that sparse is broken, and no size helps.
		inline constexpr uint64_t longRunBucketsPerEntry = 16;
		inline constexpr uint64_t longRunMinBuckets = 65536;
		inline constexpr float minimumMaxLoadFactor = 1e-3f;

		// What a bucket keeps besides its entry: the entry's distance from home
		// (emptyBdiValue when the bucket is empty) and eight bits of its hash. Read
		// as a little-endian 16-bit word, the distance is the low byte.
		struct RHMeta
		{
			uint8_t distance;
			uint8_t tag;
		};
		static_assert(sizeof(RHMeta) == 2);

		// Lookups read this many buckets' bytes at once where the CPU allows.
		inline constexpr uint32_t rhGroupSize = 8;

		template<class Hash>
		concept RHModuloPlacement = requires {
			{ Hash::rhModuloPlacement } -> std::convertible_to<bool>;
		} && Hash::rhModuloPlacement;

		// Where a hash puts its key in a table of numBuckets buckets, and the bits
		// of it that its bucket keeps.
		struct RHPlace
		{
			uint32_t home;
			uint8_t tag;
		};

		template<bool Modulo>
		inline RHPlace RHPlaceOf(uint32_t hash, uint32_t numBuckets)
		{
			const uint64_t mixed = uint64_t(hash) * 0x9E3779B97F4A7C15ull;
			const uint8_t tag = static_cast<uint8_t>(mixed >> 24);
			if constexpr (Modulo)
				return {hash % numBuckets, tag};
			else
				return {static_cast<uint32_t>((uint64_t(static_cast<uint32_t>(mixed >> 32)) * numBuckets) >> 32), tag};
		}

		inline constexpr uint32_t rhPrimes[40] = {
			7u, 11u, 17u, 29u, 37u, 53u, 67u, 79u, 97u, 131u,
			193u, 257u, 389u, 521u, 769u, 1031u, 1543u, 2053u, 3079u, 6151u,
			12289u, 24593u, 49157u, 98317u, 196613u, 393241u, 786433u, 1572869u, 3145739u, 6291469u,
			12582917u, 25165843u, 50331653u, 100663319u, 201326611u, 402653189u, 805306457u, 1610612741u,
			3221225473u, 4294967291u};

		// Smallest listed prime not below n; the largest one when n is above them all.
		inline uint32_t RHNextPrime(uint64_t n)
		{
			const uint32_t* end = rhPrimes + std::size(rhPrimes);
			const uint32_t* it = std::lower_bound(rhPrimes, end, n, [](uint32_t p, uint64_t v) { return p < v; });
			return it == end ? end[-1] : *it;
		}

		struct RHKeyIsEntry
		{
			template<class E>
			const E& operator()(const E& entry) const
			{
				return entry;
			}
		};

		struct RHKeyIsFirst
		{
			template<class E>
			const auto& operator()(const E& entry) const
			{
				return entry.first;
			}
		};

		// A bucket index and the container it belongs to. Built at a bucket it moves
		// on to the first occupied bucket at or after it; end() is the bucket count.
		template<class Table, bool Const>
		class RHIterator
		{
		public:
			using TablePtr = std::conditional_t<Const, const Table*, Table*>;
			using value_type = typename Table::entry_type;
			using reference = std::conditional_t<Const, const value_type&, value_type&>;
			using pointer = std::conditional_t<Const, const value_type*, value_type*>;
			using difference_type = std::ptrdiff_t;
			using iterator_category = std::forward_iterator_tag;

			RHIterator() = default;

			RHIterator(TablePtr map, uint32_t bucket) : i_(bucket), map_(map)
			{
				VEK_CONTAINER_CHECK(i_ <= map_->numBuckets_, "i_ <= map_->numBuckets");
				SkipEmpty();
			}

			// At a bucket known to be occupied (or at end()): nothing to skip.
			struct AtEntry
			{
			};
			RHIterator(TablePtr map, uint32_t bucket, AtEntry) : i_(bucket), map_(map) {}

			template<bool C = Const>
				requires C
			RHIterator(const RHIterator<Table, false>& other) : i_(other.i_), map_(other.map_)
			{
			}

			reference operator*() const
			{
				VEK_CONTAINER_CHECK(map_ && i_ < map_->numBuckets_, "i < map->numBuckets");
				return map_->entries_[i_];
			}

			pointer operator->() const { return &**this; }

			RHIterator& operator++()
			{
				VEK_CONTAINER_CHECK(map_ && i_ < map_->numBuckets_, "i < map->numBuckets");
				++i_;
				SkipEmpty();
				return *this;
			}

			RHIterator operator++(int)
			{
				RHIterator before = *this;
				++*this;
				return before;
			}

			bool operator==(const RHIterator& rhs) const
			{
				VEK_CONTAINER_CHECK(map_ == rhs.map_, "map == rhs.map");
				return i_ == rhs.i_;
			}

			uint32_t GetBucket() const { return i_; }

		private:
			template<class, bool>
			friend class RHIterator;

			void SkipEmpty()
			{
				while (i_ < map_->numBuckets_ && map_->meta_[i_].distance == emptyBdiValue)
					++i_;
			}

			uint32_t i_ = 0;
			TablePtr map_ = nullptr;
		};

		// Entry: what a bucket stores; KeyOf: the entry's key. The hasher returns a
		// 32-bit hash of a key; the equality is called as equal(storedKey, probeKey),
		// so a transparent equality lets callers look up by another key type.
		template<class Entry, class KeyOf, class Hash, class Equal, bool MutableEntries>
		class RobinHoodTable
		{
		public:
			using entry_type = Entry;
			using hasher = Hash;
			using key_equal = Equal;
			using size_type = uint32_t;
			using iterator = RHIterator<RobinHoodTable, !MutableEntries>;
			using const_iterator = RHIterator<RobinHoodTable, true>;

			// Takes the bucket count as given; 0 allocates nothing until the first insertion.
			RobinHoodTable(float maxLoadFactor, uint32_t bucketCount, const Hash& hash, const Equal& equal)
				: maxLoadFactor_(CheckedLoadFactor(maxLoadFactor)),
				  numBuckets_(bucketCount),
				  hash_(hash),
				  equal_(equal)
			{
				growThreshold_ = ThresholdFor(numBuckets_, maxLoadFactor_);
				Allocate();
			}

			RobinHoodTable(const RobinHoodTable& other)
				: maxLoadFactor_(other.maxLoadFactor_),
				  growThreshold_(other.growThreshold_),
				  numBuckets_(other.numBuckets_),
				  hash_(other.hash_),
				  equal_(other.equal_)
			{
				Allocate();
				uint32_t b = 0;
				try
				{
					for (; b < numBuckets_; ++b)
						if (other.meta_[b].distance != emptyBdiValue)
						{
							std::construct_at(entries_ + b, other.entries_[b]);
							meta_[b] = other.meta_[b];
							++numEntries_;
						}
				}
				catch (...)
				{
					DestroyAll();
					Deallocate();
					throw;
				}
			}

			RobinHoodTable(RobinHoodTable&& other) noexcept
				: maxLoadFactor_(other.maxLoadFactor_),
				  hash_(other.hash_),
				  equal_(other.equal_)
			{
				SwapStorage(other);
			}

			RobinHoodTable& operator=(const RobinHoodTable& other)
			{
				if (this != &other)
				{
					RobinHoodTable copy(other);
					swap(copy);
				}
				return *this;
			}

			RobinHoodTable& operator=(RobinHoodTable&& other) noexcept
			{
				if (this != &other)
				{
					RobinHoodTable taken(std::move(other));
					swap(taken);
				}
				return *this;
			}

			~RobinHoodTable()
			{
				DestroyAll();
				Deallocate();
			}

			void swap(RobinHoodTable& other) noexcept
			{
				std::swap(maxLoadFactor_, other.maxLoadFactor_);
				std::swap(hash_, other.hash_);
				std::swap(equal_, other.equal_);
				SwapStorage(other);
			}

			uint32_t size() const { return numEntries_; }
			bool empty() const { return numEntries_ == 0; }
			uint32_t GetNumBuckets() const { return numBuckets_; }
			float GetMaxLoadFactor() const { return maxLoadFactor_; }
			uint32_t GetGrowThreshold() const { return growThreshold_; }
			// The distance byte of a bucket: 255 when it is empty.
			uint8_t GetBucketDistance(uint32_t bucket) const { return meta_[bucket].distance; }
			// The bucket where a probe for a key of this hash starts.
			uint32_t GetHomeBucket(uint32_t hash) const { return numBuckets_ == 0 ? 0 : PlaceOf(hash).home; }
			const Hash& hash_function() const { return hash_; }
			const Equal& key_eq() const { return equal_; }

			iterator begin() { return iterator(this, 0); }
			iterator end() { return iterator(this, numBuckets_, typename iterator::AtEntry()); }
			const_iterator begin() const { return const_iterator(this, 0); }
			const_iterator end() const { return const_iterator(this, numBuckets_, typename const_iterator::AtEntry()); }
			const_iterator cbegin() const { return begin(); }
			const_iterator cend() const { return end(); }
			// An iterator at the first occupied bucket at or after bucket.
			iterator IteratorAt(uint32_t bucket) { return iterator(this, bucket); }
			const_iterator IteratorAt(uint32_t bucket) const { return const_iterator(this, bucket); }

			template<class K>
			RHPosition FindPosition(const K& key, uint32_t hash) const
			{
				if (numBuckets_ == 0)
					return {0, 0};
				const RHPlace place = PlaceOf(hash);
				uint32_t b = place.home;
				uint32_t d = 0;
#if VEK_RH_GROUPS
				// The first rhGroupSize buckets from home at once. The key, when it
				// is there, lies in the bucket i from home whose two bytes are
				// exactly distance i and the key's hash bits: one compare finds the
				// candidates (empty buckets never match, as no i is 255), and a hit
				// needs nothing else. Only a miss works out where the probe would
				// stop (an empty bucket, or an entry closer to its home than the
				// probe). Most probes end inside the group, and with no loop whose
				// length depends on the data, lookups do not stall one another on
				// mispredictions.
				if (place.home + rhGroupSize <= numBuckets_)
				{
					// A key that is there lies mostly at or right after home: fetch its
					// entry while the bucket bytes are read, not after.
					_mm_prefetch(reinterpret_cast<const char*>(entries_ + place.home), _MM_HINT_T0);
					const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(meta_ + place.home));
					const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
					const __m128i wanted = _mm_or_si128(_mm_set1_epi16(int16_t(uint16_t(place.tag) << 8)), lanes);
					// An entry past the stop never holds the key, so comparing it too
					// costs a compare at most, never a wrong answer.
					uint32_t candidates = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi16(group, wanted))) & 0x5555u;
					while (candidates != 0)
					{
						const uint32_t at = place.home + (uint32_t(std::countr_zero(candidates)) >> 1);
						if (equal_(KeyOf()(entries_[at]), key))
							return {at, -1};
						candidates &= candidates - 1;
					}
					const __m128i distances = _mm_and_si128(group, _mm_set1_epi16(0x00FF));
					const __m128i stops = _mm_or_si128(
						_mm_cmpeq_epi16(distances, _mm_set1_epi16(emptyBdiValue)), _mm_cmplt_epi16(distances, lanes));
					const uint32_t stop = uint32_t(_mm_movemask_epi8(stops));
					if (stop != 0)
					{
						const uint32_t i = uint32_t(std::countr_zero(stop)) >> 1;
						return {place.home + i, static_cast<int32_t>(i)};
					}
					b = place.home + rhGroupSize == numBuckets_ ? 0 : place.home + rhGroupSize;
					d = rhGroupSize;
				}
#endif
				// No entry lies farther than 254 from home, so the walk ends by the time
				// d reaches 255 even in the longest run. Keys are compared only where
				// the bucket's hash bits agree.
				for (;;)
				{
					const RHMeta meta = meta_[b];
					if (meta.distance == emptyBdiValue || meta.distance < d)
						break;
					if (meta.tag == place.tag && equal_(KeyOf()(entries_[b]), key))
						return {b, -1};
					b = Next(b);
					++d;
				}
				return {b, static_cast<int32_t>(d)};
			}

			template<class K>
			iterator find(const K& key, uint32_t hash)
			{
				const RHPosition pos = FindPosition(key, hash);
				return iterator(this, pos.Found() ? pos.bucket : numBuckets_, typename iterator::AtEntry());
			}

			template<class K>
			const_iterator find(const K& key, uint32_t hash) const
			{
				const RHPosition pos = FindPosition(key, hash);
				return const_iterator(this, pos.Found() ? pos.bucket : numBuckets_, typename const_iterator::AtEntry());
			}

			// Lookups that hash the key with the container's hasher (which must take K).
			template<class K>
			iterator find(const K& key)
			{
				return find(key, static_cast<uint32_t>(hash_(key)));
			}

			template<class K>
			const_iterator find(const K& key) const
			{
				return find(key, static_cast<uint32_t>(hash_(key)));
			}

			template<class K>
			bool contains(const K& key) const
			{
				return FindPosition(key, static_cast<uint32_t>(hash_(key))).Found();
			}

			// Removes the entry of an occupied bucket and shifts the rest of its run back.
			void EraseAt(uint32_t bucket)
			{
				VEK_CONTAINER_CHECK(bucket < numBuckets_ && meta_[bucket].distance != emptyBdiValue,
					"bdis[in_bucket] != emptyBdiValue");
				std::destroy_at(entries_ + bucket);
				meta_[bucket].distance = emptyBdiValue;
				--numEntries_;
				ShiftBack(bucket);
				VEK_CHECK_CONSISTENCY(*this);
			}

			// Returns the iterator at the same bucket, moved on to the next occupied
			// bucket when that one is now empty; an entry shifted back into it is met
			// next. So a walk from begin() that erases as it goes meets every remaining
			// entry once, except that an entry shifted from bucket 0 into the last
			// bucket (a run that wraps) is met a second time.
			iterator erase(const_iterator it)
			{
				VEK_CONTAINER_CHECK(it != cend(), "it != cend()");
				const uint32_t bucket = it.GetBucket();
				EraseAt(bucket);
				return iterator(this, bucket);
			}

			template<class K>
				requires(!std::is_convertible_v<const K&, const_iterator>)
			uint32_t erase(const K& key)
			{
				const RHPosition pos = FindPosition(key, static_cast<uint32_t>(hash_(key)));
				if (!pos.Found())
					return 0;
				EraseAt(pos.bucket);
				return 1;
			}

			// Every entry removed; the buckets stay allocated.
			void clear()
			{
				DestroyAll();
				ClearMeta();
				numEntries_ = 0;
				VEK_CHECK_CONSISTENCY(*this);
			}

			// Makes room for extra more entries; true when the table was rebuilt.
			bool Reserve(uint32_t extra)
			{
				const bool rebuilt = Grow(extra);
				VEK_CHECK_CONSISTENCY(*this);
				return rebuilt;
			}

			void SetMaxLoadFactor(float value)
			{
				maxLoadFactor_ = CheckedLoadFactor(value);
				growThreshold_ = ThresholdFor(numBuckets_, maxLoadFactor_);
				if (growThreshold_ < numEntries_)
				{
					const uint64_t requested = uint64_t(numEntries_) + numBuckets_ - growThreshold_;
					if (numBuckets_ < requested)
						Rebuild(RHNextPrime(requested));
				}
				VEK_CHECK_CONSISTENCY(*this);
			}

			// Checks every invariant of the table: the threshold, the entry count, each
			// entry's distance from its home bucket and its hash bits, that no distance
			// rises by more than one from a bucket to the next, and that a probe for
			// each key finds it where it is (so keys are unique and reachable). Returns
			// false and says what is wrong in failure when something is.
			bool CheckConsistency(std::string* failure = nullptr) const
			{
				auto fail = [&](const std::string& why, uint64_t bucket) {
					if (failure)
						*failure = why + " at bucket " + std::to_string(bucket);
					return false;
				};
				if (growThreshold_ != ThresholdFor(numBuckets_, maxLoadFactor_))
					return fail("growThreshold does not follow from numBuckets and maxLoadFactor", 0);
				if (numEntries_ > numBuckets_)
					return fail("more entries than buckets", 0);
				uint32_t count = 0;
				for (uint32_t b = 0; b < numBuckets_; ++b)
				{
					const uint8_t d = meta_[b].distance;
					if (d == emptyBdiValue)
						continue;
					++count;
					const uint32_t hash = static_cast<uint32_t>(hash_(KeyOf()(entries_[b])));
					const RHPlace place = PlaceOf(hash);
					if ((uint64_t(b) + numBuckets_ - place.home) % numBuckets_ != d)
						return fail("distance byte " + std::to_string(d) + " does not match home bucket " +
								std::to_string(place.home),
							b);
					if (meta_[b].tag != place.tag)
						return fail("hash bits do not match the entry's hash", b);
					const uint8_t before = meta_[Prev(b)].distance;
					if (d != 0 && (before == emptyBdiValue || before + 1 < d))
						return fail("distance rises by more than one along the run", b);
					const RHPosition pos = FindPosition(KeyOf()(entries_[b]), hash);
					if (!pos.Found() || pos.bucket != b)
						return fail("probe for the entry's key does not end at its bucket", b);
				}
				if (count != numEntries_)
					return fail("numEntries " + std::to_string(numEntries_) + " but occupied buckets " +
							std::to_string(count),
						0);
				return true;
			}

		protected:
			// Probes, grows first when the table is at its threshold, and calls
			// construct(where) to build the entry only when the key is new. When the
			// new key or an entry it would push on would end up 255 buckets from home,
			// the table grows and the probe starts again.
			template<class K, class Construct>
			std::pair<iterator, bool> InsertWith(uint32_t hash, const K& key, Construct&& construct)
			{
				[[maybe_unused]] const bool rebuilt = Grow(1, true);
				VEK_CONTAINER_CHECK(numEntries_ < numBuckets_, "numEntries < numBuckets");
				for (;;)
				{
					const RHPosition pos = FindPosition(key, hash);
					if (pos.Found())
					{
						// Only the growth changed the table.
						if (rebuilt)
							VEK_CHECK_CONSISTENCY(*this);
						return {iterator(this, pos.bucket), false};
					}
					const uint32_t opening = OpeningFor(pos);
					if (opening != numBuckets_)
					{
						Place(pos, PlaceOf(hash).tag, opening, std::forward<Construct>(construct));
						VEK_CHECK_CONSISTENCY(*this);
						return {iterator(this, pos.bucket), true};
					}
					Rebuild(BucketsForLongRun(numBuckets_));
				}
			}

			// Inserts a key the caller has just probed for with FindPosition(key, hash)
			// and not found, with nothing changed in between: saves the second probe.
			template<class Construct>
			iterator InsertAtWith(RHPosition pos, uint32_t hash, Construct&& construct)
			{
				VEK_CONTAINER_CHECK(!pos.Found(), "!pos.Found()");
				if (numEntries_ + 1u <= growThreshold_ && numBuckets_ != 0)
				{
					const uint32_t opening = OpeningFor(pos);
					if (opening != numBuckets_)
					{
						Place(pos, PlaceOf(hash).tag, opening, std::forward<Construct>(construct));
						VEK_CHECK_CONSISTENCY(*this);
						return iterator(this, pos.bucket);
					}
				}
				// The table grows first: probe again in the new layout, without key
				// compares, since the key is known to be absent.
				Grow(1, true);
				for (;;)
				{
					const RHPosition again = ProbeAbsent(hash);
					const uint32_t opening = OpeningFor(again);
					if (opening != numBuckets_)
					{
						Place(again, PlaceOf(hash).tag, opening, std::forward<Construct>(construct));
						VEK_CHECK_CONSISTENCY(*this);
						return iterator(this, again.bucket);
					}
					Rebuild(BucketsForLongRun(numBuckets_));
				}
			}

		private:
			template<class, bool>
			friend class RHIterator;

			static float CheckedLoadFactor(float value)
			{
				VEK_CONTAINER_CHECK(value >= minimumMaxLoadFactor, "mlf >= boost::unordered::detail::minimum_max_load_factor");
				// Release builds: a smaller (or NaN) factor would grow the table on every insertion.
				return value >= minimumMaxLoadFactor ? value : minimumMaxLoadFactor;
			}

			static uint32_t ThresholdFor(uint32_t buckets, float maxLoadFactor)
			{
				const double limit = std::floor(double(buckets) * double(maxLoadFactor));
				return limit >= double(buckets) ? buckets : static_cast<uint32_t>(limit);
			}

			RHPlace PlaceOf(uint32_t hash) const { return RHPlaceOf<RHModuloPlacement<Hash>>(hash, numBuckets_); }

			uint32_t Next(uint32_t b) const { return b + 1 == numBuckets_ ? 0 : b + 1; }
			uint32_t Prev(uint32_t b) const { return b == 0 ? numBuckets_ - 1 : b - 1; }

			// Where a key known to be absent would go: the probe without key compares.
			RHPosition ProbeAbsent(uint32_t hash) const
			{
				uint32_t b = PlaceOf(hash).home;
				uint32_t d = 0;
				while (meta_[b].distance != emptyBdiValue && meta_[b].distance >= d)
				{
					b = Next(b);
					++d;
				}
				return {b, static_cast<int32_t>(d)};
			}

			void ClearMeta()
			{
				for (uint32_t b = 0; b < numBuckets_; ++b)
					meta_[b] = RHMeta{emptyBdiValue, 0};
			}

			// The bucket bytes live in the same block as the entries, behind
			// them: a table costs one allocation and one release, which for
			// the small maps made per record was a good part of their cost.
			static std::size_t BlockSlots(uint32_t buckets)
			{
				const std::size_t metaSlots = (std::size_t(buckets) * sizeof(RHMeta) + sizeof(Entry) - 1) / sizeof(Entry);
				return std::size_t(buckets) + metaSlots;
			}

			void Allocate()
			{
				if (numBuckets_ == 0)
					return;
				static_assert(alignof(RHMeta) <= alignof(Entry));
				entries_ = std::allocator<Entry>().allocate(BlockSlots(numBuckets_));
				meta_ = reinterpret_cast<RHMeta*>(entries_ + numBuckets_);
				ClearMeta();
			}

			void Deallocate()
			{
				if (entries_)
					std::allocator<Entry>().deallocate(entries_, BlockSlots(numBuckets_));
				entries_ = nullptr;
				meta_ = nullptr;
			}

			void DestroyAll()
			{
				if constexpr (!std::is_trivially_destructible_v<Entry>)
					for (uint32_t b = 0; b < numBuckets_; ++b)
						if (meta_[b].distance != emptyBdiValue)
							std::destroy_at(entries_ + b);
			}

			void SwapStorage(RobinHoodTable& other) noexcept
			{
				std::swap(numEntries_, other.numEntries_);
				std::swap(growThreshold_, other.growThreshold_);
				std::swap(numBuckets_, other.numBuckets_);
				std::swap(meta_, other.meta_);
				std::swap(entries_, other.entries_);
			}

			void MoveEntry(uint32_t from, uint32_t to)
			{
				static_assert(std::is_nothrow_move_constructible_v<Entry>,
					"entries are shifted between buckets and must move without throwing");
				std::construct_at(entries_ + to, std::move(entries_[from]));
				std::destroy_at(entries_ + from);
			}

			// Growth rule: when k more entries would pass the threshold, ask for as many
			// more buckets as the threshold falls short and round up to a listed prime.
			// An insertion asks for at least 15/8 of the buckets: the listed primes
			// grow by less than half at small sizes, and every step moves every
			// entry. Not twice: many listed primes are a little under twice the one
			// before (98317, then 196613), and asking for twice would skip them and
			// quadruple the table, leaving it a quarter full.
			bool Grow(uint64_t k, bool doubling = false)
			{
				const uint64_t wanted = uint64_t(numEntries_) + k;
				if (wanted <= growThreshold_)
					return false;
				uint64_t requested = uint64_t(numBuckets_) + wanted - growThreshold_;
				if (requested <= numBuckets_)
					return false;
				if (doubling)
					requested = std::max(requested, uint64_t(numBuckets_) * 15 / 8);
				Rebuild(RHNextPrime(requested));
				return true;
			}

			// The bucket count to try after current when a run has grown too long for
			// a distance byte: the next listed prime. A table that would get sparser
			// than longRunBucketsPerEntry buckets an entry (or that has no larger
			// prime) is keyed by a hash that crowds too many keys into one place,
			// which no size mends: a programming error, and in release builds an
			// exception that leaves the table as it was.
			uint32_t BucketsForLongRun(uint32_t current) const
			{
				const uint32_t next = RHNextPrime(uint64_t(current) + 1);
				const uint64_t sparsest =
					std::max(longRunMinBuckets, (uint64_t(numEntries_) + 1) * longRunBucketsPerEntry);
				const bool helps = next > current && next <= sparsest;
				VEK_CONTAINER_CHECK(helps, "bdi != emptyBdiValue");
				if (!helps)
					throw std::length_error("RobinHoodTable: more than 254 keys crowd into one run");
				return next;
			}

			// Moves every entry into a table of bucketCount buckets, inserting them in
			// bucket order. Where that order would make a run too long for a distance
			// byte, the next larger size is tried. Each attempt lays the new table out
			// in its bucket bytes and a list of where each entry comes from before
			// anything moves, so a failed attempt or an allocation failure leaves the
			// table as it was, and every entry moves once.
			void Rebuild(uint32_t bucketCount)
			{
				// An empty table has nothing to lay out or move: new arrays are
				// all it takes. Maps made per record (the properties of level
				// entities) are sized before their first insertion, and the
				// layout pass and its list of sources were most of that.
				if (numEntries_ == 0)
				{
					RobinHoodTable fresh(maxLoadFactor_, bucketCount, hash_, equal_);
					SwapStorage(fresh);
					return;
				}
				if constexpr (std::is_trivially_copy_constructible_v<Entry> && std::is_trivially_destructible_v<Entry>)
				{
					RebuildByCopy(bucketCount);
					return;
				}
				for (;;)
				{
					RobinHoodTable fresh(maxLoadFactor_, bucketCount, hash_, equal_);
					const std::unique_ptr<uint32_t[]> source(new uint32_t[bucketCount]);
					bool laidOut;
					try
					{
						laidOut = fresh.LayOut(*this, source.get());
					}
					catch (...)
					{
						fresh.ForgetLayout();
						throw;
					}
					if (!laidOut)
					{
						fresh.ForgetLayout();
						bucketCount = BucketsForLongRun(bucketCount);
						continue;
					}
					for (uint32_t b = 0; b < fresh.numBuckets_; ++b)
						if (fresh.meta_[b].distance != emptyBdiValue)
							std::construct_at(fresh.entries_ + b, std::move(entries_[source[b]]));
					// The old arrays go to fresh, whose destructor ends the moved-from entries.
					SwapStorage(fresh);
					return;
				}
			}

			// Rebuild for entries that copy as bytes and need no destruction (ids,
			// pointers, handles and pairs of them): each entry is copied into the
			// new table as it is placed, the old table stays whole until the swap,
			// so a failed attempt just drops the new one. One pass over the old
			// buckets, and no list of sources to write and read back.
			void RebuildByCopy(uint32_t bucketCount)
			{
				for (;;)
				{
					RobinHoodTable fresh(maxLoadFactor_, bucketCount, hash_, equal_);
					if (fresh.CopyIn(*this))
					{
						SwapStorage(fresh);
						return;
					}
					fresh.ForgetLayout();
					bucketCount = BucketsForLongRun(bucketCount);
				}
			}

			// Inserts the entries of from, in bucket order, into this empty table by
			// copying them. False when some distance would reach 255.
			bool CopyIn(const RobinHoodTable& from)
			{
				Entry* const entries = entries_;
				const Entry* const fromEntries = from.entries_;
				return FillInOrder(
					from, [&](uint32_t to, uint32_t b) { std::construct_at(entries + to, fromEntries[b]); },
					[&](uint32_t hole, uint32_t before) { std::construct_at(entries + hole, entries[before]); });
			}

			// Fills this empty table as inserting the entries of from in bucket order
			// would: put(bucket, b) builds the entry of from's bucket b in a bucket
			// of this table, shift(hole, before) moves one already built here on by
			// one bucket. False when some distance would reach 255.
			//
			// The keys come nearly in the order of their new homes (the old and the
			// new home both grow with the hash), so the table fills from the low
			// buckets up, and every occupied bucket lies below end or at or above
			// top (top comes down only for runs that wrap round the end of the
			// table): the buckets in between are known empty without reading them.
			// A key then mostly belongs at its home, when that lies in between, or
			// right at end, the end of the run it joins: when the entry at end - 1
			// lies no nearer its home than the new key's home, every bucket from
			// that home up to end holds an entry at least as far from its own home
			// as the probe would be, so the probe would walk to end. The two cases
			// alternate at random, so the bucket is picked without a branch on
			// which. A key whose home ties with the last few entries' old home but
			// lies before theirs now goes a bucket or two before end, and they move
			// on by one. Only other keys take the full probe. The hashes of a block
			// of entries are taken before any of them is placed: the hash of an
			// interned name is read from the name's own memory, anywhere in the
			// pool, and reads that do not wait for one another's placement miss
			// the cache together instead of one after another. What the fill needs
			// is kept in locals, not members: bucket bytes are written as bytes,
			// which the compiler must assume may change any member.
			template<class Put, class Shift>
			bool FillInOrder(const RobinHoodTable& from, Put&& put, Shift&& shift)
			{
				constexpr uint32_t noHome = UINT32_MAX;
				// An integer key's hash reads no memory: nothing to wait for together.
				using Key = std::remove_cvref_t<decltype(KeyOf()(std::declval<const Entry&>()))>;
				constexpr uint32_t blockSize = std::is_integral_v<Key> || std::is_enum_v<Key> ? 1 : 16;
				constexpr uint32_t maxStepsBack = 8;
				RHMeta* const meta = meta_;
				const uint32_t buckets = numBuckets_;
				const RHMeta* const fromMeta = from.meta_;
				const Entry* const fromEntries = from.entries_;
				const uint32_t fromBuckets = from.numBuckets_;
				uint32_t end = 0;
				uint32_t top = buckets;
				// The home of the entry at end - 1 (0 when that home lies round the
				// end of the table, so at or before any home; noHome when the
				// bucket is empty or end is 0).
				uint32_t lastHome = noHome;
				uint32_t count = 0;
				uint32_t olds[blockSize];
				uint32_t hashes[blockSize];
				for (uint32_t b = 0; b < fromBuckets;)
				{
					uint32_t n = 0;
					for (; b < fromBuckets && n < blockSize; ++b)
						if (fromMeta[b].distance != emptyBdiValue)
							olds[n++] = b;
					for (uint32_t i = 0; i < n; ++i)
						hashes[i] = static_cast<uint32_t>(hash_(KeyOf()(fromEntries[olds[i]])));
					for (uint32_t i = 0; i < n; ++i)
					{
						const RHPlace place = RHPlaceOf<RHModuloPlacement<Hash>>(hashes[i], buckets);
						const bool behind = place.home < end;
						const uint32_t to = behind ? end : place.home;
						const uint32_t distance = to - place.home;
						const bool joins = !behind || lastHome <= place.home;
						if (joins & (to < top) & (distance <= maxBdiValue)) [[likely]]
						{
							VEK_CONTAINER_CHECK(meta[to].distance == emptyBdiValue, "bdis[to] == emptyBdiValue");
							meta[to] = RHMeta{static_cast<uint8_t>(distance), place.tag};
							put(to, olds[i]);
							++count;
							// A key far above end comes from the old table's first
							// buckets, the tail of a run that wrapped there: the fill
							// from below reaches its bucket last, so it marks the top.
							if (to - end < buckets / 2)
							{
								end = to + 1;
								lastHome = place.home;
							}
							else
								top = to;
							continue;
						}
						if (behind & (to < top))
						{
							uint32_t at = end;
							bool placed = false;
							for (uint32_t steps = 0; steps < maxStepsBack && at > place.home; ++steps)
							{
								const uint8_t d = meta[at - 1].distance;
								if (d == emptyBdiValue || d >= maxBdiValue)
									break;
								// Its home, negative when that lies round the end.
								if (int64_t(at - 1) - int64_t(d) <= int64_t(place.home))
								{
									// Every bucket from the new key's home up to at - 1
									// holds an entry whose home is at or before the new
									// key's, and every one from at on an entry whose home
									// is after it: at is where the probe stops.
									if (at - place.home <= maxBdiValue)
									{
										for (uint32_t hole = end; hole != at; --hole)
										{
											meta[hole] = RHMeta{
												static_cast<uint8_t>(meta[hole - 1].distance + 1u), meta[hole - 1].tag};
											shift(hole, hole - 1);
										}
										meta[at] = RHMeta{static_cast<uint8_t>(at - place.home), place.tag};
										put(at, olds[i]);
										++count;
										++end;
										placed = true;
									}
									break;
								}
								--at;
							}
							if (placed)
								continue;
						}
						numEntries_ = count;
						uint32_t opening = 0;
						const uint32_t at = PlaceUnique(hashes[i], shift, opening);
						if (at == buckets)
							return false;
						count = numEntries_;
						put(at, olds[i]);
						// The buckets written run from at up to opening, round the end
						// of the table when opening is the smaller.
						if (opening < at)
						{
							top = std::min(top, at);
							end = std::max(end, opening + 1);
						}
						else if (opening < top)
							end = std::max(end, opening + 1);
						else
							top = std::min(top, at);
						const uint8_t d = end == 0 ? emptyBdiValue : meta[end - 1].distance;
						lastHome = d == emptyBdiValue ? noHome : d > end - 1 ? 0 : end - 1 - d;
					}
				}
				numEntries_ = count;
				return true;
			}

			// Fills the bucket bytes of this empty table as inserting the entries of
			// from in bucket order would, with source[b] the bucket of from whose
			// entry belongs in bucket b. False when some distance would reach 255.
			bool LayOut(const RobinHoodTable& from, uint32_t* source)
			{
				return FillInOrder(
					from, [source](uint32_t to, uint32_t b) { source[to] = b; },
					[source](uint32_t hole, uint32_t before) { source[hole] = source[before]; });
			}

			// Opens the bucket for a key known to be absent (a rebuild's keys are
			// unique already, so the probe compares none) and fills its bucket byte:
			// the entries on the way move one bucket on, their bytes here and their
			// payload through shift(hole, before). The bucket, counted in
			// numEntries_; numBuckets_ when some distance would reach 255.
			// opening is set to the last bucket written (the entry's own when nothing
			// moved). Kept out of line: FillInOrder calls it rarely, and its loop
			// keeps more in registers without it.
			template<class Shift>
			[[gnu::noinline]] uint32_t PlaceUnique(uint32_t hash, Shift& shift, uint32_t& opening)
			{
				VEK_CONTAINER_CHECK(numEntries_ < numBuckets_, "numEntries < numBuckets");
				const RHPosition pos = ProbeAbsent(hash);
				const uint32_t to = pos.bucket;
				opening = OpeningFor(pos);
				if (opening == numBuckets_)
					return numBuckets_;
				for (uint32_t hole = opening; hole != to;)
				{
					const uint32_t before = Prev(hole);
					meta_[hole] = RHMeta{static_cast<uint8_t>(meta_[before].distance + 1u), meta_[before].tag};
					shift(hole, before);
					hole = before;
				}
				meta_[to] = RHMeta{static_cast<uint8_t>(pos.distance), PlaceOf(hash).tag};
				++numEntries_;
				return to;
			}

			// Undoes LayOut on a table whose entries were never built.
			void ForgetLayout()
			{
				ClearMeta();
				numEntries_ = 0;
			}

			// Where opening a slot for a probe's position ends: the bucket itself when
			// it is empty, otherwise the first empty bucket after it. numBuckets_ when
			// the new key would lie 255 buckets from home, or one of the entries that
			// would move one bucket on already lies 254 from its home.
			uint32_t OpeningFor(RHPosition pos) const
			{
				if (pos.distance > maxBdiValue)
					return numBuckets_;
				uint32_t b = pos.bucket;
#if VEK_RH_GROUPS
				// Eight buckets at a time while they do not run past the end.
				while (b + rhGroupSize <= numBuckets_)
				{
					const __m128i distances = _mm_and_si128(
						_mm_loadu_si128(reinterpret_cast<const __m128i*>(meta_ + b)), _mm_set1_epi16(0x00FF));
					const uint32_t empty =
						uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi16(distances, _mm_set1_epi16(emptyBdiValue))));
					const uint32_t farthest =
						uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi16(distances, _mm_set1_epi16(maxBdiValue))));
					if (empty != 0)
					{
						const uint32_t before = (empty & (0u - empty)) - 1u;
						return (farthest & before) != 0 ? numBuckets_ : b + (uint32_t(std::countr_zero(empty)) >> 1);
					}
					if (farthest != 0)
						return numBuckets_;
					b += rhGroupSize;
				}
				if (b == numBuckets_)
					b = 0;
#endif
				while (meta_[b].distance != emptyBdiValue)
				{
					if (meta_[b].distance == maxBdiValue)
						return numBuckets_;
					b = Next(b);
				}
				return b;
			}

			// Puts a new entry at a free position found by a probe, where OpeningFor
			// gave opening. If building it throws, the opened slot is closed again by
			// the same shift as an erase.
			template<class Construct>
			void Place(RHPosition pos, uint8_t tag, uint32_t opening, Construct&& construct)
			{
				const uint32_t target = pos.bucket;
				++numEntries_;
				if (opening != target)
					OpenSlot(target, opening);
				try
				{
					construct(entries_ + target);
				}
				catch (...)
				{
					--numEntries_;
					ShiftBack(target);
					throw;
				}
				meta_[target] = RHMeta{static_cast<uint8_t>(pos.distance), tag};
			}

			// Moves the run from start_b up to opening, the next empty bucket, one
			// bucket on, leaving start_b empty.
			void OpenSlot(uint32_t start_b, uint32_t opening)
			{
				VEK_CONTAINER_CHECK(start_b < numBuckets_, "start_b < numBuckets");
				VEK_CONTAINER_CHECK(meta_[start_b].distance != emptyBdiValue, "bdis[start_b] != emptyBdiValue");
				while (opening != start_b)
				{
					const uint32_t from = Prev(opening);
					const uint32_t moved = meta_[from].distance + 1u;
					meta_[opening] = RHMeta{static_cast<uint8_t>(moved), meta_[from].tag};
					VEK_CONTAINER_CHECK(meta_[opening].distance != emptyBdiValue, "bdis[opening] != emptyBdiValue");
					MoveEntry(from, opening);
					meta_[from].distance = emptyBdiValue;
					opening = from;
				}
			}

			// Backward shift after the entry at hole has gone: each following entry that
			// is not at its home bucket moves back one bucket.
			void ShiftBack(uint32_t hole)
			{
				for (;;)
				{
					const uint32_t next = Next(hole);
					const RHMeta meta = meta_[next];
					if (meta.distance == emptyBdiValue || meta.distance == 0)
						return;
					MoveEntry(next, hole);
					meta_[hole] = RHMeta{static_cast<uint8_t>(meta.distance - 1), meta.tag};
					meta_[next].distance = emptyBdiValue;
					hole = next;
				}
			}

			float maxLoadFactor_;
			uint32_t numEntries_ = 0;
			uint32_t growThreshold_ = 0;
			uint32_t numBuckets_ = 0;
			RHMeta* meta_ = nullptr;
			Entry* entries_ = nullptr;
			[[no_unique_address]] Hash hash_;
			[[no_unique_address]] Equal equal_;
		};
	}
}
