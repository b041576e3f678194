#include "Common/Shared/Color.h"

#include "Common/Shared/Vector3.h"

#include <istream>
#include <ostream>

namespace vek
{
	namespace
	{
		// Clamps a channel already scaled to 0..255 and truncates it. Written so
		// that NaN lands on 0 instead of reaching an undefined conversion.
		uint8_t PackChannel(float scaled)
		{
			if (!(scaled > 0.0f))
				return 0;
			if (scaled >= 255.0f)
				return 255;
			return static_cast<uint8_t>(scaled);
		}
	}

	Color32 Color4::ToRGBA8() const
	{
		return {PackChannel(r * 255.0f), PackChannel(g * 255.0f), PackChannel(b * 255.0f), PackChannel(a * 255.0f)};
	}

	Color32 Color4::ToPremultipliedColor32() const
	{
		return {PackChannel(r * a * 255.0f), PackChannel(g * a * 255.0f), PackChannel(b * a * 255.0f),
			PackChannel(a * 255.0f)};
	}

	std::istream& operator>>(std::istream& in, Color3& c)
	{
		// The components go through fpVector3's reader, so that colours and
		// vectors in definition texts never drift apart.
		fpVector3 read;
		in >> read;
		if (!in.fail())
			c = {read.x, read.y, read.z};
		return in;
	}

	std::ostream& operator<<(std::ostream& out, const Color4& c)
	{
		return out << c.r << ';' << c.g << ';' << c.b << ';' << c.a;
	}

	std::istream& operator>>(std::istream& in, Color4& c)
	{
		Color4 read;
		in >> read.r;
		in.get();
		in >> read.g;
		in.get();
		in >> read.b;
		in.get();
		in >> read.a;
		if (!in.fail())
			c = read;
		return in;
	}

	std::ostream& operator<<(std::ostream& out, const Color32& c)
	{
		return out << int(c.r) << ';' << int(c.g) << ';' << int(c.b) << ';' << int(c.a);
	}
}
