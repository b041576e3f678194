#pragma once

#include "Common/Engine/Asset.h"
#include "Common/Shared/Mutex.h"
#include "Common/Shared/StringPool.h"
#include "Common/Thread/WorkQueues.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace vek
{
	// What a newly created asset does on the main thread: 0 nothing; 1 warns when
	// a request on the main thread has to create the asset; 2 warns on every
	// request made on the main thread, cached or not. The texture cache reads
	// the same value with the same meaning. 0 at start.
	extern std::atomic<std::int32_t> AssetLoadWarningMode;

	// The key of a cached asset: its concrete class and its interned name. Names
	// are interned, so equal pointers mean equal texts and both halves compare
	// by address.
	struct AssetKey
	{
		const std::type_info* type = nullptr;
		mapped_const_string_ref name;

		bool operator==(const AssetKey& other) const { return type == other.type && name == other.name; }
	};

	// Combines the two addresses; only has to agree with AssetKey's equality.
	struct AssetKeyHash
	{
		std::size_t operator()(const AssetKey& key) const;
	};

	// The readable name of a class, as the log shows it ("vek::Font").
	std::string AssetClassName(const std::type_info* type);

	// '<', the class's readable name, '>', ':', the name in double quotes.
	std::ostream& operator<<(std::ostream& out, const AssetKey& key);

	// One registered asset class.
	struct AssetTypeInfo
	{
		using Factory = std::function<std::shared_ptr<Asset>()>;
		// The names of the assets of this class that a bundle folder holds.
		using FolderLister = std::function<std::vector<std::string>(const std::string& folder)>;

		const std::type_info* type = nullptr;
		// The name asset-set files use; interned, so it lives as long as the program.
		const char* typeName = "";
		// Makes a new, default-constructed instance of the class.
		Factory factory;
		// Empty for classes that cannot be loaded by folder.
		FolderLister folderLister;
	};

	// The part of the texture cache that keeps the asset cache's flush points
	// and loads the textures of asset sets. The cache owns it: made before the
	// cache, destroyed after it.
	class ITextureCache
	{
	public:
		// A physical texture as code outside the texture cache keeps it: holding
		// the pointer keeps the texture out of the texture cache's flushes.
		// Compared and hashed by address, so one texture is one entry in a set.
		using PhysicalTextureRef = std::shared_ptr<const void>;

		virtual ~ITextureCache() = default;
		// Drops every texture that nothing outside the texture cache holds.
		virtual void Flush() = 0;
		// The counterpart of AssetHandler::LogAssets for textures.
		virtual void LogTextures() = 0;

		// The physical texture of the named texture, loaded now when it is not
		// cached, under the texture cache's own main-thread warnings; null when
		// the name gives no physical texture. A cache that loads no textures
		// (the default) gives null.
		virtual PhysicalTextureRef LoadSetTexture(const std::string& /*name*/) { return nullptr; }
		// The physical textures of every texture of the folder, as asset sets
		// load whole folders; none by default.
		virtual std::vector<PhysicalTextureRef> LoadSetFolder(const std::string& /*folder*/) { return {}; }
	};

	// The cache of every shared, loadable resource: one instance per class and
	// name, created and loaded on first request, kept until a flush at or above
	// its persistence finds nobody else holding it.
	//
	// Requests may come from any thread. The lock covers lookup and insertion
	// only: Load runs outside it on the requesting thread, so a second request
	// for an asset that is still loading gets the same object at once, not yet
	// loaded. Code that needs a finished asset checks Asset::IsLoaded.
	class AssetHandler
	{
	public:
		// Registers itself as the program's cache, whose lock guards every
		// asset's load state and persistence.
		explicit AssetHandler(std::unique_ptr<ITextureCache> textures = nullptr);
		// Flush(2), then lets go of what the cache still holds (assets held
		// elsewhere live on), then destroys the texture cache.
		~AssetHandler();
		AssetHandler(const AssetHandler&) = delete;
		AssetHandler& operator=(const AssetHandler&) = delete;

		// The program's cache; null when there is none.
		static AssetHandler* GetInstance();

		// Adds a class to the registry. A class or a type name already present
		// keeps its first registration; the new one is dropped without a message.
		// The factory must make an instance of type (or of a class derived from it).
		void RegisterAssetType(const std::type_info& type, const char* typeName, AssetTypeInfo::Factory factory,
			AssetTypeInfo::FolderLister folderLister = {});

		template<class T>
		void RegisterAssetType(const char* typeName, AssetTypeInfo::FolderLister folderLister = {})
		{
			RegisterAssetType(typeid(T), typeName, [] { return std::static_pointer_cast<Asset>(std::make_shared<T>()); },
				std::move(folderLister));
		}

		// A copy of the registration under the type name (exact comparison), or
		// nothing.
		std::optional<AssetTypeInfo> FindAssetType(const std::string& typeName) const;

		// The cached asset of the key, or a new one created, cached and loaded now
		// on this thread. Empty, and nothing cached, when the class is not
		// registered.
		std::shared_ptr<Asset> GetOrLoad(const AssetKey& key);

		template<class T>
		std::shared_ptr<T> Get(mapped_const_string_ref name)
		{
			return std::static_pointer_cast<T>(GetOrLoad(AssetKey{&typeid(T), name}));
		}

		// Never creates or loads: the cached asset of the key when it is loaded;
		// otherwise logs WARNING "Asset <class>:"name" not loaded." and gives an
		// empty pointer. For code that must not start a load (a search that runs
		// every frame, a lookup of what a loading screen already brought in).
		std::shared_ptr<Asset> Find(const AssetKey& key);

		template<class T>
		std::shared_ptr<T> Find(mapped_const_string_ref name)
		{
			return std::static_pointer_cast<T>(Find(AssetKey{&typeid(T), name}));
		}

		// The body of a background load: Get<T>, then, when done is set, queues on
		// completionQueue a job that calls done with the asset, or with an empty
		// pointer when it is not loaded (its load failed, or another thread is
		// still loading it). Callers run it on the worker queue (StartLoadAsync).
		template<class T>
		void LoadAsync(mapped_const_string_ref name, const std::function<void(std::shared_ptr<const T>)>& done,
			IWorkQueue& completionQueue)
		{
			std::shared_ptr<T> asset = Get<T>(name);
			if (asset && !asset->IsLoaded())
				asset.reset();
			if (done)
			{
				std::shared_ptr<const T> loaded = std::move(asset);
				completionQueue.Enqueue([done, loaded] { done(loaded); });
			}
		}

		// Queues LoadAsync<T> on worker. The cache must outlive the job.
		template<class T>
		void StartLoadAsync(IWorkQueue& worker, mapped_const_string_ref name,
			std::function<void(std::shared_ptr<const T>)> done, IWorkQueue& completionQueue)
		{
			worker.Enqueue([this, name, done = std::move(done), &completionQueue] {
				LoadAsync<T>(name, done, completionQueue);
			});
		}

		// Lets go of every asset that only the cache holds and whose persistence
		// is at most level, in passes until one drops nothing: dropping an asset
		// can drop the last hold on others (an asset set holds its members), and
		// the next pass takes those. Then flushes the texture cache. The assets
		// are destroyed outside the lock, so a destructor may use the cache.
		void Flush(std::int32_t level);

		// Logs at INFO how many assets of each class are cached; then the texture
		// cache does the same for its textures.
		void LogAssets();

		// The number of cached assets per readable class name.
		std::unordered_map<std::string, std::size_t> CountAssetsByClass();

		ITextureCache* GetTextureCache() const { return textures_.get(); }

		// Guards the cache and every asset's load state and persistence.
		Mutex& GetMutex() { return lock_; }

	private:
		using Cache = std::unordered_map<AssetKey, std::shared_ptr<Asset>, AssetKeyHash>;

		// Made first and destroyed last, around everything below.
		std::unique_ptr<ITextureCache> textures_;
		mutable Mutex lock_;
		Cache cache_;                      // guarded by lock_
		std::vector<AssetTypeInfo> types_;  // guarded by lock_; never shrinks
		std::unordered_map<const std::type_info*, std::size_t> typesByClass_;  // guarded by lock_
		std::unordered_map<std::string, std::size_t> typesByName_;            // guarded by lock_
	};
}
