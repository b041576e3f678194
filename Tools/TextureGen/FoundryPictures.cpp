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

		// The gallery's fuse barrel: a squat rust-red drum with two iron
		// hoops, a brass band of warning chevrons round its middle and a
		// short fuse sticking out of its lid, a glint of the lamp's glow at
		// its tip.
		bool WriteFuseBarrel(const std::filesystem::path& folder)
		{
			Image image(80, 120);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					// The fuse: a thin cord rising from the lid, bent east.
					const bool fuse = y >= 4 && y < 22 && std::abs(x - (40 + (22 - y) / 3)) < 2;
					if (fuse)
					{
						image.Set(x, y, y < 9 ? palette::LampGlow : Scale(palette::Sand, 0.7));
						continue;
					}
					if (y < 22)
						continue;
					// The drum bulges a little at its middle.
					const double t = (y - 22.0) / (h - 22.0);
					const double half = 34.0 + 5.0 * std::sin(t * 3.14159265);
					if (std::abs(x - 39.5) > half)
						continue;
					const bool hoop = (y >= 30 && y < 36) || (y >= h - 14 && y < h - 8);
					const bool band = y >= 62 && y < 80;
					Rgba colour = palette::Rust;
					if (hoop)
						colour = palette::IronFitting;
					else if (band)
						colour = ((x + y) / 8) % 2 == 0 ? palette::Brass : Scale(palette::Foundry.bedrock, 1.2);
					// Staves: faint dark lines down the drum.
					else if (x % 13 == 0)
						colour = Scale(colour, 0.8);
					image.Set(x, y, Lit(colour, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(folder / "fuse_barrel.png");
		}

		// A gallery turret hung from the roof: a riveted iron housing, its
		// flat top against the rock, with a brass collar round the pivot
		// under it where the barrel turns.
		bool WriteTurretHousing(const std::filesystem::path& characters)
		{
			Image image(84, 60);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					// A half dome hanging down from the roof.
					const double dx = (x - 41.5) / 42.0;
					const double reach = 6.0 + 50.0 * std::sqrt(std::max(0.0, 1.0 - dx * dx));
					if (y > reach)
						continue;
					const double collar = std::hypot(x - 41.5, y - 44.0);
					const bool rivet = y >= 10 && y < 15 && x % 20 > 7 && x % 20 < 12;
					Rgba colour = palette::IronFitting;
					if (collar < 12.0)
						colour = palette::Brass;
					else if (rivet)
						colour = palette::Steel;
					else if (y < 6)
						colour = Scale(palette::IronFitting, 0.8);
					image.Set(x, y, Lit(colour, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(characters / "turret_housing.png");
		}

		// The turret's barrel, drawn pointing down from its pivot at the
		// top: a steel tube with a rust-red band and a dark bore at its end.
		bool WriteTurretBarrel(const std::filesystem::path& characters)
		{
			Image image(20, 64);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 2; x < w - 2; ++x)
				{
					Rgba colour = palette::Steel;
					if (y >= 36 && y < 44)
						colour = palette::Rust;
					else if (y >= h - 5 && x >= 6 && x < w - 6)
						colour = Scale(palette::Foundry.bedrock, 0.8);
					image.Set(x, y, Lit(colour, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(characters / "turret_barrel.png");
		}

		// A turret's shot: a small hot slug, white at its core.
		bool WriteTurretShot(const std::filesystem::path& folder)
		{
			Image image(24, 24);
			for (int y = 0; y < image.Height(); ++y)
				for (int x = 0; x < image.Width(); ++x)
				{
					const double r = std::hypot(x - 11.5, y - 11.5);
					if (r < 11.0)
						image.Set(x, y, Mix(palette::LavaCore, palette::Lava, std::clamp((r - 3.0) / 8.0, 0.0, 1.0)));
				}
			return image.WritePng(folder / "turret_shot.png");
		}

		// What lies on the gallery's podium: a pickaxe's head before a round
		// brass guard, the swing that turns shots aside.
		bool WriteDeflectOnPodium(const std::filesystem::path& characters)
		{
			Image image(56, 56);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					const double r = std::hypot(x - 27.5, y - 27.5);
					// The pick's head: a curved bar across, pointed at both ends.
					const double arc = std::hypot(x - 27.5, y - 52.0);
					const bool head = arc >= 30.0 && arc < 36.0 - std::abs(x - 27.5) / 6.0 && y < 30;
					const bool haft = x >= 25 && x < 31 && y >= 22 && y < 54;
					if (head || haft)
						image.Set(x, y, Lit(head ? palette::Steel : Scale(palette::Hemp, 0.8), x, y, w, h));
					else if (r >= 20.0 && r < 26.0)
						image.Set(x, y, Lit(palette::Brass, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(characters / "deflect_podium_front.png");
		}

		// A foundry guard, 90 by 180: a stout figure in a rust-red smock over
		// iron plates, its helm shut but for a narrow visor that glows with
		// the furnace's light.
		bool WriteGuard(const std::filesystem::path& folder)
		{
			Image image(90, 180);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					const double cx = x - 44.5;
					const bool helm = y < 54 && std::hypot(cx, (y - 34.0) * 1.1) < 24.0;
					const bool body = y >= 50 && y < 150 && std::abs(cx) < 30.0 + (y - 50) * 0.08;
					const bool leg = y >= 150 && std::abs(std::abs(cx) - 14.0) < 9.0;
					if (!helm && !body && !leg)
						continue;
					Rgba colour = palette::Rust;
					if (helm)
						colour = y >= 30 && y < 37 && std::abs(cx) < 14.0 ? palette::LampGlow : palette::IronFitting;
					else if (leg)
						colour = Scale(palette::IronFitting, 0.85);
					else if (y >= 96 && y < 104)
						colour = palette::Brass;
					else if ((y - 50) % 22 < 3 && std::abs(cx) > 18.0)
						colour = palette::Steel;
					image.Set(x, y, Lit(colour, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(folder / "guard.png");
		}

		// A guard's flare: a four-pointed spark round a white-hot core.
		bool WriteFlare(const std::filesystem::path& folder)
		{
			Image image(32, 32);
			for (int y = 0; y < image.Height(); ++y)
				for (int x = 0; x < image.Width(); ++x)
				{
					const double dx = std::abs(x - 15.5);
					const double dy = std::abs(y - 15.5);
					const double star = std::min(dx, dy) * 0.6 + std::max(dx, dy) * 0.25;
					if (star < 4.5)
						image.Set(x, y, Mix(palette::LavaCore, palette::Lava, std::clamp(star / 4.5, 0.0, 1.0)));
				}
			return image.WritePng(folder / "flare.png");
		}

		// Slag: a glowing gob as it flies, and the dark crust it leaves over
		// the floor, cracked with embers, 120 wide and a few texels thick.
		bool WriteSlag(const std::filesystem::path& folder)
		{
			Image gob(28, 28);
			for (int y = 0; y < gob.Height(); ++y)
				for (int x = 0; x < gob.Width(); ++x)
				{
					const double r = std::hypot(x - 13.5, y - 13.5) + 2.0 * LatticeValue(x / 4, y / 4, 61u);
					if (r < 12.0)
						gob.Set(x, y, Mix(palette::Lava, Scale(palette::Foundry.bedrock, 1.2), std::clamp((r - 4.0) / 8.0, 0.0, 1.0)));
				}
			Image crust(120, 30);
			for (int y = 0; y < crust.Height(); ++y)
				for (int x = 0; x < crust.Width(); ++x)
				{
					const double top = 8.0 + 6.0 * LatticeValue(x / 10, 0, 67u);
					if (y < top)
						continue;
					const bool ember = LatticeValue(x / 6, y / 5, 71u) > 0.86;
					const Rgba colour = ember ? palette::Lava : Scale(palette::Foundry.bedrock, 1.1);
					crust.Set(x, y, Lit(colour, x, y, crust.Width(), crust.Height()));
				}
			Outline(crust);
			return gob.WritePng(folder / "slag.png") && crust.WritePng(folder / "slag_crust.png");
		}

		// A crate of the works: planks of warm wood, a darker frame round
		// them and a brace across, a tile's size less a little.
		bool WriteCrate(const std::filesystem::path& folder)
		{
			Image image(100, 100);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					const bool frame = x < 10 || y < 10 || x >= w - 10 || y >= h - 10;
					const bool brace = std::abs(x - y) < 7;
					const bool seam = y % 20 == 0;
					Rgba colour = palette::Hemp;
					if (frame || brace)
						colour = Scale(palette::Hemp, 0.7);
					else if (seam)
						colour = Scale(palette::Hemp, 0.55);
					else
						colour = Scale(colour, 0.9 + 0.2 * LatticeValue(x / 3, y / 20, 73u));
					if (frame && (x % 90 == 4 || y % 90 == 4) && (x < 10 || x >= w - 10) && (y < 10 || y >= h - 10))
						colour = palette::IronFitting;
					image.Set(x, y, Lit(colour, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(folder / "crate.png");
		}

		// A mine lying on the floor: a flat iron disc with a ring of bolts
		// and a red lamp on top that the fuse makes glow.
		bool WriteMine(const std::filesystem::path& folder)
		{
			Image image(72, 28);
			const int w = image.Width();
			const int h = image.Height();
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					const double dx = (x - 35.5) / 36.0;
					const bool disc = y >= 12 && std::abs(dx) < 1.0 - (y > 22 ? (y - 22) * 0.05 : 0.0);
					const bool lamp = std::hypot(x - 35.5, y - 9.0) < 6.0;
					if (!disc && !lamp)
						continue;
					Rgba colour = lamp ? palette::Rust : palette::IronFitting;
					if (disc && y >= 14 && y < 17 && x % 12 == 5)
						colour = palette::Steel;
					image.Set(x, y, Lit(colour, x, y, w, h));
				}
			Outline(image);
			return image.WritePng(folder / "mine.png");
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
			WriteRubble(folder) && WriteFuseBarrel(folder) && WriteTurretHousing(bundle / "Characters") &&
			WriteTurretBarrel(bundle / "Characters") && WriteTurretShot(folder) &&
			WriteDeflectOnPodium(bundle / "Characters") && WriteGuard(folder) && WriteFlare(folder) && WriteSlag(folder) &&
			WriteCrate(folder) && WriteMine(folder) && WriteIngot(folder) && WriteValve(folder) &&
			WriteFurnace(folder);
	}
}
