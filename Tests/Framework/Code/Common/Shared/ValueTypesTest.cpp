/*
 * Checks the small value types for colours, vectors, rectangles and matrices, the rounding
 * helpers, their text forms, and a track of frames blended over time. Most of the numeric tests
 * aim at the edges: NaN, infinities, negative zero, integer overflow and values outside the packed
 * range. The text tests hold writing and reading together, since what one stream operator writes
 * the other must accept. The frame tests share a fixture with three frames and set its index,
 * fraction and switch directly before asking for a frame.
 */
#include "Common/Shared/Color.h"
#include "Common/Shared/FrameInterpolated.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Common/Shared/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace vek
{
	// Alpha is multiplied in before clamping: a blue of 2.0 at alpha 0.5 gives 1.0 and packs to
	// 255, where clamping first would give 127. Fractions are cut off, so 0.2 * 0.5 * 255 = 25.5
	// becomes 25. A negative alpha takes the colour to 0 with it, and NaN packs as 0.
	TEST(Color, PackingClampsTruncatesAndPremultiplies)
	{
		const float nan = std::numeric_limits<float>::quiet_NaN();
		struct Case
		{
			Color4 colour;
			bool premultiplied;
			Color32 expected;
		} cases[] = {
			{{1.5f, -0.2f, 0.5f, 1.0f}, false, {255, 0, 127, 255}}, // 127.5 truncates
			{{1.0f, 1.0f, 1.0f, 0.5f}, true, {127, 127, 127, 127}},
			{{0.2f, 0.4f, 2.0f, 0.5f}, true, {25, 51, 255, 127}},
			{{0.5f, 0.5f, 0.5f, -1.0f}, true, {0, 0, 0, 0}},
			{{nan, 1.0f, 0.0f, 1.0f}, false, {0, 255, 0, 255}},
		};
		for (const Case& c : cases)
		{
			const Color32 packed = c.premultiplied ? c.colour.ToPremultipliedColor32() : c.colour.ToRGBA8();
			EXPECT_EQ(packed, c.expected) << "from " << c.colour << (c.premultiplied ? " premultiplied" : "");
		}
	}

	// Copying the bytes out and calling ToUInt32 must give the same word. With alpha as the last
	// byte in memory, 0xFF is the top byte only on a little-endian machine. Red is the lowest
	// byte, so 0x44332211 has red 0x11 and alpha 0x44.
	TEST(Color, PackedBytesAreRgbaInMemoryAndOpaqueBlackReadsAsTopByte)
	{
		const Color32 black = Color32::Black();
		uint32_t word = 0;
		std::memcpy(&word, &black, sizeof word);
		EXPECT_EQ(word, 0xFF000000u);
		EXPECT_EQ(black.ToUInt32(), 0xFF000000u);
		EXPECT_EQ(Color32::FromUInt32(0x44332211u), (Color32{0x11, 0x22, 0x33, 0x44}));
	}

	TEST(MathTools, RoundTakesHalvesAwayFromZeroAndZeroToNegativeZero)
	{
		struct Case
		{
			float x;
			float expected;
		} cases[] = {{2.5f, 3.0f}, {-2.5f, -3.0f}, {0.5f, 1.0f}, {-0.5f, -1.0f}, {1.49f, 1.0f}, {-1.49f, -1.0f},
			{7.0f, 7.0f}};
		for (const Case& c : cases)
			EXPECT_EQ(MathTools::Round(c.x), c.expected) << c.x;

		const float zero = MathTools::Round(0.0f);
		EXPECT_EQ(zero, 0.0f);
		// Negative zero compares equal to zero, so only the sign bit can tell them apart.
		EXPECT_TRUE(std::signbit(zero));
	}

	// 2147483520 is 2^31 - 128, the largest float below 2^31, because floats of that size are 128
	// apart. INT32_MIN is -2^31 and is itself a float, so the lower limit is exact.
	TEST(MathTools, TruncateToIntSaturatesAndTakesNaNToZero)
	{
		struct Case
		{
			float x;
			int32_t expected;
		} cases[] = {{7.9f, 7}, {-7.9f, -7}, {0.0f, 0}, {3.0e9f, 2147483520}, {-3.0e9f, INT32_MIN},
			{INFINITY, 2147483520}, {-INFINITY, INT32_MIN}, {NAN, 0}};
		for (const Case& c : cases)
			EXPECT_EQ(MathTools::TruncateToInt(c.x), c.expected) << c.x;
	}

	TEST(fpVector2, NormalizedIsUnitLengthOrZero)
	{
		// Dividing by a length of zero would give NaN, so the zero vector has to come back as it
		// is.
		EXPECT_EQ(fpVector2{}.Normalized(), fpVector2::Zero());
		const fpVector2 n = fpVector2{3.0f, 4.0f}.Normalized();
		EXPECT_FLOAT_EQ(n.x, 0.6f);
		EXPECT_FLOAT_EQ(n.y, 0.8f);
	}

	// The corner is the larger left and top edge, the size runs to the smaller right and bottom
	// edge, and a negative size becomes 0. For the first pair the left edge is 20 and the right
	// edge 10, so the width is 0 and not -10.
	TEST(iRect, IntersectOfDisjointRectsIsEmptyAtTheLargerCorner)
	{
		EXPECT_EQ(iRect::Intersect({0, 0, 10, 10}, {20, 20, 5, 5}), (iRect{20, 20, 0, 0}));
		EXPECT_EQ(iRect::Intersect({0, 0, 10, 10}, {5, -5, 10, 10}), (iRect{5, 0, 5, 5}));
		// Edges near the end of the integer range do not overflow.
		const int32_t big = std::numeric_limits<int32_t>::max();
		// Both right edges lie beyond the 32-bit range: big - 10 + big and big - 5 + 100.
		EXPECT_EQ(iRect::Intersect({big - 10, 0, big, 10}, {big - 5, 0, 100, 10}), (iRect{big - 5, 0, 100, 10}));
	}

	TEST(iRect, UnionAndAddPointGrowToTheBoundingBox)
	{
		iRect r{0, 0, 2, 2};
		// The top moves from 0 to -3 while the bottom stays at 2, hence the height of 5.
		r.Union({5, -3, 1, 1});
		EXPECT_EQ(r, (iRect{0, -3, 6, 5}));

		iRect changed;
		EXPECT_TRUE(changed.IsNull());
		// The first point replaces the null rectangle and does not stretch it from the origin. A
		// point covers one whole unit, so adding (2, 9) to (4, 7) spans x 2 to 5 and y 7 to 10.
		changed.AddPoint(4, 7);
		EXPECT_EQ(changed, (iRect{4, 7, 1, 1}));
		changed.AddPoint(2, 9);
		EXPECT_EQ(changed, (iRect{2, 7, 3, 3}));
	}

	TEST(fpRect, FromPointsTakesEitherCornerOrder)
	{
		EXPECT_EQ(fpRect::FromPoints({5, 1}, {2, 4}), (fpRect{2, 1, 3, 3}));
	}

	// A bytewise comparison would fail on negative zero, whose sign bit is set.
	TEST(fpRect, IsZeroTakesNegativeZeroButNotNaN)
	{
		const float nan = std::numeric_limits<float>::quiet_NaN();
		const struct
		{
			fpRect rect;
			bool zero;
		} cases[] = {
			{fpRect{}, true},
			{fpRect{-0.0f, 0, 0, 0}, true},
			{fpRect{0, 0, 0, 1}, false},
			{fpRect{0, 0, nan, 0}, false},
		};
		for (const auto& c : cases)
			EXPECT_EQ(c.rect.IsZero(), c.zero) << c.rect.x << " " << c.rect.width << " " << c.rect.height;
	}

	TEST(TextForms, WrittenWithSemicolons)
	{
		std::ostringstream out;
		out << fpRect{0, 0, 1280, 720} << ' ' << fpVector2{1.5f, -2.0f} << ' ' << fpVector3{1, 2, 3} << ' '
			<< Color4{1, 0.5f, 0, 1};
		EXPECT_EQ(out.str(), "0;0;1280;720 1.5;-2 1;2;3 1;0.5;0;1");
	}

	TEST(TextForms, ReadSkipsExactlyOneCharacterBetweenNumbers)
	{
		// A failed read must leave the target as it was, so the failing rows expect this value
		// back.
		const fpRect kept{9, 9, 9, 9};
		struct Case
		{
			const char* text;
			bool ok;
			fpRect expected;
		} cases[] = {
			{"0;0;1280;720", true, {0, 0, 1280, 720}},
			{"1,2,3,4", true, {1, 2, 3, 4}},
			{"1 2 3 4", true, {1, 2, 3, 4}},
			{"1; 2; 3; 4", true, {1, 2, 3, 4}},
			{"1x2y3z4", true, {1, 2, 3, 4}},
			{"  -1.5;2e2;3;4", true, {-1.5f, 200, 3, 4}},
			{"1 ;2;3;4", false, kept}, // the blank is the skipped one; ';' cannot start a number
			{"1;;2;3", false, kept},
			{"1;2;3", false, kept},
			{"1;2;3;", false, kept},
			{"", false, kept},
			{"a;b;c;d", false, kept},
		};
		for (const Case& c : cases)
		{
			std::istringstream in(c.text);
			fpRect r = kept;
			in >> r;
			EXPECT_EQ(!in.fail(), c.ok) << '"' << c.text << '"';
			EXPECT_EQ(r, c.expected) << '"' << c.text << '"';
		}
	}

	TEST(TextForms, VectorsAndColoursReadTheSameWay)
	{
		std::istringstream in("3 4|1,2,3|1;0.5;0;1|5;");
		fpVector2 v2;
		fpVector3 v3;
		Color4 c;
		in >> v2;
		// Reading stops right behind the last number, so the '|' is still in the stream and has to
		// be taken out before the next value.
		in.get();
		in >> v3;
		in.get();
		in >> c;
		EXPECT_EQ(v2, (fpVector2{3, 4}));
		EXPECT_EQ(v3, (fpVector3{1, 2, 3}));
		EXPECT_EQ(c, (Color4{1, 0.5f, 0, 1}));

		in.get();
		fpVector2 half = fpVector2::One();
		in >> half;
		// The 5 was read before the second number turned out to be missing, yet neither component
		// of the target changes.
		EXPECT_TRUE(in.fail());
		EXPECT_EQ(half, fpVector2::One());

		// Colour triples read by the vector rule.
		std::istringstream rgb("0.25, 0.5 1");
		Color3 colour;
		rgb >> colour;
		EXPECT_EQ(colour, (Color3{0.25f, 0.5f, 1.0f}));
		std::istringstream cut("1;2");
		colour = Color3{9, 9, 9};
		cut >> colour;
		EXPECT_TRUE(cut.fail());
		EXPECT_EQ(colour, (Color3{9, 9, 9}));

		// What is written reads back.
		std::stringstream round;
		round << fpVector2{-0.25f, 1e-7f};
		fpVector2 back;
		round >> back;
		EXPECT_EQ(back, (fpVector2{-0.25f, 1e-7f}));
	}

	TEST(fpMatrix4, EqualityComparesAllSixteenFloats)
	{
		fpMatrix4 m = fpMatrix4::Identity();
		EXPECT_EQ(m, fpMatrix4::Identity());
		// One changed element outside the diagonal must be enough to make the matrices differ.
		m.m[3][2] = 0.5f;
		EXPECT_NE(m, fpMatrix4::Identity());
		EXPECT_NE(fpMatrix4{}, fpMatrix4::Identity());
	}

	namespace
	{
		struct TestFrame
		{
			float position = 0.0f;
			int tag = 0;
		};

		// The blending rule for the frame type. Only the position is interpolated; the tag is
		// taken from the earlier frame, so it tells which frame a result started from.
		TestFrame Blend(const TestFrame& from, const TestFrame& to, float fraction)
		{
			TestFrame result = from;
			result.position = from.position + (to.position - from.position) * fraction;
			return result;
		}

		class FrameTrack : public ::testing::Test
		{
		protected:
			// Positions lie 10 apart and tags are the index plus one, which leaves tag 0 to mean a
			// default frame.
			FrameTrack() { track.frames = {{0.0f, 1}, {10.0f, 2}, {20.0f, 3}}; }
			FrameInterpolated<TestFrame> track;
		};
	}

	TEST_F(FrameTrack, BlendsTowardsTheNextFrameOnlyWhenInterpolating)
	{
		track.currentIndex = 1;
		track.fraction = 0.25f;
		// Interpolation is off until it is switched on, so the fraction has no effect yet.
		EXPECT_EQ(track.GetFrame().position, 10.0f);

		track.interpolate = true;
		const TestFrame blended = track.GetFrame();
		// A quarter of the way from 10 to 20.
		EXPECT_FLOAT_EQ(blended.position, 12.5f);
		EXPECT_EQ(blended.tag, 2);

		track.fraction = 0.0f;
		EXPECT_EQ(track.GetFrame().position, 10.0f);
	}

	// Index 2 has no frame after it to blend with, so position 20 stands even at a fraction of
	// 0.9.
	TEST_F(FrameTrack, LastFrameIsReturnedUnchangedWhateverTheFraction)
	{
		track.interpolate = true;
		track.currentIndex = 2;
		track.fraction = 0.9f;
		EXPECT_EQ(track.GetFrame().position, 20.0f);
		EXPECT_EQ(track.GetFrame().tag, 3);
	}

	// Index 7 is taken as 2 and index -1 as 0. An empty track has nothing to clamp to and gives
	// tag 0, which no frame of the fixture has.
	TEST_F(FrameTrack, IndexOutsideTheTrackIsClampedAndAnEmptyTrackGivesADefaultFrame)
	{
		track.currentIndex = 7;
		EXPECT_EQ(track.GetFrame().tag, 3);
		track.currentIndex = -1;
		EXPECT_EQ(track.GetFrame().tag, 1);

		track.frames.clear();
		EXPECT_EQ(track.GetFrame().tag, 0);
	}
}
