/*
 * Float formatting and parsing of the 2D vector, plus its length and unit vector; the reader fills
 * a temporary first and copies it over on success.
 */
#include "Common/Shared/Vector2.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace vek
{
	float fpVector2::Length() const
	{
		const double sum = double(x) * double(x) + double(y) * double(y);
		return std::sqrt(static_cast<float>(sum));
	}

	fpVector2 fpVector2::Normalized() const
	{
		const float length = Length();
		if (length > 0.0f)
			return {x / length, y / length};
		return {};
	}

	std::ostream& operator<<(std::ostream& out, const fpVector2& v)
	{
		return out << v.x << ';' << v.y;
	}

	std::istream& operator>>(std::istream& in, fpVector2& v)
	{
		fpVector2 read;
		in >> read.x;
		// get() skips no white space: in "5 ;7" it takes the blank, and the next read fails on
		// ';'.
		in.get();
		in >> read.y;
		if (!in.fail())
			v = read;
		return in;
	}
}
