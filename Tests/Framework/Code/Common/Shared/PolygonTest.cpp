/*
 * Checks the bounds of a polygon and its division into triangles. The triangulation is not
 * compared with stored results, because a polygon can have several valid ones; instead
 * ExpectConstrainedDelaunay tests the properties a correct one must have. The small geometry
 * functions before it are plain, slow references computed in double. Fixed shapes, random stars
 * and random corner lists are sent through TriangulatePolygon, and lists it cannot handle must
 * leave the output alone and log one warning with the reason.
 */
#include "Common/Shared/PolygonTools.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		using Points = std::vector<fpVector2>;

		// All checks below work on the polygon's distinct corners, in order.
		Points OpenRing(Points closed)
		{
			// The size check keeps a lone point, whose front and back are the same element.
			if (closed.size() > 1 && closed.back() == closed.front())
				closed.pop_back();
			return closed;
		}

		double Orient(const fpVector2& a, const fpVector2& b, const fpVector2& c)
		{
			// Twice the signed area of the triangle: positive when a, b, c run counter-clockwise
			// with y up, zero when they lie on one line. (0,0), (1,0), (0,1) gives 1.
			return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
		}

		double PolygonArea(const Points& ring)
		{
			// Sums the cross products of neighbouring corners, which gives twice the area with a
			// sign for the direction. The sign is dropped at the end, so either direction will do.
			double twice = 0;
			for (size_t i = 0; i < ring.size(); ++i)
			{
				const fpVector2& a = ring[i];
				const fpVector2& b = ring[(i + 1) % ring.size()];
				twice += double(a.x) * b.y - double(b.x) * a.y;
			}
			return std::fabs(twice) / 2;
		}

		bool InsidePolygon(const Points& ring, double x, double y)
		{
			bool inside = false;
			// j trails i by one and starts at the last corner, so the closing edge is counted too.
			for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
			{
				const double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
				// Counts the edges to the right of the point; an odd number means inside. An edge
				// takes part only if exactly one end lies above y, which also leaves out level
				// edges, where the division would be by zero.
				if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
					inside = !inside;
			}
			return inside;
		}

		// Whether the segments cross at a point inside both (not at an end).
		bool CrossProperly(const fpVector2& a, const fpVector2& b, const fpVector2& c, const fpVector2& d)
		{
			// The first two values tell on which sides of line ab the points c and d lie, the
			// other two the same for a and b against line cd. Both pairs must differ strictly in
			// sign; a zero means a mere touch.
			const double o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
			return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
		}

		// Positive when d lies inside the circle through the counter-clockwise
		// a, b, c; relative to the size of the terms, so that cocircular points
		// (a square's corners) count as on the circle.
		double InCircle(const fpVector2& a, const fpVector2& b, const fpVector2& c, const fpVector2& d)
		{
			const double adx = double(a.x) - d.x, ady = double(a.y) - d.y;
			const double bdx = double(b.x) - d.x, bdy = double(b.y) - d.y;
			const double cdx = double(c.x) - d.x, cdy = double(c.y) - d.y;
			const double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
			const double det = al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) + cl * (adx * bdy - bdx * ady);
			// The same products as in the determinant, but with absolute values, so the quotient
			// stays between -1 and 1 whatever the scale of the polygon.
			const double size = al * (std::fabs(bdx * cdy) + std::fabs(cdx * bdy))
				+ bl * (std::fabs(cdx * ady) + std::fabs(adx * cdy)) + cl * (std::fabs(adx * bdy) + std::fabs(bdx * ady));
			return det / size;
		}

		// Checks that the triangles are a triangulation of the polygon: n − 2
		// counter-clockwise triangles over its corners that fill its area, each
		// inside it, and that every inner edge passes the empty-circle test.
		void ExpectConstrainedDelaunay(const Points& closed, const std::vector<PolygonTriangle>& triangles)
		{
			const Points ring = OpenRing(closed);
			const size_t n = ring.size();
			// A simple polygon with n corners always splits into n - 2 triangles if no corners are
			// added. Stopping here also avoids misleading failures further down.
			ASSERT_EQ(triangles.size(), n - 2);

			// Gives n for a point that is not in the ring, which the check in the loop catches.
			// The comparison is exact, so corners must come back unchanged.
			auto indexOf = [&ring](const fpVector2& p) {
				return int(std::find(ring.begin(), ring.end(), p) - ring.begin());
			};
			double area = 0;
			// Undirected edge -> the corners opposite it, one per triangle.
			std::map<std::pair<int, int>, std::vector<int>> opposite;
			for (const PolygonTriangle& t : triangles)
			{
				const fpVector2* c = t.corners;
				int index[3];
				for (int k = 0; k < 3; ++k)
				{
					index[k] = indexOf(c[k]);
					ASSERT_LT(index[k], int(n)) << "a corner that is not a polygon point";
				}
				const double twice = Orient(c[0], c[1], c[2]);
				EXPECT_GT(twice, 0.0) << "not counter-clockwise, or flat";
				area += twice / 2;

				// The centre lies strictly within its triangle and so never on the polygon's
				// boundary, where the inside test would be arbitrary.
				const double cx = (double(c[0].x) + c[1].x + c[2].x) / 3;
				const double cy = (double(c[0].y) + c[1].y + c[2].y) / 3;
				EXPECT_TRUE(InsidePolygon(ring, cx, cy)) << "a triangle outside the polygon";
				for (int k = 0; k < 3; ++k)
				{
					// The centre alone does not prove enough: a long triangle can have it inside
					// and still reach across a notch.
					for (size_t e = 0; e < n; ++e)
						EXPECT_FALSE(CrossProperly(c[k], c[(k + 1) % 3], ring[e], ring[(e + 1) % n]))
							<< "a triangle edge crosses the polygon's boundary";
					// The edge opposite corner k joins the other two corners. Storing the smaller
					// index first gives both triangles at an edge the same key.
					const int a = index[(k + 1) % 3], b = index[(k + 2) % 3];
					opposite[{std::min(a, b), std::max(a, b)}].push_back(index[k]);
				}
			}
			// Every triangle lies inside, so an overlap would make the sum too large and a gap too
			// small. The tolerance grows with the area, but does not shrink below 1e-6.
			EXPECT_NEAR(area, PolygonArea(ring), 1e-6 * std::max(1.0, PolygonArea(ring)));

			for (size_t i = 0; i < n; ++i)
			{
				const int a = int(i), b = int((i + 1) % n);
				const auto found = opposite.find({std::min(a, b), std::max(a, b)});
				ASSERT_NE(found, opposite.end()) << "polygon edge " << i << " missing";
				// On its other side a polygon edge has only the outside, so exactly one triangle
				// may use it.
				EXPECT_EQ(found->second.size(), 1u) << "polygon edge " << i << " is inside";
			}
			for (const auto& [edge, corners] : opposite)
			{
				// Neighbouring corners differ by 1 in index; the closing edge joins 0 and n - 1.
				// Such edges are fixed and cannot be flipped, so the circle test does not apply to
				// them.
				const bool polygonEdge = edge.second - edge.first == 1 || edge.second - edge.first == int(n) - 1;
				if (polygonEdge)
					continue;
				ASSERT_EQ(corners.size(), 2u) << "inner edge " << edge.first << "-" << edge.second;
				// The far corner must not lie in the circle of the triangle on
				// this side; orient that triangle counter-clockwise first.
				fpVector2 a = ring[edge.first], b = ring[edge.second];
				const fpVector2 c = ring[corners[0]], d = ring[corners[1]];
				// The sign of InCircle is only meaningful for counter-clockwise corners; swapping
				// two of them reverses the direction.
				if (Orient(a, b, c) < 0)
					std::swap(a, b);
				EXPECT_LE(InCircle(a, b, c, d), 1e-9)
					<< "edge " << edge.first << "-" << edge.second << " breaks the empty-circle test";
			}
		}

		// Whether two closed segments share a point, all pairs against each other:
		// the plain reference for the polygon's own test of crossing edges.
		bool SegmentsShareAPoint(const fpVector2& a, const fpVector2& b, const fpVector2& c, const fpVector2& d)
		{
			auto within = [](const fpVector2& p, const fpVector2& q, const fpVector2& r) {
				// Only tests the box around p and q. That proves r is on the segment only together
				// with an Orient of zero, as in the return below.
				return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
					   r.y <= std::max(p.y, q.y);
			};
			const double o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
			return CrossProperly(a, b, c, d) || (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) ||
				   (o3 == 0 && within(c, d, a)) || (o4 == 0 && within(c, d, b));
		}

		bool EdgesCrossOrTouch(const Points& ring)
		{
			const size_t n = ring.size();
			for (size_t i = 0; i < n; ++i)
			{
				// Neighbouring edges always share corner b, so touching says nothing about them.
				// They are wrong only if c lies on the same side of b as a, where the product of
				// the two directions is positive; a straight run makes it negative.
				const fpVector2 &a = ring[i], &b = ring[(i + 1) % n], &c = ring[(i + 2) % n];
				// An edge that folds back along the one before it.
				if (Orient(a, b, c) == 0 && (double(a.x) - b.x) * (double(c.x) - b.x) + (double(a.y) - b.y) * (double(c.y) - b.y) > 0)
					return true;
				// Starts two edges on to skip the neighbour. The first and last edge are
				// neighbours as well, hence the exception.
				for (size_t j = i + 2; j < n; ++j)
					if (!(i == 0 && j == n - 1) && SegmentsShareAPoint(a, b, ring[j], ring[(j + 1) % n]))
						return true;
			}
			return false;
		}

		// A star-shaped polygon round the origin: distinct increasing angles
		// and random radii, closed.
		Points RandomStar(std::mt19937& random, int count)
		{
			std::uniform_real_distribution<float> unit(0.0f, 1.0f);
			std::vector<float> angles;
			// Each angle falls between 10% and 90% of its own slice of the circle, so the angles
			// increase and two of them never coincide.
			for (int i = 0; i < count; ++i)
				angles.push_back((i + 0.1f + 0.8f * unit(random)) * 6.2831855f / float(count));
			Points points;
			for (float angle : angles)
			{
				const float radius = 10.0f + 90.0f * unit(random);
				points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
			}
			points.push_back(points.front());
			return points;
		}
	}

	TEST(Polygon, BoundsRotateOnlyWhenThePolygonIsRotated)
	{
		// The rotation only decides whether to rotate; the angle says how far. A quarter turn
		// takes (2,0) to (0,2) and (2,1) to (-1,2), so the box starts at (-1,0) and measures 1 by
		// 2.
		const Points triangle{{0, 0}, {2, 0}, {2, 1}, {0, 0}};
		const float quarter = 1.5707964f;
		struct Case
		{
			const char* what;
			Points points;
			float rotation;
			float angle;
			fpRect expected;
		} cases[] = {
			{"unrotated", triangle, 0.0f, 0.0f, {0, 0, 2, 1}},
			{"unrotated ignores the angle", triangle, 0.0f, quarter, {0, 0, 2, 1}},
			{"rotated a quarter turn", triangle, quarter, quarter, {-1, 0, 1, 2}},
			{"rotated, by the angle given", triangle, 0.3f, 0.0f, {0, 0, 2, 1}},
			{"no points", {}, 1.0f, 1.0f, {0, 0, 0, 0}},
			{"one point, never rotated", {{3, 4}}, 1.0f, quarter, {3, 4, 0, 0}},
		};
		for (const Case& c : cases)
		{
			const fpRect bounds = PolygonBounds(c.points, c.rotation, c.angle);
			EXPECT_NEAR(bounds.x, c.expected.x, 1e-6f) << c.what;
			EXPECT_NEAR(bounds.y, c.expected.y, 1e-6f) << c.what;
			EXPECT_NEAR(bounds.width, c.expected.width, 1e-6f) << c.what;
			EXPECT_NEAR(bounds.height, c.expected.height, 1e-6f) << c.what;
		}
	}

	TEST(Polygon, ClosedUnitSquareGivesTwoTrianglesOverItsCorners)
	{
		const Points square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
		// The reversed list runs clockwise. Either direction must give counter-clockwise
		// triangles.
		for (const Points& points : {square, Points(square.rbegin(), square.rend())})
		{
			std::vector<PolygonTriangle> triangles;
			TriangulatePolygon(points, triangles);
			ASSERT_EQ(triangles.size(), 2u);
			std::vector<std::pair<float, float>> used;
			for (const PolygonTriangle& t : triangles)
			{
				for (const fpVector2& c : t.corners)
					used.push_back({c.x, c.y});
			}
			// Two triangles name six corners; sorted and without duplicates, the four of the
			// square must remain.
			std::sort(used.begin(), used.end());
			used.erase(std::unique(used.begin(), used.end()), used.end());
			EXPECT_EQ(used, (std::vector<std::pair<float, float>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
			ExpectConstrainedDelaunay(points, triangles);
		}
	}

	TEST(Polygon, TrianglesAreAppendedAndAnOpenListCountsAsClosed)
	{
		// The one triangle already in the list must survive in front, so 1 + 2 = 3 are expected.
		std::vector<PolygonTriangle> triangles(1);
		TriangulatePolygon(Points{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, triangles);
		ASSERT_EQ(triangles.size(), 3u);
		EXPECT_EQ(triangles[0].corners[0], fpVector2::Zero());
		ExpectConstrainedDelaunay({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {triangles.begin() + 1, triangles.end()});
	}

	// The square with extra points on its sides has corners on a straight run. Cutting one off
	// there would give a flat triangle, which the check refuses.
	TEST(Polygon, ConcavePolygonsAreFilledExactlyFromInside)
	{
		struct Case
		{
			const char* what;
			Points points;
		} cases[] = {
			{"an L", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 0}}},
			{"a comb, clockwise (y down)",
				{{0, 0}, {0, 5}, {1, 5}, {1, 1}, {2, 1}, {2, 5}, {3, 5}, {3, 1}, {4, 1}, {4, 5}, {5, 5}, {5, 0}, {0, 0}}},
			{"a square with a point in the middle of each side",
				{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}},
			{"a long thin sliver with a notch", {{0, 0}, {100, 0}, {100, 1}, {50, 0.5f}, {0, 1}, {0, 0}}},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.what);
			std::vector<PolygonTriangle> triangles;
			TriangulatePolygon(c.points, triangles);
			ExpectConstrainedDelaunay(c.points, triangles);
		}
	}

	// Cutting ears alone gives fans of thin triangles; these polygons leave
	// room for many different triangulations, so only the flips make them pass.
	TEST(Polygon, RandomStarPolygonsAreDelaunayWhereTheEdgesAllow)
	{
		// A fixed seed repeats the same polygons, so a failing round can be run again.
		std::mt19937 random(20240607);
		for (int round = 0; round < 40; ++round)
		{
			// From 5 to 122 corners. With 5, neighbouring angles are at most 1.8 × 72 = 129.6
			// degrees apart; staying below 180 keeps the origin inside.
			const int count = 5 + round * 3;
			const Points star = RandomStar(random, count);
			SCOPED_TRACE(testing::Message() << "round " << round << ", " << count << " points");
			std::vector<PolygonTriangle> triangles;
			TriangulatePolygon(star, triangles);
			ExpectConstrainedDelaunay(star, triangles);
			// A fatal check only leaves the helper function, so the loop has to stop itself.
			if (HasFailure())
				return;
		}
	}

	TEST(Polygon, DegeneratePolygonsGiveNoTrianglesAndAWarning)
	{
		const float nan = std::nanf("");
		struct Case
		{
			const char* what;
			Points points;
			const char* reason;
		} cases[] = {
			{"no points", {}, "fewer than three points"},
			{"one point", {{1, 1}}, "fewer than three points"},
			{"two points, closed", {{0, 0}, {1, 0}, {0, 0}}, "fewer than three points"},
			{"one point four times", {{2, 2}, {2, 2}, {2, 2}, {2, 2}}, "a point is repeated"},
			{"a corner given twice in a row", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 0}}, "a point is repeated"},
			{"a corner visited twice", {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}, {0, 0}}, "a point is repeated"},
			{"all on one line", {{0, 0}, {1, 1}, {3, 3}, {2, 2}, {0, 0}}, "all points lie on one line"},
			{"a bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}, "edges cross or touch"},
			{"a corner on another edge", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}, {0, 0}}, "edges cross or touch"},
			{"an edge folding back", {{0, 0}, {2, 0}, {2, 2}, {2, 1}, {0, 2}, {0, 0}}, "edges cross or touch"},
			{"a star drawn in one stroke",
				{{0, 3}, {2, -3}, {-3, 1}, {3, 1}, {-2, -3}, {0, 3}}, "edges cross or touch"},
			{"a NaN corner", {{0, 0}, {1, 0}, {nan, 1}, {0, 0}}, "a point is not finite"},
		};
		for (const Case& c : cases)
		{
			test::LogCapture log;
			// Two entries beforehand show that a refused polygon neither adds to the list nor
			// clears it.
			std::vector<PolygonTriangle> triangles(2);
			TriangulatePolygon(c.points, triangles);
			EXPECT_EQ(triangles.size(), 2u) << c.what;
			// Must stop on a mismatch, because the message below reads the first line.
			ASSERT_EQ(log.Lines().size(), 1u) << c.what;
			EXPECT_EQ(log.CountContaining(std::string("WARNING: Polygon not triangulated, ") + c.reason), 1u)
				<< c.what << ": " << log.Lines()[0];
		}
	}

	// Corners on a small grid make crossings, touching corners, repeats and
	// straight runs common: each list is either refused with one warning or
	// triangulated correctly, and none of them makes the call run on. Lists
	// without repeats or straight runs are refused for crossing edges exactly
	// when some two edges meet.
	TEST(Polygon, RandomCornerListsAreRefusedOrTriangulated)
	{
		struct Case
		{
			int largestCoordinate;
			int fewest, most;
			int rounds;
		};
		// The smallest grid has only 25 places, which makes repeats and straight runs frequent;
		// the larger ones leave more lists whose edges decide.
		const Case cases[] = {{4, 3, 12, 400}, {12, 4, 16, 400}, {40, 5, 10, 400}};
		std::mt19937 random(77);
		for (const Case& c : cases)
		{
			std::uniform_int_distribution<int> coordinate(0, c.largestCoordinate);
			std::uniform_int_distribution<int> size(c.fewest, c.most);
			int triangulated = 0, crossing = 0;
			for (int round = 0; round < c.rounds; ++round)
			{
				Points points(size_t(size(random)));
				for (fpVector2& p : points)
					p = {float(coordinate(random)), float(coordinate(random))};
				points.push_back(points.front());

				test::LogCapture log;
				std::vector<PolygonTriangle> triangles;
				TriangulatePolygon(points, triangles);
				SCOPED_TRACE(testing::Message() << "grid " << c.largestCoordinate << ", round " << round);
				// An empty result means refused, and that must have been explained by one warning.
				if (triangles.empty())
					EXPECT_EQ(log.CountContaining("WARNING: Polygon not triangulated"), 1u);
				else
				{
					EXPECT_TRUE(log.Lines().empty());
					ExpectConstrainedDelaunay(points, triangles);
					++triangulated;
				}
				// A list refused for a repeat or for lying on one line tells nothing about its
				// edges, so only the others are held against the reference.
				if (!log.Contains("a point is repeated") && !log.Contains("all points lie on one line"))
				{
					const bool meet = EdgesCrossOrTouch(OpenRing(points));
					EXPECT_EQ(log.Contains("edges cross or touch"), meet);
					// For these lists meeting edges are the only ground for refusal, so the result
					// is empty exactly when the reference finds some.
					EXPECT_EQ(triangles.empty(), meet);
					crossing += meet ? 1 : 0;
				}
				if (HasFailure())
					return;
			}
			// The grid must also have produced simple polygons and crossing ones,
			// or this shows little.
			EXPECT_GT(triangulated, 5) << "grid " << c.largestCoordinate;
			EXPECT_GT(crossing, 5) << "grid " << c.largestCoordinate;
		}
	}
}
