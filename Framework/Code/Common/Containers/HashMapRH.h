#pragma once

#include "Common/Containers/RobinHoodTable.h"

#include <tuple>

namespace vek
{
	// Open-addressing hash map with Robin-Hood placement (see RobinHoodTable.h).
	// Entries are std::pair<Key, Mapped> stored in place; the key of an entry
	// must not be changed through an iterator. Hash returns a 32-bit hash of a
	// key; Equal is called as equal(stored key, probe), so a transparent equality
	// allows lookups by other key types. Iterators and references stay valid only
	// until the next insertion, which may move entries.
	template<class Key, class Mapped, class Hash = RHHash<Key>, class Equal = std::equal_to<>>
	class HashMapRH : public detail::RobinHoodTable<std::pair<Key, Mapped>, detail::RHKeyIsFirst, Hash, Equal, true>
	{
		using Base = detail::RobinHoodTable<std::pair<Key, Mapped>, detail::RHKeyIsFirst, Hash, Equal, true>;

	public:
		using key_type = Key;
		using mapped_type = Mapped;
		using value_type = std::pair<Key, Mapped>;
		using typename Base::const_iterator;
		using typename Base::iterator;

		explicit HashMapRH(float maxLoadFactor = 0.9f, uint32_t bucketCount = 0, const Hash& hash = Hash(),
			const Equal& equal = Equal())
			: Base(maxLoadFactor, bucketCount, hash, equal)
		{
		}

		// Inserts key and value under a hash the caller computed (it must be what the
		// hasher gives for the key: a rebuild hashes again). An existing key keeps
		// its old value and inserted is false.
		template<class K = Key, class M = Mapped>
		std::pair<iterator, bool> Insert(uint32_t hash, K&& key, M&& value)
		{
			return TryEmplace(hash, std::forward<K>(key), std::forward<M>(value));
		}

		// The same, hashing the key with the map's hasher.
		template<class K = Key, class M = Mapped>
		std::pair<iterator, bool> Insert(K&& key, M&& value)
		{
			const uint32_t hash = static_cast<uint32_t>(this->hash_function()(key));
			return TryEmplace(hash, std::forward<K>(key), std::forward<M>(value));
		}

		std::pair<iterator, bool> Insert(const value_type& entry) { return Insert(entry.first, entry.second); }

		// Builds the mapped value from args only when the key is new.
		template<class K, class... Args>
		std::pair<iterator, bool> TryEmplace(uint32_t hash, K&& key, Args&&... args)
		{
			return this->InsertWith(hash, key, [&](value_type* where) {
				std::construct_at(where, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
					std::forward_as_tuple(std::forward<Args>(args)...));
			});
		}

		// The value under key, inserting a value-initialised one when it is missing.
		Mapped& operator[](const Key& key)
		{
			const uint32_t hash = static_cast<uint32_t>(this->hash_function()(key));
			return TryEmplace(hash, key).first->second;
		}

		Mapped& operator[](Key&& key)
		{
			const uint32_t hash = static_cast<uint32_t>(this->hash_function()(key));
			return TryEmplace(hash, std::move(key)).first->second;
		}
	};
}
