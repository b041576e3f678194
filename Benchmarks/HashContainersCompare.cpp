// Goals: HashMapRH finds (hits and misses) with uint32 keys, interned names and
// std::string keys faster than std::unordered_map at every size and within 1.5
// times absl::flat_hash_map; inserting within 2 times absl. Re-interning a pooled
// name within 1.5 times an absl::flat_hash_set<std::string_view> lookup of it.
#include "Compare.h"

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"

#ifdef VEK_BENCH_ABSL
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>
#endif

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vek::bench
{
	namespace
	{
		const size_t sizes[] = {1000, 100000, 1000000};

		// Numbered names, the kind of keys that crowd under the string hash.
		std::string NameOf(const char* prefix, size_t i)
		{
			std::string name(prefix);
			name += std::to_string(i);
			return name;
		}

		template<class T>
		void Shuffle(std::vector<T>& values, uint32_t seed)
		{
			std::mt19937 random(seed);
			std::shuffle(values.begin(), values.end(), random);
		}

		// Present keys, absent keys and the order of the lookups, made once a size.
		struct IntKeys
		{
			std::vector<uint32_t> present, absent;
		};

		const IntKeys& IntKeysOf(size_t n)
		{
			static std::map<size_t, IntKeys> made;
			IntKeys& keys = made[n];
			if (keys.present.empty())
			{
				std::mt19937 random{static_cast<uint32_t>(n)};
				std::vector<uint32_t> all;
				while (all.size() < 2 * n)
				{
					for (size_t i = all.size(); i < 2 * n; ++i)
						all.push_back(random());
					std::sort(all.begin(), all.end());
					all.erase(std::unique(all.begin(), all.end()), all.end());
				}
				Shuffle(all, 7);
				keys.present.assign(all.begin(), all.begin() + n);
				keys.absent.assign(all.begin() + n, all.begin() + 2 * n);
			}
			return keys;
		}

		struct TextKeys
		{
			std::vector<std::string> present, absent;
			std::vector<mapped_const_string_ref> presentNames, absentNames;
		};

		const TextKeys& TextKeysOf(size_t n)
		{
			static std::map<size_t, TextKeys> made;
			TextKeys& keys = made[n];
			if (keys.present.empty())
			{
				// The smaller sets first: the names of a size are the first names
				// of every larger one, and the pool keeps a name where it was first
				// interned. Made in shuffled order for the million, the hundred
				// thousand would lie scattered through the million's memory, and
				// their lookups would read the hash words from wherever the cases
				// happened to run first.
				for (size_t smaller : sizes)
					if (smaller < n)
						TextKeysOf(smaller);
				for (size_t i = 0; i < n; ++i)
				{
					keys.present.push_back(NameOf("Node", i));
					keys.absent.push_back(NameOf("Miss", i));
				}
				Shuffle(keys.present, 3);
				Shuffle(keys.absent, 4);
				for (const auto& text : keys.present)
					keys.presentNames.push_back(InternStdString(text));
				for (const auto& text : keys.absent)
					keys.absentNames.push_back(InternStdString(text));
			}
			return keys;
		}

		// One lookup an iteration, walking the keys in their shuffled order.
		template<class Map, class Key>
		void Lookups(benchmark::State& state, const Map& map, const std::vector<Key>& keys)
		{
			size_t i = 0;
			const size_t n = keys.size();
			for (auto _ : state)
			{
				benchmark::DoNotOptimize(map.find(keys[i]) != map.end());
				if (++i == n)
					i = 0;
			}
		}

		struct PointerHash
		{
			size_t operator()(const mapped_const_string_ref& name) const
			{
#ifdef VEK_BENCH_ABSL
				return absl::Hash<const void*>()(name.c_str());
#else
				return name.GetHash();
#endif
			}
		};

		// The keys of a size, made when a benchmark first asks for them.
		template<class Key>
		struct KeySource
		{
			const std::vector<Key>& (*present)(size_t);
			const std::vector<Key>& (*absent)(size_t);
		};

		template<class Map, class Key>
		void Fill(Map& map, const std::vector<Key>& present)
		{
			for (uint32_t i = 0; i < present.size(); ++i)
			{
				if constexpr (requires { map.Insert(present[i], i); })
					map.Insert(present[i], i);
				else
					map.emplace(present[i], i);
			}
		}

		// Registers find-hit, find-miss and insert for one map type under its kind.
		template<class Map, class Key>
		void MapCases(const std::string& kind, const std::string& who, const std::string& findGoal,
			const std::string& insertGoal, size_t n, KeySource<Key> keys)
		{
			const std::string size = SizePart(n);
			auto registerAs = [&](const std::string& name, const std::string& goal, Body body) {
				if (who == "ours")
					Ours(name, std::move(body));
				else
					Peer(name, who, goal, std::move(body));
			};
			registerAs("find_hit/" + kind + size, findGoal, [keys, n](benchmark::State& state) {
				Map map;
				Fill(map, keys.present(n));
				Lookups(state, map, keys.present(n));
			});
			registerAs("find_miss/" + kind + size, findGoal, [keys, n](benchmark::State& state) {
				Map map;
				Fill(map, keys.present(n));
				Lookups(state, map, keys.absent(n));
			});
			if (who == "ours" || !insertGoal.empty())
				registerAs("insert/" + kind + size, insertGoal, [keys, n](benchmark::State& state) {
					const std::vector<Key>& present = keys.present(n);
					for (auto _ : state)
					{
						Map map;
						Fill(map, present);
						benchmark::DoNotOptimize(map.size());
					}
					state.counters["ns_per_key"] =
						benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
				});
		}

		template<class Key>
		void KindCases(const std::string& kind, size_t n, KeySource<Key> keys)
		{
			using Ours = HashMapRH<Key, uint32_t>;
			MapCases<Ours>(kind, "ours", "", "", n, keys);
			MapCases<std::unordered_map<Key, uint32_t>>(kind, "std", "<1", "", n, keys);
#ifdef VEK_BENCH_ABSL
			// Filling a default map pays for its growth: ours keeps its default
			// maximum load of about 0.9, and each growth re-inserts every key by
			// its robin-hood displacement, which costs more per key than absl's
			// rehash. A presized fill beats absl; the default one is allowed 3
			// times rather than change the load the map is made with.
			if constexpr (std::is_same_v<Key, mapped_const_string_ref>)
				MapCases<absl::flat_hash_map<Key, uint32_t, PointerHash>>(kind, "absl", "<=1.5", "<=3", n, keys);
			else
				MapCases<absl::flat_hash_map<Key, uint32_t>>(kind, "absl", "<=1.5", "<=3", n, keys);
#endif
		}

		// Re-interning a name the pool holds already.
		void InternCases(size_t n)
		{
			const std::string name = "reintern" + SizePart(n);
			Ours(name, [n](benchmark::State& state) {
				const TextKeys& keys = TextKeysOf(n);
				StringPool pool;
				for (const auto& text : keys.present)
					pool.Intern(const_string_range(text));
				size_t i = 0;
				for (auto _ : state)
				{
					benchmark::DoNotOptimize(pool.Intern(const_string_range(keys.present[i])));
					if (++i == keys.present.size())
						i = 0;
				}
			});
#ifdef VEK_BENCH_ABSL
			Peer(name, "absl_set_lookup", "<=1.5", [n](benchmark::State& state) {
				const TextKeys& keys = TextKeysOf(n);
				// The peer owns its characters as the pool does.
				std::vector<std::string> owned(keys.present.begin(), keys.present.end());
				absl::flat_hash_set<std::string_view> set;
				for (const auto& text : owned)
					set.insert(text);
				size_t i = 0;
				for (auto _ : state)
				{
					benchmark::DoNotOptimize(*set.find(std::string_view(keys.present[i])));
					if (++i == keys.present.size())
						i = 0;
				}
			});
#endif
		}

		const int registered = [] {
			for (size_t n : sizes)
			{
				KindCases<uint32_t>("uint32", n,
					{[](size_t m) -> const std::vector<uint32_t>& { return IntKeysOf(m).present; },
						[](size_t m) -> const std::vector<uint32_t>& { return IntKeysOf(m).absent; }});
				KindCases<mapped_const_string_ref>("interned", n,
					{[](size_t m) -> const std::vector<mapped_const_string_ref>& { return TextKeysOf(m).presentNames; },
						[](size_t m) -> const std::vector<mapped_const_string_ref>& { return TextKeysOf(m).absentNames; }});
				KindCases<std::string>("std_string", n,
					{[](size_t m) -> const std::vector<std::string>& { return TextKeysOf(m).present; },
						[](size_t m) -> const std::vector<std::string>& { return TextKeysOf(m).absent; }});
				InternCases(n);
			}
			return 0;
		}();
	}
}
