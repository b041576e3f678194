/*
 * Checks 2D helpers for angles, alignment codes, segment crossings, moving rectangles and
 * one-sided segments, mostly with tables whose rows run through one loop. The expected values fix
 * the conventions: GetAngle has y up and stays from 0 to below 2π, AlignmentFromDirection has y
 * growing down, and alignment codes run clockwise from 1 for n to 8 for nw, with 0 for centre.
 * Output parameters keep their old value when nothing is hit, which the tests detect by filling
 * them with a marker first.
 */
#include "Common/Shared/GeometryTools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek
{
	namespace
	{
		// Puts a plain number into x and leaves y at 0, so scalar and vector results fit the same
		// table.
		fpVector2 Scalar(float value) { return {value, 0.0f}; }
		// Small integer codes are exact in float, so the tolerance used later cannot blur two of
		// them.
		fpVector2 Code(int32_t value) { return {float(value), 0.0f}; }
	}

	// Every rule of the angle and alignment helpers in one table: scalar
	// results sit in x.
	TEST(Geometry, AnglesAndAlignmentFollowTheirRules)
	{
		const fpRect rect{10.0f, 20.0f, 100.0f, 50.0f};
		// Leaves 100 − 20 = 80 of free width and 50 − 10 = 40 of free height in rect. Centre takes
		// half of each, giving 10 + 40 = 50 and 20 + 20 = 40; e takes the full width, x = 90, and
		// s the full height, y = 60.
		const fpVector2 box{20.0f, 10.0f};
		// Differences are brought within half a turn: from 0.1 to 6.2 is 6.1, less 2π gives
		// −0.1831855. LerpAngle(6.0, 0.2, 0.5) lowers 6.0 by a turn to −0.2831853 and goes halfway
		// to 0.2, which is −0.0415927. ClampAngle takes an angle, a centre and a half width: 5.0
		// is the same direction as −1.283, so it goes to the lower end, −1.
		struct Case
		{
			// Printed on failure, since all rows share the same two assertions.
			const char* rule;
			fpVector2 actual;
			// For AlignmentFromDirection, a side is expected when one component is more than twice
			// the other, and a corner otherwise: {1, 0.4} is e since 1 > 0.8, {1, 2} is still the
			// corner se, and {1, 2.01} is s.
			fpVector2 expected;
		} cases[] = {
			{"GetAngle of down (y up) is 3π/2", Scalar(GetAngle({0.0f, -1.0f})), Scalar(4.712389f)},
			{"GetAngle of left is π", Scalar(GetAngle({-1.0f, 0.0f})), Scalar(Pi)},
			{"GetAngle of right is 0", Scalar(GetAngle({1.0f, 0.0f})), Scalar(0.0f)},
			{"GetAngle just below 0 stays short of 2π", Scalar(GetAngle({1.0f, -1e-9f})), Scalar(0.0f)},

			{"AngleDifference takes the short way back over 0", Scalar(AngleDifference(0.1f, 6.2f)), Scalar(-0.1831855f)},
			{"AngleDifference takes the short way forward over 0", Scalar(AngleDifference(6.2f, 0.1f)), Scalar(0.1831855f)},
			{"AngleDifference of negative and large angles wraps both", Scalar(AngleDifference(-0.5f, 7.0f)), Scalar(1.2168145f)},
			{"AngleDifference of exactly half a turn is to − from", Scalar(AngleDifference(0.0f, Pi)), Scalar(Pi)},
			{"AngleDifference half a turn back", Scalar(AngleDifference(Pi, 0.0f)), Scalar(-Pi)},

			{"LerpAngle goes through 0 and is not wrapped", Scalar(LerpAngle(6.0f, 0.2f, 0.5f)), Scalar(-0.0415927f)},
			{"LerpAngle the other way lowers the larger angle", Scalar(LerpAngle(0.2f, 6.0f, 0.5f)), Scalar(-0.0415927f)},
			{"LerpAngle within half a turn is plain", Scalar(LerpAngle(1.0f, 2.0f, 0.25f)), Scalar(1.25f)},

			{"ClampAngle inside the range", Scalar(ClampAngle(0.5f, 0.0f, 1.0f)), Scalar(0.5f)},
			{"ClampAngle inside across 0 keeps the angle unwrapped", Scalar(ClampAngle(6.0f, 0.0f, 1.0f)), Scalar(6.0f)},
			{"ClampAngle just past the edge is within tolerance", Scalar(ClampAngle(1.000005f, 0.0f, 1.0f)), Scalar(1.000005f)},
			{"ClampAngle to the nearer upper end", Scalar(ClampAngle(2.0f, 0.0f, 1.0f)), Scalar(1.0f)},
			{"ClampAngle to the nearer lower end", Scalar(ClampAngle(5.0f, 0.0f, 1.0f)), Scalar(-1.0f)},
			{"ClampAngle on a tie takes centre + half width", Scalar(ClampAngle(Pi, 0.0f, 1.0f)), Scalar(1.0f)},
			{"ClampAngle with half a turn allows everything", Scalar(ClampAngle(3.0f, 0.0f, Pi)), Scalar(3.0f)},

			{"ParseAlignment n", Code(ParseAlignment("n")), Code(1)},
			{"ParseAlignment se", Code(ParseAlignment("se")), Code(4)},
			{"ParseAlignment nw", Code(ParseAlignment("nw")), Code(8)},
			{"ParseAlignment is case-sensitive", Code(ParseAlignment("N")), Code(0)},
			{"ParseAlignment of an empty text is centre", Code(ParseAlignment("")), Code(0)},
			{"ParseAlignment needs the whole name", Code(ParseAlignment("north")), Code(0)},

			{"AlignmentFromDirection down (y grows down) is s", Code(AlignmentFromDirection({0.0f, 1.0f})), Code(5)},
			{"AlignmentFromDirection up is n", Code(AlignmentFromDirection({0.1f, -1.0f})), Code(1)},
			{"AlignmentFromDirection right is e", Code(AlignmentFromDirection({1.0f, 0.4f})), Code(3)},
			{"AlignmentFromDirection left is w", Code(AlignmentFromDirection({-1.0f, 0.0f})), Code(7)},
			{"AlignmentFromDirection y exactly twice x is a corner", Code(AlignmentFromDirection({1.0f, 2.0f})), Code(4)},
			{"AlignmentFromDirection y past twice x is a side", Code(AlignmentFromDirection({1.0f, 2.01f})), Code(5)},
			{"AlignmentFromDirection sw", Code(AlignmentFromDirection({-1.0f, 1.0f})), Code(6)},
			{"AlignmentFromDirection ne", Code(AlignmentFromDirection({1.0f, -1.0f})), Code(2)},
			{"AlignmentFromDirection nw", Code(AlignmentFromDirection({-1.0f, -1.0f})), Code(8)},
			{"AlignmentFromDirection of zero is centre", Code(AlignmentFromDirection({0.0f, 0.0f})), Code(0)},

			{"ApplyAlignment centre", ApplyAlignment(rect, box, 0), {50.0f, 40.0f}},
			{"ApplyAlignment n", ApplyAlignment(rect, box, ParseAlignment("n")), {50.0f, 20.0f}},
			{"ApplyAlignment ne", ApplyAlignment(rect, box, ParseAlignment("ne")), {90.0f, 20.0f}},
			{"ApplyAlignment e", ApplyAlignment(rect, box, ParseAlignment("e")), {90.0f, 40.0f}},
			{"ApplyAlignment se", ApplyAlignment(rect, box, ParseAlignment("se")), {90.0f, 60.0f}},
			{"ApplyAlignment s", ApplyAlignment(rect, box, ParseAlignment("s")), {50.0f, 60.0f}},
			{"ApplyAlignment sw", ApplyAlignment(rect, box, ParseAlignment("sw")), {10.0f, 60.0f}},
			{"ApplyAlignment w", ApplyAlignment(rect, box, ParseAlignment("w")), {10.0f, 40.0f}},
			{"ApplyAlignment nw", ApplyAlignment(rect, box, ParseAlignment("nw")), {10.0f, 20.0f}},
			{"ApplyAlignment of 9 is the origin", ApplyAlignment(rect, box, 9), {0.0f, 0.0f}},
			{"ApplyAlignment of -1 is the origin", ApplyAlignment(rect, box, -1), {0.0f, 0.0f}},
		};
		for (const Case& c : cases)
		{
			EXPECT_NEAR(c.actual.x, c.expected.x, 1e-5f) << c.rule;
			EXPECT_NEAR(c.actual.y, c.expected.y, 1e-5f) << c.rule;
		}
		// In float, 2π − 1e-9 rounds to 2π itself, so merely adding a turn to this tiny negative
		// angle would leave the range; 0 is expected instead.
		EXPECT_LT(GetAngle({1.0f, -1e-9f}), TwoPi);
	}

	TEST(Geometry, SegmentsCrossOnlyWithinBothAndNeverWhenParallel)
	{
		// Lies far from each expected hit, so a miss that writes to the output shows up.
		const fpVector2 untouched{-99.0f, -99.0f};
		// Ends belong to a segment, so touching at (1, 0) is a hit. In the third row the lines
		// meet at (2, 2), past the end of p at (1, 1). Segments on one line give no single point
		// and count as parallel, and so does one of zero length, even though its point lies on the
		// other segment.
		struct Case
		{
			const char* what;
			fpVector2 p0, p1, q0, q1;
			bool hit;
			fpVector2 point;
		} cases[] = {
			{"crossing diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
			{"touching at an end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true, {1, 0}},
			{"lines cross beyond p", {0, 0}, {1, 1}, {0, 4}, {4, 0}, false, untouched},
			{"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false, untouched},
			{"collinear and overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, untouched},
			{"a point segment", {1, 1}, {1, 1}, {0, 0}, {2, 2}, false, untouched},
		};
		for (const Case& c : cases)
		{
			// Set again for each row, so a hit from the row before cannot show through.
			fpVector2 point = untouched;
			EXPECT_EQ(IntersectSegments(c.p0, c.p1, c.q0, c.q1, point), c.hit) << c.what;
			EXPECT_NEAR(point.x, c.point.x, 1e-6f) << c.what;
			EXPECT_NEAR(point.y, c.point.y, 1e-6f) << c.what;
		}
	}

	TEST(Geometry, SegmentMeetsRectOnTheFirstEdgeInTopLeftBottomRightOrder)
	{
		const fpRect rect{0.0f, 0.0f, 10.0f, 10.0f};
		const fpVector2 untouched{-99.0f, -99.0f};
		// The first edge hit in the order top, left, bottom, right wins, not the one nearest to a:
		// from (20, 5) to (−10, 5) the right edge at x = 10 comes first on the way, yet the result
		// is (0, 5). Only edges count, so a segment wholly inside is no hit.
		struct Case
		{
			const char* what;
			fpVector2 a, b;
			bool hit;
			fpVector2 point;
		} cases[] = {
			{"through both sides: left is tested before right", {-10, 5}, {20, 5}, true, {0, 5}},
			{"from the right: still the left edge, not the nearer one", {20, 5}, {-10, 5}, true, {0, 5}},
			{"down through the top", {5, -5}, {5, 5}, true, {5, 0}},
			{"out through the right", {5, 5}, {15, 5}, true, {10, 5}},
			{"up through the bottom", {3, 15}, {3, 8}, true, {3, 10}},
			{"through the corner meets the top edge first", {-5, 5}, {5, -5}, true, {0, 0}},
			{"wholly inside crosses no edge", {2, 2}, {8, 8}, false, untouched},
			{"parallel above the top edge", {-5, -0.5f}, {15, -0.5f}, false, untouched},
			{"short of the rectangle", {-10, 5}, {-1, 5}, false, untouched},
			{"far away", {20, 20}, {30, 30}, false, untouched},
		};
		for (const Case& c : cases)
		{
			fpVector2 point = untouched;
			EXPECT_EQ(IntersectSegmentRect(c.a, c.b, point, rect), c.hit) << c.what;
			// The form without an output point has to agree with the call above on each row.
			EXPECT_EQ(SegmentIntersectsRect(c.a, c.b, rect), c.hit) << c.what;
			EXPECT_NEAR(point.x, c.point.x, 1e-5f) << c.what;
			EXPECT_NEAR(point.y, c.point.y, 1e-5f) << c.what;
		}
	}

	TEST(Geometry, SweepAxisGivesOverlapOrMinusTheMeetingFraction)
	{
		const fpRect fixed{10.0f, 0.0f, 10.0f, 10.0f};
		const fpVector2 x{1.0f, 0.0f};
		// A positive result is the overlap at the start: 8 to 13 against 10 to 20 gives 3.
		// Otherwise it is minus the part of the move done when the boxes meet: a box ending at 5
		// has a gap of 5 to cover, and with a move of 8 that is −5/8 = −0.625. −1 means no meeting
		// before the end of the move, which includes using up the gap exactly, 5 of 5.
		struct Case
		{
			const char* what;
			fpRect moving;
			// The position the box would end at, not an offset: from x = 25 to 15 is a move of
			// −10, and the gap of 5 gives −0.5.
			fpVector2 target;
			float expected;
		} cases[] = {
			{"overlapping by 3", {8, 0, 5, 5}, {8, 0}, 3.0f},
			{"inside: at most the box's own length", {12, 0, 5, 5}, {30, 0}, 5.0f},
			{"before, passing the near edge", {0, 0, 5, 5}, {8, 0}, -0.625f},
			{"before, stopping at the near edge", {0, 0, 5, 5}, {5, 0}, -1.0f},
			{"before, stopping short", {0, 0, 5, 5}, {4, 0}, -1.0f},
			{"after, passing the far edge", {25, 0, 5, 5}, {15, 0}, -0.5f},
			{"after, moving away", {25, 0, 5, 5}, {35, 0}, -1.0f},
			{"no move", {0, 0, 5, 5}, {0, 0}, -1.0f},
			{"a move below the threshold", {0, 0, 5, 5}, {0.000001f, 0}, -1.0f},
		};
		for (const Case& c : cases)
			EXPECT_NEAR(SweepRectAxis(c.moving, fixed, c.target, x), c.expected, 1e-6f) << c.what;
		// The same on y.
		EXPECT_NEAR(SweepRectAxis({10, -10, 5, 5}, fixed, {10, -2}, {0.0f, 1.0f}), -0.625f, 1e-6f);
	}

	TEST(Geometry, SweepStopsAtContactWithTheNormalAgainstTheMotion)
	{
		const fpRect fixed{10.0f, 0.0f, 10.0f, 10.0f};
		// Each component of a unit normal that points equally along both axes, as expected for a
		// hit on a corner.
		const float diagonal = std::sqrt(0.5f);
		// Neither zero nor of length 1, so it cannot be mistaken for a normal written by the
		// sweep.
		const fpVector2 unset{7.0f, 7.0f};
		// Touching is not a collision, so sliding along a face is free. Into the left face, the
		// box ending at 5 may cover 5 of its 8 and stops at x = 5. Onto the corner, both axes meet
		// after 5 of 10, so it stops halfway at (5, −5) with a diagonal normal. Boxes that overlap
		// from the start have no moment of contact: the result is false, with position and normal
		// left as they were.
		struct Case
		{
			const char* what;
			fpRect moving;
			fpVector2 target;
			// True when the whole move can be made; position then keeps the target and normal is
			// not written.
			bool free;
			fpVector2 position;
			fpVector2 normal;
		} cases[] = {
			{"target at the position", {0, 2, 5, 5}, {0, 2}, true, {0, 2}, unset},
			{"target beside the box, touching", {0, 2, 5, 5}, {5, 2}, true, {5, 2}, unset},
			{"sliding along the top face", {0, -5, 5, 5}, {30, -5}, true, {30, -5}, unset},
			{"passing below", {0, 12, 5, 5}, {30, 12}, true, {30, 12}, unset},
			{"into the left face", {0, 2, 5, 5}, {8, 2}, false, {5, 2}, {-1, 0}},
			{"into the right face", {30, 2, 5, 5}, {15, 2}, false, {20, 2}, {1, 0}},
			{"down onto the top", {12, -10, 5, 5}, {12, -2}, false, {12, -5}, {0, -1}},
			{"up into the bottom", {12, 20, 5, 5}, {12, 5}, false, {12, 10}, {0, 1}},
			{"exactly onto the corner", {0, -10, 5, 5}, {10, 0}, false, {5, -5}, {-diagonal, -diagonal}},
			{"onto the corner from below right", {25, 15, 5, 5}, {15, 5}, false, {20, 10}, {diagonal, diagonal}},
			{"already overlapping changes nothing", {12, 2, 5, 5}, {40, 40}, false, {40, 40}, unset},
		};
		for (const Case& c : cases)
		{
			// Goes in as the target and comes back as the place of contact, if there is one.
			fpVector2 position = c.target;
			fpVector2 normal = unset;
			EXPECT_EQ(SweepRect(c.moving, fixed, position, normal), c.free) << c.what;
			EXPECT_NEAR(position.x, c.position.x, 1e-5f) << c.what;
			EXPECT_NEAR(position.y, c.position.y, 1e-5f) << c.what;
			EXPECT_NEAR(normal.x, c.normal.x, 1e-6f) << c.what;
			EXPECT_NEAR(normal.y, c.normal.y, 1e-6f) << c.what;
		}
	}

	// Each axis alone meets the box during a long diagonal move, but at
	// different times: x meets after y has already passed, so the boxes never
	// touch and the move is free.
	TEST(Geometry, SweepPastACornerIsFreeWhenTheAxesMeetAtDifferentTimes)
	{
		const fpRect fixed{10.0f, 10.0f, 1.0f, 1.0f};
		const fpRect moving{0.0f, 0.0f, 1.0f, 1.0f};

		// x has a gap of 9 in a move of 20 and meets at 0.45. y meets at 9/40 = 0.225 and has
		// passed the box at 11/40 = 0.275, before x arrives.
		fpVector2 position{20.0f, 40.0f};
		fpVector2 normal{};
		EXPECT_TRUE(SweepRect(moving, fixed, position, normal));
		EXPECT_EQ(position, (fpVector2{20.0f, 40.0f}));

		// An axis that overlaps at the start but has left the box by the time
		// the other axis meets it.
		position = {40.0f, 20.0f};
		// x starts at 10.5 and has left the box after 0.5 of its 29.5, about 0.017 of the move,
		// whereas y meets it only at 9/20 = 0.45.
		EXPECT_TRUE(SweepRect({10.5f, 0.0f, 1.0f, 1.0f}, fixed, position, normal));
		EXPECT_EQ(position, (fpVector2{40.0f, 20.0f}));

		// The same long move aimed straight at the box still stops at it.
		position = {20.0f, 20.0f};
		// Both axes now meet at 9/20 = 0.45, so the box stops at 0.45 × 20 = 9 on each.
		EXPECT_FALSE(SweepRect(moving, fixed, position, normal));
		EXPECT_NEAR(position.x, 9.0f, 1e-5f);
		EXPECT_NEAR(position.y, 9.0f, 1e-5f);
	}

	// A segment along +x: its front is +y, so behind is y < 0 within x 0 to 100.
	TEST(Geometry, SegmentKeepsPointsAndRectanglesOnItsFront)
	{
		const fpVector2 a{0.0f, 0.0f};
		const fpVector2 b{100.0f, 0.0f};
		struct DepthCase
		{
			fpVector2 point;
			float depth;
		};
		const DepthCase depths[] = {
			{{50.0f, -10.0f}, 10.0f},  // behind
			{{50.0f, 10.0f}, 0.0f},    // in front
			{{50.0f, 0.0f}, 0.0f},     // on the line
			{{150.0f, -10.0f}, 0.0f},  // beyond the end
			{{-1.0f, -10.0f}, 0.0f},   // before the start
			{{100.0f, -5.0f}, 5.0f},   // at the end itself
		};
		for (const DepthCase& c : depths)
			EXPECT_FLOAT_EQ(SegmentPenetrationDepth(a, b, c.point), c.depth) << c.point;
		// A segment without length has no direction and so no front; 0 is expected, not the
		// outcome of dividing by its length.
		EXPECT_FLOAT_EQ(SegmentPenetrationDepth(a, a, {0.0f, -5.0f}), 0.0f);

		struct PushCase
		{
			fpRect rect;
			// The move that brings the rectangle's deepest corner up to the line, along the
			// segment's front normal. A rectangle from y = −20 to 10 needs 20 along +y.
			fpVector2 push;
		};
		const PushCase pushes[] = {
			{{40.0f, -20.0f, 20.0f, 30.0f}, {0.0f, 20.0f}},  // deepest corner 20 behind
			{{0.0f, 5.0f, 10.0f, 10.0f}, {0.0f, 0.0f}},      // wholly in front
			{{200.0f, -50.0f, 10.0f, 10.0f}, {0.0f, 0.0f}},  // behind the line but outside the span
		};
		for (const PushCase& c : pushes)
		{
			const fpVector2 push = SegmentPushOut(c.rect, a, b);
			EXPECT_NEAR(push.x, c.push.x, 1e-4f);
			EXPECT_NEAR(push.y, c.push.y, 1e-4f);
		}
		// A segment running the other way has its front on the other side.
		EXPECT_NEAR(SegmentPushOut({40.0f, -10.0f, 20.0f, 30.0f}, b, a).y, -20.0f, 1e-4f);

		// Coverage is the share of the edge's extent along the segment that falls within 0 to 100.
		// From −50 to 50 half of it does, and from −100 to 200 it is 100 of 300, a third. An edge
		// straight across the line has no extent along it, so being inside the span counts as 1.
		struct CoverageCase
		{
			fpVector2 e0, e1;
			float coverage;
		};
		const CoverageCase edges[] = {
			{{20.0f, 5.0f}, {80.0f, 5.0f}, 1.0f},       // within the span
			{{-50.0f, 5.0f}, {50.0f, 5.0f}, 0.5f},      // half overhangs the start
			{{50.0f, 5.0f}, {-50.0f, 5.0f}, 0.5f},      // the edge's direction does not matter
			{{-100.0f, 5.0f}, {200.0f, 5.0f}, 1.0f / 3.0f},  // overhangs both ends
			{{-300.0f, 5.0f}, {-200.0f, 5.0f}, 0.0f},   // wholly outside
			{{50.0f, -5.0f}, {50.0f, 5.0f}, 1.0f},      // across the line, within the span
		};
		for (const CoverageCase& c : edges)
			EXPECT_NEAR(SegmentEdgeCoverage(a, b, c.e0, c.e1), c.coverage, 1e-5f) << c.e0 << c.e1;
		// The sides stand at x = 10 and 90, so all four edges are fully covered. The rectangle
		// after it runs from −50 to 50: its left edge gives 0, top and bottom 0.5 and the right
		// edge 1, so the smallest is 0.
		EXPECT_FLOAT_EQ(RectSegmentCoverage({10.0f, -10.0f, 80.0f, 20.0f}, a, b), 1.0f);
		// The left edge stands outside the span: the smallest edge decides.
		EXPECT_FLOAT_EQ(RectSegmentCoverage({-50.0f, -10.0f, 100.0f, 20.0f}, a, b), 0.0f);
	}
}
