#include "ColossusPictures.h"

#include "Image.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace vek::texture_gen
{
	namespace
	{
		// The colour of a texel of a part, or transparent where the part is
		// not; x and y run over the picture.
		using Shader = std::function<Rgba(int x, int y, int width, int height)>;

		// A part lit from the upper left, with its one-texel outline at 35 %
		// of its own colour inside its edge.
		bool WritePart(const std::filesystem::path& characters, const std::string& name, int width, int height,
			const Shader& shade)
		{
			Image image(width, height);
			for (int y = 0; y < height; ++y)
				for (int x = 0; x < width; ++x)
				{
					const Rgba colour = shade(x, y, width, height);
					if (colour.a == 0)
						continue;
					const double light = 1.18 - 0.36 * (static_cast<double>(x) / width + static_cast<double>(y) / height) * 0.5;
					image.Set(x, y, Scale(colour, light));
				}
			const Image copy = image;
			for (int y = 0; y < height; ++y)
				for (int x = 0; x < width; ++x)
					if (copy.Get(x, y).a != 0 && (copy.Get(x - 1, y).a == 0 || copy.Get(x + 1, y).a == 0 ||
													 copy.Get(x, y - 1).a == 0 || copy.Get(x, y + 1).a == 0))
						image.Set(x, y, Scale(copy.Get(x, y), 0.35));
			return image.WritePng(characters / (name + ".png"));
		}

		// Rivets: lit steel dots every `step` texels along a seam.
		bool Rivet(int x, int y, int step)
		{
			return std::hypot(x % step - step * 0.5, y % step - step * 0.5) <= 2.5;
		}

		// The hull: a broad riveted iron barrel with rust patches, the dark
		// furnace grate in the middle of her chest.
		Rgba Body(int x, int y, int w, int h)
		{
			const double nx = (x - w * 0.5) / (w * 0.5);
			const double ny = (y - h * 0.5) / (h * 0.5);
			if (nx * nx * 0.8 + ny * ny * ny * ny > 1.0)
				return Transparent;
			if (std::fabs(nx) < 0.3 && ny > -0.35 && ny < 0.5)
				return (x / 6) % 2 == 0 ? Scale(palette::IronFitting, 0.45) : Scale(palette::Rust, 0.4);
			const bool seam = y % 40 < 3 || std::fabs(nx) > 0.86;
			if (seam && Rivet(x, y, 14))
				return palette::Steel;
			const double rust = FractalNoise(x, y, 18.0, 71u, 2);
			return Mix(palette::IronFitting, palette::Rust, std::clamp((rust - 0.45) * 2.5, 0.0, 0.8));
		}

		// The helmed head: a dome with a dark visor slit.
		Rgba Head(int x, int y, int w, int h)
		{
			const double nx = (x - w * 0.5) / (w * 0.5);
			const double ny = (y - h * 0.7) / (h * 0.7);
			if (nx * nx + (ny < 0.0 ? ny * ny : 0.0) > 1.0 || y > h - 2)
				return Transparent;
			if (y > h * 0.45 && y < h * 0.65 && std::fabs(nx) < 0.7)
				return Scale(palette::IronFitting, 0.3);
			return y < 6 ? palette::Brass : palette::IronFitting;
		}

		// The cannon arm: a barrel banded in brass, its bore at the right.
		Rgba Cannon(int x, int y, int w, int h)
		{
			const double ny = (y - h * 0.5) / (h * 0.5);
			const double radius = x < w * 0.25 ? 1.0 : 0.72;
			if (std::fabs(ny) > radius)
				return Transparent;
			if (x > w - 8 && std::fabs(ny) < 0.35)
				return Scale(palette::IronFitting, 0.25);
			if (x % 34 < 6)
				return palette::Brass;
			return palette::Steel;
		}

		// A stubby leg ending in a broad foot.
		Rgba Leg(int x, int y, int w, int h)
		{
			const double inset = y > h - 22 ? 0.0 : w * 0.18;
			if (x < inset || x >= w - inset)
				return Transparent;
			return y > h - 22 ? Scale(palette::IronFitting, 0.8) : palette::Rust;
		}

		// The grate's glow, shown while she is down: bars of molten light.
		Rgba Vent(int x, int y, int w, int h)
		{
			const double t = std::hypot((x - w * 0.5) / (w * 0.5), (y - h * 0.5) / (h * 0.5));
			if (t > 1.0)
				return Transparent;
			return Mix(palette::LavaCore, palette::Lava, t);
		}

		Rgba Eye(int x, int y, int w, int h)
		{
			const double t = std::hypot((x - w * 0.5) / (w * 0.5), (y - h * 0.5) / (h * 0.5));
			return t > 1.0 ? Transparent : Mix(palette::LavaCore, palette::Lava, t * t);
		}

		// The lava's surface: bright veins between dark crusts that drift
		// over it. A region lays it copy after copy across and down, so it
		// repeats both ways: the noise wraps sideways, and each row blends
		// towards the noise a picture further up, which the top row starts.
		bool WriteLava(const std::filesystem::path& folder)
		{
			constexpr int Size = 128;
			Image image(Size, Size);
			for (int y = 0; y < Size; ++y)
				for (int x = 0; x < Size; ++x)
				{
					const double down = double(y) / Size;
					const double crust = (1.0 - down) * FractalNoise(x, y, 32.0, 83u, 3, Size / 32) +
						down * FractalNoise(x, y - Size, 32.0, 83u, 3, Size / 32);
					const double vein = std::clamp((0.55 - crust) * 4.0, 0.0, 1.0);
					const Rgba colour = Mix(Scale(palette::Rust, 0.5), Mix(palette::Lava, palette::LavaCore, vein * 0.6), vein);
					image.Set(x, y, colour);
				}
			return image.WritePng(folder / "lava.png");
		}
	}

	bool WriteColossusPictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path characters = bundle / "Characters";
		return WritePart(characters, "colossus_body", 230, 160, Body) &&
			WritePart(characters, "colossus_head", 110, 70, Head) &&
			WritePart(characters, "colossus_cannon", 130, 44, Cannon) &&
			WritePart(characters, "colossus_leg", 52, 84, Leg) &&
			WritePart(characters, "colossus_vent", 60, 80, Vent) &&
			WritePart(characters, "colossus_eye", 22, 14, Eye) && WriteLava(bundle / "Textures" / "Foundry");
	}
}
