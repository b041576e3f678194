#include "ProgramDriver.h"
#include "QuestStages.h"
#include "Stages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using namespace test;

		// A new player's way through the main quest's places: the elder's
		// welcome, then the Sentinel, beaten with the pickaxe a new game
		// gives, phase after phase.
		TEST(Quest, ANewPlayerHearsTheElderAndBeatsTheSentinel)
		{
			const Outset outset = ReadNewGameOutset();
			ASSERT_FALSE(outset.level.empty()) << "the new game's outset";
			ProgramDriver driver({});
			const std::vector<Hsv> tiles = TileColours(driver, outset);
			std::vector<std::int32_t> phases;
			int lines = 0;
			const int code = driver.Run([&](ProgramDriver& d) {
				if (!StartANewGame(d, outset, tiles))
					return;
				lines = TalkToTheElder(d, outset.level);
				if (!d.Failed())
					phases = BeatTheSentinel(d, outset.level);
			});
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			// The welcome was read in the talk box (its second line is not
			// always shown before the talk closes: see the talk box's
			// continue).
			EXPECT_GE(lines, 1) << "the elder's welcome";
			// Every combat phase came, in order; the last, which ends in the
			// removal the fight waited for, can pass between two probes.
			EXPECT_THAT(phases, ::testing::IsSupersetOf({2, 3, 4}));
			EXPECT_TRUE(std::is_sorted(phases.begin(), phases.end())) << ::testing::PrintToString(phases);
			ExpectACleanLog(driver);
		}
	}
}
