/*
 * Checks how four numbers become a build string and a release text. The release text is kept for
 * the whole process once made, so the fixture resets it before and after each test.
 */
#include "Game/GameVersion.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class GameVersionTest : public ::testing::Test
		{
		protected:
			GameVersionTest() { ResetGameVersion(); }
			~GameVersionTest() override { ResetGameVersion(); }

			test::LogCapture log_;
		};

		TEST_F(GameVersionTest, TheBuildNumberJoinsTheFourNumbersInDecimal)
		{
			EXPECT_EQ(FormatBuildNumber({1, 2, 3, 4}), "1.2.3.4");
			EXPECT_EQ(FormatBuildNumber({10, 0, 7, 2024}), "10.0.7.2024");
			EXPECT_TRUE(log_.Problems().empty());
		}

		TEST_F(GameVersionTest, TheReleaseTextIsMadeOnceAndKept)
		{
			EXPECT_EQ(GameVersion({1, 2, 3, 4}), "Release 2 (v3.4)\nBuild 1.2.3.4");
			EXPECT_EQ(GameVersion({9, 9, 9, 9}), "Release 2 (v3.4)\nBuild 1.2.3.4") << "the kept text";
			// With a text already kept, this three-part string is not judged at all; with none
			// kept, the same string warns and gives an empty text.
			EXPECT_EQ(GameVersionFromBuildNumber("1.2.3"), "Release 2 (v3.4)\nBuild 1.2.3.4");
			EXPECT_TRUE(log_.Problems().empty());
		}

		TEST_F(GameVersionTest, ABuildStringOfAnotherShapeWarnsAndKeepsNothing)
		{
			for (const char* bad : {"1.2.3", "1.2.3.4.5", ""})
			{
				log_.Sink().Clear();
				EXPECT_EQ(GameVersionFromBuildNumber(bad), "") << bad;
				EXPECT_EQ(log_.Problems(), std::vector<std::string>{"WARNING: Invalid build string\n"}) << bad;
			}
			// The second number becomes the release, the third and fourth the version.
			EXPECT_EQ(GameVersion({5, 6, 7, 8}), "Release 6 (v7.8)\nBuild 5.6.7.8") << "nothing was kept before";
		}
	}
}
