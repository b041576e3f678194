/*
 * Tests a rectangle probe against another rectangle, a tile grid, an enclosing area or a list of
 * triangles. The caller puts displacement and swept rectangle into the query and gets true on
 * contact, with as much of distance, normal, penetration and barrier as the test can tell. For
 * rectangles and tiles, SweepRect finds where the moving probe meets something, SmallestPush
 * measures the overlap at the end and SetBarrier turns the normal into a limit on the probe's
 * position. Each pair needs a fresh query, because fields a test does not set keep their old
 * values.
 */
#include "Game/Physics/CollisionQuery.h"

#include "Common/Shared/GeometryTools.h"
#include "Game/World/Grid/ByteGrid.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;

		fpRect Moved(const fpRect& r, const fpVector2& d) { return {r.x + d.x, r.y + d.y, r.width, r.height}; }

		// The smallest push of e out of r; false unless they overlap strictly.
		bool SmallestPush(const fpRect& e, const fpRect& r, fpVector2& push)
		{
			// Each value is how far e reaches past one edge of r, so all four are positive only on
			// a real overlap. The push points from e into r, which is why ApplyPush negates it: e
			// spanning x 0 to 10 and r spanning 8 to 20, overlapping deeper in y, give push (2, 0)
			// and normal (-1, 0). On a tie the earlier candidate stays: right, down, left, up.
			const float right = e.x + e.width - r.x;
			const float down = e.y + e.height - r.y;
			const float left = r.x + r.width - e.x;
			const float up = r.y + r.height - e.y;
			if (!(right > 0.0f && down > 0.0f && left > 0.0f && up > 0.0f))
				return false;
			push = {right, 0.0f};
			float best = right;
			if (down < best)
			{
				push = {0.0f, down};
				best = down;
			}
			if (left < best)
			{
				push = {-left, 0.0f};
				best = left;
			}
			if (up < best)
				push = {0.0f, -up};
			return true;
		}

		void ApplyPush(const fpVector2& push, CollisionQuery& query, bool setNormal)
		{
			query.penetration = push.Length();
			// A normal found by the sweep wins; the push supplies one only when the sweep gave no
			// direction.
			if (setNormal && query.normal == fpVector2{})
				query.normal = -push.Normalized();
		}

		// A barrier only from an axis-aligned normal.
		void SetBarrier(const fpVector2& n, const fpRect& r, const fpRect& local, CollisionQuery& query)
		{
			if ((n.x != 0.0f) == (n.y != 0.0f))
				return;
			// The value limits the probe's position, not its edge, so the local offset is taken
			// off: a shape with local x -30 and width 60 that meets a face at x 200 from the left
			// gets 200 - (-30 + 60) = 170.
			if (n.x > 0.0f)
				query.barrierKind = 1, query.barrierValue = r.x + r.width - local.x;
			else if (n.x < 0.0f)
				query.barrierKind = 2, query.barrierValue = r.x - (local.x + local.width);
			else if (n.y > 0.0f)
				query.barrierKind = 3, query.barrierValue = r.y + r.height - local.y;
			else
				query.barrierKind = 4, query.barrierValue = r.y - (local.y + local.height);
		}

		// Tiles a rectangle covers; far edges lying on a tile edge stay out.
		void CellRange(const fpRect& r, int32_t w, int32_t h, int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1)
		{
			const auto first = [](float v) { return std::max(0.0f, std::trunc(v / TileSize)); };
			// The range is inclusive. A rectangle from x 100 to 240 covers tiles 0 and 1:
			// ceil(240) - 1 = 239, and 239 / 120 truncates to 1. Right of the map the first index
			// is w and the last w - 1, so the callers' loops do not run.
			const auto last = [](float v, float size, int32_t count) {
				return std::min(float(count - 1), std::trunc((std::ceil(v + size) - 1.0f) / TileSize));
			};
			// Clamped as floats first, so far-off rectangles cannot overflow.
			x0 = int32_t(std::min(first(r.x), float(w)));
			y0 = int32_t(std::min(first(r.y), float(h)));
			x1 = int32_t(std::max(last(r.x, r.width, w), -1.0f));
			y1 = int32_t(std::max(last(r.y, r.height, h), -1.0f));
		}

		bool Solid(const ByteGrid& g, int32_t x, int32_t y) { return (g.Get(x, y, 0) & 0x01) != 0; }

		float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

		bool IsDiagonal(const fpVector2& n) { return n.x != 0.0f && n.y != 0.0f; }
	}

	// A probe without sweepTest that overlaps r at the end of the move skips the sweep and reports
	// distance 0; otherwise SweepRect decides.
	bool CollideRectRect(const RectShape& probe, const AbstractShape& other, CollisionQuery& query)
	{
		const fpRect a = probe.GetBounds();
		const fpRect r = other.GetBounds();
		const fpRect end = Moved(a, query.displacement);
		fpVector2 push;
		fpVector2 corner{a.x, a.y};
		if (probe.sweepTest || !SmallestPush(end, r, push))
		{
			// Goes in as the corner's target and comes back as the corner at the contact.
			// SweepRect returns true when the way is free.
			fpVector2 contact = corner + query.displacement;
			if (SweepRect(a, r, contact, query.normal))
				return false;
			corner = contact;
		}
		query.hit = true;
		// A sweep can meet r and end beyond it; then nothing overlaps at the end and penetration
		// stays 0.
		if (SmallestPush(end, r, push))
			ApplyPush(push, query, true);
		SetBarrier(query.normal, r, probe.local, query);
		query.distance = (corner - fpVector2{a.x, a.y}).Length();
		return true;
	}

	bool CollideRectTilemap(const RectShape& probe, const AbstractShape& other, CollisionQuery& query)
	{
		const ByteGrid* grid = static_cast<const TilemapShape&>(other).tiles;
		if (grid == nullptr)
			return false;
		const ByteGrid& g = *grid;
		const fpRect a = probe.GetBounds();
		const fpVector2 start{a.x, a.y};
		int32_t x0, x1, y0, y1;
		if (!probe.sweepTest)
		{
			const fpRect end = Moved(a, query.displacement);
			CellRange(end, g.GetWidth(), g.GetHeight(), x0, x1, y0, y1);
			for (int32_t y = y0; y <= y1; ++y)
				for (int32_t x = x0; x <= x1; ++x)
				{
					if (!Solid(g, x, y))
						continue;
					// Without a sweep the first solid tile in row order ends the search, at
					// distance 0 and without a barrier.
					query.hit = true;
					query.cellX = x;
					query.cellY = y;
					fpVector2 push;
					if (SmallestPush(end, {x * TileSize, y * TileSize, TileSize, TileSize}, push))
						ApplyPush(push, query, true);
					query.distance = 0.0f;
					return true;
				}
			return false;
		}

		CellRange(query.sweptRect, g.GetWidth(), g.GetHeight(), x0, x1, y0, y1);
		float best = std::numeric_limits<float>::max();
		fpVector2 bestNormal;
		fpRect bestTile;
		bool found = false;
		for (int32_t y = y0; y <= y1; ++y)
			for (int32_t x = x0; x <= x1; ++x)
			{
				if (!Solid(g, x, y))
					continue;
				const fpRect tile{x * TileSize, y * TileSize, TileSize, TileSize};
				// A tile overlapped at the start reports no direction: corner
				// and normal start afresh for every tile.
				fpVector2 contact = start + query.displacement;
				fpVector2 n;
				if (SweepRect(a, tile, contact, n))
					continue;
				bool overlapping = false;
				if (n == fpVector2{})
				{
					// Overlapping at the start: distance 0, no normal.
					contact = start;
					overlapping = true;
				}
				if (!overlapping && IsDiagonal(n))
				{
					// A corner hit is turned into a face hit where the neighbouring tile on that
					// side is open. With n pointing up and left, an open tile above gives (0, -1),
					// else an open tile to the left gives (-1, 0); with both solid the normal
					// stays diagonal.
					const int32_t ox = int32_t(Sign(n.x));
					const int32_t oy = int32_t(Sign(n.y));
					if (!Solid(g, x, y + oy))
						n = {0.0f, float(oy)};
					else if (!Solid(g, x + ox, y))
						n = {float(ox), 0.0f};
				}
				const float d2 = (contact - start).LengthSquared();
				// At equal distance a straight normal replaces a diagonal one, since SetBarrier
				// can only use a straight one.
				if (d2 < best || (found && d2 == best && IsDiagonal(bestNormal) && !IsDiagonal(n)))
				{
					best = d2;
					bestNormal = n;
					bestTile = tile;
					query.cellX = x;
					query.cellY = y;
					found = true;
				}
			}
		if (!found)
			return false;
		query.hit = true;
		query.distance = std::sqrt(best);
		query.normal = bestNormal;
		SetBarrier(bestNormal, bestTile, probe.local, query);
		return true;
	}

	bool CollideRectBounds(const RectShape& probe, const AbstractShape& other, CollisionQuery& query)
	{
		const fpRect a = probe.GetBounds();
		const fpRect k = other.GetBounds();
		const fpVector2 d = query.displacement;
		// The bounds enclose the probe, so contact means leaving them. A probe already partly
		// outside is a hit at distance 0, with neither normal nor barrier.
		if (a.x < k.x || a.x + a.width > k.x + k.width || a.y < k.y || a.y + a.height > k.y + k.height)
		{
			query.hit = true;
			return true;
		}
		float t = 1.0f;
		if (a.x + d.x < k.x)
		{
			// The share of the move done before the wall: from x 10 with d.x = -40 and the wall at
			// 0, t = -10 / -40 = 0.25. The probe starts inside, so d.x cannot be 0 here.
			t = (k.x - a.x) / d.x;
			query.normal = {1.0f, 0.0f};
			query.barrierKind = 1;
			query.barrierValue = k.x;
		}
		else if (a.x + a.width + d.x > k.x + k.width)
		{
			t = (k.x + k.width - a.x - a.width) / d.x;
			query.normal = {-1.0f, 0.0f};
			query.barrierKind = 2;
			query.barrierValue = k.x + k.width;
		}
		float ty = 1.0f;
		bool top = false;
		if (a.y + d.y < k.y)
		{
			ty = (k.y - a.y) / d.y;
			top = true;
		}
		else if (a.y + a.height + d.y > k.y + k.height)
			ty = (k.y + k.height - a.y - a.height) / d.y;
		// The wall reached first wins; on a tie the x wall stays.
		if (ty < t)
		{
			t = ty;
			query.normal = top ? fpVector2{0.0f, 1.0f} : fpVector2{0.0f, -1.0f};
			query.barrierKind = top ? 3 : 4;
			query.barrierValue = top ? k.y : k.y + k.height;
		}
		if (t < 1.0f)
		{
			query.hit = true;
			query.distance = d.Length() * t;
		}
		return query.hit;
	}

	namespace
	{
		float Cross(const fpVector2& a, const fpVector2& b, const fpVector2& p)
		{
			return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
		}

		bool InTriangle(const fpVector2* t, const fpVector2& p)
		{
			// The signs tell on which side of each edge p lies. Accepting all negative or all
			// non-negative makes either winding work.
			const float c0 = Cross(t[0], t[1], p);
			const float c1 = Cross(t[1], t[2], p);
			const float c2 = Cross(t[2], t[0], p);
			return (c0 < 0.0f && c1 < 0.0f && c2 < 0.0f) || (c0 >= 0.0f && c1 >= 0.0f && c2 >= 0.0f);
		}
	}

	bool CollideRectPoly(const RectShape& probe, const AbstractShape& other, CollisionQuery& query)
	{
		const auto& poly = static_cast<const PolyShape&>(other);
		const fpRect a = probe.GetBounds();
		const fpVector2 corners[4] = {{a.x, a.y}, {a.x + a.width, a.y}, {a.x, a.y + a.height},
			{a.x + a.width, a.y + a.height}};
		// Three points make a triangle; one or two left over at the end are ignored.
		for (std::size_t i = 0; i + 2 < poly.triangles.size(); i += 3)
		{
			const fpVector2 t[3] = {poly.triangles[i] + poly.position, poly.triangles[i + 1] + poly.position,
				poly.triangles[i + 2] + poly.position};
			bool hit = false;
			for (const fpVector2& v : t)
				hit = hit || (v.x >= a.x && v.x < a.x + a.width && v.y >= a.y && v.y < a.y + a.height);
			for (const fpVector2& c : corners)
				hit = hit || InTriangle(t, c);
			if (hit)
			{
				// Only the hit is reported: distance 0 and no normal, which a move treats as an
				// overlap without direction.
				query.hit = true;
				return true;
			}
		}
		return false;
	}
}
