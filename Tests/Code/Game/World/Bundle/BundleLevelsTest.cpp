#include "Common/Definitions/DefinitionTables.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/GameDefinitionTables.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Script/GameScriptNodeNames.h"
#include "Game/State/QuestState.h"
#include "Game/World/Level/EmbeddedGenerator.h"
#include "Game/World/Level/LevelGenerator.h"
#include "Game/World/Level/LevelState.h"
#include "Game/World/Level/LevelTilemap.h"
#include "Game/World/LevelGraph.h"
#include "Game/World/PatchHandler.h"
#include "Game/World/WorldAssetTypes.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <algorithm>
#include <set>
#include <string>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;

		// The demo world's levels as the game builds them, from the bundle the
		// build assembles: the component types and every definition table
		// loaded once for the executable, as the program does.
		class BundleLevelsTest : public ::testing::Test
		{
		protected:
			static void SetUpTestSuite()
			{
				save_ = new test::TempFolder;
				FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, save_->String());
				ECComponentType::ResetRegistration();
				RegisterGameComponentTypes();
				ECComponentType::FinalizeRegistration();
				DefinitionTableBase::ClearRegistrations();
				RegisterGameDefinitionTables();
				RegisterFrameworkDefinitionTables();
				test::LogCapture log;
				for (int32_t group = 0; group <= 4; ++group)
					DefinitionTableBase::LoadAll(group);
				loadProblems_ = log.Problems().size();
			}
			static void TearDownTestSuite()
			{
				delete save_;
				save_ = nullptr;
			}

			BundleLevelsTest()
			{
				RegisterWorldAssetTypes(handler_);
				PatchHandler::Clear();
			}
			~BundleLevelsTest() override { PatchHandler::Clear(); }

			std::shared_ptr<const LevelGraph> Graph() { return handler_.Get<LevelGraph>(InternString("Levelgraph/levelgraph")); }

			static inline test::TempFolder* save_ = nullptr;
			static inline std::size_t loadProblems_ = 0;
			test::LogCapture log_;
			AssetHandler handler_;
			QuestState quests_;
		};

		// Every level of the graph generates cleanly at the graph's size, and
		// each graph door is a door entity of its patch, within a tile of the
		// graph's position, leading where the graph says.
		TEST_F(BundleLevelsTest, EachLevelIsTheGraphsSizeWithItsDoorsWhereTheGraphSays)
		{
			EXPECT_EQ(loadProblems_, 0u);
			const std::shared_ptr<const LevelGraph> graph = Graph();
			ASSERT_TRUE(graph);
			ASSERT_FALSE(graph->levels.empty());
			for (const auto& [name, node] : graph->levels)
			{
				SCOPED_TRACE(name);
				LevelTilemap map;
				LevelGenerator::Generate(&handler_, map, node.name, quests_);
				ASSERT_GE(map.foregroundIndex, 0);
				const TilemapLayer& foreground = *map.layers[static_cast<std::size_t>(map.foregroundIndex)];
				EXPECT_EQ(foreground.width, node.width);
				EXPECT_EQ(foreground.height, node.height);

				for (const LevelDoor& door : node.doors)
				{
					SCOPED_TRACE(door.name.c_str());
					bool found = false;
					for (const LayerSource& source : foreground.sources)
						for (const Patchset::CustomEntity& entity : source.layer->customEntities)
						{
							if (entity.name != door.name.c_str())
								continue;
							found = true;
							EXPECT_STREQ(entity.definition.c_str(), "door");
							const float x = entity.position.x + float(source.position.x * 120);
							const float y = entity.position.y + float(source.position.y * 120);
							EXPECT_LE(std::abs(x - door.x), 120.0f);
							EXPECT_LE(std::abs(y - door.y), 120.0f);
							EXPECT_EQ(entity.properties.GetString("DestinationLevel", ""), door.targetLevelName.c_str());
							EXPECT_EQ(entity.properties.GetString("DestinationEntity", ""), door.targetDoorName.c_str());
						}
					EXPECT_TRUE(found);
				}
			}
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}

		// Every script entity of the levels' patches names a node kind: one of
		// the framework's or a game kind; the town has a script.
		TEST_F(BundleLevelsTest, LevelScriptsNameKnownNodeKinds)
		{
			RegisterFrameworkScriptNodes();
			const std::shared_ptr<const LevelGraph> graph = Graph();
			ASSERT_TRUE(graph);
			std::set<std::string> scripted;
			for (const auto& [name, node] : graph->levels)
			{
				SCOPED_TRACE(name);
				LevelTilemap map;
				LevelGenerator::Generate(&handler_, map, node.name, quests_);
				for (const std::shared_ptr<TilemapLayer>& layer : map.layers)
					for (const LayerSource& source : layer->sources)
						for (const Patchset::ScriptEntity& script : source.layer->scriptEntities)
						{
							const std::string_view kind = script.definition.c_str();
							const bool gameKind = std::find(GameScriptNodeNames.begin(), GameScriptNodeNames.end(),
													  kind) != GameScriptNodeNames.end();
							EXPECT_TRUE(gameKind || CreateScriptNode(kind)) << script.name << ": " << kind;
							scripted.insert(node.name.c_str());
						}
			}
			EXPECT_EQ(scripted.count("townhub"), 1u);
		}

		// The challenge cave is flagged; the caves' embedded generator places
		// resources of the level's own group, the same ones for the same seed.
		TEST_F(BundleLevelsTest, TheCavesGrowResourcesOfTheirGroup)
		{
			const auto& levels = DefinitionTable<LevelDefinition>::Instance();
			EXPECT_TRUE(levels.Get(InternString("trial_cave")).isChallengeCave);
			EXPECT_FALSE(levels.Get(InternString("ore_cave")).isChallengeCave);

			const std::set<std::string> groups[] = {{"copper", "iron", "amethyst"}, {"iron", "amethyst"}};
			const char* caves[] = {"ore_cave", "trial_cave"};
			for (int i = 0; i < 2; ++i)
			{
				SCOPED_TRACE(caves[i]);
				LevelTilemap map;
				LevelGenerator::Generate(&handler_, map, InternString(caves[i]), quests_);
				EmbeddedTileMap runs[2];
				for (EmbeddedTileMap& embedded : runs)
				{
					Random random(7);
					Random* previous = GetGlobalRandom();
					SetGlobalRandom(&random);
					EmbeddedGenerator::Generate(map, embedded);
					SetGlobalRandom(previous);
				}
				EXPECT_GT(runs[0].size(), 0u);
				EXPECT_EQ(runs[0].size(), runs[1].size());
				for (const auto& [tile, resource] : runs[0])
				{
					EXPECT_TRUE(groups[i].count(resource.c_str())) << resource.c_str();
					const auto other = runs[1].find(tile);
					ASSERT_NE(other, runs[1].end());
					EXPECT_EQ(other->second, resource);
				}
			}
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}
	}
}
