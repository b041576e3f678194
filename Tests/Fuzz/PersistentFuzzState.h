/*
 * Gives persistent-state code a small world to work on: definition tables loaded from throwaway
 * XML, and a sample state whose iron, drill and intro entries use names from that XML. The two
 * halves share nothing but those names, so renaming one side means renaming the other. Loading
 * points FileHandler at a folder that is gone by the time it returns, so a caller that needs real
 * files must initialize FileHandler again afterwards.
 */
#pragma once

#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/State/Persistent.h"
#include "Posix/Engine/FileHandler.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace vek::fuzz
{
	// Reads a few resources, upgrades and quests into the program's tables,
	// from a temporary bundle, once per process: a persistent state needs
	// quest definitions to exist, and its readers look the others up. Also
	// installs a log without sinks.
	inline void LoadPersistentDefinitions()
	{
		// The initializer of a local static runs on the first call only; if it throws, the next
		// call tries again.
		static const bool loaded = [] {
			LogHandler::SetInstance(new LogHandler([] { return std::uint64_t(0); }, false));
			// The process id keeps fuzzers running side by side out of each other's folders.
			const std::filesystem::path root =
				std::filesystem::temp_directory_path() / ("vek_persistent_fuzz_" + std::to_string(::getpid()));
			const auto write = [&](const char* path, const char* text) {
				// An ofstream does not create missing folders, so the parent has to exist first.
				std::filesystem::create_directories((root / "Bundle" / path).parent_path());
				std::ofstream(root / "Bundle" / path, std::ios::binary | std::ios::trunc) << text;
			};
			write("Definitions/resources.xml", R"(<ResourceDefinitions>
				<Resource Name="iron"><MaxCountPerStack>10</MaxCountPerStack><MoneyValue>3</MoneyValue></Resource>
				</ResourceDefinitions>)");
			write("Definitions/upgrades.xml", R"(<UpgradeDefinitions>
				<Upgrade Name="drill"><Tier><CogCost>0</CogCost></Tier><Tier><CogCost>3</CogCost></Tier></Upgrade>
				</UpgradeDefinitions>)");
			write("Definitions/quests.xml", R"(<QuestDefinitions>
				<Quest Name="intro"><Objective Name="dig" Count="3"/></Quest>
				</QuestDefinitions>)");
			// The relative paths below resolve against this bundle, so it must be set before the
			// loads, and the folder may go only after them.
			FileHandler::Initialize((root / "Bundle").string(), (root / "Save").string());
			DefinitionTable<ResourceDefinition>::Instance().Load("Definitions/resources.xml");
			DefinitionTable<UpgradeDefinition>::Instance().Load("Definitions/upgrades.xml");
			DefinitionTable<QuestDefinition>::Instance().Load("Definitions/quests.xml");
			std::filesystem::remove_all(root);
			return true;
		}();
		(void)loaded;
	}

	// A state with entries in every nested record, for the seeds.
	inline void FillSampleState(Persistent& state)
	{
		state.header.isNewGame = false;
		state.header.easyMode = true;
		state.level = InternString("mine");
		PersistentLevelData& mine = state.GetLevelData("mine");
		mine.exploredMask.Resize({2, 1});
		mine.blob.reset(new unsigned char[4]);
		std::memcpy(mine.blob.get(), "PLDT", 4);
		// Must equal the four bytes allocated and copied above, and be set before Compress.
		mine.blobSize = 4;
		mine.Compress();
		// A level key without data, beside the filled one.
		state.levelData["camp"] = nullptr;
		// Seven stays under iron's stack limit of 10; the second slot is empty.
		state.resourceInventory.slots = {{InternString("iron"), 7}, {}};
		state.upgrades.tiers[InternString("drill")] = 2;
		state.upgrades.blueprints.Insert(InternString("drill"));
		state.collectibles.entries = {{InternString("idol"), InternString("ada"), 3}};
		state.collectorStats.relations[InternString("ada")] = {5, 1, true};
		state.doorSequence = {InternString("cave")};
		QuestRecord& quest = state.questState.quests[InternString("intro")];
		quest.status = QuestState::InProgress;
		// One of the three digs the definition asks for, which fits a quest in progress.
		quest.objectives[InternString("dig")] = 1;
		// No definition is loaded under this name, so the record covers a quest the table lacks.
		state.questState.quests[InternString("done")].status = QuestState::Completed;
		state.conversationHistory.Add(InternString("hello"));
		state.conversationHistory.AddNode(9);
		state.teleporters = {"hub"};
		state.doorsUsed = {"door", "hub"};
		state.priceListPurchases[InternString("smith")] = 2;
		state.secretsFound[InternString("mine")] = 1;
	}
}
