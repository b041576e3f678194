#include "Common/Shared/PolygonTools.h"

#include "Common/Shared/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <set>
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
		// one before it. A sweep from left to right over the edges' end points
		// (Shamos and Hoey): the edges that cross the sweep line are kept in their
		// order along it, and if any two edges meet, two that are neighbours in
		// that order meet no later than the leftmost meeting point. So only
		// neighbours are tested, and the test takes n log n steps.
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
			}

			auto before = [&p](size_t u, size_t v) {
				return p[u].x < p[v].x || (p[u].x == p[v].x && p[u].y < p[v].y);
			};
			// Edge i runs from corner i to corner i + 1; its left and right ends are
			// its end points in sweep order.
			std::vector<size_t> leftEnd(n), rightEnd(n);
			for (size_t e = 0; e < n; ++e)
			{
				const bool forward = before(e, (e + 1) % n);
				leftEnd[e] = forward ? e : (e + 1) % n;
				rightEnd[e] = forward ? (e + 1) % n : e;
			}
			auto left = [&leftEnd](size_t edge) { return leftEnd[edge]; };
			auto right = [&rightEnd](size_t edge) { return rightEnd[edge]; };

			// Edges that do not meet keep one order along every sweep line that
			// crosses both: compare where the one that starts later starts, against
			// the line of the other (and its far end when they share that start).
			auto below = [&](size_t e, size_t f) {
				if (e == f)
					return false;
				const bool eFirst = !before(left(f), left(e));
				const size_t first = eFirst ? e : f;
				const size_t second = eFirst ? f : e;
				const Point& a = p[left(first)];
				const Point& b = p[right(first)];
				double side = Orient(a, b, p[left(second)]);
				if (side == 0)
					side = Orient(a, b, p[right(second)]);
				if (side == 0)
					return e < f;
				// side > 0: the second edge lies above the first.
				return eFirst ? side > 0 : side < 0;
			};
			std::set<size_t, decltype(below)> active(below);

			auto adjacent = [n](size_t e, size_t f) { return (e + 1) % n == f || (f + 1) % n == e; };
			auto meet = [&](size_t e, size_t f) {
				return !adjacent(e, f) && SegmentsMeet(p[e], p[(e + 1) % n], p[f], p[(f + 1) % n]);
			};

			// Events: each edge starts at its left end and ends at its right end. At
			// one point, edges end before others start there.
			struct Event
			{
				size_t corner;
				size_t edge;
				bool start;
			};
			std::vector<Event> events;
			events.reserve(2 * n);
			for (size_t e = 0; e < n; ++e)
			{
				events.push_back({left(e), e, true});
				events.push_back({right(e), e, false});
			}
			std::sort(events.begin(), events.end(), [&](const Event& u, const Event& v) {
				if (u.corner != v.corner)
					return before(u.corner, v.corner);
				if (u.start != v.start)
					return !u.start;
				return u.edge < v.edge;
			});

			for (const Event& event : events)
			{
				if (event.start)
				{
					const auto [at, inserted] = active.insert(event.edge);
					if (!inserted)
						return false;
					if (at != active.begin() && meet(*std::prev(at), event.edge))
						return false;
					if (const auto next = std::next(at); next != active.end() && meet(*next, event.edge))
						return false;
				}
				else
				{
					const auto at = active.find(event.edge);
					// Not found: the order broke down, which only meeting edges do.
					if (at == active.end())
						return false;
					const auto next = active.erase(at);
					if (next != active.begin() && next != active.end() && meet(*std::prev(next), *next))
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

		// Some corners bucketed in a grid over the polygon's bounds, about one a
		// cell, so that an ear test looks only at the corners near its triangle
		// instead of the whole ring. Corners that drop out stay listed; the caller
		// skips them.
		class CornerGrid
		{
		public:
			CornerGrid(const std::vector<Point>& p, const std::vector<int32_t>& corners)
			{
				minX_ = maxX_ = p[0].x;
				minY_ = maxY_ = p[0].y;
				for (const Point& q : p)
				{
					minX_ = std::min(minX_, q.x);
					maxX_ = std::max(maxX_, q.x);
					minY_ = std::min(minY_, q.y);
					maxY_ = std::max(maxY_, q.y);
				}
				const double count = std::max<double>(1.0, double(corners.size()));
				side_ = std::clamp<int32_t>(int32_t(std::sqrt(count)), 1, 1024);
				cellW_ = (maxX_ - minX_) / side_;
				cellH_ = (maxY_ - minY_) / side_;
				std::vector<int32_t> counts(size_t(side_) * side_ + 1, 0);
				for (int32_t v : corners)
					++counts[Cell(p[v]) + 1];
				for (size_t i = 1; i < counts.size(); ++i)
					counts[i] += counts[i - 1];
				start_ = counts;
				members_.resize(corners.size());
				for (int32_t v : corners)
					members_[counts[Cell(p[v])]++] = v;
			}

			// Calls visit(v) for each listed corner in the cells that the box of
			// a, b, c touches, until visit returns false; false then.
			template<class Visit>
			bool ForEachNear(const Point& a, const Point& b, const Point& c, Visit&& visit) const
			{
				const int32_t x0 = Column(std::min({a.x, b.x, c.x})), x1 = Column(std::max({a.x, b.x, c.x}));
				const int32_t y0 = Row(std::min({a.y, b.y, c.y})), y1 = Row(std::max({a.y, b.y, c.y}));
				for (int32_t y = y0; y <= y1; ++y)
					for (int32_t x = x0; x <= x1; ++x)
					{
						const size_t cell = size_t(y) * side_ + x;
						for (int32_t i = start_[cell]; i < start_[cell + 1]; ++i)
							if (!visit(members_[i]))
								return false;
					}
				return true;
			}

		private:
			int32_t Column(double x) const
			{
				return cellW_ > 0 ? std::clamp(int32_t((x - minX_) / cellW_), 0, side_ - 1) : 0;
			}
			int32_t Row(double y) const
			{
				return cellH_ > 0 ? std::clamp(int32_t((y - minY_) / cellH_), 0, side_ - 1) : 0;
			}
			size_t Cell(const Point& q) const { return size_t(Row(q.y)) * side_ + Column(q.x); }

			double minX_, maxX_, minY_, maxY_;
			double cellW_ = 0, cellH_ = 0;
			int32_t side_ = 1;
			std::vector<int32_t> start_;
			std::vector<int32_t> members_;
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

			// Only corners that are not strictly convex can lie in or on an ear: a
			// strictly convex corner there brings a reflex one with it. Cutting ears
			// makes corners convex, never reflex, so the set only shrinks.
			std::vector<char> blocking(n, 0);
			std::vector<int32_t> reflexCorners;
			for (int32_t w = 0; w < n; ++w)
				if (Orient(p[prev[w]], p[w], p[next[w]]) <= 0)
				{
					blocking[w] = 1;
					reflexCorners.push_back(w);
				}
			const CornerGrid grid(p, reflexCorners);
			auto recheck = [&](int32_t w) {
				if (blocking[w] && Orient(p[prev[w]], p[w], p[next[w]]) > 0)
					blocking[w] = 0;
			};

			auto isEar = [&](int32_t v) {
				const int32_t a = prev[v];
				const int32_t c = next[v];
				if (Orient(p[a], p[v], p[c]) <= 0)
					return false;
				// Any other corner in or on the triangle (on the cut a-c too)
				// makes the cut leave the polygon or touch its boundary.
				return grid.ForEachNear(p[a], p[v], p[c], [&](int32_t w) {
					if (!blocking[w] || w == a || w == v || w == c)
						return true;
					return !(Orient(p[a], p[v], p[w]) >= 0 && Orient(p[v], p[c], p[w]) >= 0 &&
							 Orient(p[c], p[a], p[w]) >= 0);
				});
			};

			int32_t remaining = n;
			int32_t v = 0;
			int32_t sinceEar = 0;
			while (remaining > 3)
			{
				if (isEar(v))
				{
					out.push_back({{prev[v], v, next[v]}, {-1, -1, -1}});
					blocking[v] = 0;
					next[prev[v]] = next[v];
					prev[next[v]] = prev[v];
					recheck(prev[v]);
					recheck(next[v]);
					// Going on two corners later, not back at the corner before, keeps
					// the cuts from fanning out of one corner: a fan's triangles grow
					// across the whole polygon, and each ear test would then look at
					// most of the corners.
					v = next[next[v]];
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
