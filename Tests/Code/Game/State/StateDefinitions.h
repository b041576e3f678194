#pragma once

#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Support/ArchiveBytes.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vek::test
{
	// The definitions the state tests look up, read into the program's own
	// tables once per process (the tables keep them until exit):
	// - resources: iron (10 a stack, plus the "backpack.extra_ore" bonus, worth
	//   3), ruby (a gem, 5 a stack, worth 20), copper (10 a stack, worth 1) and
	//   dust (no room in a stack);
	// - upgrades: drill (tier 1 free, tier 2 at 3 cogs) and lamp (2 cogs);
	// - quests: st_ready (objectives a, and b that completes the quest), the
	//   chain st_root <- st_middle <- st_main (a main quest with objectives o1
	//   and o2) and st_gated, also unlocked by st_middle;
	// - the experience table "default": 0, 0, 100, 250.
	inline void LoadStateDefinitions()
	{
		static const bool loaded = [] {
			EXPECT_EQ(LoadTableFromText(DefinitionTable<ResourceDefinition>::Instance(), R"(<ResourceDefinitions>
				<Resource Name="iron"><MaxCountPerStack Upgrade="backpack.extra_ore">10</MaxCountPerStack>
					<MoneyValue>3</MoneyValue></Resource>
				<Resource Name="ruby"><MaxCountPerStack>5</MaxCountPerStack><MoneyValue>20</MoneyValue>
					<IsGemstone>1</IsGemstone></Resource>
				<Resource Name="copper"><MaxCountPerStack>10</MaxCountPerStack><MoneyValue>1</MoneyValue></Resource>
				<Resource Name="dust"><MaxCountPerStack>0</MaxCountPerStack></Resource>
				</ResourceDefinitions>)"),
				std::vector<std::string>());
			EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
				<Upgrade Name="drill"><Tier><CogCost>0</CogCost></Tier><Tier><CogCost>3</CogCost></Tier></Upgrade>
				<Upgrade Name="lamp"><Tier><CogCost>2</CogCost></Tier></Upgrade>
				</UpgradeDefinitions>)"),
				std::vector<std::string>());
			EXPECT_EQ(LoadTableFromText(DefinitionTable<QuestDefinition>::Instance(), R"(<QuestDefinitions>
				<Quest Name="st_ready"><Objective Name="a" Count="2"/>
					<Objective Name="b" Count="1" CompleteQuest="true"/></Quest>
				<Quest Name="st_root"/>
				<Quest Name="st_middle"><UnlockedBy>st_root</UnlockedBy></Quest>
				<Quest Name="st_main"><UnlockedBy>st_middle</UnlockedBy><IsMainQuest>1</IsMainQuest>
					<Objective Name="o1" Count="3"/><Objective Name="o2"/></Quest>
				<Quest Name="st_gated"><UnlockedBy>st_middle</UnlockedBy></Quest>
				</QuestDefinitions>)"),
				std::vector<std::string>());
			EXPECT_EQ(LoadTableFromText(DefinitionTable<ExperienceDefinition>::Instance(), R"(<ExperienceDefinitions>
				<ExperienceDefinition Name="default"><ExperienceLevels>100,250</ExperienceLevels></ExperienceDefinition>
				</ExperienceDefinitions>)"),
				std::vector<std::string>());
			return true;
		}();
		(void)loaded;
	}

	// For the state tests: the definitions above are loaded before each test.
	class StateTest : public testing::Test
	{
	protected:
		void SetUp() override { LoadStateDefinitions(); }
	};

	// The warnings and errors logged so far, each without its line end.
	inline std::vector<std::string> Problems(const LogCapture& log)
	{
		std::vector<std::string> lines = log.Problems();
		for (std::string& line : lines)
			if (!line.empty() && line.back() == '\n')
				line.pop_back();
		return lines;
	}

	// What a writer puts into a fresh archive.
	inline Bytes Written(const std::function<void(OutputArchive&)>& write)
	{
		OutputArchive out;
		write(out);
		return BytesOf(out);
	}

	// The message of the CorruptData the read throws, or "" when it reads.
	inline std::string ReadError(const Bytes& bytes, const std::function<void(InputArchive&)>& read)
	{
		InputArchive in = ArchiveOf(bytes);
		try
		{
			read(in);
		}
		catch (const InputArchive::CorruptData& error)
		{
			return error.what();
		}
		return "";
	}
}
