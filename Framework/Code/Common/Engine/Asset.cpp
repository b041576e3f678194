/*
 * Implements the locked access to an asset's load state and persistence, and the reading of
 * persistence names. Each accessor asks StateLock for the mutex at the moment of the call, so the
 * same asset moves from the cache's lock to the shared orphan lock once the cache is gone.
 */
#include "Common/Engine/Asset.h"

#include "Common/Engine/AssetHandler.h"

#include <cstring>

namespace vek
{
	namespace
	{
		// For assets that outlive the cache, or that exist before one: their
		// state stays guarded, only no longer by the cache's lock.
		Mutex& OrphanLock()
		{
			static Mutex lock;
			return lock;
		}

		Mutex& StateLock()
		{
			AssetHandler* handler = AssetHandler::GetInstance();
			return handler ? handler->GetMutex() : OrphanLock();
		}
	}

	std::int32_t ParseAssetPersistence(const char* text)
	{
		struct Name
		{
			const char* text;
			std::int32_t level;
		};
		// Several names share a level, so a level cannot be turned back into the text it came
		// from.
		static constexpr Name names[] = {
			{"low", AssetPersistence::Level},
			{"normal", AssetPersistence::Level},
			{"level", AssetPersistence::Level},
			{"state", AssetPersistence::State},
			{"high", AssetPersistence::State},
			{"forever", AssetPersistence::Forever},
		};
		if (text)
			for (const Name& name : names)
				if (std::strcmp(text, name.text) == 0)
					return name.level;
		return AssetPersistence::Level;
	}

	Asset::~Asset() = default;

	void Asset::SetLoadState(std::int32_t state)
	{
		Mutex::ScopedLock lock(StateLock());
		loadState_ = state;
	}

	std::int32_t Asset::GetLoadState() const
	{
		Mutex::ScopedLock lock(StateLock());
		return loadState_;
	}

	bool Asset::IsLoaded() const
	{
		// Takes no lock itself, since GetLoadState already does.
		return GetLoadState() == StateLoaded;
	}

	void Asset::SetPersistence(std::int32_t level)
	{
		Mutex::ScopedLock lock(StateLock());
		persistence_ = level;
	}

	std::int32_t Asset::GetPersistence() const
	{
		Mutex::ScopedLock lock(StateLock());
		return persistence_;
	}

	void Asset::RaisePersistence(std::int32_t level)
	{
		Mutex::ScopedLock lock(StateLock());
		// The comparison and the write share one lock, so two threads raising to 1 and 2 always
		// end at 2 or above.
		if (persistence_ < level)
			persistence_ = level;
	}
}
