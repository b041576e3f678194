/*
 * Finds a way through cave tiles as a cheapest-path search over cells, where the tiles around a
 * cell decide which moves leave it. PlanTheWay takes the cheapest queued cell, offers the moves
 * from it, keeps the best leg into each cell reached and, once the goal accepts a cell, follows
 * those legs back to the start. WayLeftAfterDigging runs the same search on a copy of the map with
 * the tiles removed, from where the player lands. Goals take the map as an argument, so one goal
 * can judge both the map as it is and the dug one.
 */
#include "CaveWay.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <queue>
#include <utility>

namespace vek::test
{
	std::uint8_t CaveMap::At(int32_t x, int32_t y) const
	{
		// Outside reads as solid with no break bits, so an open cell in the bottom row counts as
		// floor and no dig leads out of the map.
		return x < 0 || y < 0 || x >= width || y >= height ? std::uint8_t(1) : tiles[std::size_t(y * width + x)];
	}

	std::string TilesAround(const CaveMap& map, const iVector2& at)
	{
		// A small map whole, rows 9 wide around the cell of a larger one.
		const bool whole = map.width <= 40 && map.height <= 40;
		// The cut is not clamped to a large map, so cells beyond its edge print as "#": around 1,
		// 5 it runs from -3, 1 to 5, 7.
		const int32_t left = whole ? 0 : at.x - 4;
		const int32_t right = whole ? map.width - 1 : at.x + 4;
		const int32_t top = whole ? 0 : at.y - 4;
		const int32_t bottom = whole ? map.height - 1 : at.y + 2;
		std::string text = "the tiles from " + std::to_string(left) + ", " + std::to_string(top) +
			" (# solid, P the player's cell " + std::to_string(at.x) + ", " + std::to_string(at.y) + "):";
		for (int32_t y = top; y <= bottom; ++y)
		{
			text += " ";
			for (int32_t x = left; x <= right; ++x)
				text += x == at.x && y == at.y ? 'P' : map.Solid(x, y) ? '#' : '.';
		}
		return text;
	}

	const char* MoveName(Move move)
	{
		switch (move)
		{
		case Move::Walk: return "walk";
		case Move::Drop: return "drop";
		case Move::Hop: return "hop";
		case Move::Leap: return "leap";
		case Move::Climb: return "climb";
		case Move::Dig: return "dig";
		}
		return "?";
	}

