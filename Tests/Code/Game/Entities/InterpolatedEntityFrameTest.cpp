/*
 * Checks the blend between two frames of position and facing, first directly and then through its
 * two users. A table drives Blend with known results. The second test gives the same pair of
 * frames to a frame track and to the component, and expects both to agree with each other.
 */
#include "Game/Entities/InterpolatedEntityFrame.h"

#include "Common/Shared/FrameInterpolated.h"
#include "Game/Entities/InterpolatedEntityComponent.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		// Sine and cosine of 45 degrees, the facing halfway through a quarter turn.
		constexpr float Half = 0.70710678f;

		TEST(InterpolatedEntityFrameTest, PositionRunsAlongTheLineAndDirectionTurnsTheShorterWay)
		{
			// Positions blend linearly: from (-4, 2) to (4, 6) at 0.25 gives (-2, 3). Facings turn
			// by angle: 135 and -135 degrees are 90 degrees apart through 180, so the midpoint is
			// (-1, 0). Averaging the raw angles would give 0 degrees, the opposite way.
			const struct
			{
				const char* what;
				InterpolatedEntityFrame from;
				InterpolatedEntityFrame to;
				float fraction;
				fpVector2 position;
				fpVector2 direction;
			} cases[] = {
				{"a quarter turn left", {{0.0f, 0.0f}, {1.0f, 0.0f}}, {{10.0f, 0.0f}, {0.0f, 1.0f}}, 0.5f, {5.0f, 0.0f},
					{Half, Half}},
				{"a quarter turn right", {{0.0f, 0.0f}, {1.0f, 0.0f}}, {{10.0f, 0.0f}, {0.0f, -1.0f}}, 0.5f,
					{5.0f, 0.0f}, {Half, -Half}},
				{"the same facing", {{-4.0f, 2.0f}, {0.0f, 1.0f}}, {{4.0f, 6.0f}, {0.0f, 1.0f}}, 0.25f, {-2.0f, 3.0f},
					{0.0f, 1.0f}},
				{"a turn across the negative x axis", {{0.0f, 0.0f}, {-Half, Half}}, {{0.0f, 0.0f}, {-Half, -Half}},
					0.5f, {0.0f, 0.0f}, {-1.0f, 0.0f}},
				{"at the start", {{1.0f, 1.0f}, {1.0f, 0.0f}}, {{3.0f, 3.0f}, {0.0f, 1.0f}}, 0.0f, {1.0f, 1.0f},
					{1.0f, 0.0f}},
				{"at the end", {{1.0f, 1.0f}, {1.0f, 0.0f}}, {{3.0f, 3.0f}, {0.0f, 1.0f}}, 1.0f, {3.0f, 3.0f},
					{0.0f, 1.0f}},
				// Unit vectors whose dot product rounds past 1 must not give NaN.
				{"nearly the same facing", {{0.0f, 0.0f}, {0.6f, 0.8f}}, {{0.0f, 0.0f}, {0.6000001f, 0.8f}}, 0.5f,
					{0.0f, 0.0f}, {0.6f, 0.8f}},
			};
			for (const auto& c : cases)
			{
				const InterpolatedEntityFrame frame = Blend(c.from, c.to, c.fraction);
				EXPECT_NEAR(frame.position.x, c.position.x, 1e-5f) << c.what;
				EXPECT_NEAR(frame.position.y, c.position.y, 1e-5f) << c.what;
				// Directions get a looser tolerance than positions.
				EXPECT_NEAR(frame.direction.x, c.direction.x, 1e-4f) << c.what;
				EXPECT_NEAR(frame.direction.y, c.direction.y, 1e-4f) << c.what;
			}
		}

		TEST(InterpolatedEntityFrameTest, TheFrameTrackAndTheComponentDrawThroughTheSameBlend)
		{
			FrameInterpolated<InterpolatedEntityFrame> track;
			// The same quarter turn left as in the table's first row.
			track.frames = {{{0.0f, 0.0f}, {1.0f, 0.0f}}, {{10.0f, 0.0f}, {0.0f, 1.0f}}};
			track.interpolate = true;
			track.fraction = 0.5f;
			const InterpolatedEntityFrame tracked = track.GetFrame();
			EXPECT_NEAR(tracked.position.x, 5.0f, 1e-5f);
			EXPECT_NEAR(tracked.direction.y, Half, 1e-4f);

			InterpolatedEntityComponent component;
			// Two steps with consecutive numbers give the component the same start and end frames
			// as the track.
			component.Step(1, {0.0f, 0.0f}, {1.0f, 0.0f});
			component.Step(2, {10.0f, 0.0f}, {0.0f, 1.0f});
			const InterpolatedEntityFrame drawn = component.Interpolate(0.5f);
			EXPECT_NEAR(drawn.position.x, tracked.position.x, 1e-5f);
			EXPECT_NEAR(drawn.direction.x, tracked.direction.x, 1e-5f);
			EXPECT_NEAR(drawn.direction.y, tracked.direction.y, 1e-5f);
		}
	}
}
