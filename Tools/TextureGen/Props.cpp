// The props of the levels ("Textures/Props"): doors, tubes, the workbench,
// the vendor's stall, lamps, signs, chests, ladders, the waystation's gate
// and its wheel; the pointers that
// show the player where to go ("Textures/Pointers"); and the marks on the
// tiles' sides ("Textures/Decals"). Each is drawn from simple shapes in the
// palette's colours, lit from the upper left and outlined. A prop's picture ends 60 texels below its entity's position,
// where the floor is for an entity placed a half tile above it.

#include "Pictures.h"

#include "Image.h"
#include "Palette.h"

#include <cmath>
#include <functional>

namespace vek::texture_gen
{
	namespace
	{
		// Fills every pixel the shape function gives a colour to.
		Image Draw(int width, int height, const std::function<Rgba(int, int)>& shape)
		{
			Image image(width, height);
			for (int y = 0; y < height; ++y)
				for (int x = 0; x < width; ++x)
					image.Set(x, y, shape(x, y));
			DrawOutline(image, palette::OutlineShade);
			return image;
		}

		// Planks running down, each a shade of its own with a dark joint
		// and a grain from noise.
		Rgba Planks(int x, int y, int plank, std::uint32_t seed)
		{
			const int index = x / plank;
			if (x % plank == 0)
				return palette::WoodDark;
			const double grain = FractalNoise(x * 4.0, y * 0.5, 24.0, seed + static_cast<std::uint32_t>(index), 2);
			return Scale(palette::Wood, 0.82 + 0.3 * grain + 0.06 * (index % 2));
		}

		// A door in a stone frame: planks with two iron bands and a brass
		// ring, under a round arch; 120 by 180.
		Image Door()
		{
			return Draw(120, 180, [](int x, int y) {
				const double dx = x - 59.5;
				// The arch: a half disc over the frame's upright sides.
				const double archY = 60.0;
				const double outer = y < archY ? std::hypot(dx, y - archY) : std::abs(dx);
				if (outer > 58.0)
					return Transparent;
				if (outer > 44.0)
				{
					// Stones of the frame, lit from the upper left.
					const int stone = static_cast<int>(y / 22.0 + (dx < 0 ? 0 : 0.5));
					const double f = 0.86 + 0.2 * LatticeValue(stone, dx < 0 ? 0 : 1, 5u) - 0.002 * x;
					return (y % 22 == 0) ? Scale(palette::DoorFrame, 0.55) : Scale(palette::DoorFrame, f);
				}
				Rgba c = Planks(x - 16, y, 14, 21u);
				if ((y >= 66 && y <= 72) || (y >= 136 && y <= 142))
					c = Scale(palette::IronFitting, y % 66 < 2 || y % 136 < 2 ? 1.3 : 1.0);
				const double ring = std::hypot(x - 84.0, y - 104.0);
				if (ring > 4.0 && ring < 7.0)
					c = Scale(palette::Brass, y < 104 ? 1.2 : 0.85);
				// The opening's shadow under the arch.
				if (outer > 40.0)
					c = Scale(c, 0.7);
				return c;
			});
		}

		// A transport tube: a glass case between a brass plinth and a brass
		// cap, bands round it, and the light that carries a traveller
		// running up its middle; 120 by 240.
		Image Tube()
		{
			return Draw(120, 240, [](int x, int y) {
				const double dx = x - 59.5;
				// The cap and the plinth: wider brass drums, lit on the left.
				const bool cap = y >= 4 && y < 30 && std::abs(dx) < 54.0 - (y < 12 ? 12 - y : 0);
				const bool plinth = y >= 200 && std::abs(dx) < 56.0;
				if (cap || plinth)
				{
					const double edge = (y == 4 || y == 200) ? palette::LitEdge : (y >= 236 ? palette::ShadedEdge : 1.0);
					return Scale(palette::Brass, edge * (1.12 - 0.004 * (dx + 54.0)));
				}
				if (y < 30 || std::abs(dx) >= 44.0)
					return Transparent;
				// Two bands round the glass.
				if ((y >= 78 && y < 84) || (y >= 146 && y < 152))
					return Scale(palette::Brass, y % 78 < 2 || y % 146 < 2 ? 1.2 : 0.9);
				// The glass: brighter towards its lit left edge, a highlight
				// streak, the light down the middle.
				const double across = dx / 44.0;
				Rgba glass = Scale(palette::TubeGlass, 1.05 - 0.25 * across);
				if (dx > -34.0 && dx < -28.0)
					glass = Mix(glass, palette::Light, 0.55);
				const double beam = std::max(0.0, 1.0 - std::abs(dx) / 16.0);
				return Mix(glass, palette::TubeLight, 0.8 * beam * beam);
			});
		}

