#pragma once

#include "Common/Engine/Data/AchievementSystem.h"
#include "Game/Definitions/EditorPickupDefinition.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Support/ArchiveBytes.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vek::test
{
	// The definitions the state tests look up, read into the program's own
	// tables once per process (the tables keep them until exit):
	// - resources: iron (10 a stack, plus the "backpack.extra_ore" bonus, worth
	//   3), ruby (a gem, 5 a stack, worth 20), copper (10 a stack, worth 1) and
	//   dust (no room in a stack);
	// - upgrades, in this table order:
	//   drill: tier 1 free, tier 2 at 3 cogs;
	//   lamp: free; tier 1 grants lamp.focus and unlocks st_lamp_1, tier 2
	//     (2 cogs) grants lamp.wide and unlocks st_lamp_2; both sub-upgrades free;
	//   minimap: free, grants the free minimap.quest_pointer;
	//   pick: top level, free; tier 1 lists pick.edge (4 cogs) and st_none (no
	//     definition), tier 2 needs lamp at tier 2 and lists pick.heavy (free);
	//     locked upgrades pick.map (free), pick.secret (6 cogs, secret) and
	//     st_phantom (no definition);
	//   compass (5 cogs): lists pick.secret again, not secret, and compass.dial
	//     (free), secret;
	//   armor.reduce_falldamage_01: Value 0.1, then Value 0.3 and Value2 2;
	// - editor pickups: pk_idol and pk_coin stand for the collectibles idol and
	//   coin, pk_edge for the blueprint pick.edge, pk_lost for the upgrade
	//   st_lost that does not exist;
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
				<Upgrade Name="lamp">
					<Tier><CogCost>0</CogCost><SubUpgrade Id="lamp.focus"/><Achievement>st_lamp_1</Achievement></Tier>
					<Tier><CogCost>2</CogCost><SubUpgrade Id="lamp.wide"/><Achievement>st_lamp_2</Achievement></Tier>
				</Upgrade>
				<Upgrade Name="lamp.focus"><Tier><CogCost>0</CogCost></Tier></Upgrade>
				<Upgrade Name="lamp.wide"><Tier><CogCost>0</CogCost></Tier></Upgrade>
				<Upgrade Name="minimap"><Tier><SubUpgrade Id="minimap.quest_pointer"/></Tier></Upgrade>
				<Upgrade Name="minimap.quest_pointer"><Tier/></Upgrade>
				<Upgrade Name="pick"><IsTopLevelUpgrade>1</IsTopLevelUpgrade>
					<Tier><SubUpgrade Id="pick.edge"/><SubUpgrade Id="st_none"/></Tier>
					<Tier><Prerequisite Upgrade="lamp" Tier="2"/><SubUpgrade Id="pick.heavy"/></Tier>
					<LockedUpgrades><LockedUpgrade Id="pick.map"/><LockedUpgrade Id="pick.secret" IsSecret="true"/>
						<LockedUpgrade Id="st_phantom"/></LockedUpgrades>
				</Upgrade>
				<Upgrade Name="pick.edge"><Tier><CogCost>4</CogCost></Tier></Upgrade>
				<Upgrade Name="pick.heavy"><Tier/></Upgrade>
				<Upgrade Name="pick.map"><Tier/></Upgrade>
				<Upgrade Name="pick.secret"><Tier><CogCost>6</CogCost></Tier></Upgrade>
				<Upgrade Name="compass"><Tier><CogCost>5</CogCost></Tier>
					<LockedUpgrades><LockedUpgrade Id="pick.secret"/><LockedUpgrade Id="compass.dial" IsSecret="true"/>
					</LockedUpgrades>
				</Upgrade>
				<Upgrade Name="compass.dial"><Tier/></Upgrade>
				<Upgrade Name="armor.reduce_falldamage_01"><Tier><Value>0.1</Value></Tier>
					<Tier><Value>0.3</Value><Value2>2</Value2></Tier></Upgrade>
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
			EXPECT_EQ(LoadTableFromText(DefinitionTable<EditorPickupDefinition>::Instance(), R"(<EditorPickups>
				<EditorPickup Name="pk_idol"><Value>idol</Value></EditorPickup>
				<EditorPickup Name="pk_coin"><Value>coin</Value></EditorPickup>
				<EditorPickup Name="pk_edge"><Value>pick.edge</Value></EditorPickup>
				<EditorPickup Name="pk_lost"><Value>st_lost</Value></EditorPickup>
				</EditorPickups>)"),
				std::vector<std::string>());
			EXPECT_EQ(LoadTableFromText(DefinitionTable<ExperienceDefinition>::Instance(), R"(<ExperienceDefinitions>
				<ExperienceDefinition Name="default"><ExperienceLevels>100,250</ExperienceLevels></ExperienceDefinition>
				</ExperienceDefinitions>)"),
				std::vector<std::string>());
			return true;
		}();
		(void)loaded;
	}

	// The achievements st_lamp_1 and st_lamp_2 that the lamp's tiers unlock, in
	// tables of our own that live as long as the process (the achievement
	// module keeps pointing at them).
	struct StateAchievements
	{
		DefinitionTable<AchievementCounterDefinition> counters{
			"AchievementDefinitions", "Counter", "@Name", "Definitions/achievements.xml", 0};
		DefinitionTable<AchievementDefinition> achievements{
			"AchievementDefinitions", "Achievement", "@Name", "Definitions/achievements.xml", 0};

		StateAchievements()
		{
			const TempFolder root;
			root.Write("Bundle/Definitions/achievements.xml", R"(<AchievementDefinitions>
				<Counter Name="st_lamps"/>
				<Achievement Name="st_lamp_1"><Counters><Counter>st_lamps</Counter></Counters></Achievement>
				<Achievement Name="st_lamp_2"><Counters><Counter Target="2">st_lamps</Counter></Counters></Achievement>
				</AchievementDefinitions>)");
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			counters.ParseFile("Definitions/achievements.xml");
			achievements.ParseFile("Definitions/achievements.xml");
		}
	};

	// For the state tests: the definitions above are loaded before each test,
	// every achievement starts locked, and unlocked holds the names of the
	// achievements unlocked since, in order.
	class StateTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			LoadStateDefinitions();
			static const StateAchievements tables;
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			{
				const LogCapture quiet; // the progress file's absence is no news
				AchievementSystem::Init(tables.counters, tables.achievements);
			}
			connection_ = AchievementSystem::GetUnlockedEvent().Connect(
				[this](mapped_const_string_ref name) { unlocked.push_back(name.ToStdString()); });
		}

		std::vector<std::string> unlocked;

	private:
		TempFolder root_;
		EventConnection connection_;
	};

	// The same, watching the log from the start of each test on.
	class LoggedStateTest : public StateTest
	{
	protected:
		void SetUp() override
		{
			StateTest::SetUp();
			log_.emplace();
		}
		void TearDown() override { log_.reset(); }

		LogCapture& Log() { return *log_; }

	private:
		std::optional<LogCapture> log_;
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
