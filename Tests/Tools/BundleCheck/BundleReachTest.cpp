#include "Common/EntitySystem/ECComponentType.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Script/GameScriptNodeNames.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The groups "--reach" prints: each "<title> (<count>):" line, with the
		// indented names under it.
		struct Reach
		{
			std::map<std::string, std::vector<std::string>> groups;
			std::map<std::string, std::size_t> counts;
		};

		Reach RunReach(const std::string& bundle)
		{
			Reach reach;
			const std::string command = std::string(VEK_BUNDLE_CHECK) + " --reach '" + bundle + "' 2>&1";
			FILE* pipe = popen(command.c_str(), "r");
			if (!pipe)
				return reach;
			std::string output;
			char buffer[4096];
			for (std::size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
				output.append(buffer, read);
			pclose(pipe);
			std::istringstream stream(output);
			std::string group;
			for (std::string line; std::getline(stream, line);)
			{
				const std::size_t open = line.rfind(" (");
				if (line.size() > 2 && line.compare(line.size() - 2, 2, "):") == 0 && open != std::string::npos &&
					line[0] != ' ')
				{
					group = line.substr(0, open);
					reach.groups[group];
					reach.counts[group] = std::stoul(line.substr(open + 2));
				}
				else if (!group.empty() && line.rfind("  ", 0) == 0)
					reach.groups[group].push_back(line.substr(2));
				else
					group.clear();
			}
			return reach;
		}

		template<class Names>
		std::vector<std::string> AllBut(const Names& names, const std::set<std::string>& used)
		{
			std::vector<std::string> left;
			for (const auto& name : names)
				if (!used.count(std::string(name)))
					left.emplace_back(name);
			return left;
		}

		// The assembled bundle with its entities, behaviours and levels
		// replaced: one entity definition with one behaviour, placed by the one
		// patch of one level, whose script holds a framework node and a game
		// node; a second behaviour, holding no kind the first lacks, is named
		// by nothing. The rest of the bundle only lets the tables load.
		void WriteFixture(test::TempFolder& folder)
		{
			std::filesystem::copy(VEK_BUILT_BUNDLE_DIR, folder.Path() / "Bundle", std::filesystem::copy_options::recursive);
			folder.Write("Bundle/Definitions/entities.xml", R"(<EntityDefinitions>
	<Entity Name="walker"><BehaviorComponent Definition="walker_tree"/></Entity>
</EntityDefinitions>)");
			folder.Write("Bundle/Definitions/behaviors.xml", R"(<BehaviorDefinitions>
	<Behavior Name="walker_tree"><Sequence><Walk Speed="1"/><Wait Time="1"/></Sequence></Behavior>
	<Behavior Name="stray_tree"><Sequence><Wait Time="2"/></Sequence></Behavior>
</BehaviorDefinitions>)");
			folder.Write("Bundle/Definitions/levels.xml", R"(<LevelDefinitions>
	<Level Name="yard"><Patchset>yard</Patchset><Patches><Patch Name="yard"/></Patches></Level>
</LevelDefinitions>)");
			folder.Write("Bundle/Patchsets/yard.le", R"(<Patchset>
	<Name>yard</Name>
	<Areas><Area><Name>yard</Name><Layers><TileLayer>
		<Name>Foreground</Name><Depth>0</Depth>
		<TileMapSize>1 1</TileMapSize><TileSize>120 120</TileSize><TileOffset>0 0</TileOffset>
		<TileMappings><Mapping Name=""/></TileMappings>
		<Tiles><Row>0</Row></Tiles>
		<Entities>
			<CustomEntity><Id>1</Id><Definition>walker</Definition><Name>walker</Name><Position>60 60</Position></CustomEntity>
			<ScriptEntity><Id>2</Id><Name>start</Name><Definition>Always</Definition><Area>0 0 60 60</Area>
				<Connections><Connection><SourceContact>out</SourceContact><TargetContact>in</TargetContact><TargetId>3</TargetId></Connection></Connections>
			</ScriptEntity>
			<ScriptEntity><Id>3</Id><Name>restart</Name><Definition>SetRestartLevel</Definition><Area>60 0 60 60</Area>
				<Property><Name>RestartLevel</Name><Value>yard</Value></Property>
			</ScriptEntity>
		</Entities>
	</TileLayer></Layers></Area></Areas>
</Patchset>)");
		}

		// The component types, in the program's order, and those a definition
		// with a behaviour comes to carry: the entity record, the behaviour
		// component and everything it needs.
		std::vector<std::string> TypesNotCarriedWithABehaviour()
		{
			ECComponentType::ResetRegistration();
			RegisterGameComponentTypes();
			ECComponentType::FinalizeRegistration();
			std::set<int32_t> carried{0, ECComponentType::FindIndex("BehaviorComponent")};
			for (bool grown = true; grown;)
			{
				grown = false;
				for (const int32_t type : std::set<int32_t>(carried))
					for (const int32_t need : ECComponentType::GetType(type).dependencies)
						grown = carried.insert(need).second || grown;
			}
			std::vector<std::string> left;
			for (int32_t type = 0; type < ECComponentType::GetTypeCount(); ++type)
				if (!carried.count(type))
					left.emplace_back(ECComponentType::GetType(type).name.c_str());
			return left;
		}

		TEST(BundleReach, OverASmallBundleListsExactlyTheKindsItsDataLeavesOut)
		{
			test::TempFolder folder;
			WriteFixture(folder);
			const Reach reach = RunReach((folder.Path() / "Bundle").string());

			EXPECT_EQ(reach.groups.at("component types no entity definition carries"), TypesNotCarriedWithABehaviour());

			RegisterBehaviorNodeKinds();
			std::vector<std::string> behaviourKinds;
			for (int32_t kind = 0; kind < BehaviorNodeKindCount; ++kind)
				behaviourKinds.emplace_back(BehaviorNodeKindRegistry::Instance().Get(kind).name);
			EXPECT_EQ(reach.groups.at("behaviour node kinds no behaviour holds"),
				AllBut(behaviourKinds, {"Sequence", "Walk", "Wait"}));

			EXPECT_EQ(reach.groups.at("game script node kinds no level's script holds"),
				AllBut(GameScriptNodeNames, {"SetRestartLevel"}));
			RegisterFrameworkScriptNodes();
			const std::vector<std::string> frameworkKinds = RegisteredScriptNodeNames();
			ASSERT_EQ(frameworkKinds.size(), 14u);
			EXPECT_EQ(reach.groups.at("framework script node kinds no level's script holds"),
				AllBut(frameworkKinds, {"Always"}));

			// No door, speaker, podium or teleporter, and no script that starts
			// one: only the player's death, which the code starts, is left out.
			EXPECT_THAT(reach.groups.at("sequence kinds nothing in the data starts"),
				::testing::ElementsAre("EndGame", "enter_door", "exit_door", "conversation", "gain_ability",
					"SteamPack", "zevivav_teleport", "wait", "WalkTo"));
			EXPECT_THAT(reach.groups.at("definition records nothing reaches"), ::testing::Contains("behavior 'stray_tree'"));
			EXPECT_THAT(reach.groups.at("definition records nothing reaches"),
				::testing::Not(::testing::Contains("behavior 'walker_tree'")));
			for (const auto& [group, names] : reach.groups)
				EXPECT_EQ(reach.counts.at(group), names.size()) << group;
		}

		// Over the demo bundle the reach is information: the check still passes.
		TEST(BundleReach, OverTheDemoBundleLeavesTheCheckPassing)
		{
			const std::string command = std::string(VEK_BUNDLE_CHECK) + " --reach '" + VEK_BUILT_BUNDLE_DIR + "' >/dev/null 2>&1";
			EXPECT_EQ(std::system(command.c_str()), 0);
		}
	}
}
