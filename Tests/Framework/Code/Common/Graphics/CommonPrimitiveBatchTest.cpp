/*
 * Checks the vertex and command lists that a primitive batch builds between Begin and End. Shapes
 * append to one shared vertex list, and a command marks a run of lines or triangles by its first
 * vertex, so the tests add shapes and compare the lists. The expected values also fix the corner
 * order of rectangles, the segment count of circles and the way a circle's fan closes. Begin must
 * come before the first shape.
 */
#include "Common/Graphics/CommonPrimitiveBatch.h"

#include "Support/RecordingPrimitiveBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vek
{
	namespace
	{
		using test::RecordingPrimitiveBatch;

		// The line adds 2 vertices, the triangle 3, the filled rectangle 6 and the segment 2.
		// Triangle and rectangle merge into one command of 9 vertices starting at 2, so the last
		// command starts at 11 and the total is 13.
		TEST(CommonPrimitiveBatchTest, ConsecutivePrimitivesOfOneKindShareACommand)
		{
			RecordingPrimitiveBatch batch;
			batch.Begin(1, fpMatrix4::Identity());
			batch.AddLine({0, 0, 0}, {1, 1, 0}, Color32::Red(), Color32::Blue());
			batch.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Color32::Red(), Color32::Red(), Color32::Red());
			batch.AddRect({0, 0, 4, 4}, Color32::Green());
			batch.AddSegment(0, 0, 3, 3, Color32::White());
			const std::vector<PrimitiveCommand>& commands = batch.GetCommands();
			ASSERT_EQ(commands.size(), 3u);
			EXPECT_EQ(commands[0].kind, PrimitiveLines);
			EXPECT_EQ(commands[1].kind, PrimitiveTriangles);
			EXPECT_EQ(commands[2].kind, PrimitiveLines);
			EXPECT_EQ(commands[1].first, 2);
			EXPECT_EQ(commands[2].first, 11);
			EXPECT_EQ(batch.GetCommandVertexCount(1), 9u);
			EXPECT_EQ(batch.GetCommandVertexCount(2), 2u);
			EXPECT_EQ(batch.GetVertices()[1].colour, Color32::Blue());
			batch.End();
			EXPECT_FALSE(batch.IsOpen());
			EXPECT_EQ(batch.GetVertices().size(), 13u) << "End keeps the lists";

			// A second Begin must drop the 13 vertices that End left behind.
			batch.Begin(5, fpMatrix4::Identity());
			EXPECT_TRUE(batch.GetVertices().empty());
			EXPECT_TRUE(batch.GetCommands().empty());
			EXPECT_EQ(batch.GetBlendMode(), 5);
		}

		TEST(CommonPrimitiveBatchTest, RectanglesGiveTheirCornersInOrder)
		{
			RecordingPrimitiveBatch batch;
			batch.Begin(1, fpMatrix4::Identity());
			batch.AddRect({1, 2, 3, 4}, Color32::Red());
			batch.AddRectOutline({1, 2, 3, 4}, Color32::Blue());
			struct Point
			{
				float x, y;
			};
			// The rectangle is x, y, width and height, so {1, 2, 3, 4} has its right edge at 1 + 3
			// = 4 and its bottom edge at 2 + 4 = 6.
			const Point expected[] = {
				{1, 2}, {4, 2}, {1, 6}, {4, 2}, {4, 6}, {1, 6},                  // two triangles
				{1, 2}, {4, 2}, {4, 2}, {4, 6}, {4, 6}, {1, 6}, {1, 6}, {1, 2},  // four lines
			};
			const std::vector<PrimitiveVertex>& vertices = batch.GetVertices();
			ASSERT_EQ(vertices.size(), std::size(expected));
			for (std::size_t i = 0; i < vertices.size(); ++i)
			{
				EXPECT_EQ(vertices[i].x, expected[i].x) << i;
				EXPECT_EQ(vertices[i].y, expected[i].y) << i;
				EXPECT_EQ(vertices[i].z, 0.0f);
			}
		}

		TEST(CommonPrimitiveBatchTest, CircleSegmentsGrowWithTheLogarithmOfTheRadius)
		{
			struct Case
			{
				float radius;
				std::int32_t segments;
			};
			// Zero, negative and NaN radii get 3 segments, the fewest that enclose an area, and
			// infinity gives 96, so odd input still yields a bounded number of vertices.
			const Case cases[] = {{0.5f, 3}, {0.0f, 3}, {1.0f, 6}, {10.0f, 12}, {100.0f, 21}, {-5.0f, 3},
				{std::numeric_limits<float>::quiet_NaN(), 3}, {std::numeric_limits<float>::infinity(), 96}};
			for (const Case& c : cases)
				EXPECT_EQ(CommonPrimitiveBatch::CircleSegments(c.radius), c.segments) << c.radius;
		}

		TEST(CommonPrimitiveBatchTest, CircleIsAFanOfTrianglesInTheFixedColour)
		{
			for (const auto& [radius, triangles] : {std::pair{0.5f, 3u}, std::pair{10.0f, 12u}})
			{
				SCOPED_TRACE(radius);
				RecordingPrimitiveBatch batch;
				batch.Begin(1, fpMatrix4::Identity());
				batch.AddCircle(20.0f, 30.0f, radius);
				const std::vector<PrimitiveVertex>& vertices = batch.GetVertices();
				// Triangles share no vertices, so 12 segments need 36.
				ASSERT_EQ(vertices.size(), 3 * triangles);
				ASSERT_EQ(batch.GetCommands().size(), 1u);
				EXPECT_EQ(batch.GetCommands()[0].kind, PrimitiveTriangles);
				for (std::size_t i = 0; i < vertices.size(); ++i)
				{
					EXPECT_EQ(vertices[i].colour, (Color32{99, 217, 195, 255}));
					const float distance = std::hypot(vertices[i].x - 20.0f, vertices[i].y - 30.0f);
					// Each triangle: the centre, then two points on the rim.
					EXPECT_NEAR(distance, i % 3 == 0 ? 0.0f : radius, 1e-4f) << i;
				}
				// The last triangle closes the fan on the first rim point.
				EXPECT_FLOAT_EQ(vertices.back().x, 20.0f + radius);
				EXPECT_FLOAT_EQ(vertices.back().y, 30.0f);
				EXPECT_FLOAT_EQ(vertices[1].x, 20.0f + radius);
			}
		}
	}
}
