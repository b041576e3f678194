#include "Common/Definitions/DefinitionTables.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/GameDefinitionTables.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Script/GameScriptNodeNames.h"
#include "Game/State/QuestState.h"
#include "Game/World/Level/EmbeddedGenerator.h"
#include "Game/World/Level/LevelGenerator.h"
#include "Game/World/Level/LevelState.h"
#include "Game/World/Level/LevelTilemap.h"
#include "Game/World/LevelGraph.h"
#include "Game/World/PatchHandler.h"
#include "Game/World/Tileset.h"
#include "Game/World/WorldAssetTypes.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
							// A door, or a kind of door of its own ("door_walkout").
							const EntityDefinition* kind = DefinitionTable<EntityDefinition>::Instance().Find(entity.definition);
							ASSERT_NE(kind, nullptr) << entity.definition.c_str();
							EXPECT_TRUE(kind->components.Test(DoorComponent::ComponentTypeIndex)) << entity.definition.c_str();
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

		// Which cells of a level a player stands in and where a walk takes
		// it from one: the foreground's solid tiles as the level generator
		// lays them (digging left out), a body a tile tall, a jump from a
		// standstill up one tile and no more, and a fall as deep as it goes.
		class Footing
		{
		public:
			explicit Footing(const TilemapLayer& layer) : layer_(layer) {}

			bool Solid(int32_t x, int32_t y) const
			{
				if (x < 0 || y < 0 || x >= layer_.width || y >= layer_.height || !layer_.cells || !layer_.tileset)
					return true;
				const std::size_t index = layer_.cells[std::size_t(y) * std::size_t(layer_.width) + std::size_t(x)] & 0x03FFu;
				return index < layer_.tileset->tiles.size() && layer_.tileset->tiles[index].solid;
			}

			// The cell a body let go in that cell comes to rest in; none in a
			// solid one.
			std::optional<iVector2> Landing(int32_t x, int32_t y) const
			{
				if (Solid(x, y))
					return std::nullopt;
				while (!Solid(x, y + 1))
					++y;
				return iVector2{x, y};
			}

			// Every cell a player standing in `from` walks, falls and hops to.
			std::set<std::pair<int32_t, int32_t>> Reached(const iVector2& from) const
			{
				std::set<std::pair<int32_t, int32_t>> seen{{from.x, from.y}};
				std::vector<iVector2> open{from};
				while (!open.empty())
				{
					const iVector2 at = open.back();
					open.pop_back();
					for (const int32_t side : {-1, 1})
					{
						std::optional<iVector2> next = Landing(at.x + side, at.y);
						// Up one step: room over the head to rise a tile, and
						// the step's top free.
						if (!next && !Solid(at.x, at.y - 1) && !Solid(at.x + side, at.y - 1))
							next = iVector2{at.x + side, at.y - 1};
						if (next && seen.insert({next->x, next->y}).second)
							open.push_back(*next);
					}
				}
				return seen;
			}

		private:
			const TilemapLayer& layer_;
		};

		// The levels a player crosses on foot, without digging, from each
		// of their doors to each other one and back: no step of the way is
		// higher than a jump climbs. The chapel's crypt once dropped the way
		// to its far door down two-tile ledges that no one climbs back.
		TEST_F(BundleLevelsTest, TheWalkedLevelsLeadFromEachDoorToEachOtherOne)
		{
			const std::shared_ptr<const LevelGraph> graph = Graph();
			ASSERT_TRUE(graph);
			for (const char* walked : {"townhub", "chapel_crypt", "chapel_arena", "sentinel_arena"})
			{
				SCOPED_TRACE(walked);
				const auto node = graph->levels.find(walked);
				ASSERT_NE(node, graph->levels.end());
				LevelTilemap map;
				LevelGenerator::Generate(&handler_, map, node->second.name, quests_);
				ASSERT_GE(map.foregroundIndex, 0);
				const Footing footing(*map.layers[static_cast<std::size_t>(map.foregroundIndex)]);
				std::vector<std::pair<std::string, iVector2>> doors;
				for (const LevelDoor& door : node->second.doors)
				{
					const std::optional<iVector2> standing = footing.Landing(
						int32_t(std::floor(door.x / 120.0f)), int32_t(std::floor(door.y / 120.0f)));
					ASSERT_TRUE(standing) << door.name.c_str() << " stands in a wall";
					doors.emplace_back(door.name.c_str(), *standing);
				}
				for (const auto& [name, at] : doors)
				{
					const std::set<std::pair<int32_t, int32_t>> reached = footing.Reached(at);
					for (const auto& [other, there] : doors)
						EXPECT_TRUE(reached.count({there.x, there.y})) << "from " << name << " to " << other;
				}
			}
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
