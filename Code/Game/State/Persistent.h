#pragma once

#include "Common/Shared/StringPool.h"
#include "Game/State/PersistentHeader.h"
#include "Game/State/PersistentLevelData.h"
#include "Game/State/QuestState.h"

#include <map>
#include <memory>
#include <string>

namespace vek
{
	// Everything of a profile that outlives a level. So far the fields the
	// game object uses; the inventories, upgrades and the rest come with the
	// persistent state's own code. The game world holds it shared; one
	// thread at a time.
	class Persistent
	{
	public:
		// The data of the level, made (fresh) when there is none yet.
		PersistentLevelData& GetLevelData(const std::string& levelName);
		// The data of the level, or null.
		PersistentLevelData* FindLevelData(const std::string& levelName) const;

		PersistentHeader header;
		// The level to enter and where.
		mapped_const_string_ref level;
		mapped_const_string_ref entrance;
		// The environment a script set for the level, applied on entry and
		// emptied by a fresh level start.
		mapped_const_string_ref environmentOverride;
		// The first level of a new game asks for no save on entry; cleared on
		// every entry.
		bool skipEntrySave = false;
		// Not saved: seconds since the level was entered, and since the last
		// save.
		float timeInLevel = 0.0f;
		float timeSinceSave = 0.0f;
		QuestState questState;
		// The level whose area banner was shown last. Not saved.
		mapped_const_string_ref lastBannerLevel;
		std::map<std::string, std::shared_ptr<PersistentLevelData>> levelData;
	};
}
