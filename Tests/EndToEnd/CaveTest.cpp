#include "CaveStages.h"
#include "SaveStages.h"
#include "ProgramDriver.h"
#include "Stages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using namespace test;

		// A new player's first trip below the town: into the cave, the
		// crawler beaten and its orbs taken, the nearest ore dug out and
		// carried off, back through the door into the town and the ore sold
		// at the vendor.
		TEST(Cave, ANewPlayerBeatsTheCrawlerDigsOreAndSellsItInTheTown)
		{
			const Outset outset = ReadNewGameOutset();
			ASSERT_FALSE(outset.level.empty()) << "the new game's outset";
			ProgramDriver driver({});
			const std::vector<Hsv> tiles = TileColours(driver, outset);
			ASSERT_FALSE(tiles.empty());

			const int code = driver.Run([&](ProgramDriver& d) {
				const auto going = [&d] { return !d.Failed() && !testing::Test::HasFatalFailure(); };
				if (!StartANewGame(d, outset, tiles))
					return;
				IntoTheCave(d, outset.level);
				// The crawler first: it walks where the ore is dug, and a
				// swing at the rock could end it unseen.
				if (going())
					KillTheCrawler(d);
				if (going())
					CollectOre(d);
				if (going())
					BackToTheHub(d, outset.level);
				if (going())
					SellAtTheVendor(d, outset.level);
			});
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			ExpectACleanLog(driver);
		}
	}
}
