/*
 * Keeps one shared instance of each asset class and name and loads it on first request. GetOrLoad
 * looks up the key, builds a missing asset with its class's registered factory, caches it and then
 * loads it; Find returns loaded assets without starting a load. One lock guards the cache, the
 * type tables and the assets' states, and it is released before factories, Load or the destructors
 * of flushed assets run, as these may call back into the handler. Types must be registered before
 * their assets are requested.
 */
#include "Common/Engine/AssetHandler.h"

#include "Common/Shared/Log.h"
#include "Common/Thread/Thread.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <utility>

namespace vek
{
	// Read by GetOrLoad: 1 warns on the main thread when a request misses the cache, 2 warns there
	// on every request, even one the cache can answer.
	std::atomic<std::int32_t> AssetLoadWarningMode{0};

	namespace
	{
		std::atomic<AssetHandler*> instance{nullptr};

		std::uint32_t HashAddress(const void* pointer)
		{
			const auto p = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
			// Aligned addresses end in zero bits, so higher bits are mixed into the low ones:
			// 0x1000 gives 0x1000 + 0x200 = 0x1200.
			return p + (p >> 3);
		}

		void CombineHash(std::uint32_t& seed, std::uint32_t h)
		{
			// The result depends on the order of the calls, so the type must be mixed in before
			// the name everywhere.
			seed ^= h + 0x9E3779B9u + (seed << 6) + (seed >> 2);
		}
	}

	std::size_t AssetKeyHash::operator()(const AssetKey& key) const
	{
		std::uint32_t seed = 0;
		CombineHash(seed, HashAddress(key.type));
		// Hashes the address of the characters, not the text. Equal names hash alike only when
		// they are interned and so share one address.
		CombineHash(seed, HashAddress(key.name.c_str()));
		return seed;
	}

	std::string AssetClassName(const std::type_info* type)
	{
		return type ? boost::core::demangle(type->name()) : std::string("?");
	}

	std::ostream& operator<<(std::ostream& out, const AssetKey& key)
	{
		return out << '<' << AssetClassName(key.type) << ">:\"" << key.name << '"';
	}

	AssetHandler::AssetHandler(std::unique_ptr<ITextureCache> textures) : textures_(std::move(textures))
	{
		instance.store(this, std::memory_order_release);
	}

	AssetHandler::~AssetHandler()
	{
		Flush(AssetPersistence::Forever);
		AssetHandler* self = this;
		// Clears the global pointer only if it still names this handler, so a handler created
		// later stays registered.
		instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
		// What is left is held elsewhere too. Those assets live on under their
		// own lock now, so their destructors, wherever they run, no longer reach
		// this one.
		Cache left;
		{
			Mutex::ScopedLock lock(lock_);
			// Emptying the cache under the lock but releasing the references after it keeps asset
			// destructors from running with the lock held.
			left.swap(cache_);
		}
		left.clear();
	}

	AssetHandler* AssetHandler::GetInstance()
	{
		return instance.load(std::memory_order_acquire);
	}

	void AssetHandler::RegisterAssetType(const std::type_info& type, const char* typeName,
		AssetTypeInfo::Factory factory, AssetTypeInfo::FolderLister folderLister)
	{
		const mapped_const_string_ref pooledName = InternString(typeName);
		Mutex::ScopedLock lock(lock_);
		// The first registration wins: if either the class or the name is known already, the call
		// changes nothing.
		if (typesByClass_.count(&type) != 0 || typesByName_.count(pooledName.c_str()) != 0)
			return;
		// Both maps store an index, which stays valid when the vector grows and moves its
		// elements.
		const std::size_t index = types_.size();
		types_.push_back(AssetTypeInfo{&type, pooledName.c_str(), std::move(factory), std::move(folderLister)});
		typesByClass_.emplace(&type, index);
		typesByName_.emplace(pooledName.c_str(), index);
	}

	std::optional<AssetTypeInfo> AssetHandler::FindAssetType(const std::string& typeName) const
	{
		Mutex::ScopedLock lock(lock_);
		const auto found = typesByName_.find(typeName);
		if (found == typesByName_.end())
			return std::nullopt;
		// Returned by value, so the caller can use the result after the lock is released.
		return types_[found->second];
	}

