#pragma once

#include "Common/Containers/RobinHoodTable.h"

namespace vek
{
	// Open-addressing hash set with Robin-Hood placement (see RobinHoodTable.h).
	// Hash returns a 32-bit hash of a key; Equal is called as equal(stored, probe),
	// so a transparent equality allows lookups by other key types. Iterators and
	// references stay valid only until the next insertion, which may move entries.
	template<class Key, class Hash = RHHash<Key>, class Equal = std::equal_to<>>
	class HashSetRH : public detail::RobinHoodTable<Key, detail::RHKeyIsEntry, Hash, Equal, false>
	{
		using Base = detail::RobinHoodTable<Key, detail::RHKeyIsEntry, Hash, Equal, false>;

	public:
		using key_type = Key;
		using value_type = Key;
		using typename Base::const_iterator;
		using typename Base::iterator;

		explicit HashSetRH(float maxLoadFactor = 0.9f, uint32_t bucketCount = 0, const Hash& hash = Hash(),
			const Equal& equal = Equal())
			: Base(maxLoadFactor, bucketCount, hash, equal)
		{
		}

		// Inserts key under a hash the caller computed (it must be what the hasher
		// gives for the key: a rebuild hashes again). An existing key is left as it
		// is and inserted is false.
		template<class K = Key>
		std::pair<iterator, bool> Insert(uint32_t hash, K&& key)
		{
			return this->InsertWith(hash, key,
				[&](Key* where) { std::construct_at(where, std::forward<K>(key)); });
		}

		// Inserts a key that FindPosition(key, hash) has just reported absent at pos,
		// with the set unchanged since: a lookup that goes on to insert probes once.
		template<class K = Key>
		iterator InsertAt(RHPosition pos, uint32_t hash, K&& key)
		{
			return this->InsertAtWith(pos, hash, [&](Key* where) { std::construct_at(where, std::forward<K>(key)); });
		}

		// The same, hashing the key with the set's hasher.
		template<class K = Key>
		std::pair<iterator, bool> Insert(K&& key)
		{
			const uint32_t hash = static_cast<uint32_t>(this->hash_function()(key));
			return Insert(hash, std::forward<K>(key));
		}
	};
}
