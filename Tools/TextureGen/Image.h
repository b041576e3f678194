#pragma once

// The texture generator's picture in memory and the few drawing helpers
// that every group of its pictures shares: a straight-alpha RGBA image with
// its PNG and BMP writers, colour arithmetic and seeded value noise.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

namespace vek::texture_gen
{
	struct Rgba
	{
		std::uint8_t r = 0;
		std::uint8_t g = 0;
		std::uint8_t b = 0;
		std::uint8_t a = 0;
	};

	constexpr Rgba Transparent{0, 0, 0, 0};

	// The colour with its red, green and blue scaled by factor (clamped), so
	// that light and shade change its brightness and keep its hue.
	inline Rgba Scale(Rgba colour, double factor)
	{
		const auto channel = [factor](std::uint8_t value) {
			return static_cast<std::uint8_t>(std::clamp(std::lround(value * factor), 0L, 255L));
		};
		return {channel(colour.r), channel(colour.g), channel(colour.b), colour.a};
	}

	// From a (t = 0) to b (t = 1), alpha included.
	inline Rgba Mix(Rgba a, Rgba b, double t)
	{
		const auto channel = [t](std::uint8_t from, std::uint8_t to) {
			return static_cast<std::uint8_t>(std::clamp(std::lround(from + (to - from) * t), 0L, 255L));
		};
		return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
	}

	inline Rgba WithAlpha(Rgba colour, std::uint8_t alpha) { return {colour.r, colour.g, colour.b, alpha}; }

	// A hash of a lattice point and a seed to [0, 1).
	inline double LatticeValue(int x, int y, std::uint32_t seed)
	{
		std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
			seed * 2246822519u;
		h = (h ^ (h >> 13)) * 1274126177u;
		h ^= h >> 16;
		return static_cast<double>(h & 0xFFFFFF) / static_cast<double>(0x1000000);
	}

	// Smooth value noise in [0, 1): the lattice values, a lattice step of
	// cell pixels apart, blended with a smoothstep. periodX (in lattice
	// steps, 0 for none) wraps the noise across, so that a picture tiles.
	inline double ValueNoise(double x, double y, double cell, std::uint32_t seed, int periodX = 0)
	{
		const double fx = x / cell;
		const double fy = y / cell;
		const int x0 = static_cast<int>(std::floor(fx));
		const int y0 = static_cast<int>(std::floor(fy));
		const double tx = fx - x0;
		const double ty = fy - y0;
		const double sx = tx * tx * (3.0 - 2.0 * tx);
		const double sy = ty * ty * (3.0 - 2.0 * ty);
		const auto wrap = [periodX](int v) { return periodX > 0 ? ((v % periodX) + periodX) % periodX : v; };
		const double a = LatticeValue(wrap(x0), y0, seed);
		const double b = LatticeValue(wrap(x0 + 1), y0, seed);
		const double c = LatticeValue(wrap(x0), y0 + 1, seed);
		const double d = LatticeValue(wrap(x0 + 1), y0 + 1, seed);
		return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
	}

	// Octaves of value noise, each twice as fine and half as strong, in [0, 1).
	inline double FractalNoise(double x, double y, double cell, std::uint32_t seed, int octaves, int periodX = 0)
	{
		double sum = 0.0;
		double weight = 1.0;
		double total = 0.0;
		for (int octave = 0; octave < octaves; ++octave)
		{
			sum += weight * ValueNoise(x, y, cell, seed + static_cast<std::uint32_t>(octave) * 7919u, periodX);
			total += weight;
			weight *= 0.5;
			cell *= 0.5;
			periodX *= 2;
		}
		return sum / total;
	}

	class Image
	{
	public:
		Image(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height)) {}

		int Width() const { return width_; }
		int Height() const { return height_; }

		void Set(int x, int y, Rgba color)
		{
			if (x >= 0 && y >= 0 && x < width_ && y < height_)
				pixels_[static_cast<std::size_t>(y * width_ + x)] = color;
		}

		// Transparent outside the picture.
		Rgba Get(int x, int y) const
		{
			if (x < 0 || y < 0 || x >= width_ || y >= height_)
				return Transparent;
			return pixels_[static_cast<std::size_t>(y * width_ + x)];
		}

