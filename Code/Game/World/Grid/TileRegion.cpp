/*
 * Derives shapes from a set of tiles: the closed outline, the outlines of holes, the ring of tiles
 * just outside an outline, and rectangles covering the set. TraceOutline does the corner walking;
 * GetWorldOutline and FindHoles call it when the region has no outline yet and keep the result
 * there, and FindHoles uses it again for the holes. Outline points are relative to the region's
 * min corner. FindHoles and BuildRects work in static lists, so calls to the same one must not
 * overlap.
 */
#include "Game/World/Grid/TileRegion.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

#include <boost/container_hash/hash.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace vek
{
	namespace
	{
		// Right, down, left, up, with y growing downwards: adding 1 to the index turns clockwise,
		// adding 3 turns counter-clockwise.
		constexpr iVector2 Directions[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
		// The tiles ahead of a corner walked in each direction, on the
		// region's side and on the outside.
		constexpr iVector2 Inner[4] = {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}};
		// Walking right through corner (3, 2), the region's tile ahead is (3, 2) and the outside
		// one (3, 1).
		constexpr iVector2 Outer[4] = {{0, -1}, {0, 0}, {-1, 0}, {-1, -1}};
		// Bounds the trace, so it ends even if the walk does not get back to its first point.
		constexpr int32_t MaxWalks = 1000;

		iVector2 Scaled(const iVector2& v, int32_t n)
		{
			return {v.x * n, v.y * n};
		}

		struct UnitRect
		{
			int32_t x;
			int32_t y;
			int32_t width;
			int32_t height;
		};
	}

	uint32_t TileHash::operator()(const iVector2& tile) const
	{
		std::size_t seed = 0;
		boost::hash_combine(seed, tile.x);
		boost::hash_combine(seed, tile.y);
		return static_cast<uint32_t>(seed);
	}

	// Walks clockwise with the region on the right and stores only the corners where the direction
	// changes. A single tile gives (0, 0), (1, 0), (1, 1), (0, 1), (0, 0).
	void TileRegion::TraceOutline(const iVector2& max, const iVector2& min, const TileSet& tiles,
		std::vector<iVector2>& outline)
	{
		outline.clear();
		iVector2 start{0, 0};
		// The leftmost tile of the top row has a free edge above it, so the walk can set out to
		// the right from its top-left corner.
		for (int32_t x = min.x; x <= max.x; ++x)
			if (tiles.contains(iVector2{x, min.y}))
			{
				start = {x, min.y};
				break;
			}

		// No straight edge is longer than the larger side of the bounds: x from 2 to 5 is 4 steps.
		const int32_t limit = std::max(max.x - min.x, max.y - min.y) + 1;
		outline.push_back(start - min);
		iVector2 corner = start;
		int32_t d = 0;
		for (int32_t walks = 0; walks < MaxWalks; ++walks)
		{
			for (int32_t n = 1; n <= limit; ++n)
			{
				const iVector2 p = corner + Scaled(Directions[d], n);
				// Tested before the turns, or the walk would take the start for one more corner
				// and go round again.
				if (p - min == outline.front())
				{
					outline.push_back(p - min);
					return;
				}
				// A tile on the outer side blocks the way: turn counter-clockwise. Testing this
				// before the inner side keeps two tiles that touch only at a corner in one
				// outline.
				if (tiles.contains(p + Outer[d]))
				{
					outline.push_back(p - min);
					corner = p;
					d = (d + 3) % 4;
					break;
				}
				// The region ends here, so the walk turns clockwise round its corner.
				if (!tiles.contains(p + Inner[d]))
				{
					outline.push_back(p - min);
					corner = p;
					d = (d + 1) % 4;
					break;
				}
			}
		}
	}

	void TileRegion::GetWorldOutline(TileRegion& region, std::vector<fpVector2>& out)
	{
		if (region.outline.empty() && !region.tiles.empty())
			TraceOutline(region.max, region.min, region.tiles, region.outline);
		// Appends to out without clearing it. The points stay relative to region.min: (2, 1)
		// becomes (240, 120).
		for (const iVector2& point : region.outline)
			out.push_back({static_cast<float>(point.x) * 120.0f, static_cast<float>(point.y) * 120.0f});
	}

	const std::vector<std::vector<iVector2>>& TileRegion::FindHoles(TileRegion& region)
	{
		// Returned by reference, so the result lasts only until the next call.
		static std::vector<std::vector<iVector2>> holes;
		static TileSet holeTiles{0.9f};
		static TileSet component{0.9f};
		static std::vector<std::pair<int32_t, int32_t>> crossings; // (row, x)
		static std::vector<iVector2> pending;

		holes.clear();
		holeTiles.clear();
		component.clear();
		crossings.clear();

		if (region.outline.empty() && !region.tiles.empty())
			TraceOutline(region.max, region.min, region.tiles, region.outline);
		const std::vector<iVector2>& outline = region.outline;
		for (std::size_t i = 0; i + 1 < outline.size(); ++i)
		{
			const iVector2 a = outline[i] + region.min;
			const iVector2 b = outline[i + 1] + region.min;
			if (a.x != b.x)
				continue;
			// An edge from y 1 to 4 crosses rows 1, 2 and 3. Leaving out the lower end keeps edges
			// that meet at a corner from both counting the same row.
			for (int32_t y = std::min(a.y, b.y); y < std::max(a.y, b.y); ++y)
				crossings.push_back({y, a.x});
		}
		std::sort(crossings.begin(), crossings.end());
		for (std::size_t i = 0; i < crossings.size();)
		{
			std::size_t end = i;
			while (end < crossings.size() && crossings[end].first == crossings[i].first)
				++end;
			// Sorted crossings pair up as entry and exit of the outline. In a 3 x 3 ring, row 1
			// crosses at 0 and 3, so x 1 and 2 are tested and only 1 is missing from the region.
			// The tile at the entry itself borders the outline and belongs to the region.
			for (std::size_t k = i; k + 1 < end; k += 2)
				for (int32_t x = crossings[k].second + 1; x < crossings[k + 1].second; ++x)
				{
					const iVector2 tile{x, crossings[i].first};
					if (!region.tiles.contains(tile))
						holeTiles.Insert(tile);
				}
			i = end;
		}

		while (!holeTiles.empty())
		{
			component.clear();
			const iVector2 first = *holeTiles.begin();
			holeTiles.erase(first);
			component.Insert(first);
			iVector2 low = first;
			iVector2 high = first;
			// The loop erases from holeTiles, so it walks a copy.
			pending.assign(holeTiles.begin(), holeTiles.end());
			for (const iVector2& tile : pending)
			{
				const bool touches = component.contains(iVector2{tile.x, tile.y - 1}) ||
					component.contains(iVector2{tile.x - 1, tile.y}) ||
					component.contains(iVector2{tile.x + 1, tile.y}) ||
					component.contains(iVector2{tile.x, tile.y + 1});
				if (!touches)
					continue;
				component.Insert(tile);
				holeTiles.erase(tile);
				low = {std::min(low.x, tile.x), std::min(low.y, tile.y)};
				high = {std::max(high.x, tile.x), std::max(high.y, tile.y)};
			}
			std::vector<iVector2>& hole = holes.emplace_back();
			TraceOutline(high, low, component, hole);
			// TraceOutline made the points relative to low; with low (4, 3) and region.min (1, 1)
			// they move by (3, 2).
			for (iVector2& point : hole)
				point += low - region.min;
			// Holes run the opposite way round to the outer outline but still start and end on the
			// same point.
			if (hole.size() > 2)
				std::reverse(hole.begin() + 1, hole.end() - 1);
		}
		return holes;
	}

	void TileRegion::TraceBoundaryTiles(const std::vector<iVector2>& outline, std::vector<iVector2>& tiles)
	{
		tiles.clear();
		if (outline.size() < 2)
			return;
		const auto directionOf = [](const iVector2& a, const iVector2& b) {
			if (b.x > a.x)
				return 0;
			if (b.y > a.y)
				return 1;
			return b.x < a.x ? 2 : 3;
		};
		// At an inward corner the edge that ends and the one that begins share their outer tile,
		// which must go in once.
		const auto add = [&tiles](const iVector2& tile) {
			if (tiles.empty() || !(tiles.back() == tile))
				tiles.push_back(tile);
		};
		// The outline closes on its first point; a list that does not is
		// closed here.
		const std::size_t count = outline.front() == outline.back() ? outline.size() - 1 : outline.size();
		if (count < 2)
			return;
		// npos means that no diagonal tile has been added yet.
		std::size_t start = std::string::npos;
		int32_t previous = directionOf(outline[count - 1], outline[0]);
		for (std::size_t i = 0; i < count; ++i)
		{
			const iVector2& from = outline[i];
			const iVector2& to = outline[(i + 1) % count];
			const int32_t d = directionOf(from, to);
			// Turning away from the empty side leaves its diagonal tile between
			// the two edges' tiles.
			if (d == (previous + 1) % 4 && !tiles.empty())
			{
				// For a single tile at (0, 0) the top edge adds (0, -1); turning down then adds
				// (1, -1) before the right edge adds (1, 0).
				add(tiles.back() + Directions[previous]);
				if (start == std::string::npos)
					start = tiles.size() - 1;
			}
			// Outline edges run along one axis; a slanted pair has no edge.
			if (from.x != to.x && from.y != to.y)
				continue;
			const iVector2 step = Directions[d];
			iVector2 p = from;
			for (int32_t n = std::abs(to.x - from.x) + std::abs(to.y - from.y); n > 0; --n, p += step)
				add(p + Outer[d]);
			previous = d;
		}
		// The turn at the first point, back onto the first edge.
		const int32_t first = directionOf(outline[0], outline[1]);
		if (tiles.empty())
			return;
		if (first == (previous + 1) % 4)
		{
			add(tiles.back() + Directions[previous]);
			if (start == std::string::npos)
				start = tiles.size() - 1;
		}
		// The ring may meet itself on its first tile; the repeat goes before the rotation, which
		// would otherwise move it into the middle.
		if (tiles.size() > 1 && tiles.back() == tiles.front())
			tiles.pop_back();
		// The ring starts on its first diagonal tile. The range test covers the case where
		// pop_back has just removed that tile.
		if (start != std::string::npos && start < tiles.size())
			std::rotate(tiles.begin(), tiles.begin() + std::ptrdiff_t(start), tiles.end());
		tiles.push_back(tiles.front());
	}

	// Merges tiles into horizontal runs, then stacks equal runs, appending to out. Kind 1 takes
	// only tiles that have their right, lower and diagonal neighbours and shifts by half a tile,
	// so the rectangles span tile centres; kind 2 leaves out the region's top row.
	void TileRegion::BuildRects(const TileRegion& region, std::vector<fpRect>& out, int32_t kind)
	{
		static std::vector<UnitRect> units;
		static std::vector<UnitRect> rows;
		static std::vector<bool> absorbed;
		units.clear();
		rows.clear();
		for (const iVector2& tile : region.tiles)
		{
			bool take = true;
			if (kind == 1)
				take = region.Contains({tile.x + 1, tile.y}) && region.Contains({tile.x, tile.y + 1}) &&
					region.Contains({tile.x + 1, tile.y + 1});
			else if (kind == 2)
				take = tile.y != region.min.y;
			if (take)
				units.push_back({tile.x, tile.y, 1, 1});
		}
		// Both merges need this order: runs grow from left to right, and stacking looks only at
		// later rows.
		std::sort(units.begin(), units.end(),
			[](const UnitRect& a, const UnitRect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
		for (const UnitRect& unit : units)
		{
			if (!rows.empty() && rows.back().y == unit.y && rows.back().x + rows.back().width == unit.x)
				rows.back().width += unit.width;
			else
				rows.push_back(unit);
		}
		absorbed.assign(rows.size(), false);
		const float offset = kind == 1 ? 60.0f : 0.0f;
		// With region.min.x 3, tile 5 lands at 600 - 360 = 240, or 300 for kind 1.
		const float ox = static_cast<float>(-region.min.x) * 120.0f + offset;
		const float oy = static_cast<float>(-region.min.y) * 120.0f + offset;
		for (std::size_t i = 0; i < rows.size(); ++i)
		{
			if (absorbed[i])
				continue;
			UnitRect& rect = rows[i];
			// The height grows as rows join, so the next row is compared with the new bottom edge.
			// Runs of 3, 3 and 2 tiles below each other give one 360 x 240 rectangle and one 240 x
			// 120.
			for (std::size_t j = i + 1; j < rows.size(); ++j)
				if (!absorbed[j] && rows[j].x == rect.x && rows[j].width == rect.width &&
					rows[j].y == rect.y + rect.height)
				{
					rect.height += rows[j].height;
					absorbed[j] = true;
				}
			out.push_back({static_cast<float>(rect.x) * 120.0f + ox, static_cast<float>(rect.y) * 120.0f + oy,
				static_cast<float>(rect.width) * 120.0f, static_cast<float>(rect.height) * 120.0f});
		}
	}

	void TileRegion::Write(OutputArchive& out) const
	{
		out.WriteVarint(0);
		out.WriteRaw8(min);
		out.WriteRaw8(max);
		out.WriteVarint(tiles.size());
		// Tiles go out in the set's iteration order, which carries no meaning; ReadTiles accepts
		// them in any order.
		for (const iVector2& tile : tiles)
			out.WriteRaw8(tile);
	}

	void TileRegion::Read(InputArchive& in)
	{
		in.ReadVersion(0);
		// The bounds are taken from the archive, not worked out from the tiles, so both must agree
		// when written.
		in.ReadRaw8(min);
		in.ReadRaw8(max);
		ReadTiles(in);
	}

	void TileRegion::ReadTiles(InputArchive& in)
	{
		const uint32_t count = in.ReadCount(8);
		tiles.clear();
		tiles.Reserve(count);
		for (uint32_t i = 0; i < count; ++i)
		{
			iVector2 tile;
			in.ReadRaw8(tile);
			tiles.Insert(tile);
		}
	}
}