		// The marks on a tile's side where it may split ("Textures/Decals"),
		// round so that they read the same on every side: a fissure, a dark
		// jagged split with a lit lip below it; and the link of a snakestone
		// chain, a jade knot with a lit upper left. 48 by 48.
		Image FissureDecal()
		{
			Image image(48, 48);
			for (int y = 0; y < 48; ++y)
				for (int x = 0; x < 48; ++x)
				{
					const double dx = x - 23.5;
					const double dy = y - 23.5;
					const double zig = 4.0 * std::sin(dx * 0.45) + 2.0 * std::sin(dx * 1.3 + 1.0);
					const double reach = 20.0 - std::abs(dx) * 0.2;
					if (std::abs(dx) < reach && std::abs(dy - zig) < 2.6 - std::abs(dx) * 0.08)
						image.Set(x, y, palette::Crack);
					else if (std::abs(dx) < reach && dy - zig >= 2.6 && dy - zig < 4.0)
						image.Set(x, y, WithAlpha(palette::Light, 80));
				}
			return image;
		}

		Image SnakeDecal()
		{
			return Draw(48, 48, [](int x, int y) {
				const double dx = x - 23.5;
				const double dy = y - 23.5;
				const double d = std::hypot(dx / 20.0, dy / 14.0);
				if (d > 1.0)
					return Transparent;
				// A ring with a hole, scales from noise, lit from the upper left.
				if (d < 0.42)
					return Transparent;
				const double scale = 0.85 + 0.25 * LatticeValue(x / 6, y / 6, 63u);
				return Scale(palette::Snakestone, scale * (1.2 - 0.006 * (x + y)));
			});
		}

		// The waystation's gate: the iron bars of a portcullis with two
		// cross bands and spikes at its foot, one part of its character
		// ("Characters/gate_bars"); 100 by 360.
		Image GateBars()
		{
			return Draw(100, 360, [](int x, int y) {
				const bool band = (y >= 40 && y < 52) || (y >= 200 && y < 212);
				if (band)
					return Scale(palette::IronFitting, y % 200 < 43 || y % 200 < 3 ? palette::LitEdge : 1.0);
				const int bar = x % 25;
				if (bar < 5 || bar >= 17)
					return Transparent;
				// A spike at each bar's foot.
				if (y >= 340 && std::abs(bar - 11) > (360 - y) / 3)
					return Transparent;
				return Scale(palette::IronFitting, bar < 9 ? 1.2 : 0.85);
			});
		}

		// The wheel that winds the gate up: a brass rim on four spokes
		// round a hub, on an iron post; 100 by 140.
		Image Wheel()
		{
			return Draw(100, 140, [](int x, int y) {
				const double dx = x - 49.5;
				const double dy = y - 50.0;
				const double d = std::hypot(dx, dy);
				const bool rim = d > 38.0 && d < 47.0;
				const bool spoke = d <= 38.0 && (std::abs(dx) < 3.5 || std::abs(dy) < 3.5);
				const bool hub = d < 9.0;
				if (rim || spoke || hub)
					return Scale(palette::Brass, 1.15 - 0.005 * (dx + dy));
				if (y >= 50 && std::abs(dx) < 6.0)
					return Scale(palette::IronFitting, dx < 0 ? 1.2 : 0.9);
				if (y >= 128 && std::abs(dx) < 22.0)
					return Scale(palette::IronFitting, y < 131 ? palette::LitEdge : 1.0);
				return Transparent;
			});
		}

