#include "PriestPictures.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace
{
	struct Rgba
	{
		std::uint8_t r = 0;
		std::uint8_t g = 0;
		std::uint8_t b = 0;
		std::uint8_t a = 0;
	};

	std::uint8_t Shade(std::uint8_t value, int percent)
	{
		return static_cast<std::uint8_t>(std::clamp(value * percent / 100, 0, 255));
	}

	// Straight-alpha RGBA rows written through libpng; false with a message
	// when the file cannot be written.
	bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<Rgba>& pixels)
	{
		std::filesystem::create_directories(path.parent_path());
		png_image image{};
		image.version = PNG_IMAGE_VERSION;
		image.width = static_cast<png_uint_32>(width);
		image.height = static_cast<png_uint_32>(height);
		image.format = PNG_FORMAT_RGBA;
		if (png_image_write_to_file(&image, path.string().c_str(), 0, pixels.data(), 0, nullptr) == 0)
		{
			std::cerr << "Could not write " << path.string() << ": " << image.message << "\n";
			return false;
		}
		return true;
	}

	// A part of the character: a box or an ellipse with a darker rim, or a
	// robe, a trapezoid that widens from its top to its hem.
	enum class Shape
	{
		Box,
		Round,
		Robe,
	};

	struct Part
	{
		const char* name;
		int width;
		int height;
		Rgba colour;
		Shape shape = Shape::Box;
	};

	bool WritePart(const std::filesystem::path& bundle, const Part& part)
	{
		std::vector<Rgba> pixels(static_cast<std::size_t>(part.width * part.height));
		const double rx = part.width / 2.0;
		const double ry = part.height / 2.0;
		const double rim = 2.0 / std::min(rx, ry);
		for (int y = 0; y < part.height; ++y)
			for (int x = 0; x < part.width; ++x)
			{
				// The distance from the centre, 1 on the outline.
				const double dx = std::abs(x + 0.5 - rx) / rx;
				const double dy = std::abs(y + 0.5 - ry) / ry;
				double reach = std::max(dx, dy);
				if (part.shape == Shape::Round)
					reach = std::sqrt(dx * dx + dy * dy);
				else if (part.shape == Shape::Robe)
				{
					// Half as wide at the shoulders as at the hem.
					const double widthHere = 0.5 + 0.5 * (y + 0.5) / part.height;
					reach = std::max(dx / widthHere, dy);
				}
				if (reach > 1.0)
					continue;
				Rgba colour = part.colour;
				if (reach > 1.0 - rim)
					colour = {Shade(colour.r, 50), Shade(colour.g, 50), Shade(colour.b, 50), 255};
				// The robe's gold trim runs down its middle.
				else if (part.shape == Shape::Robe && std::abs(x + 0.5 - rx) < 4.0)
					colour = {210, 170, 70, 255};
				pixels[static_cast<std::size_t>(y * part.width + x)] = colour;
			}
		return WritePng(bundle / "Characters" / (std::string(part.name) + ".png"), part.width, part.height, pixels);
	}

}

bool WritePriestPictures(const std::filesystem::path& bundle)
{
	// The Priest: a crimson robe under a dark hood, pale hands, a staff and
	// one pale blue eye that glows in the hood.
	const Part parts[] = {
		{"priest_robe", 96, 150, {150, 30, 40, 255}, Shape::Robe},
		{"priest_hood", 64, 60, {60, 20, 30, 255}, Shape::Round},
		{"priest_hand", 22, 22, {230, 210, 190, 255}, Shape::Round},
		{"priest_staff", 12, 190, {110, 80, 40, 255}},
		{"priest_eye", 12, 12, {170, 220, 255, 255}, Shape::Round},
	};
	for (const Part& part : parts)
		if (!WritePart(bundle, part))
			return false;
	return true;
}
