/*
 * Checks the way planner on small caves drawn as text. Draw turns the rows into a CaveMap with a
 * player and a goal, Way plans between them and writes the legs as one string, and the tests
 * compare that string with the expected one. The tests on digging ask WayLeftAfterDigging instead,
 * with goals from AtTheCell.
 */
#include "CaveWay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// A map drawn row by row: "#" solid rock the pickaxe breaks, "X"
		// rock it does not, "." open; "P" the player's cell and "G" the goal,
		// both open.
		struct Drawn
		{
			CaveMap map;
			iVector2 player;
			iVector2 goal;
		};

		// Needs at least one row, and the others no shorter than the first, whose length sets the
		// map's width.
		Drawn Draw(const std::vector<std::string>& rows)
		{
			Drawn drawn;
			drawn.map.width = int32_t(rows.front().size());
			drawn.map.height = int32_t(rows.size());
			drawn.map.tiles.assign(std::size_t(drawn.map.width * drawn.map.height), 0);
			for (int32_t y = 0; y < drawn.map.height; ++y)
				for (int32_t x = 0; x < drawn.map.width; ++x)
				{
					const char c = rows[std::size_t(y)][std::size_t(x)];
					// 7 is 1 + 2 + 4: solid, and broken by a swing from either side. 1 is solid
					// only, so no dig is offered through it; the letters and "." become open
					// cells.
					drawn.map.tiles[std::size_t(y * drawn.map.width + x)] = c == '#' ? 7 : c == 'X' ? 1 : 0;
					if (c == 'P')
						drawn.player = {x, y};
					if (c == 'G')
						drawn.goal = {x, y};
				}
			return drawn;
		}

		// The legs' moves and where each ends, as "hop 3,2 walk 4,2".
		std::string Way(const Drawn& drawn, const RefusedLegs& refused = {})
		{
			// The goal matches the drawn cell exactly, and climbs stay allowed by default. No way
			// gives an empty string, as does a player already on the goal.
			const std::vector<Leg> legs = PlanTheWay(drawn.map, drawn.player,
				[goal = drawn.goal](const CaveMap&, const iVector2& at) { return at.x == goal.x && at.y == goal.y; },
				refused);
			std::string way;
			for (const Leg& leg : legs)
				way.append(way.empty() ? "" : " ").append(MoveName(leg.move)).append(" ").append(std::to_string(leg.to.x))
					.append(",").append(std::to_string(leg.to.y));
			return way;
		}

		// `way` holds the expected legs, with "" for no way, or "yes" and "no" where only the
		// existence of a way home is asked.
		struct Case
		{
			const char* what;
			std::vector<std::string> rows;
			const char* way;
		};
	}

	TEST(CaveWay, EachCaveIsLeftAsAPlayerClimbsItAndNoneHasAWayUpAnOpenPit)
	{
		// The prices decide between ways that are all possible. Over the hole the leap costs 3,
		// against a drop of 4 and a climb of 12; past the wall with room above, hop and drop cost
		// 6, against a dig and a walk of 9.
		const std::vector<Case> cases{
			{"a stair dug down: hop by hop up its steps",
				{"XXXXXXX", "G..XXXX", "XX..XXX", "XXX..XX", "XXXXPXX", "XXXXXXX"}, "hop 3,3 hop 2,2 hop 1,1 walk 0,1"},
			{"a walled shaft two cells deep: too high for a hop, climbed",
				{"XXXXX", "G..XX", "XX.XX", "XXPXX", "XXXXX"}, "climb 1,1 walk 0,1"},
			{"a walled shaft three cells deep", {"XXXXX", "G..XX", "XX.XX", "XX.XX", "XXPXX", "XXXXX"},
				"climb 1,1 walk 0,1"},
			{"a walled shaft over a chamber two cells high: its walls out of a jump's reach",
				{"XXXXXXX", "G..XXXX", "XX.XXXX", "X.....X", "X..P..X", "XXXXXXX"}, ""},
			{"a walled shaft right over the floor", {"XXXXXXX", "G..XXXX", "XX.XXXX", "XX.XXXX", "X..P..X", "XXXXXXX"},
				"walk 2,4 climb 1,1 walk 0,1"},
			{"a shaft above the roof of the player's cell: not climbed through the roof",
				{"XXXXX", "G..XX", "XX.XX", "XXXXX", "XXP.X", "XXXXX"}, ""},
			{"a hole in the floor: leapt over, not fallen into",
				{".......", "P.....G", "XXX.XXX", "XXX.XXX", "XXXXXXX"},
				"walk 1,1 walk 2,1 leap 4,1 walk 5,1 walk 6,1"},
			{"a wall on the floor with room above: hopped over, not dug",
				{"......", "P.#..G", "XXXXXX"}, "walk 1,1 hop 2,0 drop 3,1 walk 4,1 walk 5,1"},
			{"a wall under a low roof: dug through", {"XXXXXX", "P.#..G", "XXXXXX"},
				"walk 1,1 dig 2,1 walk 3,1 walk 4,1 walk 5,1"},
			{"a wall the pickaxe does not break", {"XXXXXX", "P.X..G", "XXXXXX"}, ""},
			{"a pit two cells wide and deep, open to one side: no wall to climb",
				{"XXXXXX", "G....X", "XX..XX", "XXP.XX", "XXXXXX"}, ""},
		};
		for (const Case& c : cases)
			EXPECT_EQ(Way(Draw(c.rows)), c.way) << c.what;
	}

	TEST(CaveWay, ALegThatGotNowhereIsLeftOutForTheNextWay)
	{
		// The leap over the hole refused: down into it and up its walls.
		const Drawn hole = Draw({".......", "P.....G", "XXX.XXX", "XXX.XXX", "XXXXXXX"});
		// Only this one leg is barred, from 2,1 to 4,1 by a leap, so the planner falls back on the
		// drop and the climb, 16 in place of 3.
		EXPECT_EQ(Way(hole, {{2, 1, 4, 1, int(Move::Leap)}}), "walk 1,1 walk 2,1 drop 3,3 climb 4,1 walk 5,1 walk 6,1");
	}

	TEST(CaveWay, ADigDownLeavesAWayHomeOnlyAsAStairStep)
	{
		// "P" digs the tile below it; "G" is home.
		const std::vector<Case> cases{
			{"beside a floor, the hole one cell deep: hopped out of", {"......", "G.P...", "XXXXXX", "XXXXXX"}, "yes"},
			{"in a hole one cell deep: a shaft two cells deep, climbed only from wall to wall",
				{"......", "G.....", "XXPXXX", "XXXXXX", "XXXXXX"}, "no"},
			{"over a cave below, open to its walls: a fall with no wall to climb",
				{"......", "G.P...", "XXXXXX", "X....X", "X....X", "XXXXXX"}, "no"},
		};
		for (const Case& c : cases)
		{
			const Drawn drawn = Draw(c.rows);
			// The dug tile is also the cell the player falls into, so it is passed both as the
			// tile and as `into`.
			const iVector2 below{drawn.player.x, drawn.player.y + 1};
			// Climbs are off here: with them the second case would turn to "yes", since its shaft,
			// two cells deep, is walled on both sides.
			EXPECT_EQ(WayLeftAfterDigging(drawn.map, {below}, below, AtTheCell(drawn.goal), false) ? "yes" : "no",
				std::string(c.way))
				<< c.what;
		}
	}

	TEST(CaveWay, OreWhoseDiggingTakesAwayAStepHomeIsLeft)
	{
		// The player in the hole at the stair's foot, ore in both its sides:
		// the left one is the floor of the step home.
		const Drawn stair = Draw({"XXXXXX", "G..XXX", "XX..XX", "XX#P#X", "XXXXXX"});
		const CaveGoal home = AtTheCell(stair.goal);
		// The result must not hinge on climbing. With 2,3 gone, the step at 2,2 has no floor, and
		// the space beside it is too wide for a wall climb.
		for (const bool climbs : {false, true})
		{
			EXPECT_FALSE(WayLeftAfterDigging(stair.map, {{2, 3}}, {2, 3}, home, climbs));
			// Digging 4,3 leaves the stair whole: walk to 3,3, hop to 2,2, hop to 1,1, walk to
			// 0,1.
			EXPECT_TRUE(WayLeftAfterDigging(stair.map, {{4, 3}}, {4, 3}, home, climbs));
		}
	}
}
