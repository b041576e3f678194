#pragma once

#include <iosfwd>

namespace vek
{
	// A point or direction in three dimensions (depth, particle velocities).
	struct fpVector3
	{
		float x = 0.0f;
		float y = 0.0f;
		float z = 0.0f;

		static const fpVector3& Zero();	// (0, 0, 0)

		bool IsZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
		float Length() const;
		float LengthSquared() const { return x * x + y * y + z * z; }
		// The unit vector in this direction, or the zero vector when the length is 0.
		fpVector3 Normalized() const;

		fpVector3 operator-() const { return {-x, -y, -z}; }
		fpVector3& operator+=(const fpVector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
		fpVector3& operator-=(const fpVector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
		fpVector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
		fpVector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
	};

	inline fpVector3 operator+(fpVector3 a, const fpVector3& b) { return a += b; }
	inline fpVector3 operator-(fpVector3 a, const fpVector3& b) { return a -= b; }
	inline fpVector3 operator*(fpVector3 a, float s) { return a *= s; }
	inline fpVector3 operator*(float s, fpVector3 a) { return a *= s; }
	inline fpVector3 operator/(fpVector3 a, float s) { return a /= s; }
	inline bool operator==(const fpVector3& a, const fpVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
	inline bool operator!=(const fpVector3& a, const fpVector3& b) { return !(a == b); }

	inline float Dot(const fpVector3& a, const fpVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
	inline fpVector3 Cross(const fpVector3& a, const fpVector3& b)
	{
		return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
	}

	// Text form "x;y;z". Reading takes three floats and skips exactly one
	// character after each of the first two; on failure the stream is left
	// failed and the value unchanged.
	std::ostream& operator<<(std::ostream& out, const fpVector3& v);
	std::istream& operator>>(std::istream& in, fpVector3& v);

	inline const fpVector3& fpVector3::Zero()
	{
		static const fpVector3 value{0.0f, 0.0f, 0.0f};
		return value;
	}
}
