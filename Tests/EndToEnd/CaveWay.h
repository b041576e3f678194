#pragma once

#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// The way a player finds through a cave's tiles, from the cell it stands in
// to a goal, by the moves it makes there. Plain tiles in, legs out: the
// stages read the tiles from the running game and take the legs.
namespace vek::test
{
	// The cave's tiles as a way through it sees them: which are solid, and
	// which of those the player's pickaxe breaks swung sideways from the open
	// cell beside. Outside the map everything is solid.
	struct CaveMap
	{
		int32_t width = 0;
		int32_t height = 0;
		// Per tile, row by row: 1 solid, 2 broken by a swing to the right,
		// 4 by a swing to the left.
		std::vector<std::uint8_t> tiles;

		std::uint8_t At(int32_t x, int32_t y) const;
		bool Solid(int32_t x, int32_t y) const { return (At(x, y) & 1) != 0; }
		bool Open(int32_t x, int32_t y) const { return !Solid(x, y); }
		// A cell the player stands in: open, on solid ground.
		bool Floor(int32_t x, int32_t y) const { return Open(x, y) && Solid(x, y + 1); }
		bool Breaks(int32_t x, int32_t y, int32_t swing) const { return (At(x, y) & (swing > 0 ? 2 : 4)) != 0; }
	};

	// How a player gets from one cell it stands in to the next in a cave: a
	// walk along the floor, a drop into a hole beside, a hop onto a step one
	// cell up, a leap over a hole one cell wide, a climb from wall to wall up
	// a shaft one cell wide, or the wall beside dug through. The pickaxe
	// swings only from the ground, so no step up can be dug: a gap higher
	// than a hop is climbed only up a walled shaft.
	enum class Move
	{
		Walk,
		Drop,
		Hop,
		Leap,
		Climb,
		Dig
	};

	const char* MoveName(Move move);

	struct Leg
	{
		Move move = Move::Walk;
		iVector2 from;
		iVector2 to;
		// The way across: 1 right, -1 left (for a climb, the side it steps
		// out onto at the top).
		int32_t side = 0;
	};

	// Legs tried from their cell without getting anywhere: from, to, move.
	using RefusedLegs = std::set<std::tuple<int32_t, int32_t, int32_t, int32_t, int>>;
	using CaveGoal = std::function<bool(const CaveMap&, const iVector2&)>;

	// The cheapest legs from the cell to one for which `goal` holds; none
	// when no way leads there (or the player is there already). A climb
	// costs the most, after a dig, and is left out without `climbs`; a
	// refused leg is left out.
	std::vector<Leg> PlanTheWay(const CaveMap& map, const iVector2& start, const CaveGoal& goal, const RefusedLegs& refused,
		bool climbs = true);

	// Where the player stands to use what is in that cell (a door): the
	// cell itself; where ore was dug from under it, a cell beside it on its
	// floor, else the hole under it.
	CaveGoal AtTheCell(const iVector2& cell);

	// Whether a way still leads to the goal once the tiles are dug out, from
	// where the player comes to rest as it steps into (or falls down from)
	// the cell `into`; up a shaft too with `climbs`.
	bool WayLeftAfterDigging(
		const CaveMap& map, const std::vector<iVector2>& tiles, const iVector2& into, const CaveGoal& goal, bool climbs);

	// The tiles around a cell (all of a small map), row by row, for a
	// failure: "#" solid, "." open, "P" the cell.
	std::string TilesAround(const CaveMap& map, const iVector2& at);
}
