#pragma once

#include "Game/State/ArchiveNames.h"
#include "Game/State/CollectiblesInventory.h"
#include "Game/State/CollectorStats.h"
#include "Game/State/ConversationHistory.h"
#include "Game/State/PersistentHeader.h"
#include "Game/State/PersistentLevelData.h"
#include "Game/State/PlayerUpgrades.h"
#include "Game/State/QuestState.h"
#include "Game/State/ResourceInventory.h"

#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;
	class OutsetDefinition;

	// Everything of a profile that outlives a level: where the player is
	// headed, the player's gauges, money and experience, the inventories,
	// upgrades, quests and conversations, the data of every level visited, and
	// the header the profile screens show. One exists per running game; the
	// simulations, the HUD and the menus read and change it.
	//
	// Saved as the chunks "Head" and "Pent" (which nests the chunks of the
	// records it owns). The readers throw InputArchive::CorruptData on any
	// malformed or short input and leave the object partly filled: the caller
	// discards it.
	class Persistent
	{
	public:
		PersistentHeader header;

		// The level to enter and the entrance there.
		mapped_const_string_ref level;
		mapped_const_string_ref entrance;
		// The environment a script set for the level; not in "Pent".
		mapped_const_string_ref environmentOverride;
		// Where a death without a checkpoint restarts; the constants'
		// "RestartLevel" at first.
		mapped_const_string_ref restartLevel;
		// The looping music a script asked for last, empty for none: only
		// looping music is worth bringing back.
		mapped_const_string_ref currentMusic;
		// The first level of a new game asks for no save on entry.
		bool skipEntrySave = false;
		// The quick-save's player position and facing, used at the next level
		// start while the flag is set.
		bool useSavedPosition = false;
		fpVector2 savedPosition{0.0f, 0.0f};
		fpVector2 savedFacing{1.0f, 0.0f};
		// Not saved: seconds since the level was entered, and since the last
		// save.
		float timeInLevel = 0.0f;
		float timeSinceSave = 0.0f;

		QuestState questState;
		ConversationHistory conversationHistory;
		// Teleporters unlocked, and the identifiers of the doors passed (each
		// door's own and its entrance's); no duplicates in either.
		std::vector<std::string> teleporters;
		std::vector<std::string> doorsUsed;
		// The door through which the player went into a challenge cave.
		mapped_const_string_ref lastDoor;
		// Where the map screen's quick return leads; offered while the level is
		// not empty.
		std::string returnLevel;
		std::string returnTeleporter;
		// Items bought from each price list.
		NameIntMap priceListPurchases;
		int32_t experience = 0;
		// Gained, not yet moved into experience (while a level-up shows).
		int32_t pendingExperience = 0;
		int32_t alarmTriggerCount = 0;
		ResourceInventory resourceInventory;
		PlayerUpgrades upgrades;
		CollectiblesInventory collectibles;
		CollectorStats collectorStats;
		// Level names a door hands out one at a time.
		std::vector<mapped_const_string_ref> doorSequence;
		// All money ever gained; spending lowers only money.
		int32_t lifetimeMoney = 0;
		// The level whose area banner was shown last; not saved.
		mapped_const_string_ref lastBannerLevel;
		// Per level name; an entry may hold no object (the level was visited
		// but has nothing stored). The map is the only owner of its objects.
		std::map<std::string, std::shared_ptr<PersistentLevelData>> levelData;
		// The player's gauges between levels; the player simulation gives them
		// their meaning and refills the ones marked by 0 or less.
		float health = 0.0f;
		float lamp = 0.0f;
		int32_t money = 0;
		int32_t cogs = 0;
		float water = 0.0f;
		float steam = 0.0f;
		bool gutsUsed = false;
		float timedEffectLeft = 0.0f;
		float timedEffectTotal = 0.0f;
		// Secrets found per level.
		NameIntMap secretsFound;

		// The fresh state; FATAL when there are no quest definitions.
		Persistent();

		// The "Head" chunk, version 1 (48 bytes). Version 0 has no easyMode byte
		// and leaves the flag as it is.
		static void WriteHeader(const PersistentHeader& header, OutputArchive& out);
		static void ReadHeader(PersistentHeader& header, InputArchive& in);
		// Sets the state from an outset, over whatever it holds: the experience
		// at the outset's level of the experience table (the largest int past
		// its end), where the game starts, money and cogs, the upgrades, quests
		// and collectibles, 20 resource slots with the outset's resources, the
		// blueprints (an editor pickup's value, else the upgrade of that name,
		// else ERROR "Outset '<outset>' uses missing blueprint '<name>'." and
		// the next one), teleporters and conversations, the deaths and the play
		// time. The health, lamp, water and steam read -1 afterwards, so that
		// the next level start fills them from the upgrades.
		void ApplyOutset(const OutsetDefinition& outset);

		// "Head", then the "Pent" chunk, version 1: version 0's fields, then
		// currentMusic as a pooled string. Version 0 has no currentMusic and
		// reads it as empty.
		void Write(OutputArchive& out) const;
		void Read(InputArchive& in);

		// The level's data, made (and stored) first when the map has no entry
		// for the name or an empty one; never null.
		PersistentLevelData& GetLevelData(const std::string& levelName);
		// The level's data, or null when the map has none for it (no entry, or
		// an entry without an object).
		PersistentLevelData* FindLevelData(const std::string& levelName) const;
		// The level was visited: the map holds the name, whatever its object.
		bool HasLevelData(const std::string& levelName) const;
		int32_t CountCompletedLevels() const;
		// Compresses every level's blob.
		void CompressLevelData();

		// The experience rules of the default experience table.
		int32_t GetPlayerLevel() const;
		int32_t GetPlayerLevelForExperience(int32_t amount) const;
		bool IsMaxPlayerLevel() const;
		int32_t GetExperienceIntoLevel() const;
		int32_t GetExperienceToNextLevel() const;

		// Appends the name unless it is there.
		void UnlockTeleporter(const std::string& name);
		// Appends the door's identifier, then the target's, each unless it is
		// there.
		void RecordDoorUse(const std::string& door, const std::string& target);
		// 0 for a price list nothing was bought from.
		int32_t GetPriceListPurchases(const mapped_const_string_ref& priceList) const;
		// One more bought; the new count.
		int32_t& AddPriceListPurchase(const mapped_const_string_ref& priceList);
		int32_t GetSecretsFound(const mapped_const_string_ref& levelName) const;
		int32_t GetTotalSecretsFound() const;
		// The secrets found in the levels whose level definition names the
		// area as its area; levels without a definition count for none.
		int32_t GetAreaSecretsFound(const mapped_const_string_ref& area) const;
	};
}