	std::vector<Leg> PlanTheWay(
		const CaveMap& map, const iVector2& start, const CaveGoal& goal, const RefusedLegs& refused, bool climbs)
	{
		const auto index = [&map](const iVector2& c) { return std::size_t(c.y * map.width + c.x); };
		const auto inside = [&map](const iVector2& c) { return c.x >= 0 && c.y >= 0 && c.x < map.width && c.y < map.height; };
		if (!inside(start))
			return {};
		std::vector<int> cost(std::size_t(map.width * map.height), -1);
		std::vector<Leg> came(cost.size());
		using Entry = std::pair<int, std::pair<int32_t, int32_t>>;
		// std::greater puts the lowest cost on top; equal costs come out by smaller x, then
		// smaller y, so the same input gives the same way.
		std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
		cost[index(start)] = 0;
		open.push({0, {start.x, start.y}});
		std::vector<bool> done(cost.size(), false);
		std::optional<iVector2> reached;
		while (!open.empty())
		{
			const iVector2 c{open.top().second.first, open.top().second.second};
			const int at = open.top().first;
			open.pop();
			// A cell is queued again when a cheaper leg into it turns up. Its first time out has
			// the lowest cost; later entries are stale.
			if (done[index(c)])
				continue;
			done[index(c)] = true;
			// Asked as the cell comes out, not when it is offered: only then is its cost final.
			if (goal(map, c))
			{
				reached = c;
				break;
			}
			// A refusal names both cells and the move, so another move to the same cell is still
			// offered. At equal cost the leg found first stays.
			const auto offer = [&](Move move, const iVector2& to, int32_t side, int price) {
				if (!inside(to) || refused.contains({c.x, c.y, to.x, to.y, int(move)}))
					return;
				int& best = cost[index(to)];
				if (best >= 0 && best <= at + price)
					return;
				best = at + price;
				came[index(to)] = Leg{move, c, to, side};
				open.push({best, {to.x, to.y}});
			};
			for (const int32_t s : {1, -1})
			{
				const int32_t x = c.x;
				const int32_t y = c.y;
				if (map.Floor(x + s, y))
					offer(Move::Walk, {x + s, y}, s, 1);
				else if (map.Open(x + s, y))
				{
					// The fall ends at the first floor below; a hole two cells deep costs 2 + 2 =
					// 4.
					int32_t bottom = y;
					while (bottom < map.height && !map.Floor(x + s, bottom))
						++bottom;
					if (bottom < map.height)
						offer(Move::Drop, {x + s, bottom}, s, 2 + (bottom - y));
					if (map.Floor(x + 2 * s, y) && map.Open(x, y - 1) && map.Open(x + s, y - 1) && map.Open(x + 2 * s, y - 1))
						offer(Move::Leap, {x + 2 * s, y}, s, 3);
				}
				else if (map.Breaks(x + s, y, s) && map.Solid(x + s, y + 1))
					offer(Move::Dig, {x + s, y}, s, 8);
				// A hop up and a drop behind cost 3 + 3 = 6, less than a dig's 8, so a low wall
				// with room above is hopped over.
				if (map.Open(x, y - 1) && map.Floor(x + s, y - 1))
					offer(Move::Hop, {x + s, y - 1}, s, 3);
			}
			// Up a shaft one cell wide, walled on both sides from the cell
			// above up to the floor stepped out onto at its top: a wall
			// jump needs the wall beside the whole body, and a jump from a
			// chamber's floor does not lift it between walls higher up.
			for (int32_t up = 2; climbs && map.Open(c.x, c.y - 1) && map.Open(c.x, c.y - up) && map.Solid(c.x - 1, c.y - up + 1) &&
				 map.Solid(c.x + 1, c.y - up + 1);
				 ++up)
				for (const int32_t s : {1, -1})
					if (map.Floor(c.x + s, c.y - up))
						offer(Move::Climb, {c.x + s, c.y - up}, s, 8 + 2 * up);
		}
		if (!reached)
			return {};
		std::vector<Leg> legs;
		// Nothing undercuts the start's cost of 0, so no leg is recorded into it and the walk back
		// ends there. A start that is itself the goal gives no legs.
		for (iVector2 c = *reached; !(c.x == start.x && c.y == start.y); c = came[index(c)].from)
			legs.push_back(came[index(c)]);
		std::reverse(legs.begin(), legs.end());
		return legs;
	}

	CaveGoal AtTheCell(const iVector2& cell)
	{
		return [cell](const CaveMap& map, const iVector2& at) {
			if (map.Floor(cell.x, cell.y))
				return at.x == cell.x && at.y == cell.y;
			if (map.Floor(cell.x - 1, cell.y) || map.Floor(cell.x + 1, cell.y))
				return at.y == cell.y && std::abs(at.x - cell.x) == 1;
			return at.x == cell.x && at.y == cell.y + 1;
		};
	}

	bool WayLeftAfterDigging(
		const CaveMap& map, const std::vector<iVector2>& tiles, const iVector2& into, const CaveGoal& goal, bool climbs)
	{
		CaveMap dug = map;
		for (const iVector2& tile : tiles)
			if (tile.x >= 0 && tile.y >= 0 && tile.x < dug.width && tile.y < dug.height)
				dug.tiles[std::size_t(tile.y * dug.width + tile.x)] = 0;
		// The player falls from `into` to the first cell with ground under it.
		iVector2 landing = into;
		while (landing.y < dug.height && !dug.Floor(landing.x, landing.y))
			++landing.y;
		// The goal is asked first because PlanTheWay gives no legs for a landing already at the
		// goal, which would read as no way.
		return landing.y < dug.height && (goal(dug, landing) || !PlanTheWay(dug, landing, goal, {}, climbs).empty());
	}
}