	std::shared_ptr<Asset> AssetHandler::GetOrLoad(const AssetKey& key)
	{
		const bool onMainThread = Thread::IsMainThread();
		const std::int32_t warningMode = AssetLoadWarningMode.load(std::memory_order_relaxed);
		if (warningMode == 2 && onMainThread)
			VEK_LOG_WARNING("Loading asset " << key << " on main thread.");

		AssetTypeInfo::Factory factory;
		{
			Mutex::ScopedLock lock(lock_);
			if (!cache_.empty())
			{
				const auto cached = cache_.find(key);
				// A hit is returned whatever its load state, so the caller may get an asset that
				// another thread is still loading or that has failed.
				if (cached != cache_.end())
					return cached->second;
			}
			const auto type = typesByClass_.find(key.type);
			// The factory is copied out so that it can be called after unlocking. For an
			// unregistered class it stays empty, and the call returns null without caching
			// anything.
			if (type != typesByClass_.end())
				factory = types_[type->second].factory;
		}

		// The factory runs outside the lock, so a constructor may touch its own
		// state; a request from another thread may then have cached the key
		// first, and its asset is the one everybody gets.
		std::shared_ptr<Asset> asset = factory ? factory() : nullptr;
		if (asset)
		{
			// The key is set before the asset enters the cache, since other threads can see it
			// from then on.
			asset->type_ = key.type;
			asset->name_ = key.name;
			std::shared_ptr<Asset> first;
			{
				Mutex::ScopedLock lock(lock_);
				const auto [entry, inserted] = cache_.emplace(key, asset);
				if (!inserted)
					first = entry->second;
			}
			if (first)
				return first;
		}

		if (warningMode == 1 && onMainThread)
			VEK_LOG_WARNING("Loading asset " << key << " on main thread.");
		// Loading comes after caching, so a request for the same key made during Load finds this
		// entry instead of building a second asset.
		if (asset)
			asset->Load(*this);
		return asset;
	}

	std::shared_ptr<Asset> AssetHandler::Find(const AssetKey& key)
	{
		{
			Mutex::ScopedLock lock(lock_);
			const auto cached = cache_.find(key);
			// Reads the field directly because GetLoadState would take the lock that is already
			// held here.
			if (cached != cache_.end() && cached->second->loadState_ == Asset::StateLoaded)
				return cached->second;
		}
		VEK_LOG_WARNING("Asset " << key << " not loaded.");
		return nullptr;
	}

	void AssetHandler::Flush(std::int32_t level)
	{
		// Repeats until a pass drops nothing. If a set is the only other holder of its members,
		// the first pass drops the set, the second can drop the members, and a last empty pass
		// ends the loop.
		for (;;)
		{
			std::vector<std::shared_ptr<Asset>> dropped;
			{
				Mutex::ScopedLock lock(lock_);
				for (auto entry = cache_.begin(); entry != cache_.end();)
				{
					// Only the cache can hand out a new reference, and it does so
					// under this lock, so a count of one cannot grow meanwhile.
					if (entry->second.use_count() == 1 && level >= entry->second->persistence_)
					{
						dropped.push_back(std::move(entry->second));
						entry = cache_.erase(entry);
					}
					else
						++entry;
				}
			}
			if (dropped.empty())
				break;
			// The assets die here, after unlocking; this is what may free the
			// members of a set for the next pass.
		}
		if (textures_)
			textures_->Flush();
	}

	std::unordered_map<std::string, std::size_t> AssetHandler::CountAssetsByClass()
	{
		std::unordered_map<const std::type_info*, std::size_t> byType;
		{
			Mutex::ScopedLock lock(lock_);
			for (const auto& [key, asset] : cache_)
				++byType[key.type];
		}
		std::unordered_map<std::string, std::size_t> counts;
		// Names are built after unlocking. Adding rather than assigning merges type_info objects
		// that yield the same class name.
		for (const auto& [type, count] : byType)
			counts[AssetClassName(type)] += count;
		return counts;
	}

	void AssetHandler::LogAssets()
	{
		const auto counts = CountAssetsByClass();
		std::vector<std::pair<std::string, std::size_t>> sorted(counts.begin(), counts.end());
		// Pairs sort by name first, which makes the log order independent of the hash map.
		std::sort(sorted.begin(), sorted.end());
		std::size_t total = 0;
		for (const auto& entry : sorted)
			total += entry.second;
		VEK_LOG_INFO("Cached assets: " << total);
		for (const auto& [name, count] : sorted)
			VEK_LOG_INFO("  " << name << ": " << count);
		if (textures_)
			textures_->LogTextures();
	}
}
