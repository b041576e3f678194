// Goals: TriangulatePolygon on star polygons takes at 2000 corners within 20
// times its time at 200 corners, and within GEOS's constrained Delaunay
// triangulation: 0.6 of its time at 200 corners, 0.05 at 2000 (ours grows far
// slower).
#include "Compare.h"

#include "Common/Shared/PolygonTools.h"

#ifdef VEK_BENCH_GEOS
#include <geos_c.h>
#endif

#include <cmath>
#include <string>
#include <vector>

namespace vek::bench
{
	namespace
	{
		// A closed star of count corners alternating between two radii: half its
		// corners are reflex, so the ear search and the flips both have work.
		std::vector<fpVector2> Star(int count)
		{
			std::vector<fpVector2> points;
			for (int i = 0; i < count; ++i)
			{
				const float angle = float(i) * 6.2831855f / float(count);
				const float radius = i % 2 == 0 ? 100.0f : 40.0f;
				points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
			}
			points.push_back(points.front());
			return points;
		}

		void Ours(benchmark::State& state, int corners)
		{
			const std::vector<fpVector2> star = Star(corners);
			std::vector<PolygonTriangle> triangles;
			for (auto _ : state)
			{
				triangles.clear();
				TriangulatePolygon(star, triangles);
				benchmark::DoNotOptimize(triangles.data());
			}
		}

#ifdef VEK_BENCH_GEOS
		// The polygon is built once; only the triangulation is timed.
		void Geos(benchmark::State& state, int corners)
		{
			const std::vector<fpVector2> star = Star(corners);
			GEOSContextHandle_t context = GEOS_init_r();
			GEOSCoordSequence* ring = GEOSCoordSeq_create_r(context, unsigned(star.size()), 2);
			for (unsigned i = 0; i < star.size(); ++i)
				GEOSCoordSeq_setXY_r(context, ring, i, star[i].x, star[i].y);
			GEOSGeometry* polygon =
				GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, ring), nullptr, 0);
			for (auto _ : state)
			{
				GEOSGeometry* triangles = GEOSConstrainedDelaunayTriangulation_r(context, polygon);
				benchmark::DoNotOptimize(GEOSGetNumGeometries_r(context, triangles));
				GEOSGeom_destroy_r(context, triangles);
			}
			GEOSGeom_destroy_r(context, polygon);
			GEOS_finish_r(context);
		}
#endif

		const int registered = [] {
			struct Size
			{
				int corners;
				const char* goal;
			};
			for (const Size size : {Size{200, "<=0.6"}, Size{2000, "<=0.05"}})
			{
				const int corners = size.corners;
				const std::string name = "triangulate_star" + SizePart(size_t(corners));
				bench::Ours(name, [corners](benchmark::State& state) { Ours(state, corners); });
#ifdef VEK_BENCH_GEOS
				Peer(name, "geos", size.goal, [corners](benchmark::State& state) { Geos(state, corners); });
#endif
			}
			// The growth from 200 to 2000 corners, against our own time at 200.
			bench::Ours("triangulate_growth/2000", [](benchmark::State& state) { Ours(state, 2000); });
			Peer("triangulate_growth/2000", "ours_at_200", "<=20", [](benchmark::State& state) { Ours(state, 200); });
			return 0;
		}();
	}
}
