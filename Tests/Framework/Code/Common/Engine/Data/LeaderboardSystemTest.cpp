/*
 * Reads leaderboard definitions from an XML file in a temporary bundle and checks the table, the
 * events and the log lines that result. LeaderboardSystem is used through static functions and
 * keeps its table between calls, so the fixture clears it before and after each test. WriteFile
 * must come before LoadDefinitions, since it both writes the file and mounts the bundle.
 */
#include "Common/Engine/Data/LeaderboardSystem.h"

#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class LeaderboardSystemTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				LeaderboardSystem::Clear();
				// Records names in the order the events arrive, duplicates included, which the
				// table itself cannot show.
				connection_ = LeaderboardSystem::DefinitionLoaded().Connect(
					[this](const LeaderboardDefinition& definition) { loaded_.push_back(definition.name); });
			}

			void TearDown() override { LeaderboardSystem::Clear(); }

			void WriteFile(const std::string& children)
			{
				root_.Write("Bundle/Definitions/leaderboards.xml", "<Leaderboards>" + children + "</Leaderboards>");
				// The bundle's files are listed when it is mounted.
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			}

			test::LogCapture log_;
			test::TempFolder root_;
			EventConnection connection_;
			std::vector<std::string> loaded_;
		};
	}

	TEST_F(LeaderboardSystemTest, ReadsEachChildWithItsDefaults)
	{
		// The second element is a Board, not a Leaderboard, and is still expected: children are
		// taken whatever their element name.
		WriteFile(R"(<Leaderboard Name="depth"/>
			<Board Name="speedrun" Sort="Descending" Display="Milliseconds" AdditionalFieldCount="3"/>
			<Leaderboard Name="gold" Sort="descending" Display="milliseconds" AdditionalFieldCount="-2"/>
			<Leaderboard Name="time" Sort="None" Display="Seconds"/>)");
		LeaderboardSystem::LoadDefinitions();

		struct Case
		{
			const char* name;
			LeaderboardSortOrder sortOrder;
			LeaderboardDisplayType displayType;
			std::int32_t additionalFieldCount;
		};
		// An absent Sort or Display gives ascending and numeric, while a present but unknown one
		// gives the None value: "descending" in small letters is unknown. A negative field count
		// is kept as written.
		const Case cases[] = {
			{"depth", LeaderboardSortAscending, LeaderboardDisplayNumeric, 0},
			{"speedrun", LeaderboardSortDescending, LeaderboardDisplayMilliseconds, 3},
			// The names are compared with their letter case; unknown ones give 0.
			{"gold", LeaderboardSortNone, LeaderboardDisplayNone, -2},
			{"time", LeaderboardSortNone, LeaderboardDisplaySeconds, 0},
		};
		for (const Case& c : cases)
		{
			const LeaderboardDefinition* definition = LeaderboardSystem::Find(c.name);
			ASSERT_NE(definition, nullptr) << c.name;
			EXPECT_EQ(definition->name, c.name);
			EXPECT_EQ(definition->sortOrder, c.sortOrder) << c.name;
			EXPECT_EQ(definition->displayType, c.displayType) << c.name;
			EXPECT_EQ(definition->additionalFieldCount, c.additionalFieldCount) << c.name;
		}
		EXPECT_EQ(LeaderboardSystem::GetDefinitions().size(), 4u);
		EXPECT_EQ(LeaderboardSystem::Find("Depth"), nullptr);
		EXPECT_TRUE(log_.Contains("Loaded 4 leaderboards."));
	}

	TEST_F(LeaderboardSystemTest, LaterDuplicateReplacesAndEveryChildIsAnnounced)
	{
		WriteFile(R"(<Leaderboard Name="depth"/><Leaderboard Name="gold"/><Leaderboard Name="depth" Sort="Descending"/>)");
		LeaderboardSystem::LoadDefinitions();
		// Three children give three events but two entries, because the second depth takes the
		// place of the first.
		EXPECT_EQ(loaded_, (std::vector<std::string>{"depth", "gold", "depth"}));
		EXPECT_EQ(LeaderboardSystem::Find("depth")->sortOrder, LeaderboardSortDescending);
		EXPECT_TRUE(log_.Contains("Loaded 2 leaderboards."));
	}

	TEST_F(LeaderboardSystemTest, FileWithoutChildrenLoadsNone)
	{
		WriteFile("<!-- none yet -->");
		LeaderboardSystem::LoadDefinitions();
		EXPECT_TRUE(LeaderboardSystem::GetDefinitions().empty());
		EXPECT_TRUE(log_.Contains("Loaded 0 leaderboards."));
	}

	TEST_F(LeaderboardSystemTest, MissingNameOrFileIsFatal)
	{
		// The first element is valid, so the error must come from the second, which has no Name.
		WriteFile(R"(<Leaderboard Name="depth"/><Leaderboard Sort="Descending"/>)");
		try
		{
			LeaderboardSystem::LoadDefinitions();
			FAIL() << "no error";
		}
		catch (const FatalError& error)
		{
			const std::string text = error.what();
			// rfind from position 0 can match only at the start, so this is a prefix test.
			EXPECT_EQ(text.rfind("Could not load leaderboards definition, ", 0), 0u) << text;
			EXPECT_NE(text.find("Name"), std::string::npos) << text;
		}

		std::filesystem::remove(root_.Path() / "Bundle/Definitions/leaderboards.xml");
		// Mounting again refreshes the bundle's file list, which was made while the removed file
		// still existed.
		FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
		LeaderboardSystem::Clear();
		EXPECT_THROW(LeaderboardSystem::LoadDefinitions(), FatalError);
		// The log spans both failures, one line each.
		EXPECT_EQ(log_.CountContaining("Could not load leaderboards definition, "), 2u);
	}
}
