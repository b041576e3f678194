#pragma once

// Shapes described by their signed distance and the canvas that paints them
// in the drawn look of the characters and props: one light from the upper
// left rounds each shape's edge into a bevel, an outline in a darker shade
// of its own colour runs just inside the edge, lights glow from their
// middle. Every group of pictures that draws people, creatures or shaped
// props paints with these, so that they read as one set.

#include "Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vek::texture_gen::shapes
{
	// A shape as its signed distance in texels: negative inside, 0 on the
	// edge. Shading reads the distance's slope near the edge as a bevel; the
	// outline is the band just inside the edge.
	using Field = std::function<float(float, float)>;

	inline Field Ellipse(float cx, float cy, float rx, float ry)
	{
		return [=](float x, float y) { return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f) * std::min(rx, ry); };
	}

	// A box of half width hw and half height hh, its corners rounded by round.
	inline Field Box(float cx, float cy, float hw, float hh, float round = 0.0f)
	{
		return [=](float x, float y) {
			const float qx = std::abs(x - cx) - (hw - round);
			const float qy = std::abs(y - cy) - (hh - round);
			const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
			return outside + std::min(std::max(qx, qy), 0.0f) - round;
		};
	}

	// A limb: the segment from a to b, as thick as ra at a and rb at b.
	inline Field Limb(float ax, float ay, float bx, float by, float ra, float rb)
	{
		return [=](float x, float y) {
			const float ex = bx - ax;
			const float ey = by - ay;
			const float t = std::clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
			return std::hypot(x - (ax + t * ex), y - (ay + t * ey)) - (ra + t * (rb - ra));
		};
	}

	inline Field Polygon(std::vector<std::pair<float, float>> points)
	{
		return [points = std::move(points)](float x, float y) {
			float best = 1e9f;
			bool inside = false;
			for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
			{
				const auto [ix, iy] = points[i];
				const auto [jx, jy] = points[j];
				const float ex = jx - ix;
				const float ey = jy - iy;
				const float t = std::clamp(((x - ix) * ex + (y - iy) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
				best = std::min(best, std::hypot(x - (ix + t * ex), y - (iy + t * ey)));
				if ((iy > y) != (jy > y) && x < ix + (y - iy) * ex / ey)
					inside = !inside;
			}
			return inside ? -best : best;
		};
	}

	inline Field Union(Field a, Field b)
	{
		return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
	}
	// The part of a inside b.
	inline Field Within(Field a, Field b)
	{
		return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), b(x, y)); };
	}
	inline Field Without(Field a, Field b)
	{
		return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
	}

	// How a shape is painted. Solid pieces are bevelled and outlined; lights
	// (eyes, hearts, flames) glow from their middle.
	struct Look
	{
		// Texels over which the edge rounds off into the light.
		float bevel = 3.0f;
		// The dark band inside the edge; 0 for none.
		float outline = 1.2f;
		// Texel-to-texel noise of the surface, a share of its brightness.
		float grain = 0.03f;
		// A highlight where the surface faces the light.
		float gloss = 0.0f;
		// Brightening towards the shape's middle, for lights.
		float glow = 0.0f;
		float opacity = 1.0f;
	};

	inline const Look Solid{};
	inline const Look Detail{1.5f, 0.0f, 0.02f};
	inline const Look Cloth{3.5f, 1.2f, 0.05f};
	inline const Look Stone{5.0f, 1.5f, 0.09f};
	inline const Look Shiny{3.0f, 1.2f, 0.02f, 0.5f};
	inline const Look Light{0.0f, 0.0f, 0.0f, 0.0f, 0.8f};

	// A picture painted shape over shape, its texels kept in floating point
	// until it is finished, so that many thin layers do not band.
	class Canvas
	{
	public:
		Canvas(int width, int height)
			: width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height))
		{
		}

		int Width() const { return width_; }
		int Height() const { return height_; }

		void Paint(const Field& shape, Rgba colour, const Look& look = Solid)
		{
			const Rgb base{float(colour.r), float(colour.g), float(colour.b)};
			// Light from the upper left and towards the viewer (y grows
			// downward).
			constexpr float lx = -0.5f;
			constexpr float ly = -0.6f;
			constexpr float lz = 0.62f;
			const std::uint32_t seed = ++layers_;
			for (int y = 0; y < height_; ++y)
				for (int x = 0; x < width_; ++x)
				{
					const float px = static_cast<float>(x) + 0.5f;
					const float py = static_cast<float>(y) + 0.5f;
					const float d = shape(px, py);
					const float cover = std::clamp(0.5f - d, 0.0f, 1.0f) * look.opacity;
					if (cover <= 0.0f)
						continue;
					Rgb c = base;
					float shade = 1.06f - 0.12f * py / static_cast<float>(height_);
					if (look.bevel > 0.0f)
					{
						const auto height = [&](float sx, float sy) {
							const float t = std::clamp(-shape(sx, sy) / look.bevel, 0.0f, 1.0f);
							return t * (2.0f - t);
						};
						const float gx = (height(px + 1.0f, py) - height(px - 1.0f, py)) * 0.5f * look.bevel;
						const float gy = (height(px, py + 1.0f) - height(px, py - 1.0f)) * 0.5f * look.bevel;
						const float length = std::sqrt(gx * gx + gy * gy + 1.0f);
						const float lit = (-gx * lx - gy * ly + lz) / length;
						shade *= 1.0f + 0.9f * (lit - lz);
						if (look.gloss > 0.0f)
						{
							// Halfway between the light and the viewer.
							const float hl = std::sqrt(lx * lx + ly * ly + (lz + 1.0f) * (lz + 1.0f));
							const float facing = (-gx * lx - gy * ly + (lz + 1.0f)) / (length * hl);
							c = Mixed(c, {255.0f, 255.0f, 255.0f}, look.gloss * std::pow(std::max(facing, 0.0f), 40.0f));
						}
					}
					if (look.glow > 0.0f)
					{
						const float depth = std::clamp(-d / 8.0f, 0.0f, 1.0f);
						shade = 0.8f + 0.35f * depth;
						c = Mixed(c, {255.0f, 255.0f, 255.0f}, look.glow * 0.6f * depth * depth);
					}
					shade *= 1.0f + look.grain * (2.0f * Hash(x, y, seed) - 1.0f);
					c = {c.r * shade, c.g * shade, c.b * shade};
					if (look.outline > 0.0f)
					{
						// A darker, slightly cooler shade of the piece's own colour.
						const Rgb dark{base.r * 0.3f, base.g * 0.3f, base.b * 0.3f + 12.0f};
						c = Mixed(c, dark, std::clamp(d + look.outline + 0.5f, 0.0f, 1.0f));
					}
					Over(x, y, c, cover);
				}
		}

		Image Finish() const
		{
			Image image(width_, height_);
			const auto channel = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l)); };
			for (int y = 0; y < height_; ++y)
				for (int x = 0; x < width_; ++x)
				{
					const Texel& t = pixels_[static_cast<std::size_t>(y * width_ + x)];
					image.Set(x, y, {channel(t.colour.r), channel(t.colour.g), channel(t.colour.b), channel(t.alpha * 255.0f)});
				}
			return image;
		}

	private:
		struct Rgb
		{
			float r = 0.0f;
			float g = 0.0f;
			float b = 0.0f;
		};

		struct Texel
		{
			Rgb colour;
			float alpha = 0.0f;
		};

		static Rgb Mixed(const Rgb& a, const Rgb& b, float t)
		{
			return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
		}

		static float Hash(int x, int y, std::uint32_t seed)
		{
			std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
				seed * 2246822519u;
			h = (h ^ (h >> 13)) * 1274126177u;
			h ^= h >> 16;
			return static_cast<float>(h & 0xffffu) / 65535.0f;
		}

		void Over(int x, int y, const Rgb& c, float cover)
		{
			Texel& t = pixels_[static_cast<std::size_t>(y * width_ + x)];
			const float alpha = cover + t.alpha * (1.0f - cover);
			const float under = t.alpha * (1.0f - cover);
			t.colour = {(c.r * cover + t.colour.r * under) / alpha, (c.g * cover + t.colour.g * under) / alpha,
				(c.b * cover + t.colour.b * under) / alpha};
			t.alpha = alpha;
		}

		int width_;
		int height_;
		std::vector<Texel> pixels_;
		std::uint32_t layers_ = 0;
	};
}