		// A heavy table with a vice and a hammer on it; 200 by 120.
		Image Workbench()
		{
			return Draw(200, 120, [](int x, int y) {
				// The top: a thick plank, lit on its upper edge.
				if (y >= 46 && y < 62 && x >= 4 && x < 196)
					return Scale(palette::Wood, y < 49 ? palette::LitEdge : 1.0 - 0.01 * (y - 49));
				// Legs and a shelf between them.
				const bool leg = (x >= 14 && x < 28) || (x >= 172 && x < 186);
				if (y >= 62 && leg)
					return Scale(palette::WoodDark, x < 21 || (x >= 172 && x < 179) ? 1.15 : 0.9);
				if (y >= 94 && y < 102 && x >= 14 && x < 186)
					return Scale(palette::WoodDark, 1.05);
				// The vice on the left.
				if (x >= 30 && x < 62 && y >= 24 && y < 46)
					return Scale(palette::IronFitting, y < 28 ? palette::LitEdge : (x < 46 ? 1.05 : 0.85));
				if (x >= 20 && x < 32 && y >= 30 && y < 36)
					return Scale(palette::Steel, 1.0);
				// A hammer lying on top: a head and a handle.
				if (x >= 120 && x < 136 && y >= 30 && y < 46)
					return Scale(palette::Steel, y < 34 ? 1.2 : 0.9);
				if (x >= 136 && x < 176 && y >= 38 && y < 44)
					return Scale(palette::Wood, 1.2);
				// A cog leaning on the back.
				const double d = std::hypot(x - 92.0, y - 30.0);
				const double angle = std::atan2(y - 30.0, x - 92.0);
				if (d < (std::cos(angle * 8.0) > 0.3 ? 16.0 : 13.0) && d > 5.0 && y < 46)
					return Scale(palette::Brass, 1.1 - 0.01 * (y - 14));
				return Transparent;
			});
		}

		// The vendor's stall: two posts under a striped awning with a
		// scalloped edge, a counter with crates; 260 by 240.
		Image Stall()
		{
			return Draw(260, 240, [](int x, int y) {
				// The awning's stripes, shaded towards its lower edge.
				const int stripe = (x / 26) % 2;
				const double scallop = 60.0 + 8.0 * std::abs(std::sin((x % 26) * 3.14159 / 26.0));
				if (y >= 20 && y < scallop && x >= 0 && x < 260)
				{
					const Rgba cloth = stripe == 0 ? palette::CanvasRed : palette::CanvasCream;
					return Scale(cloth, y < 24 ? palette::LitEdge : 1.05 - 0.004 * (y - 20));
				}
				// The posts.
				if ((x >= 14 && x < 26) || (x >= 234 && x < 246))
					return y >= 20 ? Scale(palette::WoodDark, x < 20 || (x >= 234 && x < 240) ? 1.2 : 0.9) : Transparent;
				// The counter.
				if (y >= 150 && y < 240 && x >= 26 && x < 234)
				{
					if (y < 160)
						return Scale(palette::Wood, y < 153 ? palette::LitEdge : 1.0);
					return Planks(x, y, 20, 33u);
				}
				// Crates and a sack on the counter.
				if (y >= 112 && y < 150 && x >= 44 && x < 90)
					return (x - 44) % 46 < 3 || (y - 112) < 3 || x >= 87 ? palette::WoodDark : Scale(palette::Wood, 1.1);
				const double sack = std::hypot((x - 190.0) / 26.0, (y - 128.0) / 22.0);
				if (sack < 1.0 && y < 150)
					return Scale(palette::CanvasCream, 1.0 - 0.25 * sack - 0.003 * (x - 164));
				// Ore in a bowl between them.
				if (std::hypot(x - 130.0, y - 142.0) < 12.0 && y < 150)
					return Scale(palette::Copper.base, 1.15 - 0.02 * (y - 130));
				return Transparent;
			});
		}

		// A lamp post: an iron pole with a lantern whose glass glows; 40 by
		// 200.
		Image Lamp()
		{
			return Draw(40, 200, [](int x, int y) {
				const double dx = x - 19.5;
				if (y >= 40 && std::abs(dx) < 3.0)
					return Scale(palette::IronFitting, dx < 0 ? 1.25 : 0.9);
				if (y >= 188 && std::abs(dx) < 10.0)
					return Scale(palette::IronFitting, 1.0);
				if (y >= 2 && y < 10 && std::abs(dx) < 8.0 + (y - 2))
					return Scale(palette::IronFitting, 1.15);
				if (y >= 10 && y < 38 && std::abs(dx) < 14.0)
				{
					if (std::abs(dx) > 11.0 || y > 35)
						return Scale(palette::IronFitting, 1.0);
					const double glow = std::hypot(dx / 10.0, (y - 24.0) / 12.0);
					return Mix(palette::White, palette::LampGlow, std::min(1.0, glow));
				}
				return Transparent;
			});
		}

