#include "ChapelPictures.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iostream>
#include <vector>

namespace
{
	struct Colour
	{
		std::uint8_t r = 0;
		std::uint8_t g = 0;
		std::uint8_t b = 0;
		std::uint8_t a = 0;
	};

	// A picture drawn by a function of the pixel's place, written as
	// straight-alpha RGBA.
	class Picture
	{
	public:
		Picture(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height)) {}

		void Fill(const std::function<Colour(int x, int y)>& shade)
		{
			for (int y = 0; y < height_; ++y)
				for (int x = 0; x < width_; ++x)
					pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = shade(x, y);
		}

		bool Write(const std::filesystem::path& path) const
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

		int Width() const { return width_; }
		int Height() const { return height_; }

	private:
		int width_;
		int height_;
		std::vector<Colour> pixels_;
	};

	std::uint8_t Scaled(std::uint8_t channel, int percent)
	{
		return static_cast<std::uint8_t>(std::clamp(channel * percent / 100, 0, 255));
	}

	Colour Shade(Colour c, int percent) { return {Scaled(c.r, percent), Scaled(c.g, percent), Scaled(c.b, percent), c.a}; }

	// Inside the ellipse of the picture's size (1 at the middle, 0 on the rim).
	double Ellipse(int x, int y, int width, int height)
	{
		const double dx = (x + 0.5 - width / 2.0) / (width / 2.0);
		const double dy = (y + 0.5 - height / 2.0) / (height / 2.0);
		return 1.0 - (dx * dx + dy * dy);
	}

	Colour Outlined(double inside, Colour fill, Colour outline)
	{
		if (inside <= 0.0)
			return {};
		return inside < 0.12 ? outline : fill;
	}

	bool WriteCharacterParts(const std::filesystem::path& folder)
	{
		const Colour outline{30, 20, 25, 255};
		// The acolyte: a wine-red robe widening to the hem, a hood over a pale face.
		Picture robe(70, 100);
		robe.Fill([&](int x, int y) {
			const double half = 18.0 + 17.0 * y / 99.0;
			const double dx = std::fabs(x + 0.5 - 35.0);
			if (dx > half)
				return Colour{};
			const bool rim = dx > half - 3.0 || y > 96;
			const bool fold = static_cast<int>(x + y / 3) % 14 == 0;
			return rim ? outline : Shade(Colour{120, 36, 48, 255}, fold ? 80 : 100);
		});
		Picture hood(50, 44);
		hood.Fill([&](int x, int y) {
			const double inside = Ellipse(x, y, 50, 44);
			const double face = Ellipse(x - 8, y - 6, 30, 28);
			if (inside > 0.12 && face > 0.0)
				return Colour{222, 200, 180, 255};
			return Outlined(inside, Colour{100, 28, 40, 255}, outline);
		});
		Picture eye(8, 8);
		eye.Fill([](int x, int y) { return Ellipse(x, y, 8, 8) > 0.0 ? Colour{40, 30, 30, 255} : Colour{}; });
		// The bat: a dark furred body and a leathery wing with ribs.
		Picture batBody(30, 26);
		batBody.Fill([&](int x, int y) {
			const double inside = Ellipse(x, y, 30, 26);
			if (inside > 0.12 && (x == 19 || x == 20) && (y == 9 || y == 10))
				return Colour{230, 60, 60, 255};
			return Outlined(inside, Colour{58, 44, 60, 255}, outline);
		});
		Picture batWing(36, 24);
		batWing.Fill([&](int x, int y) {
			// A triangle from the shoulder at the left to a scalloped edge.
			const double edge = 22.0 - 10.0 * x / 35.0 - 3.0 * std::fabs(std::sin(x * 0.5));
			if (y > edge || y < 2)
				return Colour{};
			const bool rib = x % 9 == 0;
			return rib || y < 4 ? outline : Colour{86, 64, 90, 255};
		});
		// The ghost: a pale, see-through wisp thinning to a tail, dark eyes.
		Picture ghostBody(80, 90);
		ghostBody.Fill([](int x, int y) {
			const double head = Ellipse(x, y, 80, 64);
			const double tail = y >= 32 ? 1.0 - (y - 32) / 58.0 - std::fabs(x + 0.5 - 40.0 - 6.0 * std::sin(y * 0.15)) / 40.0 : 0.0;
			const double inside = std::max(head, tail);
			if (inside <= 0.0)
				return Colour{};
			const auto alpha = static_cast<std::uint8_t>(std::clamp(120.0 + 400.0 * inside, 0.0, 210.0));
			return Colour{214, 232, 240, alpha};
		});
		Picture ghostEye(18, 8);
		ghostEye.Fill([](int x, int y) {
			const bool left = Ellipse(x, y, 8, 8) > 0.0;
			const bool right = Ellipse(x - 10, y, 8, 8) > 0.0;
			return left || right ? Colour{24, 30, 50, 255} : Colour{};
		});
		return robe.Write(folder / "acolyte_robe.png") && hood.Write(folder / "acolyte_hood.png") &&
			eye.Write(folder / "acolyte_eye.png") && batBody.Write(folder / "bat_body.png") &&
			batWing.Write(folder / "bat_wing.png") && ghostBody.Write(folder / "ghost_body.png") &&
			ghostEye.Write(folder / "ghost_eye.png");
	}

	bool WriteCryptProps(const std::filesystem::path& folder)
	{
		const Colour outline{26, 22, 20, 255};
		// A soft dark ellipse for what stands or flies over the floor.
		Picture shadow(64, 24);
		shadow.Fill([](int x, int y) {
			const double inside = Ellipse(x, y, 64, 24);
			return inside > 0.0 ? Colour{0, 0, 0, static_cast<std::uint8_t>(std::min(1.0, inside * 2.0) * 150.0)}
								: Colour{};
		});
		// The bronze bell: a flared dome on its yoke, a clapper below.
		Picture bell(100, 120);
		bell.Fill([&](int x, int y) {
			const double dx = std::fabs(x + 0.5 - 50.0);
			if (y < 12)
				return dx < 10.0 ? Colour{70, 50, 36, 255} : Colour{};
			if (y >= 104)
				return Ellipse(x - 42, y - 104, 16, 16) > 0.0 ? Colour{90, 70, 40, 255} : Colour{};
			const double t = (y - 12) / 92.0;
			const double half = 18.0 + 30.0 * t * t;
			if (dx > half)
				return Colour{};
			if (dx > half - 3.0 || y > 100)
				return outline;
			return Shade(Colour{182, 132, 58, 255}, dx < half * 0.4 ? 118 : 100);
		});
		// The armour: a grey suit, helm, breastplate and greaves, standing on
		// the picture's bottom edge.
		Picture armour(80, 160);
		armour.Fill([&](int x, int y) {
			const double dx = std::fabs(x + 0.5 - 40.0);
			double half = 0.0;
			if (y < 34)
				half = Ellipse(x, y, 40 + 40, 34) > 0.0 && dx < 16.0 ? 16.0 : 0.0;
			else if (y < 90)
				half = 30.0 - (y - 34) / 6.0;
			else
				half = (dx > 6.0 && dx < 20.0) ? 20.0 : 0.0;
			if (half <= 0.0 || dx > half)
				return Colour{};
			const bool visor = y > 12 && y < 18 && dx < 12.0;
			if (visor)
				return Colour{20, 20, 26, 255};
			if (dx > half - 2.5 || y > 157)
				return outline;
			return Shade(Colour{150, 156, 166, 255}, dx < 8.0 ? 120 : 100);
		});
		// The roost: a black crack in the vault with a rim of broken stone.
		Picture roost(120, 60);
		roost.Fill([&](int x, int y) {
			const double inside = Ellipse(x, y, 120, 60 + 60) + (y < 4 ? 1.0 : 0.0);
			if (y > 30 + 12 * std::sin(x * 0.21) || inside <= 0.0)
				return Colour{};
			return inside < 0.2 ? Colour{84, 96, 92, 255} : Colour{12, 10, 14, 255};
		});
		// The water: blue, with lighter crests in bands that the surface
		// scrolls along; its left and right edges meet.
		Picture water(128, 128);
		water.Fill([](int x, int y) {
			const double wave = std::sin((x / 128.0) * 2.0 * 3.14159265 * 2.0 + y * 0.18);
			const int percent = wave > 0.85 ? 130 : (wave < -0.6 ? 88 : 100);
			return Shade(Colour{48, 104, 190, 205}, percent);
		});
		// The sluice: a wooden gate in a stone frame with an iron wheel.
		Picture sluice(120, 120);
		sluice.Fill([&](int x, int y) {
			if (x < 10 || x >= 110 || y < 10)
				return Colour{96, 110, 104, 255};
			if (Ellipse(x - 40, y - 20, 40, 40) > 0.0 && Ellipse(x - 48, y - 28, 24, 24) <= 0.0)
				return Colour{60, 60, 66, 255};
			const bool plank = x % 20 < 2;
			return plank ? outline : Colour{120, 84, 50, 255};
		});
		return shadow.Write(folder / "shadow.png") && bell.Write(folder / "bell.png") &&
			armour.Write(folder / "armour.png") && roost.Write(folder / "roost.png") &&
			water.Write(folder / "water.png") && sluice.Write(folder / "sluice.png");
	}
}

bool WriteChapelPictures(const std::filesystem::path& bundle)
{
	return WriteCharacterParts(bundle / "Characters") && WriteCryptProps(bundle / "Textures" / "Chapel");
}
