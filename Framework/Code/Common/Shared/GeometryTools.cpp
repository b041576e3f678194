#include "Common/Shared/GeometryTools.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vek
{
	namespace
	{
		// fmod by the full turn, moved up by a turn when negative.
		float WrapAngle(float angle)
		{
			float wrapped = std::fmod(angle, TwoPi);
			if (wrapped < 0.0f)
				wrapped += TwoPi;
			return wrapped;
		}

		// Moves within this of −1 count as "no contact" and moves shorter than
		// it as no move at all.
		constexpr float SweepEpsilon = 0.00001f;
	}

	float GetAngle(const fpVector2& v)
	{
		float angle = std::atan2(v.y, v.x);
		if (angle < 0.0f)
		{
			angle += TwoPi;
			// atan2 of (−1e-9, 1) plus the float 2π rounds to 2π itself.
			if (angle >= TwoPi)
				angle = 0.0f;
		}
		return angle;
	}

	float AngleDifference(float from, float to)
	{
		const float d = WrapAngle(to) - WrapAngle(from);
		const float other = d > 0.0f ? d - TwoPi : d + TwoPi;
		return std::fabs(other) >= std::fabs(d) ? d : other;
	}

	float LerpAngle(float a, float b, float t)
	{
		a = WrapAngle(a);
		b = WrapAngle(b);
		if (std::fabs(b - a) <= Pi)
			return a + (b - a) * t;
		if (b > a)
			return a + ((b - TwoPi) - a) * t;
		const float lowered = a - TwoPi;
		return lowered + (b - lowered) * t;
	}

	float ClampAngle(float angle, float centre, float halfWidth)
	{
		if (halfWidth >= Pi || std::fabs(AngleDifference(angle, centre)) <= halfWidth + 0.00001f)
			return angle;
		const float toUpper = std::fabs(AngleDifference(angle, centre + halfWidth));
		const float toLower = std::fabs(AngleDifference(angle, centre - halfWidth));
		return toUpper > toLower ? centre - halfWidth : centre + halfWidth;
	}

	int32_t ParseAlignment(std::string_view text)
	{
		static constexpr std::string_view names[] = {"n", "ne", "e", "se", "s", "sw", "w", "nw"};
		for (int32_t i = 0; i < 8; ++i)
		{
			if (text == names[i])
				return i + 1;
		}
		return AlignCentre;
	}

	fpVector2 ApplyAlignment(const fpRect& rect, const fpVector2& size, int32_t alignment)
	{
		const float left = rect.x;
		const float centreX = rect.x + (rect.width - size.x) / 2.0f;
		const float right = rect.x + rect.width - size.x;
		const float top = rect.y;
		const float centreY = rect.y + (rect.height - size.y) / 2.0f;
		const float bottom = rect.y + rect.height - size.y;
		switch (alignment)
		{
		case AlignCentre: return {centreX, centreY};
		case AlignTop: return {centreX, top};
		case AlignTopRight: return {right, top};
		case AlignRight: return {right, centreY};
		case AlignBottomRight: return {right, bottom};
		case AlignBottom: return {centreX, bottom};
		case AlignBottomLeft: return {left, bottom};
		case AlignLeft: return {left, centreY};
		case AlignTopLeft: return {left, top};
		default: return {};
		}
	}

	int32_t AlignmentFromDirection(const fpVector2& v)
	{
		const float ax = std::fabs(v.x);
		const float ay = std::fabs(v.y);
		if (ay > 2.0f * ax)
			return v.y > 0.0f ? AlignBottom : AlignTop;
		if (ax > 2.0f * ay)
			return v.x > 0.0f ? AlignRight : AlignLeft;
		if (v.y > 0.0f)
			return v.x > 0.0f ? AlignBottomRight : AlignBottomLeft;
		if (v.y < 0.0f)
			return v.x > 0.0f ? AlignTopRight : AlignTopLeft;
		return AlignCentre;
	}

	bool IntersectSegments(
		const fpVector2& p0, const fpVector2& p1, const fpVector2& q0, const fpVector2& q1, fpVector2& point)
	{
		const fpVector2 dp = p1 - p0;
		const fpVector2 dq = q1 - q0;
		const float denominator = dq.x * dp.y - dq.y * dp.x;
		if (denominator == 0.0f)
			return false;
		const float inverse = 1.0f / denominator;
		const fpVector2 r = q0 - p0;
		const float alongQ = (r.y * dp.x - r.x * dp.y) * inverse;
		const float alongP = (r.y * dq.x - r.x * dq.y) * inverse;
		// Written so that a NaN parameter fails the test.
		if (!(alongQ >= 0.0f && alongQ <= 1.0f && alongP >= 0.0f && alongP <= 1.0f))
			return false;
		point = q0 + dq * alongQ;
		return true;
	}

	namespace
	{
		// The cheap rejection both rectangle tests start with. An axis-aligned
		// segment has no extent on one axis; taking every extent as at least 1
		// keeps such segments from being rejected against a rectangle they
		// cross.
		bool MayMeetRect(const fpVector2& a, const fpVector2& b, const fpRect& rect)
		{
			const float minX = std::min(a.x, b.x);
			const float minY = std::min(a.y, b.y);
			return rect.x + rect.width > minX && rect.y + rect.height > minY
				&& rect.x < minX + std::max(std::fabs(a.x - b.x), 1.0f)
				&& rect.y < minY + std::max(std::fabs(a.y - b.y), 1.0f);
		}

		bool FirstEdgeCrossing(const fpVector2& a, const fpVector2& b, const fpRect& rect, fpVector2& point)
		{
			if (!MayMeetRect(a, b, rect))
				return false;
			const fpVector2 topLeft{rect.x, rect.y};
			const fpVector2 topRight{rect.x + rect.width, rect.y};
			const fpVector2 bottomRight{rect.x + rect.width, rect.y + rect.height};
			const fpVector2 bottomLeft{rect.x, rect.y + rect.height};
			// Each edge is the second segment, so the point written lies exactly
			// on the edge's line.
			return IntersectSegments(a, b, topLeft, topRight, point)
				|| IntersectSegments(a, b, topLeft, bottomLeft, point)
				|| IntersectSegments(a, b, bottomRight, bottomLeft, point)
				|| IntersectSegments(a, b, bottomRight, topRight, point);
		}
	}

	bool SegmentIntersectsRect(const fpVector2& a, const fpVector2& b, const fpRect& rect)
	{
		fpVector2 ignored;
		return FirstEdgeCrossing(a, b, rect, ignored);
	}

	bool IntersectSegmentRect(const fpVector2& a, const fpVector2& b, fpVector2& point, const fpRect& rect)
	{
		return FirstEdgeCrossing(a, b, rect, point);
	}

	float SegmentPenetrationDepth(const fpVector2& a, const fpVector2& b, const fpVector2& point)
	{
		const fpVector2 d = b - a;
		const float lengthSquared = d.LengthSquared();
		if (lengthSquared <= 0.0f)
			return 0.0f;
		const fpVector2 v = point - a;
		const float t = Dot(v, d) / lengthSquared;
		if (t < 0.0f || t > 1.0f)
			return 0.0f;
		// Along the left normal: positive in front.
		const float side = (d.x * v.y - d.y * v.x) / std::sqrt(lengthSquared);
		return side < 0.0f ? -side : 0.0f;
	}

	fpVector2 SegmentPushOut(const fpRect& rect, const fpVector2& a, const fpVector2& b)
	{
		const fpVector2 corners[4] = {
			{rect.x, rect.y}, {rect.Right(), rect.y}, {rect.x, rect.Bottom()}, {rect.Right(), rect.Bottom()}};
		float depth = 0.0f;
		for (const fpVector2& corner : corners)
			depth = std::max(depth, SegmentPenetrationDepth(a, b, corner));
		if (depth <= 0.0f)
			return {0.0f, 0.0f};
		const fpVector2 d = b - a;
		const float length = std::sqrt(d.LengthSquared());
		return fpVector2{-d.y, d.x} * (depth / length);
	}

	float SegmentEdgeCoverage(const fpVector2& a, const fpVector2& b, const fpVector2& e0, const fpVector2& e1)
	{
		const fpVector2 d = b - a;
		const float lengthSquared = d.LengthSquared();
		if (lengthSquared <= 0.0f)
			return 0.0f;
		float p0 = Dot(e0 - a, d) / lengthSquared;
		float p1 = Dot(e1 - a, d) / lengthSquared;
		if (p0 > p1)
			std::swap(p0, p1);
		if (p0 >= 0.0f && p1 <= 1.0f)
			return 1.0f;
		const float edgeLength = std::sqrt((e1 - e0).LengthSquared());
		if (edgeLength <= 0.0f)
			return 0.0f;
		const float overhang = std::max(0.0f, -p0) + std::max(0.0f, p1 - 1.0f);
		return std::clamp(1.0f - overhang * std::sqrt(lengthSquared) / edgeLength, 0.0f, 1.0f);
	}

	float RectSegmentCoverage(const fpRect& rect, const fpVector2& a, const fpVector2& b)
	{
		const fpVector2 topLeft{rect.x, rect.y};
		const fpVector2 topRight{rect.Right(), rect.y};
		const fpVector2 bottomLeft{rect.x, rect.Bottom()};
		const fpVector2 bottomRight{rect.Right(), rect.Bottom()};
		return std::min({SegmentEdgeCoverage(a, b, topLeft, topRight), SegmentEdgeCoverage(a, b, topLeft, bottomLeft),
			SegmentEdgeCoverage(a, b, bottomLeft, bottomRight), SegmentEdgeCoverage(a, b, topRight, bottomRight)});
	}

	float SweepRectAxis(const fpRect& moving, const fpRect& fixed, const fpVector2& target, const fpVector2& axis)
	{
		const float movingNear = Dot(moving.Position(), axis);
		const float movingLength = Dot(moving.Size(), axis);
		const float movingFar = movingNear + movingLength;
		const float fixedNear = Dot(fixed.Position(), axis);
		const float fixedLength = Dot(fixed.Size(), axis);
		const float fixedFar = fixedNear + fixedLength;

		if (movingFar > fixedNear && fixedFar > movingNear)
		{
			const float overlap = std::min(movingFar, fixedFar) - std::max(movingNear, fixedNear);
			return std::min({movingLength, fixedLength, overlap});
		}

		const float targetNear = Dot(target, axis);
		const float targetFar = targetNear + movingLength;
		const float move = std::fabs(targetNear - movingNear);
		if (move < SweepEpsilon)
			return -1.0f;
		if (movingFar <= fixedNear && targetFar > fixedNear)
			return -((fixedNear - movingFar) / move);
		if (movingNear >= fixedFar && fixedFar > targetNear)
			return (fixedFar - movingNear) / move;
		return -1.0f;
	}

	namespace
	{
		// Whether the box at `at` touches or overlaps `fixed` on one axis, with
		// a little room for the rounding of the contact position.
		bool MeetsOnAxis(const fpVector2& at, const fpRect& moving, const fpRect& fixed, const fpVector2& axis)
		{
			const float near = Dot(at, axis);
			const float far = near + Dot(moving.Size(), axis);
			const float fixedNear = Dot(fixed.Position(), axis);
			const float fixedFar = fixedNear + Dot(fixed.Size(), axis);
			const float slack = SweepEpsilon * std::max({1.0f, std::fabs(near), std::fabs(fixedNear)});
			return far >= fixedNear - slack && near <= fixedFar + slack;
		}
	}

	bool SweepRect(const fpRect& moving, const fpRect& fixed, fpVector2& position, fpVector2& normal)
	{
		static const fpVector2 unitX{1.0f, 0.0f};
		static const fpVector2 unitY{0.0f, 1.0f};
		const fpVector2 target = position;
		const float onX = SweepRectAxis(moving, fixed, target, unitX);
		const float onY = SweepRectAxis(moving, fixed, target, unitY);

		if (onX > 0.0f && onY > 0.0f)
			return false;
		if (std::fabs(onX + 1.0f) < SweepEpsilon || std::fabs(onY + 1.0f) < SweepEpsilon)
			return true;

		// The boxes touch only once both axes have met: the later meeting.
		const float t = std::min(onX, onY);
		const fpVector2 start = moving.Position();
		const fpVector2 move = target - start;
		const fpVector2 contact = start + move * -t;

		// Each axis is tested alone, so a box that clears one axis before it
		// reaches the other (passing a corner diagonally in a long move) would
		// otherwise be stopped in mid-air: at the meeting time the axis that
		// met first must still be in contact.
		const fpVector2& otherAxis = onX < onY ? unitY : unitX;
		if (!MeetsOnAxis(contact, moving, fixed, otherAxis))
			return true;

		position = contact;
		// Against the motion; no motion on an axis counts as positive.
		const float againstX = move.x >= 0.0f ? -1.0f : 1.0f;
		const float againstY = move.y >= 0.0f ? -1.0f : 1.0f;
		if (onX < onY)
			normal = {againstX, 0.0f};
		else if (onY < onX)
			normal = {0.0f, againstY};
		else
			normal = fpVector2{againstX, againstY}.Normalized();
		return false;
	}
}