		// A signpost: a board on a post, an arrow burnt into it; 100 by 120.
		Image Sign()
		{
			return Draw(100, 120, [](int x, int y) {
				if (y >= 14 && y < 60 && x >= 6 && x < 94)
				{
					// The arrow pointing on, right.
					const int ax = x - 22;
					const int ay = y - 37;
					const bool shaft = ax >= 0 && ax < 36 && std::abs(ay) <= 4;
					const bool head = ax >= 36 && ax < 56 && std::abs(ay) <= 12 - (ax - 36) * 12 / 20;
					if (shaft || head)
						return Scale(palette::WoodDark, 0.6);
					return Scale(palette::Wood, y < 17 ? palette::LitEdge : 1.0 + 0.12 * FractalNoise(x * 3.0, y, 20.0, 41u, 2));
				}
				if (x >= 44 && x < 56 && y >= 60)
					return Scale(palette::WoodDark, x < 50 ? 1.2 : 0.95);
				return Transparent;
			});
		}

		// A chest: a wooden box with a rounded lid, brass corners and lock;
		// 80 by 60.
		Image Chest()
		{
			return Draw(80, 60, [](int x, int y) {
				const double lid = 18.0 - std::sqrt(std::max(0.0, 38.0 * 38.0 - (x - 39.5) * (x - 39.5))) * 0.3;
				if (y < lid || x < 2 || x >= 78)
					return Transparent;
				if (std::abs(x - 40) < 5 && y >= 20 && y < 32)
					return Scale(palette::Brass, y < 24 ? 1.25 : 1.0);
				if (y >= 22 && y < 26)
					return Scale(palette::IronFitting, 1.1);
				if (x < 8 || x >= 72)
					return Scale(palette::Brass, x < 8 ? 1.15 : 0.85);
				return Scale(palette::Wood, y < lid + 3 ? palette::LitEdge : 1.0 - 0.006 * y);
			});
		}

		// One tile of a ladder, which repeats down its length: two rails and
		// three rungs; 120 by 120.
		Image Ladder()
		{
			return Draw(120, 120, [](int x, int y) {
				const bool rail = (x >= 24 && x < 34) || (x >= 86 && x < 96);
				if (rail)
					return Scale(palette::Wood, (x < 28 || (x >= 86 && x < 90)) ? 1.2 : 0.85);
				if (x >= 34 && x < 86 && y % 40 >= 16 && y % 40 < 24)
					return Scale(palette::Wood, y % 40 < 18 ? palette::LitEdge : 0.95);
				return Transparent;
			});
		}

		// The pointers: a gold arrow pointing down at the place, and a
		// broken gold ring round it.
		Image PointerArrow()
		{
			return Draw(48, 64, [](int x, int y) {
				const double dx = std::abs(x - 23.5);
				const bool shaft = y >= 4 && y < 36 && dx <= 8.0;
				const bool head = y >= 36 && y < 62 && dx <= 22.0 * (62 - y) / 26.0;
				if (!shaft && !head)
					return Transparent;
				return Scale(palette::Gold, x < 24 ? 1.1 : 0.85);
			});
		}

		Image PointerCrosshair()
		{
			Image image(64, 64);
			for (int y = 0; y < 64; ++y)
				for (int x = 0; x < 64; ++x)
				{
					const double dx = x - 31.5;
					const double dy = y - 31.5;
					const double d = std::hypot(dx, dy);
					const bool gap = std::abs(dx) < 5.0 || std::abs(dy) < 5.0;
					const bool ring = d > 22.0 && d < 28.0 && !gap;
					const bool tick = gap && d > 16.0 && d < 31.0 && (std::abs(dx) < 2.5 || std::abs(dy) < 2.5);
					if (ring || tick)
						image.Set(x, y, Scale(palette::Gold, dy < 0 ? 1.1 : 0.85));
				}
			DrawOutline(image, palette::OutlineShade);
			return image;
		}
	}

	bool WritePropPictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path props = bundle / "Textures" / "Props";
		const std::filesystem::path pointers = bundle / "Textures" / "Pointers";
		return Door().WritePng(props / "door.png") && Tube().WritePng(props / "tube.png") && Workbench().WritePng(props / "workbench.png") &&
			Stall().WritePng(props / "stall.png") && Lamp().WritePng(props / "lamp.png") &&
			Sign().WritePng(props / "sign.png") && Chest().WritePng(props / "chest.png") &&
			Ladder().WritePng(props / "ladder.png") && PointerArrow().WritePng(pointers / "arrow.png") &&
			PointerCrosshair().WritePng(pointers / "crosshair.png") &&
			GateBars().WritePng(bundle / "Characters" / "gate_bars.png") &&
			Wheel().WritePng(props / "wheel.png") &&
			FissureDecal().WritePng(bundle / "Textures" / "Decals" / "fissure.png") &&
			SnakeDecal().WritePng(bundle / "Textures" / "Decals" / "snake.png");
	}
}
