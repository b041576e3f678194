/*
 * Checks the mapping between world and output coordinates, along with the zoom floor, pixel
 * snapping and empty rectangles. UpdateTransform derives viewMatrix and visibleWorldRect from
 * position, offset, zoom and viewport, so the tests call it after changing one of these and before
 * mapping points. outputRect is different: a new value takes effect in the mapping calls without
 * another update.
 */
#include "Game/World/Level/CameraView.h"

#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Shared/MatrixTools.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		// Zoom 1 at (100, 50) over a full-HD viewport and output.
		CameraView HdView()
		{
			CameraView view;
			view.position = {100.0f, 50.0f};
			view.viewport = {0.0f, 0.0f, 1920.0f, 1080.0f};
			view.outputRect = view.viewport;
			view.UpdateTransform();
			return view;
		}

		void ExpectPoint(const fpVector2& actual, const fpVector2& expected)
		{
			EXPECT_NEAR(actual.x, expected.x, 1e-3f);
			EXPECT_NEAR(actual.y, expected.y, 1e-3f);
		}
	}

	TEST(CameraView, ZoomInEffectNeverFallsBelowAFloor)
	{
		CameraView view;
		view.zoom = 0.0f;
		EXPECT_EQ(view.EffectiveZoom(), 0.05f);
		view.zoom = 1.0f;
		view.zoomOffset = 0.5f;
		// The offset is added on top of zoom and the stored zoom stays as it was.
		EXPECT_EQ(view.EffectiveZoom(), 1.5f);
		EXPECT_EQ(view.zoom, 1.0f);

		view.zoom = 0.0f;
		view.zoomOffset = 0.0f;
		view.viewport = {0.0f, 0.0f, 100.0f, 100.0f};
		view.UpdateTransform();
		EXPECT_FLOAT_EQ(view.viewMatrix.m[0][0], 0.05f);
	}

	TEST(CameraView, CentreOfTheViewIsTheCameraPosition)
	{
		const CameraView view = HdView();
		ExpectPoint(view.WorldToOutput({100.0f, 50.0f}), {960.0f, 540.0f});
		// The view reaches half the viewport to each side of the camera: 100 - 960 = -860 and 50 -
		// 540 = -490.
		EXPECT_EQ(view.visibleWorldRect, (fpRect{-860.0f, -490.0f, 1920.0f, 1080.0f}));
		ExpectPoint(view.OutputToWorld({960.0f, 540.0f}), {100.0f, 50.0f});
	}

	TEST(CameraView, PointsOutsideTheViewClampToTheOutputEdge)
	{
		CameraView view = HdView();
		// Half the viewport's size, shifted right by 100: the centre lands at x = 100 + 480 = 580
		// and the right edge at 1060.
		view.outputRect = {100.0f, 0.0f, 960.0f, 540.0f};
		struct Case
		{
			fpVector2 world;
			fpVector2 output;
		};
		const Case cases[] = {
			{{-5000.0f, 50.0f}, {100.0f, 270.0f}},
			{{5000.0f, 50.0f}, {1060.0f, 270.0f}},
			{{100.0f, -9000.0f}, {580.0f, 0.0f}},
			{{100.0f, 9000.0f}, {580.0f, 540.0f}},
		};
		for (const Case& c : cases)
			ExpectPoint(view.WorldToOutput(c.world), c.output);

		// Back from outside the output: the nearest visible world point.
		ExpectPoint(view.OutputToWorld({-50.0f, 270.0f}), {-860.0f, 50.0f});
		// Negative sizes describe the whole output from its bottom right corner; the result has to
		// come back with positive sizes.
		const fpRect world = view.OutputRectToWorld({1060.0f, 540.0f, -960.0f, -540.0f});
		EXPECT_NEAR(world.x, -860.0f, 1e-3f);
		EXPECT_NEAR(world.y, -490.0f, 1e-3f);
		EXPECT_NEAR(world.width, 1920.0f, 1e-3f);
		EXPECT_NEAR(world.height, 1080.0f, 1e-3f);
	}

	TEST(CameraView, OffsetAndZoomMoveThePicture)
	{
		CameraView view = HdView();
		view.zoom = 2.0f;
		view.offset = {10.0f, 0.0f};
		view.UpdateTransform();
		// (p + offset - position) x zoom + centre.
		ExpectPoint(view.WorldToOutput({200.0f, 50.0f}), {960.0f + 110.0f * 2.0f, 540.0f});
		EXPECT_NEAR(view.visibleWorldRect.width, 960.0f, 1e-3f);
		// At zoom 2 the view is 1920 / 2 = 960 wide, and the offset moves its left edge further
		// left: 100 - 10 - 480 = -390.
		EXPECT_NEAR(view.visibleWorldRect.x, 100.0f - 10.0f - 480.0f, 1e-3f);
	}

	TEST(CameraView, SnapRoundsTheTranslationToThePixelGrid)
	{
		// PixelSnapSize is global, so it is put back at the end for the other tests. A failed
		// EXPECT lets the test run on to that line; an ASSERT would skip it.
		const float savedGrid = PixelSnapSize;
		PixelSnapSize = 1.0f;
		CameraView view = HdView();
		view.position.x = 100.3f;
		view.UpdateTransform();
		// The translation is 960 - 100.3 = 859.7, which snaps to 860 on a grid of 1.
		EXPECT_NEAR(view.viewMatrix.m[3][0], 859.7f, 1e-3f);
		view.snapToPixel = 1;
		view.UpdateTransform();
		EXPECT_EQ(view.viewMatrix.m[3][0], 860.0f);
		EXPECT_EQ(view.viewMatrix.m[3][1], 490.0f);
		PixelSnapSize = savedGrid;
	}

	TEST(CameraView, EmptyRectanglesMapOntoTheOtherOrigin)
	{
		CameraView view = HdView();
		// Scaling by a ratio would divide by this zero width. The point maps to the top left
		// corner of the visible world instead.
		view.outputRect = {30.0f, 40.0f, 0.0f, 0.0f};
		ExpectPoint(view.OutputToWorld({500.0f, 500.0f}), {-860.0f, -490.0f});

		view.outputRect = {30.0f, 40.0f, 640.0f, 360.0f};
		view.viewport = {0.0f, 0.0f, 0.0f, 0.0f};
		view.UpdateTransform();
		ExpectPoint(view.WorldToOutput({123.0f, 456.0f}), {30.0f, 40.0f});
	}
}
