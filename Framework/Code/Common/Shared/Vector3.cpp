/*
 * Length, unit vector and text form for three components; the reader fills a temporary, so a
 * half-read "1;2" changes nothing.
 */
#include "Common/Shared/Vector3.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace vek
{
	float fpVector3::Length() const
	{
		const double sum = double(x) * double(x) + double(y) * double(y) + double(z) * double(z);
		return std::sqrt(static_cast<float>(sum));
	}

	fpVector3 fpVector3::Normalized() const
	{
		const float length = Length();
		if (length > 0.0f)
			return {x / length, y / length, z / length};
		return {};
	}

	std::ostream& operator<<(std::ostream& out, const fpVector3& v)
	{
		return out << v.x << ';' << v.y << ';' << v.z;
	}

	std::istream& operator>>(std::istream& in, fpVector3& v)
	{
		fpVector3 read;
		in >> read.x;
		in.get();
		in >> read.y;
		// Like the first separator this takes one character unseen, so "1,2,3" reads the same as
		// "1;2;3".
		in.get();
		in >> read.z;
		if (!in.fail())
			v = read;
		return in;
	}
}
