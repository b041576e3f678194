#pragma once

#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <iosfwd>

namespace vek
{
	// A float rectangle: (x, y) is the top-left corner and y grows downwards.
	struct fpRect
	{
		float x = 0.0f;
		float y = 0.0f;
		float width = 0.0f;
		float height = 0.0f;

		bool IsZero() const { return x == 0.0f && y == 0.0f && width == 0.0f && height == 0.0f; }

		float Right() const { return x + width; }
		float Bottom() const { return y + height; }
		fpVector2 Position() const { return {x, y}; }
		fpVector2 Size() const { return {width, height}; }
		fpVector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }

		// The rectangle spanned by two corner points, in either order.
		static fpRect FromPoints(const fpVector2& a, const fpVector2& b);
	};

	inline bool operator==(const fpRect& a, const fpRect& b)
	{
		return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
	}
	inline bool operator!=(const fpRect& a, const fpRect& b) { return !(a == b); }

	// Text form "x;y;width;height", for example 0;0;1280;720. Reading takes four
	// floats and skips exactly one character after each of the first three; on
	// failure the stream is left failed and the value unchanged.
	std::ostream& operator<<(std::ostream& out, const fpRect& r);
	std::istream& operator>>(std::istream& in, fpRect& r);

	// An integer rectangle: screen areas, changed tile regions.
	struct iRect
	{
		int32_t x = 0;
		int32_t y = 0;
		int32_t width = 0;
		int32_t height = 0;

		// All four fields 0 (the empty change region).
		bool IsNull() const { return x == 0 && y == 0 && width == 0 && height == 0; }

		// The overlap of a and b. Disjoint rectangles give a rectangle of zero
		// size at the larger corner, never a negative size.
		static iRect Intersect(const iRect& a, const iRect& b);
		// Grows this rectangle to the bounding box of itself and other.
		void Union(const iRect& other);
		// Adds the cell (px, py): it becomes {px, py, 1, 1} when both width and
		// height are 0, otherwise the union with that cell.
		void AddPoint(int32_t px, int32_t py);
	};

	inline bool operator==(const iRect& a, const iRect& b)
	{
		return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
	}
	inline bool operator!=(const iRect& a, const iRect& b) { return !(a == b); }

	// Text form "x;y;width;height" (for logs).
	std::ostream& operator<<(std::ostream& out, const iRect& r);
}
