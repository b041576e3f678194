/*
 * Builds, combines and prints float and integer rectangles. The integer operations turn position
 * and size into edges, combine those in 64 bits and clamp the results to 32 bits on the way back.
 */
#include "Common/Shared/Rect.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>

namespace vek
{
	namespace
	{
		// Edges are computed in 64 bits so that rectangles near the ends of the
		// 32-bit range do not overflow; the result is brought back into range.
		int32_t ToInt32(int64_t value)
		{
			return static_cast<int32_t>(std::clamp<int64_t>(value,
				std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
		}
	}

	fpRect fpRect::FromPoints(const fpVector2& a, const fpVector2& b)
	{
		return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
	}

	std::ostream& operator<<(std::ostream& out, const fpRect& r)
	{
		return out << r.x << ';' << r.y << ';' << r.width << ';' << r.height;
	}

	std::istream& operator>>(std::istream& in, fpRect& r)
	{
		fpRect read;
		in >> read.x;
		in.get();
		in >> read.y;
		in.get();
		in >> read.width;
		in.get();
		in >> read.height;
		// A text that stops early fails too: get() at the end of the input sets the fail bit.
		if (!in.fail())
			r = read;
		return in;
	}

	iRect iRect::Intersect(const iRect& a, const iRect& b)
	{
		const int64_t x = std::max(a.x, b.x);
		const int64_t y = std::max(a.y, b.y);
		const int64_t right = std::min(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
		const int64_t bottom = std::min(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
		// Each axis is clamped by itself: {0, 0, 10, 10} and {20, 0, 5, 5} give {20, 0, 0, 5}.
		return {ToInt32(x), ToInt32(y), ToInt32(std::max<int64_t>(right - x, 0)),
			ToInt32(std::max<int64_t>(bottom - y, 0))};
	}

	void iRect::Union(const iRect& other)
	{
		// All four edges are taken before any field is written, because the right and bottom edges
		// need the old x and y.
		const int64_t left = std::min(x, other.x);
		const int64_t top = std::min(y, other.y);
		const int64_t right = std::max(int64_t(x) + width, int64_t(other.x) + other.width);
		const int64_t bottom = std::max(int64_t(y) + height, int64_t(other.y) + other.height);
		x = ToInt32(left);
		y = ToInt32(top);
		width = ToInt32(right - left);
		height = ToInt32(bottom - top);
	}

	void iRect::AddPoint(int32_t px, int32_t py)
	{
		const iRect cell{px, py, 1, 1};
		// Union counts an empty rectangle's corner, so cell (5, 5) added to a null region would
		// give {0, 0, 6, 6}.
		if (width == 0 && height == 0)
			*this = cell;
		else
			Union(cell);
	}

	std::ostream& operator<<(std::ostream& out, const iRect& r)
	{
		return out << r.x << ';' << r.y << ';' << r.width << ';' << r.height;
	}
}
