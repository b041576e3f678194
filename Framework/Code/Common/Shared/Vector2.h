#pragma once

#include <cstdint>
#include <iosfwd>

namespace vek
{
	// A position, size or direction in world units or pixels. Plain data: the
	// fields are the whole state and start at zero.
	struct fpVector2
	{
		float x = 0.0f;
		float y = 0.0f;

		static const fpVector2& Zero();	// (0, 0)
		static const fpVector2& One();	// (1, 1)

		bool IsZero() const { return x == 0.0f && y == 0.0f; }

		// The squares are summed in double (no rounding between them); the root
		// is taken in float.
		float Length() const;
		float LengthSquared() const { return x * x + y * y; }
		// The unit vector in this direction, or the zero vector when the length
		// is 0 (never a division by zero).
		fpVector2 Normalized() const;

		fpVector2 operator-() const { return {-x, -y}; }
		fpVector2& operator+=(const fpVector2& o) { x += o.x; y += o.y; return *this; }
		fpVector2& operator-=(const fpVector2& o) { x -= o.x; y -= o.y; return *this; }
		fpVector2& operator*=(float s) { x *= s; y *= s; return *this; }
		fpVector2& operator/=(float s) { x /= s; y /= s; return *this; }
	};

	inline fpVector2 operator+(fpVector2 a, const fpVector2& b) { return a += b; }
	inline fpVector2 operator-(fpVector2 a, const fpVector2& b) { return a -= b; }
	inline fpVector2 operator*(fpVector2 a, float s) { return a *= s; }
	inline fpVector2 operator*(float s, fpVector2 a) { return a *= s; }
	inline fpVector2 operator/(fpVector2 a, float s) { return a /= s; }
	// Component by component (a scale per axis).
	inline fpVector2 operator*(const fpVector2& a, const fpVector2& b) { return {a.x * b.x, a.y * b.y}; }
	inline bool operator==(const fpVector2& a, const fpVector2& b) { return a.x == b.x && a.y == b.y; }
	inline bool operator!=(const fpVector2& a, const fpVector2& b) { return !(a == b); }

	inline float Dot(const fpVector2& a, const fpVector2& b) { return a.x * b.x + a.y * b.y; }
	// The z of the 3D cross product: positive when b lies counter-clockwise of a
	// in a y-up frame.
	inline float Cross(const fpVector2& a, const fpVector2& b) { return a.x * b.y - a.y * b.x; }

	// Text form "x;y" with the stream's float formatting. Reading takes two
	// floats and skips exactly one character after the first, whatever it is;
	// on failure the stream is left failed and the value unchanged.
	std::ostream& operator<<(std::ostream& out, const fpVector2& v);
	std::istream& operator>>(std::istream& in, fpVector2& v);

	// A pair of signed 32-bit integers (tiles, pixels, grid cells).
	struct iVector2
	{
		int32_t x = 0;
		int32_t y = 0;

		iVector2& operator+=(const iVector2& o) { x += o.x; y += o.y; return *this; }
		iVector2& operator-=(const iVector2& o) { x -= o.x; y -= o.y; return *this; }
	};

	inline iVector2 operator+(iVector2 a, const iVector2& b) { return a += b; }
	inline iVector2 operator-(iVector2 a, const iVector2& b) { return a -= b; }
	inline bool operator==(const iVector2& a, const iVector2& b) { return a.x == b.x && a.y == b.y; }
	inline bool operator!=(const iVector2& a, const iVector2& b) { return !(a == b); }

	inline const fpVector2& fpVector2::Zero()
	{
		static const fpVector2 value{0.0f, 0.0f};
		return value;
	}

	inline const fpVector2& fpVector2::One()
	{
		static const fpVector2 value{1.0f, 1.0f};
		return value;
	}
}