		// Lays the colour over the pixel by its alpha.
		void Blend(int x, int y, Rgba color)
		{
			if (x < 0 || y < 0 || x >= width_ || y >= height_ || color.a == 0)
				return;
			Rgba& under = pixels_[static_cast<std::size_t>(y * width_ + x)];
			const double a = color.a / 255.0;
			const double b = under.a / 255.0;
			const double out = a + b * (1.0 - a);
			const auto channel = [a, b, out](std::uint8_t over, std::uint8_t beneath) {
				return static_cast<std::uint8_t>(std::lround((over * a + beneath * b * (1.0 - a)) / out));
			};
			under = {channel(color.r, under.r), channel(color.g, under.g), channel(color.b, under.b),
				static_cast<std::uint8_t>(std::lround(out * 255.0))};
		}

		// Writes straight-alpha RGBA through libpng; false with a message when
		// the file cannot be written.
		bool WritePng(const std::filesystem::path& path) const
		{
			std::filesystem::create_directories(path.parent_path());
			png_image image{};
			image.version = PNG_IMAGE_VERSION;
			image.width = static_cast<png_uint_32>(width_);
			image.height = static_cast<png_uint_32>(height_);
			image.format = PNG_FORMAT_RGBA;
			if (png_image_write_to_file(&image, path.string().c_str(), 0, pixels_.data(), 0, nullptr) == 0)
			{
				std::cerr << "Could not write " << path.string() << ": " << image.message << "\n";
				return false;
			}
			return true;
		}

		// Writes an uncompressed 24-bit BMP, rows from the bottom up as the
		// format keeps them, alpha dropped; false with a message on failure.
		bool WriteBmp(const std::filesystem::path& path) const
		{
			const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width_) * 3 + 3) & ~3u;
			const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height_);
			std::vector<std::uint8_t> file;
			const auto put = [&file](std::uint32_t value, int bytes) {
				for (int i = 0; i < bytes; ++i)
					file.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
			};
			file.push_back('B');
			file.push_back('M');
			put(14 + 40 + pixelBytes, 4);  // file size
			put(0, 4);                     // reserved
			put(14 + 40, 4);               // offset of the pixels
			put(40, 4);                    // the info header's size
			put(static_cast<std::uint32_t>(width_), 4);
			put(static_cast<std::uint32_t>(height_), 4);
			put(1, 2);   // planes
			put(24, 2);  // bits per pixel
			put(0, 4);   // no compression
			put(pixelBytes, 4);
			put(2835, 4);  // 72 dots per inch, both ways
			put(2835, 4);
			put(0, 4);
			put(0, 4);
			for (int y = height_ - 1; y >= 0; --y)
			{
				for (int x = 0; x < width_; ++x)
				{
					const Rgba& pixel = pixels_[static_cast<std::size_t>(y * width_ + x)];
					file.push_back(pixel.b);
					file.push_back(pixel.g);
					file.push_back(pixel.r);
				}
				for (std::uint32_t pad = static_cast<std::uint32_t>(width_) * 3; pad < rowBytes; ++pad)
					file.push_back(0);
			}
			std::filesystem::create_directories(path.parent_path());
			std::ofstream out(path, std::ios::binary);
			out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
			out.close();
			if (!out)
			{
				std::cerr << "Could not write " << path.string() << "\n";
				return false;
			}
			return true;
		}

	private:
		int width_;
		int height_;
		std::vector<Rgba> pixels_;
	};

	// Darkens every opaque pixel that borders transparency to shade times its
	// colour: the outline round a shape, inside its own edge.
	inline void DrawOutline(Image& image, double shade)
	{
		const Image copy = image;
		for (int y = 0; y < image.Height(); ++y)
			for (int x = 0; x < image.Width(); ++x)
			{
				const Rgba here = copy.Get(x, y);
				if (here.a == 0)
					continue;
				if (copy.Get(x - 1, y).a == 0 || copy.Get(x + 1, y).a == 0 || copy.Get(x, y - 1).a == 0 ||
					copy.Get(x, y + 1).a == 0)
					image.Set(x, y, Scale(here, shade));
			}
	}

	// A four-pointed glint centred at (x, y), fading along its arms.
	inline void DrawGlint(Image& image, int x, int y, int reach, Rgba colour)
	{
		for (int d = -reach; d <= reach; ++d)
		{
			const auto a = static_cast<std::uint8_t>(255 - 200 * std::abs(d) / (reach + 1));
			image.Blend(x + d, y, WithAlpha(colour, a));
			image.Blend(x, y + d, WithAlpha(colour, a));
		}
	}
}
