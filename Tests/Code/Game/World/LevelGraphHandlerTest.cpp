/*
 * Checks the searches over a level graph: the path between two levels, the nearest level that is
 * not a cave, and the door through which a cave meets the world map. The fixture tests share a
 * small world written as text, which is turned into file bytes and read back, so the searches run
 * on a graph linked by the real reader. Results are compared as pairs of names or, where identity
 * matters, by address, together with the exact warnings logged. The last two tests load a graph
 * through AssetHandler instead, which needs the file system mounted and the asset types registered
 * first.
 */
#include "Game/World/LevelGraphHandler.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Definitions/WorldMapDefinition.h"
#include "Game/World/WorldAssetTypes.h"
#include "LevelGraphFixture.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;

		// A town with two doors into a mine, a mine over a deeper cave, a level
		// reached only through a second door list, a cave whose only door leads
		// nowhere, and a cave that opens into another cave and an unmapped level.
		constexpr const char* World = R"(
			level town 100 50
			door to_mine mine entrance 100 200
			door to_mine_too mine entrance 300 200
			second-door to_hidden hidden back 0 0
			level mine 80 80 cave
			door entrance town to_mine 0 0
			door down deep top 0 0
			level deep 60 60 cave
			door top mine down 0 0
			level hidden 10 10
			second-door back town to_hidden 0 0
			level trap 10 10 cave
			door out nowhere "" 0 0
			level pit 10 10 cave
			door up grotto down 0 0
			level grotto 10 10 cave
			door down pit up 0 0
			door out camp in 0 0
			level camp 10 10
			door in grotto out 0 0
		)";

		// A step as level name and door name ("-" for none).
		using Step = std::pair<std::string, std::string>;

		// Turns a path of pointers into names that can be compared and printed on failure. A null
		// level becomes "?" so that a broken step shows up as a mismatch instead of a crash.
		std::vector<Step> Steps(const LevelGraphHandler::Path& path)
		{
			std::vector<Step> steps;
			for (const auto& [level, door] : path)
				steps.emplace_back(level ? level->name.c_str() : "?", door ? door->name.c_str() : "-");
			return steps;
		}

		// Reads the world anew for each test, so no test depends on the order in which they run.
		class LevelGraphHandlerTest : public ::testing::Test
		{
		protected:
			LevelGraphHandlerTest()
			{
				graph_ = test::ReadLevelGraph(World);
				// Reading the world already warns about the door of trap that leads to the missing
				// level nowhere. Without this the exact log comparisons below would see that
				// warning too.
				log_.Sink().Clear();
			}

			test::LogCapture log_;
			// Owns the nodes and doors that paths and results point at with raw pointers, so it
			// has to outlive them.
			std::shared_ptr<const LevelGraph> graph_;
		};

		// The first step is the goal with no door. Each later step is one level nearer the start,
		// with the door that leads out of it towards the goal: town to deep gives deep, then mine
		// by down, then town by to_mine.
		TEST_F(LevelGraphHandlerTest, PathsRunFromTheGoalBackToTheStart)
		{
			struct Case
			{
				const char* start;
				const char* goal;
				bool found;
				std::vector<Step> steps;
				std::vector<std::string> problems;
			};
			// The searches from town to hidden and back fail without a word. This warning comes
			// for trap, whose single door has no target level.
			const std::string lowestScore = "WARNING: Level graph pathfinder: Could not find a node with lowest score.\n";
			// What the path still holds after a failed search: the step the caller had put there.
			const std::vector<Step> untouched{{"untouched", "-"}};
			const Case cases[] = {
				{"town", "town", true, {{"town", "-"}}, {}},
				// The first of two doors into the same neighbour.
				{"town", "mine", true, {{"mine", "-"}, {"town", "to_mine"}}, {}},
				{"town", "deep", true, {{"deep", "-"}, {"mine", "down"}, {"town", "to_mine"}}, {}},
				{"deep", "town", true, {{"town", "-"}, {"mine", "entrance"}, {"deep", "top"}}, {}},
				// Second door lists are never walked.
				{"town", "hidden", false, untouched, {}},
				{"hidden", "town", false, untouched, {}},
				{"trap", "town", false, untouched, {lowestScore}},
				{"atlantis", "town", false, untouched,
					{"WARNING: Level graph pathfinder: Could not find node for start level 'atlantis'\n"}},
				{"town", "atlantis", false, untouched,
					{"WARNING: Level graph pathfinder: Could not find node for end level 'atlantis'\n"}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::string(c.start) + " to " + c.goal);
				log_.Sink().Clear();
				// A node outside the graph, used to fill the path beforehand. A search that
				// cleared or partly filled the path before failing would lose it.
				LevelNode untouchedNode;
				untouchedNode.name = InternString("untouched");
				LevelGraphHandler::Path path{{&untouchedNode, nullptr}};
				EXPECT_EQ(LevelGraphHandler::FindPath(graph_, InternString(c.start), InternString(c.goal), path), c.found);
				EXPECT_EQ(Steps(path), c.steps);
				EXPECT_EQ(log_.Problems(), c.problems);
			}
		}

		// Compares addresses, not names: a step refers to the graph's own node and door, and no
		// copy is made that could differ from them.
		TEST_F(LevelGraphHandlerTest, StepsPointIntoTheGraph)
		{
			LevelGraphHandler::Path path;
			ASSERT_TRUE(LevelGraphHandler::FindPath(graph_, InternString("town"), InternString("mine"), path));
			const LevelNode& town = graph_->levels.at("town");
			EXPECT_EQ(path[1].first, &town);
			EXPECT_EQ(path[1].second, &town.doors[0]);
			EXPECT_EQ(path[0].first, &graph_->levels.at("mine"));
		}

		TEST_F(LevelGraphHandlerTest, CavesAndTheNearestNonCave)
		{
			EXPECT_FALSE(LevelGraphHandler::IsCave(InternString("town"), graph_));
			EXPECT_TRUE(LevelGraphHandler::IsCave(InternString("deep"), graph_));
			EXPECT_THAT(log_.Problems(), IsEmpty());
			// An unknown level gets the same answer as a level that is no cave, so only the
			// warning tells them apart.
			EXPECT_FALSE(LevelGraphHandler::IsCave(InternString("atlantis"), graph_));
			EXPECT_THAT(log_.Problems(),
				ElementsAre("WARNING: LevelGraphHandler: Could not find level 'atlantis' to check if it is a cave.\n"));
			log_.Sink().Clear();

			LevelGraphHandler::Path path;
			// A start that is not a cave is its own answer, as a path of one step without a door.
			ASSERT_TRUE(LevelGraphHandler::FindFirstNonCave(graph_, InternString("town"), path));
			EXPECT_THAT(Steps(path), ElementsAre(Step{"town", "-"}));
			// The path still holds the step of the search before. Exactly three steps afterwards
			// show that a successful search replaces the contents and does not append.
			ASSERT_TRUE(LevelGraphHandler::FindFirstNonCave(graph_, InternString("deep"), path));
			EXPECT_THAT(Steps(path), ElementsAre(Step{"town", "-"}, Step{"mine", "entrance"}, Step{"deep", "top"}));
			EXPECT_THAT(log_.Problems(), IsEmpty());

			// Two failures that differ in their warning: trap is a cave with no way out, atlantis
			// is not in the graph at all.
			EXPECT_FALSE(LevelGraphHandler::FindFirstNonCave(graph_, InternString("trap"), path));
			EXPECT_FALSE(LevelGraphHandler::FindFirstNonCave(graph_, InternString("atlantis"), path));
			EXPECT_THAT(log_.Problems(),
				ElementsAre(
					"WARNING: Level graph pathfinder (Find first non-cave): Could not find a node with lowest score.\n",
					"WARNING: Level graph pathfinder (Find first non-cave): Could not find node for start level "
					"'atlantis'\n"));
		}

		TEST_F(LevelGraphHandlerTest, TheWorldMapEntranceIsTheDoorIntoTheFirstMappedNonCave)
		{
			WorldMapDefinition worldMap;
			worldMap.levelAreas[InternString("town")] = iVector2{1, 2};
			// The mine has a map area but is a cave, so the search from deep must pass through it
			// and go on to town.
			worldMap.levelAreas[InternString("mine")] = iVector2{3, 4};
			const LevelNode* level = nullptr;
			const LevelDoor* door = nullptr;

			ASSERT_TRUE(LevelGraphHandler::FindWorldMapEntrance(graph_, InternString("deep"), worldMap, level, door));
			const LevelNode& town = graph_->levels.at("town");
			EXPECT_EQ(level, &town);
			// The door on the town's side of the last passage. The mine's entrance leads to
			// to_mine, the first door, so to_mine_too is not the answer although it enters the
			// mine as well.
			EXPECT_EQ(door, &town.doors[0]);

			// Not a cave; out through a cave into an unmapped level; no way out.
			for (const char* start : {"town", "pit", "trap"})
			{
				SCOPED_TRACE(start);
				// Reset on each turn, because the successful search above left both set. They must
				// still be null after a failure.
				level = nullptr;
				door = nullptr;
				EXPECT_FALSE(LevelGraphHandler::FindWorldMapEntrance(graph_, InternString(start), worldMap, level, door));
				EXPECT_EQ(level, nullptr);
				EXPECT_EQ(door, nullptr);
			}
		}

		// Uses the overload without a map argument. The start pit fails in the test above, where
		// camp has no area, and succeeds here because the default map has one.
		TEST_F(LevelGraphHandlerTest, TheWorldMapEntranceReadsTheDefaultWorldMap)
		{
			test::TempFolder root;
			root.Write("Bundle/Definitions/world_map.xml",
				"<WorldMapDefinitions><WorldMap Name=\"default\"><LevelArea Name=\"camp\"/></WorldMap>"
				"</WorldMapDefinitions>");
			// Mounted after the file is written, since the bundle's directory is built at that
			// moment.
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			// Fills the shared table from which the overload takes the map named default.
			DefinitionTable<WorldMapDefinition>::Instance().ParseFile("Definitions/world_map.xml");

			const LevelNode* level = nullptr;
			const LevelDoor* door = nullptr;
			ASSERT_TRUE(LevelGraphHandler::FindWorldMapEntrance(graph_, InternString("pit"), level, door));
			const LevelNode& camp = graph_->levels.at("camp");
			EXPECT_EQ(level, &camp);
			EXPECT_EQ(door, &camp.doors[0]);
		}

		// Of the five calls FindLevel is silent and the other four warn once each.
		// FindWorldMapEntrance goes through the search for the first non-cave, which is why that
		// warning appears twice.
		TEST_F(LevelGraphHandlerTest, ANullGraphAnswersNothingAndWarnsAsForAnUnknownStart)
		{
			const std::shared_ptr<const LevelGraph> none;
			LevelGraphHandler::Path path;
			const LevelNode* level = nullptr;
			const LevelDoor* door = nullptr;
			const WorldMapDefinition worldMap;

			EXPECT_EQ(LevelGraphHandler::FindLevel(none, InternString("town")), nullptr);
			EXPECT_FALSE(LevelGraphHandler::IsCave(InternString("town"), none));
			// Start and goal are the same here, yet the search fails: the start has to be found in
			// the graph before the two can match.
			EXPECT_FALSE(LevelGraphHandler::FindPath(none, InternString("town"), InternString("town"), path));
			EXPECT_FALSE(LevelGraphHandler::FindFirstNonCave(none, InternString("town"), path));
			EXPECT_FALSE(LevelGraphHandler::FindWorldMapEntrance(none, InternString("town"), worldMap, level, door));
			EXPECT_TRUE(path.empty());
			EXPECT_EQ(level, nullptr);
			const std::string nonCaveStart =
				"WARNING: Level graph pathfinder (Find first non-cave): Could not find node for start level 'town'\n";
			EXPECT_THAT(log_.Problems(),
				ElementsAre("WARNING: LevelGraphHandler: Could not find level 'town' to check if it is a cave.\n",
					"WARNING: Level graph pathfinder: Could not find node for start level 'town'\n", nonCaveStart,
					nonCaveStart));
		}

		// The graph the game ships, from the bundle the build assembles.
		TEST(LevelGraphHandler, TheBundlesGraphLinksEveryDoorBothWays)
		{
			test::LogCapture log;
			test::TempFolder save;
			// The real bundle is mounted, but saves go to a temporary folder that belongs to this
			// test.
			FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, save.String());
			AssetHandler handler;
			RegisterWorldAssetTypes(handler);
			const std::shared_ptr<const LevelGraph> graph =
				handler.Get<LevelGraph>(InternString("Levelgraph/levelgraph"));
			EXPECT_THAT(log.Problems(), IsEmpty());
			// The town, the two caves, the arena, the chapel's crypt and hall,
			// the foundry's works, the waystation, the Colossus's arena and the vault.
			ASSERT_EQ(graph->levels.size(), 10u);

			std::size_t teleporters = 0;
			for (const auto& [name, level] : graph->levels)
			{
				teleporters += level.teleporters.size();
				EXPECT_FALSE(level.entityPositions.empty()) << name;
				for (const auto* list : {&level.doors, &level.secondDoors})
					for (const LevelDoor& door : *list)
					{
						SCOPED_TRACE(name + "/" + door.name.c_str());
						// Has to stop the test, because the next two lines follow the pointer.
						ASSERT_NE(door.targetDoor, nullptr);
						// Going through a door and back must end at the same door. This also rules
						// out two doors sharing one target, as the target can lead back to just
						// one of them.
						EXPECT_EQ(door.targetDoor->targetDoor, &door);
						EXPECT_EQ(door.targetDoor->targetLevel, &level);
					}
			}
			// The tubes of the town, the arena, the crypt and the waystation.
			EXPECT_GE(teleporters, 4u);

			// Out of the challenge cave, the way to the map leads through its
			// way home into the town.
			WorldMapDefinition worldMap;
			worldMap.levelAreas[InternString("townhub")] = iVector2{0, 0};
			worldMap.levelAreas[InternString("sentinel_arena")] = iVector2{1, 0};
			const LevelNode* level = nullptr;
			const LevelDoor* door = nullptr;
			// Asserted and not merely expected, since level and door are dereferenced right after
			// it.
			ASSERT_TRUE(
				LevelGraphHandler::FindWorldMapEntrance(graph, InternString("trial_cave"), worldMap, level, door));
			EXPECT_STREQ(level->name.c_str(), "townhub");
			EXPECT_STREQ(door->name.c_str(), "from_trial");
		}

		TEST(LevelGraphHandler, TheGraphComesFromTheCacheOnlyOnceLoaded)
		{
			test::LogCapture log;
			test::TempFolder root;
			// The four bytes of the magic and nothing more. The content does not matter here, only
			// whether the asset has been loaded.
			root.Write("Bundle/Levelgraph/levelgraph.bin", "vklg");
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			AssetHandler handler;
			RegisterWorldAssetTypes(handler);

			// Asking for the graph does not load it: the answer is null with one logged problem
			// until Get has brought it into the cache. After that both return the same object.
			EXPECT_EQ(LevelGraphHandler::GetLevelGraph(handler), nullptr);
			EXPECT_EQ(log.Problems().size(), 1u);
			const auto loaded = handler.Get<LevelGraph>(InternString("Levelgraph/levelgraph"));
			EXPECT_EQ(LevelGraphHandler::GetLevelGraph(handler), loaded);
		}
	}
}
