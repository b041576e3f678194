/*
 * Supplies a richly filled saved state and its written bytes to tests that save and load. The
 * filler writes mostly to fields directly, so totals derived from them are not brought up to date
 * here; they show up once the bytes are read back. Reading also drops owned upgrades that have no
 * definition, so the upgrade definitions must be loaded before a test compares the results.
 */
#pragma once

#include "Game/State/Persistent.h"

#include "StateDefinitions.h"

#include <cstring>
#include <memory>
#include <string>

namespace vek::test
{
	// A persistent state with every saved field away from its fresh value and
	// every nested record holding entries.
	inline void FillEverything(Persistent& state)
	{
		const auto name = [](const char* text) { return InternString(text); };
		PersistentHeader& header = state.header;
		header.headerWordA = 0x55667788;
		header.headerWordB = 0x11223344;
		header.isNewGame = false;
		header.postgame = true;
		header.easyMode = true;
		header.playTime = 3600.5;
		header.deaths = 4;
		header.netWorth = 900;
		header.secretsTotal = 3;
		header.money = 120;
		header.cogs = 7;
		header.collectibleCount = 2;

		state.level = name("mine_2");
		state.entrance = name("east_door");
		state.restartLevel = name("camp");
		state.skipEntrySave = true;
		state.useSavedPosition = true;
		state.savedPosition = {130.5f, -60.0f};
		state.savedFacing = {-1.0f, 0.0f};

		PersistentLevelData& mine = state.GetLevelData("mine_2");
		mine.exploredMask.Resize({2, 2});
		mine.exploredMask.Fill(0x20);
		mine.blob.reset(new unsigned char[5]);
		// Copies the five characters without the terminating zero. The blob is raw bytes, and
		// blobSize is the sole record of its length.
		std::memcpy(mine.blob.get(), "PLDT!", 5);
		mine.blobSize = 5;
		mine.completed = true;
		mine.isFresh = false;
		// A null entry is a level that was visited but has no data. It has to survive saving, and
		// the map must be able to hold it next to a filled one.
		state.levelData["camp"] = nullptr;

		state.health = 80.0f;
		state.lamp = 0.5f;
		state.water = -1.0f;
		state.steam = 1.0f;
		state.gutsUsed = true;
		state.timedEffectLeft = 2.0f;
		state.timedEffectTotal = 5.0f;
		state.experience = 180;
		state.pendingExperience = 20;
		state.alarmTriggerCount = 2;
		state.money = 120;
		state.cogs = 7;

		// The empty middle slot makes a gap, so a writer that closed up the slots would change the
		// result.
		state.resourceInventory.slots = {{name("iron"), 7}, {}, {name("ruby"), 2}};
		state.upgrades.tiers[name("drill")] = 2;
		state.upgrades.tiers[name("lamp")] = 2;
		state.upgrades.blueprints.Insert(name("lamp"));
		state.upgrades.newMarks.Insert(name("drill"));
		state.upgrades.questPointerRemoved = true;
		state.collectibles.entries = {{name("idol"), name("ada"), CollectibleEntry::Gifted | CollectibleEntry::Seen},
			{name("coin"), {}, 0}};
		state.collectibles.lastGifted = name("idol");
		state.collectibles.rewardedCount = 1;
		state.collectorStats.relations[name("ada")] = {30, 2, true};
		// The repeated cave_a matters: this is a sequence of three, not a set of two.
		state.doorSequence = {name("cave_a"), name("cave_b"), name("cave_a")};

		QuestRecord& quest = state.questState.quests[name("st_main")];
		quest.status = QuestState::InProgress;
		quest.objectives[name("o1")] = 1;
		state.questState.quests[name("st_root")].status = QuestState::Completed;
		state.conversationHistory.Add(name("greeting"));
		state.conversationHistory.AddNode(42);

		state.teleporters = {"hub", "mine_gate"};
		state.doorsUsed = {"door_1", "entrance_1"};
		state.lastDoor = name("door_1");
		state.returnLevel = "mine_2";
		state.returnTeleporter = "mine_gate";
		state.lifetimeMoney = 500;
		state.priceListPurchases[name("smith")] = 3;
		state.secretsFound[name("mine_2")] = 2;
		state.secretsFound[name("camp")] = 1;
		state.currentMusic = name("music_vault");
	}

	// The bytes of Persistent::Write of a state filled with everything.
	inline Bytes EverythingBytes()
	{
		// A new state for each call, so changes a test makes to its own state never reach these
		// bytes.
		Persistent state;
		FillEverything(state);
		return Written([&](OutputArchive& out) { state.Write(out); });
	}
}
