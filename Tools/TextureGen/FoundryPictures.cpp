#include "FoundryPictures.h"

#include "Image.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vek::texture_gen
{
	namespace
	{
		constexpr int SandSize = 256;

		// Noise that repeats every SandSize texels both ways: the plain
		// noise of the point blended with that of the point one period up,
		// so the bottom row runs on into the top one.
		double TiledNoise(double x, double y, double cell, std::uint32_t seed, int octaves)
		{
			const int period = static_cast<int>(SandSize / cell);
			const double here = FractalNoise(x, y, cell, seed, octaves, period);
			const double above = FractalNoise(x, y + SandSize, cell, seed, octaves, period);
			const double t = y / SandSize;
			return here * (1.0 - t) + above * t;
		}

		// Drifts of sand streaming sideways: long streaks of grains, thin
		// and pale over a faint veil, mostly clear between them so that the
		// level stays readable under the storm.
		bool WriteSandOverlay(const std::filesystem::path& folder)
		{
			Image image(SandSize, SandSize);
			for (int y = 0; y < SandSize; ++y)
				for (int x = 0; x < SandSize; ++x)
				{
					// Stretched along x: the wind draws the grains out.
					const double streak = TiledNoise(x * 0.25, y, 8.0, 41u, 3);
					const double veil = TiledNoise(x, y, 64.0, 43u, 2);
					const double grain = LatticeValue(x, y, 47u);
					const double band = std::clamp((streak - 0.52) * 4.0, 0.0, 1.0);
					const double alpha = std::clamp(0.18 * veil + 0.55 * band + (grain > 0.985 ? 0.4 : 0.0), 0.0, 0.85);
					const Rgba colour = Mix(palette::Sand, palette::SandLight, band * 0.8 + grain * 0.2);
					image.Set(x, y, WithAlpha(colour, static_cast<std::uint8_t>(std::lround(alpha * 255.0))));
				}
			return image.WritePng(folder / "sand_overlay.png");
		}

		// A shape's fill lit from the upper left with its one-texel outline
		// at 35 % of the fill inside the edge.
		Rgba Lit(Rgba colour, int x, int y, int width, int height)
		{
			const double light = 1.15 - 0.3 * (static_cast<double>(x) / width + static_cast<double>(y) / height) * 0.5;
			return Scale(colour, light);
		}

		void Outline(Image& image)
		{
			const Image copy = image;
			for (int y = 0; y < image.Height(); ++y)
				for (int x = 0; x < image.Width(); ++x)
				{
					const Rgba here = copy.Get(x, y);
					if (here.a == 0)
						continue;
					const bool edge = x == 0 || y == 0 || x == image.Width() - 1 || y == image.Height() - 1 ||
						copy.Get(x - 1, y).a == 0 || copy.Get(x + 1, y).a == 0 || copy.Get(x, y - 1).a == 0 ||
						copy.Get(x, y + 1).a == 0;
					if (edge)
						image.Set(x, y, Scale(here, 0.35));
				}
		}

		// The lever: an iron box on the floor with a handle on a pivot,
		// drawn thrown to the left; the game mirrors it when it is pulled.
		bool WriteLever(const std::filesystem::path& folder)
		{
			Image image(80, 120);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					// The handle leans from the pivot (40, 84) up to (16, 20).
					const double t = std::clamp((84.0 - y) / 64.0, 0.0, 1.0);
					const double cx = 40.0 - 24.0 * t;
					if (y >= 20 && y <= 84 && std::abs(x - cx) <= 3.0)
						image.Set(x, y, Lit(palette::Steel, x, y, w, h));
					if (std::hypot(x - 16.0, y - 18.0) <= 8.0)
						image.Set(x, y, Lit(palette::Rust, x, y, w, h));
					if (y >= 80 && x >= 8 && x < 72)
						image.Set(x, y, Lit(palette::IronFitting, x, y, w, h));
					if (std::hypot(x - 40.0, y - 84.0) <= 6.0)
						image.Set(x, y, Lit(palette::Steel, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(folder / "lever.png");
		}

		// The gate: a portcullis of riveted iron bars, one tile wide and
		// three high, the one part of its character.
		bool WriteGate(const std::filesystem::path& characters)
		{
			Image image(120, 360);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					const bool bar = x % 30 >= 9 && x % 30 < 21;
					const bool rail = y % 90 < 12 || y >= h - 12;
					if (!bar && !rail)
						continue;
					Rgba colour = Lit(rail ? palette::Rust : palette::IronFitting, x, y, w, h);
					if (bar && rail && std::hypot(x % 30 - 15.0, y % 90 - 6.0) <= 3.0)
						colour = Scale(palette::Steel, 1.2);
					image.Set(x, y, colour);
				}
			Outline(image);
			return image.WritePng(characters / "foundry_gate.png");
		}

		// The podium: a stepped stone plinth with a glowing brass plate on
		// top, where the hook lies until the player takes it.
		bool WritePodium(const std::filesystem::path& folder)
		{
			Image image(120, 120);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					const int inset = y < 30 ? 28 : (y < 90 ? 36 : 16);
					if (y < 18 || x < inset || x >= w - inset)
						continue;
					const Rgba base = y < 30 ? palette::Brass : palette::Foundry.rock;
					image.Set(x, y, Lit(base, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(folder / "podium.png");
		}

		// The hook on its podium: a steel hook on a ring, its point up.
		bool WriteHookOnPodium(const std::filesystem::path& characters)
		{
			Image image(48, 64);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					const double ring = std::hypot(x - 24.0, y - 8.0);
					const double bend = std::hypot(x - 15.0, y - 44.0);
					const bool shank = x >= 22 && x < 27 && y >= 12 && y < 46;
					const bool curve = bend >= 7.0 && bend < 12.0 && y >= 44;
					const bool point = x >= 3 && x < 8 && y >= 34 && y < 46;
					if ((ring >= 4.0 && ring < 8.0) || shank || curve || point)
						image.Set(x, y, Lit(palette::Steel, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(characters / "hook_podium_front.png");
		}

		// The hook's rope: a twisted cord along the picture's width, which
		// the rope is stretched over from the player to the hook.
		bool WriteRope(const std::filesystem::path& folder)
		{
			Image image(64, 8);
			for (int y = 1; y < 7; ++y)
				for (int x = 0; x < image.Width(); ++x)
				{
					// A strand crosses every eight texels: lit where it rises.
					const double twist = std::sin((x + y * 2.0) * 3.14159265 / 4.0);
					image.Set(x, y, Scale(palette::Hemp, 0.8 + 0.3 * twist - (y == 6 ? 0.3 : 0.0)));
				}
			return image.WritePng(folder / "hook_rope.png");
		}

		// The belts' face: a band of dark rubber along the tile's foot, its
		// treads slanting across it, over a steel rail; clear above, so the
		// figures it carries stand on it. The picture runs on into itself
		// sideways, as the belt scrolls it.
		bool WriteBelt(const std::filesystem::path& folder)
		{
			Image image(120, 120);
			const int w = image.Width();
			const int h = image.Height();
			const Rgba rubber = Scale(palette::IronFitting, 0.45);
			for (int y = 84; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					if (y >= 108)
					{
						image.Set(x, y, Lit(palette::Steel, x, y, w, h));
						continue;
					}
					const bool tread = (x + (y - 84)) % 20 < 6;
					image.Set(x, y, Scale(rubber, tread ? 1.6 : (y < 87 ? 1.3 : 1.0)));
				}
			return image.WritePng(folder / "belt.png");
		}

		// A belt's roller: a spoked iron wheel, four spokes, with a brass hub.
		bool WriteBeltRoller(const std::filesystem::path& characters)
		{
			Image image(60, 60);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					const double dx = x - 29.5;
					const double dy = y - 29.5;
					const double r = std::hypot(dx, dy);
					const bool rim = r >= 23.0 && r < 29.5;
					const bool spoke = r < 23.0 && (std::abs(dx) < 3.0 || std::abs(dy) < 3.0);
					if (r < 7.0)
						image.Set(x, y, Lit(palette::Brass, x, y, w, h));
					else if (rim || spoke)
						image.Set(x, y, Lit(palette::IronFitting, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(characters / "belt_roller.png");
		}

		// A crusher's ram: a steel shaft down from the roof into a heavy iron
		// head with a rust-red striped face, one tile square.
		bool WriteCrusher(const std::filesystem::path& characters)
		{
			Image ram(108, 120);
			const int w = ram.Width();
			const int h = ram.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					const bool shaft = y < 60 && x >= 40 && x < 68;
					const bool head = y >= 60;
					if (!shaft && !head)
						continue;
					const bool stripe = head && y >= 96 && ((x + y) / 10) % 2 == 0;
					const bool bolt = head && y > 66 && y < 74 && x % 36 > 14 && x % 36 < 22;
					const Rgba colour = stripe ? palette::Rust : (shaft || bolt ? palette::Steel : palette::IronFitting);
					ram.Set(x, y, Lit(colour, x, y, w, h));
				}
			Outline(ram);
			return ram.WritePng(characters / "crusher_ram.png");
		}

		// The rubble heaped against the furnace's door: lumps of rock and
		// dark slag piled to a rounded top, a door's size.
		bool WriteRubble(const std::filesystem::path& folder)
		{
			Image image(120, 180);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					// The heap's outline: a half ellipse over the floor.
					const double dx = (x - 59.5) / 60.0;
					const double top = h - 170.0 * std::sqrt(std::max(0.0, 1.0 - dx * dx));
					if (y < top + 6.0 * LatticeValue(x / 8, 0, 53u))
						continue;
					const double lump = LatticeValue(x / 14, y / 12, 59u);
					const Rgba colour = lump > 0.6 ? Scale(palette::Foundry.bedrock, 1.3) : palette::Foundry.rock;
					const bool seam = (x % 14 == 0) || (y % 12 == 0);
					image.Set(x, y, Lit(seam ? Scale(colour, 0.6) : colour, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(folder / "rubble.png");
		}
		// A cast ingot stood on end, the foundry's push block: rusted iron
		// two tiles tall, banded at its top and foot, a rivet at each band's
		// end.
		bool WriteIngot(const std::filesystem::path& folder)
		{
			Image image(120, 240);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					const bool band = (y >= 14 && y < 30) || (y >= h - 30 && y < h - 14);
					const double pit = LatticeValue(x / 9, y / 9, 61u);
					Rgba colour = band ? Scale(palette::Foundry.bedrock, 1.5) : palette::Rust;
					if (!band && pit > 0.72)
						colour = Scale(colour, 0.8);
					const bool rivet = band && ((x >= 8 && x < 16) || (x >= w - 16 && x < w - 8)) &&
						(y % 16 >= 4 && y % 16 < 12);
					if (rivet)
						colour = Scale(palette::Foundry.dirt, 0.9);
					image.Set(x, y, Lit(colour, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(folder / "ingot.png");
		}
		// The steam valve: an iron wheel of four spokes on the stub of a pipe
		// that comes up out of the floor.
		bool WriteValve(const std::filesystem::path& folder)
		{
			Image image(100, 120);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					const double dx = x - 49.5;
					const double dy = y - 44.5;
					const double r = std::sqrt(dx * dx + dy * dy);
					const bool rim = r >= 34.0 && r < 44.0;
					const bool hub = r < 9.0;
					const bool spoke = r < 36.0 && (std::fabs(dx) < 4.0 || std::fabs(dy) < 4.0);
					const bool pipe = y >= 80 && std::fabs(dx) < 14.0;
					if (rim || spoke)
						image.Set(x, y, Lit(palette::IronFitting, x, y, w, h));
					else if (hub)
						image.Set(x, y, Lit(palette::Steel, x, y, w, h));
					else if (pipe)
						image.Set(x, y, Lit(palette::Rust, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(folder / "valve.png");
		}
		// The furnace behind the slow belt: a squat stack of fire brick
		// under an iron hood, its mouth glowing from the lava at its heart.
		bool WriteFurnace(const std::filesystem::path& folder)
		{
			Image image(120, 180);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					// The stack narrows to its chimney above the hood.
					const bool chimney = y < 40 && x >= 42 && x < 78;
					const bool hood = y >= 40 && y < 56 && x >= 4 && x < w - 4;
					const bool body = y >= 56 && x >= 10 && x < w - 10;
					if (!chimney && !hood && !body)
						continue;
					Rgba colour = palette::Foundry.rock;
					if (hood)
						colour = palette::IronFitting;
					else
					{
						// Bricks in courses of 12, every other course offset.
						const int row = y / 12;
						const int column = (x + (row % 2) * 12) / 24;
						const bool mortar = y % 12 == 0 || (x + (row % 2) * 12) % 24 == 0;
						const double tone = 0.85 + 0.3 * LatticeValue(column, row, 67u);
						colour = mortar ? Scale(palette::Foundry.bedrock, 1.2) : Scale(palette::Rust, tone);
					}
					// The mouth: an arch whose glow is brightest at its core.
					const double mx = (x - 59.5) / 30.0;
					const double my = (y - 150.0) / 40.0;
					const double m = mx * mx + my * my;
					if (body && y < 164 && (m < 1.0 || (y >= 150 && std::fabs(mx) < 1.0)))
					{
						const double heat = std::clamp(1.0 - m, 0.0, 1.0);
						colour = Mix(palette::Lava, palette::LavaCore, heat);
						image.Set(x, y, colour);
						continue;
					}
					image.Set(x, y, Lit(colour, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(folder / "furnace.png");
		}
	}

	bool WriteFoundryPictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path folder = bundle / "Textures" / "Foundry";
		return WriteSandOverlay(folder) && WriteLever(folder) && WriteGate(bundle / "Characters") &&
			WriteHookOnPodium(bundle / "Characters") &&
			WritePodium(folder) && WriteRope(bundle / "Textures" / "Props") && WriteBelt(folder) &&
			WriteBeltRoller(bundle / "Characters") && WriteCrusher(bundle / "Characters") &&
			WriteRubble(folder) && WriteIngot(folder) &&
			WriteValve(folder) && WriteFurnace(folder);
	}
}
