#include "Common/Shared/PolygonTools.h"

#include "Common/Shared/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace vek
{
	fpRect PolygonBounds(std::span<const fpVector2> points, float rotation, float angle)
	{
		if (points.empty())
			return {};
		if (points.size() == 1)
			return {points[0].x, points[0].y, 0.0f, 0.0f};

		const float largest = std::numeric_limits<float>::max();
		float minX = largest, minY = largest, maxX = -largest, maxY = -largest;
		const bool rotated = rotation != 0.0f;
		const double c = std::cos(double(angle));
		const double s = std::sin(double(angle));
		for (const fpVector2& point : points)
		{
			fpVector2 p = point;
			if (rotated)
			{
				p.x = static_cast<float>(double(point.x) * c - double(point.y) * s);
				p.y = static_cast<float>(double(point.x) * s + double(point.y) * c);
			}
			minX = std::min(minX, p.x);
			minY = std::min(minY, p.y);
			maxX = std::max(maxX, p.x);
			maxY = std::max(maxY, p.y);
		}
		return {std::min(minX, maxX), std::min(minY, maxY), std::fabs(maxX - minX), std::fabs(maxY - minY)};
	}

	namespace
	{
		// The triangulation works on the float points widened to double: the
		// difference of two floats of like magnitude is then exact, and so the
		// orientation and circle tests below are near-exact for level data.
		struct Point
		{
			double x;
			double y;
		};

		// Twice the signed area of a, b, c: positive when they turn
		// counter-clockwise (y up), 0 when they lie on one line.
		double Orient(const Point& a, const Point& b, const Point& c)
		{
			return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
		}

		// Whether p lies on the segment a-b, given that it lies on its line.
		bool WithinBox(const Point& a, const Point& b, const Point& p)
		{
			return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y)
				&& p.y <= std::max(a.y, b.y);
		}

		// Whether the closed segments a-b and c-d share any point.
		bool SegmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d)
		{
			if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x)
				|| std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
				return false;
			const double o1 = Orient(a, b, c);
			const double o2 = Orient(a, b, d);
			const double o3 = Orient(c, d, a);
			const double o4 = Orient(c, d, b);
			if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
				return true;
			return (o1 == 0 && WithinBox(a, b, c)) || (o2 == 0 && WithinBox(a, b, d)) || (o3 == 0 && WithinBox(c, d, a))
				|| (o4 == 0 && WithinBox(c, d, b));
		}

		// Whether the ring of points is a simple polygon: edges meet only where
		// consecutive edges share their corner, and no edge folds back along the
		// one before it. Quadratic, which is fine for the polygons levels use.
		bool IsSimple(const std::vector<Point>& p)
		{
			const size_t n = p.size();
			for (size_t i = 0; i < n; ++i)
			{
				const Point& a = p[i];
				const Point& b = p[(i + 1) % n];
				const Point& c = p[(i + 2) % n];
				// a, b, c on one line with c back towards a: the edges overlap.
				if (Orient(a, b, c) == 0 && (a.x - b.x) * (c.x - b.x) + (a.y - b.y) * (c.y - b.y) > 0)
					return false;
				for (size_t j = i + 2; j < n; ++j)
				{
					if (i == 0 && j == n - 1)
						continue; // neighbours through the closing corner
					if (SegmentsMeet(a, b, p[j], p[(j + 1) % n]))
						return false;
				}
			}
			return true;
		}

		// Why a polygon was not triangulated, or nothing when it can be.
		const char* FindDefect(const std::vector<Point>& p)
		{
			if (p.size() < 3)
				return "fewer than three points";

			std::vector<size_t> order(p.size());
			std::iota(order.begin(), order.end(), size_t(0));
			std::sort(order.begin(), order.end(), [&p](size_t a, size_t b) {
				return p[a].x < p[b].x || (p[a].x == p[b].x && p[a].y < p[b].y);
			});
			for (size_t i = 1; i < order.size(); ++i)
			{
				const Point& a = p[order[i - 1]];
				const Point& b = p[order[i]];
				if (a.x == b.x && a.y == b.y)
					return "a point is repeated";
			}

			// The first two points differ now, so they span a line.
			const bool collinear = std::all_of(
				p.begin() + 2, p.end(), [&p](const Point& q) { return Orient(p[0], p[1], q) == 0; });
			if (collinear)
				return "all points lie on one line";
			if (!IsSimple(p))
				return "edges cross or touch";
			return nullptr;
		}

		struct Triangle
		{
			// Corner indices, counter-clockwise.
			int32_t v[3];
			// neighbour[k]: the triangle across the edge opposite corner k, or −1
			// across a polygon edge on the outside.
			int32_t neighbour[3];
		};

		// Cuts ears off the polygon until one triangle is left. Every remaining
		// polygon stays simple, so each pass round the ring finds an ear; a pass
		// without one (only possible through rounding) ends the loop, so a bad
		// polygon can never make it run forever.
		bool ClipEars(const std::vector<Point>& p, bool counterClockwise, std::vector<Triangle>& out)
		{
			const int32_t n = static_cast<int32_t>(p.size());
			std::vector<int32_t> next(n), prev(n);
			for (int32_t i = 0; i < n; ++i)
			{
				const int32_t after = (i + 1) % n;
				const int32_t before = (i + n - 1) % n;
				next[i] = counterClockwise ? after : before;
				prev[i] = counterClockwise ? before : after;
			}

			auto isEar = [&](int32_t v) {
				const int32_t a = prev[v];
				const int32_t c = next[v];
				if (Orient(p[a], p[v], p[c]) <= 0)
					return false;
				// Any other corner in or on the triangle (on the cut a-c too)
				// makes the cut leave the polygon or touch its boundary.
				for (int32_t w = next[c]; w != a; w = next[w])
				{
					if (Orient(p[a], p[v], p[w]) >= 0 && Orient(p[v], p[c], p[w]) >= 0
						&& Orient(p[c], p[a], p[w]) >= 0)
						return false;
				}
				return true;
			};

			int32_t remaining = n;
			int32_t v = 0;
			int32_t sinceEar = 0;
			while (remaining > 3)
			{
				if (isEar(v))
				{
					out.push_back({{prev[v], v, next[v]}, {-1, -1, -1}});
					next[prev[v]] = next[v];
					prev[next[v]] = prev[v];
					v = prev[v];
					--remaining;
					sinceEar = 0;
				}
				else
				{
					v = next[v];
					if (++sinceEar > remaining)
						return false;
				}
			}
			if (Orient(p[prev[v]], p[v], p[next[v]]) <= 0)
				return false;
			out.push_back({{prev[v], v, next[v]}, {-1, -1, -1}});
			return true;
		}

		void LinkNeighbours(int32_t n, std::vector<Triangle>& triangles)
		{
			// Directed edge (from, to) -> the triangle that has it and the
			// corner opposite it.
			std::unordered_map<uint64_t, std::pair<int32_t, int32_t>> edges;
			edges.reserve(triangles.size() * 3);
			auto key = [n](int32_t from, int32_t to) { return uint64_t(from) * uint64_t(n) + uint64_t(to); };
			for (int32_t t = 0; t < int32_t(triangles.size()); ++t)
			{
				for (int32_t k = 0; k < 3; ++k)
					edges[key(triangles[t].v[(k + 1) % 3], triangles[t].v[(k + 2) % 3])] = {t, k};
			}
			for (int32_t t = 0; t < int32_t(triangles.size()); ++t)
			{
				for (int32_t k = 0; k < 3; ++k)
				{
					const auto found = edges.find(key(triangles[t].v[(k + 2) % 3], triangles[t].v[(k + 1) % 3]));
					if (found != edges.end())
						triangles[t].neighbour[k] = found->second.first;
				}
			}
		}

		// Whether d lies inside the circle through the counter-clockwise a, b,
		// c, by more than rounding could account for: only edges that are
		// surely not Delaunay are flipped, so points on one circle (the corners
		// of a square) never flip back and forth.
		bool SurelyInCircle(const Point& a, const Point& b, const Point& c, const Point& d)
		{
			const double adx = a.x - d.x, ady = a.y - d.y;
			const double bdx = b.x - d.x, bdy = b.y - d.y;
			const double cdx = c.x - d.x, cdy = c.y - d.y;
			const double aLift = adx * adx + ady * ady;
			const double bLift = bdx * bdx + bdy * bdy;
			const double cLift = cdx * cdx + cdy * cdy;
			const double det = aLift * (bdx * cdy - cdx * bdy) + bLift * (cdx * ady - adx * cdy)
				+ cLift * (adx * bdy - bdx * ady);
			const double magnitude = aLift * (std::fabs(bdx * cdy) + std::fabs(cdx * bdy))
				+ bLift * (std::fabs(cdx * ady) + std::fabs(adx * cdy))
				+ cLift * (std::fabs(adx * bdy) + std::fabs(bdx * ady));
			return det > magnitude * 1e-12;
		}

		// Lawson's flips: an inner edge whose far corner lies in the circle of
		// the triangle on this side is replaced by the other diagonal of the
		// two triangles, until no inner edge is left to flip. Polygon edges are
		// never flipped. Each flip is a true improvement, so this ends; the cap
		// on flips is a second guard that leaves a valid, if less even,
		// triangulation.
		void FlipToDelaunay(const std::vector<Point>& p, std::vector<Triangle>& triangles)
		{
			const int32_t n = static_cast<int32_t>(p.size());
			auto isPolygonEdge = [n](int32_t a, int32_t b) {
				const int32_t gap = std::abs(a - b);
				return gap == 1 || gap == n - 1;
			};

			std::vector<std::pair<int32_t, int32_t>> pending;
			for (int32_t t = 0; t < int32_t(triangles.size()); ++t)
			{
				for (int32_t k = 0; k < 3; ++k)
				{
					if (triangles[t].neighbour[k] > t)
						pending.push_back({t, k});
				}
			}

			int64_t flipsLeft = int64_t(n) * n + 64;
			while (!pending.empty() && flipsLeft > 0)
			{
				const auto [t, i] = pending.back();
				pending.pop_back();
				Triangle& first = triangles[t];
				const int32_t u = first.neighbour[i];
				if (u < 0)
					continue;
				const int32_t c = first.v[i];
				const int32_t a = first.v[(i + 1) % 3];
				const int32_t b = first.v[(i + 2) % 3];
				if (isPolygonEdge(a, b))
					continue;
				Triangle& second = triangles[u];
				int32_t j = 0;
				while (j < 3 && second.neighbour[j] != t)
					++j;
				if (j == 3)
					continue;
				const int32_t d = second.v[j];
				if (!SurelyInCircle(p[c], p[a], p[b], p[d]))
					continue;
				if (Orient(p[c], p[a], p[d]) <= 0 || Orient(p[d], p[b], p[c]) <= 0)
					continue;

				const int32_t acrossBC = first.neighbour[(i + 1) % 3];
				const int32_t acrossCA = first.neighbour[(i + 2) % 3];
				const int32_t acrossAD = second.neighbour[(j + 1) % 3];
				const int32_t acrossDB = second.neighbour[(j + 2) % 3];
				first = {{c, a, d}, {acrossAD, u, acrossCA}};
				second = {{d, b, c}, {acrossBC, t, acrossDB}};
				// The two outer triangles that changed sides.
				auto repoint = [&triangles](int32_t outer, int32_t from, int32_t to) {
					if (outer < 0)
						return;
					for (int32_t& nb : triangles[outer].neighbour)
					{
						if (nb == from)
						{
							nb = to;
							return;
						}
					}
				};
				repoint(acrossAD, u, t);
				repoint(acrossBC, t, u);

				pending.push_back({t, 0});
				pending.push_back({t, 2});
				pending.push_back({u, 0});
				pending.push_back({u, 2});
				--flipsLeft;
			}
		}
	}

	void TriangulatePolygon(std::span<const fpVector2> points, std::vector<PolygonTriangle>& triangles)
	{
		size_t count = points.size();
		if (count > 1 && points[count - 1] == points[0])
			--count;

		const char* defect = nullptr;
		std::vector<Point> p;
		if (count > size_t(std::numeric_limits<int32_t>::max() / 4))
			defect = "too many points";
		else if (!std::all_of(points.begin(), points.begin() + count,
					 [](const fpVector2& q) { return std::isfinite(q.x) && std::isfinite(q.y); }))
			defect = "a point is not finite"; // and would break the ordering below
		else
		{
			p.reserve(count);
			for (size_t i = 0; i < count; ++i)
				p.push_back({double(points[i].x), double(points[i].y)});
			defect = FindDefect(p);
		}
		if (defect != nullptr)
		{
			VEK_LOG_WARNING("Polygon not triangulated, " << defect << " (" << count << " points)");
			return;
		}

		double twiceArea = 0;
		for (size_t i = 0; i < count; ++i)
		{
			const Point& a = p[i];
			const Point& b = p[(i + 1) % count];
			twiceArea += a.x * b.y - b.x * a.y;
		}

		std::vector<Triangle> result;
		result.reserve(count - 2);
		if (!ClipEars(p, twiceArea > 0, result))
		{
			VEK_LOG_WARNING("Polygon not triangulated, no ear found (" << count << " points)");
			return;
		}
		LinkNeighbours(static_cast<int32_t>(count), result);
		FlipToDelaunay(p, result);

		triangles.reserve(triangles.size() + result.size());
		for (const Triangle& t : result)
			triangles.push_back({{points[t.v[0]], points[t.v[1]], points[t.v[2]]}});
	}
}
