#pragma once

#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <memory>
#include <typeinfo>

namespace vek
{
	class AssetHandler;
	struct ChangedFileSet;

	// The persistence levels, which say at which flush point the cache lets go
	// of an asset that nobody else holds: 0 after a level or a cutscene, 1 at
	// the next change of system state, 2 only when the cache itself goes.
	namespace AssetPersistence
	{
		inline constexpr std::int32_t Level = 0;
		inline constexpr std::int32_t State = 1;
		inline constexpr std::int32_t Forever = 2;
	}

	// Reads a persistence text of a data file: "low", "normal" and "level" give
	// 0, "state" and "high" 1, "forever" 2, compared exactly. Anything else, a
	// null pointer included, gives 0 without a message.
	std::int32_t ParseAssetPersistence(const char* text);

	// A shared, loadable resource of the asset cache, asked for by its class and
	// its name. Always owned by std::shared_ptr; the cache hands out the one
	// instance of each class and name.
	//
	// The load state and the persistence may be read and written from several
	// threads, so every accessor below takes the cache's lock for its one read or
	// write: call none of them while holding that lock. An asset that outlives
	// the cache (something still held it when the cache went) keeps working
	// under a lock of its own.
	class Asset : public std::enable_shared_from_this<Asset>
	{
	public:
		enum LoadState : std::int32_t
		{
			StateReset = 0,    // created, or about to load again
			StateLoading = 1,  // Load began
			StateLoaded = 2,
			StateFailed = 3,   // the asset cannot be loaded (an asset set without a definition)
		};

		Asset() = default;
		virtual ~Asset();
		Asset(const Asset&) = delete;
		Asset& operator=(const Asset&) = delete;

		// Loads the data named by GetName. Runs on the thread that first asked for
		// the asset, outside the cache's lock, so it may ask the cache for other
		// assets. It sets the state to StateLoading when it starts and to
		// StateLoaded when done; errors are its own to report (the cache keeps the
		// entry whatever the state).
		virtual void Load(AssetHandler& handler) = 0;
		// When the asset depends on one of the changed files: sets the state to
		// StateReset and loads again.
		virtual void Reload(AssetHandler& handler, const ChangedFileSet& changes) = 0;

		// The key the cache gave the asset: its concrete class (null until then)
		// and its interned name (empty until then). Fixed once the asset is cached.
		const std::type_info* GetType() const { return type_; }
		mapped_const_string_ref GetName() const { return name_; }

		void SetLoadState(std::int32_t state);
		std::int32_t GetLoadState() const;
		// True in StateLoaded.
		bool IsLoaded() const;

		void SetPersistence(std::int32_t level);
		std::int32_t GetPersistence() const;
		// Raises the persistence to level when it is lower; never lowers it.
		void RaisePersistence(std::int32_t level);
		// Pins the asset until the cache is destroyed.
		void KeepForever() { RaisePersistence(AssetPersistence::Forever); }

	private:
		friend class AssetHandler;

		const std::type_info* type_ = nullptr;
		mapped_const_string_ref name_;
		// Both guarded by the cache's lock (see above).
		std::int32_t loadState_ = StateReset;
		std::int32_t persistence_ = AssetPersistence::Level;
	};
}
