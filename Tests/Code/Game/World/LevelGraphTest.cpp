/*
 * Checks the level graph file from its bytes to the linked graph and the debug drawing made from
 * it. Text descriptions are written to bytes, which are either read directly or stored in a
 * temporary bundle and loaded through AssetHandler. The first way pins down the layout and the
 * handling of broken counts and mutated bytes, the second what an asset load and a reload leave
 * behind. Both compare level names, door links by address and the exact log output. The drawing
 * tests record the queued rectangles and check their order, place and colour.
 */
#include "Game/World/LevelGraph.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Shared/StringTools.h"
#include "Fuzz/LevelGraphFuzzReaders.h"
#include "Game/World/WorldAssetTypes.h"
#include "LevelGraphDescription.h"
#include "LevelGraphFixture.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/AllocationWatch.h"
#include "Support/ByteMutator.h"
#include "Support/RecordingDebugFills.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;

		// The path inside the bundle, as the reader and the change set name it. The asset handler
		// is asked for the same path without the extension.
		constexpr const char* FileName = "Levelgraph/levelgraph.bin";
		constexpr const char* CouldNotRead = "ERROR: Could not read level graph Levelgraph/levelgraph.bin.\n";

		std::vector<uint8_t> Bytes(const std::string& description)
		{
			return LevelGraphDescription::WriteText(description);
		}

		// Sorted, so that the tests do not depend on the order in which the map gives its levels.
		// It also checks for each level that the map key and the node's own name agree.
		std::vector<std::string> LevelNames(const LevelGraph& graph)
		{
			std::vector<std::string> names;
			for (const auto& [key, node] : graph.levels)
			{
				EXPECT_EQ(key, node.name.c_str());
				names.push_back(key);
			}
			std::sort(names.begin(), names.end());
			return names;
		}

		// Returns the graph's own node, so addresses taken from it can be compared with door
		// targets. A missing name throws and fails the test; indexing with brackets would not work
		// on a const map.
		const LevelNode& Level(const LevelGraph& graph, const std::string& name)
		{
			return graph.levels.at(name);
		}

		TEST(LevelGraphFormat, OneLevelWithoutListsIsThirtyTwoBytes)
		{
			const std::vector<uint8_t> bytes = Bytes("level a 10 5");
			// Numbers are stored low byte first. The magic takes 4 bytes, the string count 2, the
			// string "a" 3 with its length, the version 2 and the level count 2, which makes 13.
			// The record adds 19: name index 2, cave flag 1, width and height 4 each, and four
			// list counts of 2. Together that is 32.
			EXPECT_THAT(bytes, ElementsAre(0x76, 0x6B, 0x6C, 0x67, 0x01, 0x00, 0x01, 0x00, 0x61, 0x00, 0x00, 0x01, 0x00,
								   0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
								   0x00, 0x00, 0x00, 0x00, 0x00));

			test::LogCapture log;
			LevelGraph graph;
			// The size is passed along because the shared buffer does not know its own length.
			graph.Read(test::ToShared(bytes), uint32_t(bytes.size()), FileName);
			ASSERT_THAT(LevelNames(graph), ElementsAre("a"));
			const LevelNode& a = Level(graph, "a");
			EXPECT_FALSE(a.isCave);
			EXPECT_EQ(a.width, 10);
			EXPECT_EQ(a.height, 5);
			EXPECT_TRUE(a.doors.empty() && a.secondDoors.empty() && a.teleporters.empty() && a.entityPositions.empty());
			EXPECT_THAT(log.Problems(), IsEmpty());
		}

		TEST(LevelGraphFormat, ARecordWithTwoDoorsAndOneTeleporterIsFiftySevenBytes)
		{
			// The same string table either way, so the files differ by the record.
			const std::string strings = "string a\nstring d\nstring t\n";
			const std::vector<uint8_t> bare = Bytes(strings + "level a 1 1");
			const std::vector<uint8_t> full =
				Bytes(strings + "level a 1 1\ndoor d a d 1 2\ndoor d a t 3 4\nteleporter t 5 6");
			// A record without lists has 19 bytes. A door adds 14, three 2-byte string indices and
			// two 4-byte coordinates, and a teleporter adds 10, one index and two coordinates: 19
			// + 2 * 14 + 10 = 57.
			EXPECT_EQ(full.size() - bare.size(), 57u - 19u);
			// Everything around the record: magic, string count, three strings of one letter with
			// their 2-byte lengths, version and level count.
			EXPECT_EQ(full.size(), 4u + 2u + 3u * 3u + 2u + 2u + 57u);

			// A second record after it is read from the right place.
			const auto graph = test::ReadLevelGraph(strings + "level a 1 1\ndoor d a d 1 2\ndoor d a t 3 4\n"
															  "teleporter t 5 6\nlevel b 7 8");
			ASSERT_THAT(LevelNames(*graph), ElementsAre("a", "b"));
			EXPECT_EQ(Level(*graph, "b").width, 7);
			EXPECT_EQ(Level(*graph, "b").height, 8);
			ASSERT_EQ(Level(*graph, "a").teleporters.size(), 1u);
			EXPECT_EQ(Level(*graph, "a").teleporters[0].y, 6.0f);
		}

		TEST(LevelGraphFormat, WriterAndReaderAgreeOnEveryField)
		{
			test::LogCapture log;
			const auto graph = test::ReadLevelGraph(R"(
				level town 200 80
				door east mine gate 1200.5 -600
				door west nowhere "" 0.25 0
				second-door map_exit mine map_gate 10 20
				teleporter tp_town 600 480
				teleporter tp_square 700 490
				entity shopkeeper 300 470
				level mine 90 120 cave 7
				door gate town east 5 6
				second-door map_gate town map_exit 7 8
				entity miner 1 2
			)");
			ASSERT_THAT(LevelNames(*graph), ElementsAre("mine", "town"));
			// The door west is the one door whose level does not exist. Its empty target door name
			// adds no warning of its own.
			EXPECT_THAT(log.Problems(), ElementsAre("WARNING: Level graph door west points to missing level: nowhere\n"));
			const LevelNode& town = Level(*graph, "town");
			const LevelNode& mine = Level(*graph, "mine");
			EXPECT_FALSE(town.isCave);
			// The mine is described with a 7 after the word cave and still reads as a plain true.
			EXPECT_TRUE(mine.isCave);
			EXPECT_EQ(town.width, 200);
			EXPECT_EQ(mine.height, 120);

			ASSERT_EQ(town.doors.size(), 2u);
			const LevelDoor& east = town.doors[0];
			EXPECT_STREQ(east.name.c_str(), "east");
			EXPECT_STREQ(east.targetLevelName.c_str(), "mine");
			EXPECT_STREQ(east.targetDoorName.c_str(), "gate");
			// The coordinates were chosen to be exact in binary, so they can be compared without a
			// tolerance.
			EXPECT_EQ(east.x, 1200.5f);
			EXPECT_EQ(east.y, -600.0f);
			EXPECT_EQ(east.targetLevel, &mine);
			EXPECT_EQ(east.targetDoor, &mine.doors[0]);
			EXPECT_TRUE(town.doors[1].targetDoorName.empty());
			EXPECT_EQ(town.doors[1].x, 0.25f);

			ASSERT_EQ(town.secondDoors.size(), 1u);
			// Doors of the second lists link to each other, and the ordinary doors east and gate
			// do the same among themselves.
			EXPECT_EQ(town.secondDoors[0].targetDoor, &mine.secondDoors[0]);
			EXPECT_EQ(mine.secondDoors[0].targetDoor, &town.secondDoors[0]);
			EXPECT_EQ(mine.doors[0].targetDoor, &east);

			ASSERT_EQ(town.teleporters.size(), 2u);
			EXPECT_STREQ(town.teleporters[1].name.c_str(), "tp_square");
			EXPECT_EQ(town.teleporters[1].x, 700.0f);
			EXPECT_EQ(town.teleporters[1].y, 490.0f);
			ASSERT_EQ(town.entityPositions.size(), 1u);
			EXPECT_STREQ(town.entityPositions[0].name.c_str(), "shopkeeper");
			EXPECT_EQ(town.entityPositions[0].x, 300.0f);
			ASSERT_EQ(mine.entityPositions.size(), 1u);
			EXPECT_STREQ(mine.entityPositions[0].name.c_str(), "miner");
		}

		// In order: a door before any level, a missing height, a word that is not cave, a magic of
		// three letters, a version beyond 16 bits, a coordinate that is no number, a string index
		// beyond 16 bits, and an unknown keyword.
		TEST(LevelGraphFormat, TheWriterRefusesWhatTheFileCannotSay)
		{
			for (const char* description : {"door d a b 1 2", "level a 1", "level a 1 1 flat", "magic abc",
					 "version 65536", "level a 1 1\nteleporter t x 1", "level @70000 1 1", "levels"})
				EXPECT_THROW(Bytes(description), std::runtime_error) << description;
		}

		TEST(LevelGraphFormat, MutatedFilesNeverReadOutsideTheirBytes)
		{
			test::LogCapture log;
			const std::vector<uint8_t> written = Bytes(R"(
				level town 160 60
				door gate mine town_gate 2400 5400
				second-door map mine map 0 0
				teleporter tp 9600 5400
				entity shop 7200 5400
				level mine 120 200 cave
				door town_gate town gate 1200 600
				door down nowhere "" 1 2
				second-door map town map 0 0
				entity bench 4800 6000
			)");
			const std::string valid(written.begin(), written.end());
			const auto read = [](const std::string& bytes) {
				return fuzz::ReadLevelGraphBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
			};
			// Confirms that the unmutated file is good before it is mutated. The doors gate and
			// town_gate link to each other, as do the two called map, which makes four; down has
			// no target.
			ASSERT_EQ(read(valid).linkedDoors, 4u);

			// A fixed seed, so that a failing run can be repeated.
			test::ByteMutator mutate(20261215);
			int whole = 0;
			for (int run = 0; run < 3000; ++run)
			{
				// Starts from the valid bytes each time. Mutations piling up over the runs would
				// soon leave nothing that gets past the header.
				std::string bytes = valid;
				mutate.Mutate(bytes);
				whole += read(bytes).levels == 2;
			}
			// Enough mutations keep both levels to reach the linking and searches.
			EXPECT_GT(whole, 300);
		}

		// Gives each test its own bundle folder and asset handler. The bundle is mounted empty, so
		// a test that writes no file sees it as missing.
		class LevelGraphLoadTest : public ::testing::Test
		{
		protected:
			LevelGraphLoadTest()
			{
				RegisterWorldAssetTypes(handler_);
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			}

			void WriteFile(const std::vector<uint8_t>& bytes)
			{
				root_.Write(std::string("Bundle/") + FileName, std::string(bytes.begin(), bytes.end()));
				// The directory is built when the bundle is mounted; a new file
				// needs a new one.
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			}

			// Clears the log after writing, so that it holds just what the load reports. A loaded
			// graph stays in the handler's cache, so a test that changes the file later uses
			// WriteFile and Reload instead.
			std::shared_ptr<LevelGraph> Load(const std::vector<uint8_t>& bytes)
			{
				WriteFile(bytes);
				log_.Sink().Clear();
				return handler_.Get<LevelGraph>(InternString("Levelgraph/levelgraph"));
			}

			test::LogCapture log_;
			test::TempFolder root_;
			AssetHandler handler_;
		};

		// Takes the bytes by value, so the caller's file stays whole for the next cut. The size
		// must not exceed the file's, as resizing would then append zeros.
		std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, std::size_t size)
		{
			bytes.resize(size);
			return bytes;
		}

		TEST_F(LevelGraphLoadTest, FilesAndWhatTheyLoadAs)
		{
			const std::vector<uint8_t> two = Bytes("level a 10 5\nlevel b 20 30 cave\ndoor d a \"\" 1 2");
			// Magic, the table's count, "a" and "b", "d" and "".
			const std::size_t table = 4 + 2 + 3 + 3 + 3 + 2;
			// The table ends at byte 17, version and level count take 4, and the first record has
			// no lists and takes 19, so the second record starts at byte 40. Its own 19 bytes and
			// one door of 14 make a file of 73.
			const std::size_t secondRecord = table + 4 + 19;
			struct Case
			{
				const char* name;
				std::vector<uint8_t> bytes;
				std::vector<std::string> problems;
				std::vector<std::string> levels;
			};
			// A level appears as soon as its 2-byte name index is complete: cut at byte 41 the
			// file gives just a, cut at byte 42 also b, though nothing else of b is left. Running
			// out of bytes is not logged, unlike a bad magic or a newer version.
			const Case cases[] = {
				{"three bytes", {'v', 'k', 'l'}, {CouldNotRead}, {}},
				{"another magic", Bytes("magic vklh\nlevel a 1 1"), {CouldNotRead}, {}},
				{"empty", {}, {CouldNotRead}, {}},
				{"version 1", Bytes("version 1\nlevel a 1 1"),
					{"ERROR: Level graph file version is newer. Current version is 0, but file version is 1. Update the "
					 "game.\n"},
					{}},
				{"no levels", Bytes("string a"), {}, {}},
				{"cut inside the string table", Cut(two, 8), {}, {}},
				{"cut before the version", Cut(two, table), {}, {}},
				{"cut inside the first record", Cut(two, table + 4 + 3), {}, {"a"}},
				{"cut inside the second record's name", Cut(two, secondRecord + 1), {}, {"a"}},
				{"cut after the second record's name", Cut(two, secondRecord + 2), {}, {"a", "b"}},
				{"cut inside a door", Cut(two, two.size() - 1), {}, {"a", "b"}},
				{"whole", two, {}, {"a", "b"}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				// Each case needs its own folder and handler. With a shared handler the graph
				// cached by the first case would answer for the others.
				test::TempFolder root;
				FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
				root.Write(std::string("Bundle/") + FileName, std::string(c.bytes.begin(), c.bytes.end()));
				FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
				AssetHandler handler;
				RegisterWorldAssetTypes(handler);
				log_.Sink().Clear();
				const auto graph = handler.Get<LevelGraph>(InternString("Levelgraph/levelgraph"));
				ASSERT_TRUE(graph);
				// Holds for the unreadable files as well, so the load state does not tell a good
				// file from a bad one. The log and the levels do.
				EXPECT_EQ(graph->GetLoadState(), Asset::StateLoaded);
				EXPECT_EQ(log_.Problems(), c.problems);
				EXPECT_EQ(LevelNames(*graph), c.levels);
			}
		}

		TEST_F(LevelGraphLoadTest, AMissingFileIsTheReadErrorAndAnEmptyLoadedGraph)
		{
			log_.Sink().Clear();
			// The missing file gives the same error line as one too short for the magic.
			const auto graph = handler_.Get<LevelGraph>(InternString("Levelgraph/levelgraph"));
			EXPECT_EQ(graph->GetLoadState(), Asset::StateLoaded);
			EXPECT_THAT(log_.Problems(), ElementsAre(CouldNotRead));
			EXPECT_TRUE(graph->levels.empty());
		}

		TEST_F(LevelGraphLoadTest, CutRecordsKeepTheLevelsBeforeThem)
		{
			const std::vector<uint8_t> bytes = Bytes("level a 10 5\ndoor d b x 1 2\nlevel b 3 4\ndoor x a d 5 6");
			// Cut inside the last door: b's counts no longer fit what is left, so
			// b keeps no lists at all rather than a default door.
			const auto graph = Load(Cut(bytes, bytes.size() - 5));
			EXPECT_THAT(log_.Problems(), IsEmpty());
			ASSERT_THAT(LevelNames(*graph), ElementsAre("a", "b"));
			const LevelNode& a = Level(*graph, "a");
			const LevelNode& b = Level(*graph, "b");
			EXPECT_EQ(a.width, 10);
			ASSERT_EQ(a.doors.size(), 1u);
			// Linking still runs after a cut. Level b is found, but its door x was lost with the
			// list, so the door keeps a target level without a target door.
			EXPECT_EQ(a.doors[0].targetLevel, &b);
			EXPECT_EQ(a.doors[0].targetDoor, nullptr);
			EXPECT_EQ(b.width, 3);
			EXPECT_EQ(b.height, 4);
			EXPECT_TRUE(b.doors.empty());
		}

		TEST(LevelGraphFormat, CountsTheFileCannotHoldAllocateNothing)
		{
			// Every count of the record set to 65535, and no entries after it.
			std::vector<uint8_t> bytes = Bytes("level a 10 5");
			// The last 8 bytes are the record's four list counts of 2 bytes each.
			std::fill(bytes.end() - 8, bytes.end(), uint8_t(0xFF));
			test::LogCapture log;
			LevelGraph graph;
			// Taken out of the inner block, so that the watch ends before the checks below make
			// allocations of their own.
			std::size_t largest = 0;
			{
				test::AllocationWatch watch;
				graph.Read(test::ToShared(bytes), uint32_t(bytes.size()), FileName);
				largest = watch.Largest();
			}
			// 65535 doors would take megabytes; the string pool's first block
			// is the largest thing a read may allocate.
			if (test::AllocationWatch::Available())
			{
				EXPECT_LT(largest, std::size_t(1) << 20);
			}
			ASSERT_THAT(LevelNames(graph), ElementsAre("a"));
			const LevelNode& a = Level(graph, "a");
			EXPECT_EQ(a.width, 10);
			EXPECT_TRUE(a.doors.empty() && a.secondDoors.empty() && a.teleporters.empty() && a.entityPositions.empty());
			EXPECT_THAT(log.Problems(), IsEmpty());
		}

		// The second record replaces the first as a whole: the doors d and e are gone and not
		// merged with f.
		TEST_F(LevelGraphLoadTest, ALevelNamedTwiceKeepsTheSecondRecord)
		{
			const auto graph = Load(Bytes("level a 10 5\ndoor d a d 1 2\ndoor e a d 1 2\nlevel a 7 3 cave\ndoor f a f 3 4"));
			EXPECT_THAT(log_.Problems(), IsEmpty());
			ASSERT_THAT(LevelNames(*graph), ElementsAre("a"));
			const LevelNode& a = Level(*graph, "a");
			EXPECT_TRUE(a.isCave);
			EXPECT_EQ(a.width, 7);
			EXPECT_EQ(a.height, 3);
			ASSERT_EQ(a.doors.size(), 1u);
			EXPECT_STREQ(a.doors[0].name.c_str(), "f");
			// The door f leads to itself, which shows that the link points into the record that
			// was kept.
			EXPECT_EQ(a.doors[0].targetDoor, &a.doors[0]);
		}

		// An @ and a number put a raw index where a name would stand. The table holds far fewer
		// strings, so each of these indices lies past its end.
		TEST_F(LevelGraphLoadTest, StringIndicesPastTheTableReadAsTheEmptyName)
		{
			const auto graph = Load(Bytes("level a 10 5\ndoor @40 a @65535 1 2\nteleporter @2 3 4\nlevel @9 1 1"));
			// A level with such an index is kept under the empty name and not dropped.
			EXPECT_THAT(LevelNames(*graph), ElementsAre("", "a"));
			const LevelNode& a = Level(*graph, "a");
			ASSERT_EQ(a.doors.size(), 1u);
			EXPECT_TRUE(a.doors[0].name.empty());
			EXPECT_TRUE(a.doors[0].targetDoorName.empty());
			EXPECT_EQ(a.doors[0].targetLevel, &a);
			EXPECT_TRUE(a.teleporters[0].name.empty());
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}

		TEST_F(LevelGraphLoadTest, DoorsLinkByNameWithinTheirOwnKindOfList)
		{
			const auto graph = Load(Bytes(R"(
				level a 10 5
				door lost nowhere x 0 0
				door plain b "" 0 0
				door unknown b nothing 0 0
				door twin b same 0 0
				second-door side b same 0 0
				level b 10 5
				door same a plain 1 0
				door same a plain 2 0
				second-door other a side 0 0
				second-door same a side 3 0
			)"));
			// A missing level is worth a warning. A door name that is empty or not found in an
			// existing level is not, so plain and unknown pass silently.
			EXPECT_THAT(log_.Problems(), ElementsAre("WARNING: Level graph door lost points to missing level: nowhere\n"));
			const LevelNode& a = Level(*graph, "a");
			const LevelNode& b = Level(*graph, "b");
			EXPECT_EQ(a.doors[0].targetLevel, nullptr);
			EXPECT_EQ(a.doors[0].targetDoor, nullptr);
			EXPECT_EQ(a.doors[1].targetLevel, &b);
			EXPECT_EQ(a.doors[1].targetDoor, nullptr);
			EXPECT_EQ(a.doors[2].targetLevel, &b);
			EXPECT_EQ(a.doors[2].targetDoor, nullptr);
			// Of two doors named alike the first; a second-list door in the
			// second list.
			EXPECT_EQ(a.doors[3].targetDoor, &b.doors[0]);
			// Level b has three doors called same. The ordinary list is not searched for a door of
			// the second list, so the match is the second entry there.
			EXPECT_EQ(a.secondDoors[0].targetDoor, &b.secondDoors[1]);
			// Links need not be mutual: other leads to side, while side leads to same.
			EXPECT_EQ(b.secondDoors[0].targetDoor, &a.secondDoors[0]);
		}

		TEST_F(LevelGraphLoadTest, ReloadReadsAgainOnlyWhenItsFileChanged)
		{
			const auto graph = Load(Bytes("level a 10 5"));
			WriteFile(Bytes("level b 1 1"));

			const std::string other = "Levelgraph/other.bin";
			// The file on disk already holds level b, but the change set does not name it, so the
			// graph keeps a.
			graph->Reload(handler_, ChangedFileSet({const_string_range(other)}));
			EXPECT_THAT(LevelNames(*graph), ElementsAre("a"));

			const std::string file = FileName;
			graph->Reload(handler_, ChangedFileSet({const_string_range(other), const_string_range(file)}));
			EXPECT_EQ(graph->GetLoadState(), Asset::StateLoaded);
			EXPECT_THAT(LevelNames(*graph), ElementsAre("b"));

			// A reload that cannot read the file keeps what was there.
			for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{'v', 'k', 'l'}, Bytes("version 1\nlevel c 1 1")})
			{
				// Neither file may empty the graph: the first is too short for the magic, the
				// second has a valid magic but a newer version. Each logs one problem, and level c
				// must not appear.
				WriteFile(bad);
				log_.Sink().Clear();
				graph->Reload(handler_, ChangedFileSet({const_string_range(file)}));
				EXPECT_EQ(graph->GetLoadState(), Asset::StateLoaded);
				EXPECT_EQ(log_.Problems().size(), 1u);
				EXPECT_THAT(LevelNames(*graph), ElementsAre("b"));
			}
		}

		TEST(LevelGraphOverview, QueuesTheMarkerThenOneBoxPerLevelWithItsDoorsAndTeleporters)
		{
			const auto graph = test::ReadLevelGraph(R"(
				level town 50 20
				door east town east 1000 500
				second-door hidden town "" 0 0
				teleporter tp 2000 100
				entity shop 30 40
			)");
			test::RecordingDebugFills sink;
			graph->DrawDebugOverview(sink, fpRect{100.0f, 50.0f, 1280.0f, 720.0f});

			const Color32 grey{40, 40, 40, 102};
			// The marker, the box of the town, the door east and the teleporter. The second door
			// and the entity add no fill.
			ASSERT_EQ(sink.fills.size(), 4u);
			const auto expectFill = [&](std::size_t i, fpRect rect, Color32 colour) {
				SCOPED_TRACE(i);
				EXPECT_FLOAT_EQ(sink.fills[i].rect.x, rect.x);
				EXPECT_FLOAT_EQ(sink.fills[i].rect.y, rect.y);
				EXPECT_FLOAT_EQ(sink.fills[i].rect.width, rect.width);
				EXPECT_FLOAT_EQ(sink.fills[i].rect.height, rect.height);
				EXPECT_EQ(sink.fills[i].colour, colour);
				EXPECT_EQ(sink.fills[i].duration, 0.0f);
			};
			expectFill(0, {0, 0, 10, 10}, Color32::Green());
			// The box starts 20 right of and 80 below the corner of the given area, at 100 + 20
			// and 50 + 80, and is drawn at 1.32 pixels per unit of level size.
			expectFill(1, {120, 130, 50 * 1.32f, 20 * 1.32f}, grey);
			// Positions use a finer unit than level sizes: 1000 becomes 11 pixels and 500 becomes
			// 5.5, a factor of 0.011. The mark is 4 * 1.32 = 5.28 wide.
			expectFill(2, {120 + 11, 130 + 5.5f, 5.28f, 5.28f}, Color32::Blue());
			expectFill(3, {120 + 22, 130 + 1.1f, 5.28f, 5.28f}, Color32::Green());
		}

		TEST(LevelGraphOverview, CavesAreDarkerAndBoxesWrapIntoRows)
		{
			const auto graph = test::ReadLevelGraph("level a 150 30 cave\nlevel b 10 60\nlevel c 10 10");
			test::RecordingDebugFills sink;
			// Room for one box a row: each start lies beyond 400 - 300 pixels.
			graph->DrawDebugOverview(sink, fpRect{0.0f, 0.0f, 400.0f, 300.0f});
			ASSERT_EQ(sink.fills.size(), 4u);

			float rowY = 80.0f;
			float tallest = 0.0f;
			// Skips the marker, which is queued before the boxes.
			std::size_t i = 1;
			// Walks the same map as the drawing, so the expected rows follow its order, whatever
			// that is.
			for (const auto& [name, node] : graph->levels)
			{
				SCOPED_TRACE(name);
				const auto& fill = sink.fills[i++];
				EXPECT_FLOAT_EQ(fill.rect.x, 20.0f);
				EXPECT_FLOAT_EQ(fill.rect.y, rowY);
				EXPECT_FLOAT_EQ(fill.rect.height, float(node.height) * 1.32f);
				EXPECT_EQ(fill.colour, node.isCave ? (Color32{20, 20, 20, 102}) : (Color32{40, 40, 40, 102}));
				// Each row lies below the tallest level placed so far.
				tallest = std::max(tallest, (float(node.height) + 20.0f) * 1.32f);
				// The step is the tallest so far and not the height of the last row. In the order
				// b, a, c the rows start at 80, 185.6 and 291.2: b gives (60 + 20) * 1.32 = 105.6,
				// and the 66 of a does not lower it.
				rowY += tallest;
			}
		}
	}
}
