#pragma once

#include <cstdint>
#include <iosfwd>

namespace vek
{
	struct Color32;

	// A colour with float channels from 0 to 1.
	struct Color3
	{
		float r = 0.0f;
		float g = 0.0f;
		float b = 0.0f;
	};

	inline bool operator==(const Color3& a, const Color3& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
	inline bool operator!=(const Color3& a, const Color3& b) { return !(a == b); }

	// Read the way fpVector3 is: three floats with exactly one character skipped
	// after each of the first two; on failure the stream is left failed and the
	// value unchanged.
	std::istream& operator>>(std::istream& in, Color3& c);

	// A colour with alpha, float channels from 0 to 1 (values outside are kept
	// and only clamped when packed).
	struct Color4
	{
		float r = 0.0f;
		float g = 0.0f;
		float b = 0.0f;
		float a = 0.0f;

		static const Color4& Black();	// (0, 0, 0, 1)
		static const Color4& White();	// (1, 1, 1, 1)

		// Each channel × 255, clamped to [0, 255] and truncated (a NaN channel
		// packs as 0).
		Color32 ToRGBA8() const;
		// r·a, g·a, b·a and a, each × 255, clamped and truncated the same way.
		Color32 ToPremultipliedColor32() const;
	};

	inline bool operator==(const Color4& x, const Color4& y)
	{
		return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
	}
	inline bool operator!=(const Color4& x, const Color4& y) { return !(x == y); }

	// Text form "r;g;b;a". Reading takes four floats and skips exactly one
	// character after each of the first three; on failure the stream is left
	// failed and the value unchanged.
	std::ostream& operator<<(std::ostream& out, const Color4& c);
	std::istream& operator>>(std::istream& in, Color4& c);

	// The packed vertex colour of the sprite and quad batches: one byte per
	// channel in the memory order r, g, b, a, so that as a little-endian 32-bit
	// word opaque black reads 0xFF000000.
	struct Color32
	{
		uint8_t r = 0;
		uint8_t g = 0;
		uint8_t b = 0;
		uint8_t a = 0;

		static const Color32& White();	// (255, 255, 255, 255)
		static const Color32& Black();	// (0, 0, 0, 255)
		static const Color32& Red();	// (255, 0, 0, 255)
		static const Color32& Green();	// (0, 255, 0, 255)
		static const Color32& Blue();	// (0, 0, 255, 255)

		// The channels / 255.
		Color4 ToColor4() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
		// The little-endian word of the four bytes: r | g << 8 | b << 16 | a << 24.
		uint32_t ToUInt32() const
		{
			return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
		}
		static Color32 FromUInt32(uint32_t word)
		{
			return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
		}
	};

	static_assert(sizeof(Color32) == 4, "Color32 is uploaded as four bytes per vertex");

	inline bool operator==(const Color32& x, const Color32& y)
	{
		return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
	}
	inline bool operator!=(const Color32& x, const Color32& y) { return !(x == y); }

	// Text form "r;g;b;a" with the channels as numbers 0 to 255 (for logs).
	std::ostream& operator<<(std::ostream& out, const Color32& c);

	inline const Color4& Color4::Black()
	{
		static const Color4 value{0.0f, 0.0f, 0.0f, 1.0f};
		return value;
	}

	inline const Color4& Color4::White()
	{
		static const Color4 value{1.0f, 1.0f, 1.0f, 1.0f};
		return value;
	}

	inline const Color32& Color32::White()
	{
		static const Color32 value{255, 255, 255, 255};
		return value;
	}

	inline const Color32& Color32::Black()
	{
		static const Color32 value{0, 0, 0, 255};
		return value;
	}

	inline const Color32& Color32::Red()
	{
		static const Color32 value{255, 0, 0, 255};
		return value;
	}

	inline const Color32& Color32::Green()
	{
		static const Color32 value{0, 255, 0, 255};
		return value;
	}

	inline const Color32& Color32::Blue()
	{
		static const Color32 value{0, 0, 255, 255};
		return value;
	}
}
