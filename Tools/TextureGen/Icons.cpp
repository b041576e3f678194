// The icons of the screens: one per upgrade and cog the tools screen
// shows ("Textures/Icons/<name>.png", 48 pixels square, which the upgrade
// definitions name), and the same symbols small for the HUD's ability
// icons. A symbol is a few simple shapes in the palette's colours on a
// round dark badge with a lit rim, outlined, so that an icon reads on the
// screens' dark panels and its shape tells what it is for.

#include "Pictures.h"

#include "Image.h"
#include "Palette.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace vek::texture_gen
{
	namespace
	{
		// Coordinates in [-1, 1] across the icon, y down.
		struct Point
		{
			double x;
			double y;
		};

		// Projects p onto the line through a and b and clamps t to [0, 1], so that past either end
		// the distance is to that end and strokes get round caps. The squared length is the
		// divisor, so a and b must differ.
		double DistanceToSegment(Point p, Point a, Point b)
		{
			const double dx = b.x - a.x;
			const double dy = b.y - a.y;
			const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
			return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
		}

		// A symbol: the colour of the point, transparent outside its shapes.
		using Symbol = std::function<Rgba(Point)>;

		// Shapes lit from the upper left: brighter where x + y is small.
		Rgba Lit(Rgba colour, Point p) { return Scale(colour, 1.05 - 0.18 * (p.x + p.y)); }

		// The handle is tested first and so lies over the head, as in every symbol here: the first
		// shape that holds the point gives its colour.
		Rgba Pickaxe(Point p, Rgba head)
		{
			if (DistanceToSegment(p, {0.45, -0.3}, {-0.5, 0.6}) < 0.09)
				return Lit(palette::Wood, p);
			// The head: an arc across the handle's top.
			const double d = std::hypot(p.x - 0.05, p.y + 0.05);
			// A ring of radius 0.62 and half thickness 0.11, kept only above y = -0.05; the x + y
			// limit also takes a piece out of its upper left.
			if (std::abs(d - 0.62) < 0.11 && p.y < -0.05 && p.x + p.y > -0.75)
				return Lit(head, p);
			return Transparent;
		}

		Rgba Lantern(Point p)
		{
			const double ax = std::abs(p.x);
			if (p.y > -0.45 && p.y < 0.45 && ax < 0.32)
			{
				// The glow is 0 at the flame's middle, which is white, and reaches LampGlow at an
				// ellipse 0.22 by 0.34; min holds it there in the corners. Beyond 0.24 from the
				// axis stand the brass posts.
				const double glow = std::hypot(p.x / 0.22, (p.y - 0.02) / 0.34);
				return ax > 0.24 ? Lit(palette::Brass, p) : Mix(palette::White, palette::LampGlow, std::min(1.0, glow));
			}
			if ((p.y >= 0.45 && p.y < 0.58 && ax < 0.4) || (p.y <= -0.45 && p.y > -0.58 && ax < 0.36))
				return Lit(palette::Brass, p);
			// The carrying ring, cut at y = -0.58 where the top cap begins.
			if (std::abs(std::hypot(p.x, p.y + 0.66) - 0.14) < 0.05 && p.y < -0.58)
				return Lit(palette::Brass, p);
			return Transparent;
		}

		Rgba Shield(Point p, Rgba colour)
		{
			const double ax = std::abs(p.x);
			// Straight sides down to y = 0.1, then a linear taper to a tip at y = 0.75: at y =
			// 0.425 the half width is 0.55 * 0.325 / 0.65 = 0.275. Both parts give 0.55 at y =
			// 0.1, so the edge has no step.
			const bool inside = p.y > -0.6 && ((p.y < 0.1 && ax < 0.55) || (p.y >= 0.1 && ax < 0.55 * (0.75 - p.y) / 0.65));
			if (!inside)
				return Transparent;
			if (ax < 0.06 || std::abs(p.y + 0.15) < 0.05)
				return Lit(palette::Gold, p);
			return Lit(colour, p);
		}

		Rgba Bag(Point p)
		{
			if (std::abs(std::hypot(p.x, p.y + 0.35) - 0.25) < 0.07 && p.y < -0.35)
				return Lit(palette::WoodDark, p);
			const double body = std::hypot(p.x / 0.6, (p.y - 0.15) / 0.55);
			if (body < 1.0 && p.y > -0.4)
				return std::abs(p.y + 0.05) < 0.06 ? Lit(palette::WoodDark, p) : Lit(palette::CanvasCream, p);
			return Transparent;
		}

		// A star of n points.
		Rgba Star(Point p, int points, double inner, Rgba colour)
		{
			const double r = std::hypot(p.x, p.y);
			// The quarter turn makes the angle 0 straight up, since y runs down, so that one tip
			// always points upwards.
			const double a = std::atan2(p.y, p.x) + 1.5708;
			const double sector = 6.28318 / points;
			// t is 1 at a tip and 0 halfway between two tips, which moves the edge between radius
			// 0.72 and inner. The angle can be as low as about -1.57 and fmod keeps the sign, so
			// 100 whole sectors are added first to make it positive without changing the
			// remainder.
			const double t = std::abs(std::fmod(a + 100.0 * sector, sector) - sector / 2.0) / (sector / 2.0);
			return r < inner + (0.72 - inner) * t ? Lit(colour, p) : Transparent;
		}

		Rgba Drop(Point p, Rgba colour)
		{
			const double ax = std::abs(p.x);
			const bool round = std::hypot(p.x, p.y - 0.2) < 0.42;
			// The tip widens from nothing at y = -0.7 to 0.42 at y = 0.2, the radius of the round
			// part at its centre line, so the two join without a step.
			const bool point = p.y < 0.2 && p.y > -0.7 && ax < 0.42 * (p.y + 0.7) / 0.9;
			return round || point ? Lit(colour, p) : Transparent;
		}

		Rgba Flame(Point p)
		{
			// The sine shifts the flame's axis sideways with height, which makes its outline
			// waver.
			const double ax = std::abs(p.x + 0.08 * std::sin(p.y * 6.0));
			// The width grows as a square root from the tip at y = -0.75; max keeps the root's
			// argument from going negative above it.
			const double width = 0.5 * std::sqrt(std::max(0.0, (p.y + 0.75) / 1.4));
			// Below y = 0.3 the width shrinks linearly to nothing at y = 0.65. The test for y >
			// 0.65 comes first because the factor would be negative there.
			if (p.y > 0.65 || ax > width * (p.y > 0.3 ? (0.65 - p.y) / 0.35 : 1.0))
				return Transparent;
			// The added 0.2 starts the axis a fifth of the way to Lava, and the floor of 0.01
			// avoids a division by zero at the tip.
			return Mix(palette::LavaCore, palette::Lava, std::min(1.0, ax / std::max(0.01, width) + 0.2));
		}

		Rgba Bomb(Point p)
		{
			if (std::hypot(p.x + 0.05, p.y - 0.12) < 0.5)
				return std::hypot(p.x + 0.22, p.y + 0.08) < 0.1 ? palette::Light : Lit(palette::IronFitting, p);
			if (DistanceToSegment(p, {0.25, -0.3}, {0.45, -0.6}) < 0.05)
				return Lit(palette::Wood, p);
			if (std::hypot(p.x - 0.5, p.y + 0.66) < 0.12)
				return palette::LampGlow;
			return Transparent;
		}

		Rgba Hook(Point p)
		{
			if (DistanceToSegment(p, {0.2, -0.7}, {0.2, 0.1}) < 0.08)
				return Lit(palette::Steel, p);
			// The lower half of a ring centred on x = -0.05: with radius 0.25 its ends lie at x =
			// 0.2, under the shank, and x = -0.3, where the barb begins. Move one of the three and
			// the others must follow.
			const double d = std::hypot(p.x + 0.05, p.y - 0.1);
			if (std::abs(d - 0.25) < 0.08 && p.y > 0.1)
				return Lit(palette::Steel, p);
			if (DistanceToSegment(p, {-0.3, 0.1}, {-0.2, -0.1}) < 0.07)
				return Lit(palette::Steel, p);
			return Transparent;
		}

		Rgba Boot(Point p)
		{
			const bool leg = p.x > -0.35 && p.x < 0.1 && p.y > -0.65 && p.y < 0.3;
			const bool foot = p.x > -0.35 && p.x < 0.6 && p.y >= 0.1 && p.y < 0.45;
			if (!leg && !foot)
				return Transparent;
			if (p.y > 0.35)
				return Lit(palette::WoodDark, p);
			return Lit(palette::Wood, p);
		}

		Rgba Drill(Point p)
		{
			const double ax = std::abs(p.x);
			if (p.y < -0.1 && p.y > -0.7 && ax < 0.3)
				return std::abs(p.y + 0.4) < 0.05 ? Lit(palette::Gold, p) : Lit(palette::DiggerJacket, p);
			// The added 0.02 leaves the bit a blunt end: its half width goes from 0.14 at the body
			// to 0.02 at y = 0.7.
			if (p.y >= -0.1 && p.y < 0.7 && ax < 0.12 * (0.7 - p.y) / 0.8 + 0.02)
				return Lit(palette::Steel, p);
			return Transparent;
		}

		Rgba Tank(Point p, bool puff)
		{
			if (std::abs(p.x + 0.1) < 0.35 && p.y > -0.45 && p.y < 0.6)
				return std::abs(p.y) < 0.05 ? Lit(palette::Brass, p) : Lit(palette::IronFitting, p);
			if (puff && std::hypot(p.x - 0.45, p.y + 0.45) < 0.2)
				return palette::Light;
			return Transparent;
		}

		Rgba Coin(Point p)
		{
			const double d = std::hypot(p.x, p.y);
			if (d > 0.55)
				return Transparent;
			return d > 0.45 || (std::abs(p.x) < 0.06 && std::abs(p.y) < 0.28) ? Lit(palette::Brass, p) : Lit(palette::Gold, p);
		}

		Rgba Heart(Point p)
		{
			const double ax = std::abs(p.x);
			const bool lobe = std::hypot(ax - 0.27, p.y + 0.15) < 0.3;
			// The taper starts at 0.57, the outer edge of the lobes (0.27 + 0.3), at the height of
			// their centres, so lobes and point share one outline.
			const bool point = p.y >= -0.15 && p.y < 0.6 && ax < 0.57 * (0.6 - p.y) / 0.75;
			return lobe || point ? Lit(palette::Health, p) : Transparent;
		}

		Rgba Sword(Point p)
		{
			if (DistanceToSegment(p, {-0.45, 0.45}, {0.5, -0.5}) < 0.08)
				return Lit(palette::Steel, p);
			if (DistanceToSegment(p, {-0.45, 0.15}, {-0.15, 0.45}) < 0.07)
				return Lit(palette::Brass, p);
			return Transparent;
		}

		Rgba Gem(Point p, Rgba colour)
		{
			const double ax = std::abs(p.x);
			if (p.y < -0.25 && p.y > -0.55 && ax < 0.55 - (p.y + 0.55) * 0.0 && ax < 0.3 + (p.y + 0.55))
				return Scale(colour, 1.3);
			// The lower facets start at half width 0.55, the most the crown above reaches. Each
			// facet has one flat brightness in place of Lit's gradient, the left brighter than the
			// right.
			if (p.y >= -0.25 && p.y < 0.6 && ax < 0.55 * (0.6 - p.y) / 0.85)
				return Scale(colour, p.x < 0 ? 1.05 : 0.8);
			return Transparent;
		}

		Rgba Portal(Point p)
		{
			const double d = std::hypot(p.x / 0.75, p.y);
			if (d > 0.7)
				return Transparent;
			return d > 0.55 ? Lit(palette::Steel, p) : Mix(palette::BuddyGlow, palette::Gauge, d / 0.55);
		}

		// The symbol of each icon name.
		const std::map<std::string, Symbol>& Symbols()
		{
			// Built once, on the first call. The key is both the name SymbolIcon looks up and the
			// file name WriteIconPictures writes, so renaming an entry renames its picture.
			static const std::map<std::string, Symbol> symbols = {
				{"pickaxe_1", [](Point p) { return Pickaxe(p, palette::IronFitting); }},
				{"pickaxe_2", [](Point p) { return Pickaxe(p, palette::Steel); }},
				{"pickaxe_3", [](Point p) { return Pickaxe(p, palette::Gold); }},
				{"pickaxe_sharp", [](Point p) {
					 const Rgba c = Pickaxe(p, palette::Light);
					 // Multiplying the coordinates shrinks a symbol: the star's tips reach 0.72 /
					 // 3 = 0.24 round (0.45, -0.5). It shows only where the pickaxe is
					 // transparent; the other combined symbols layer their shapes by alpha in the
					 // same way.
					 return c.a != 0 ? c : Star({(p.x - 0.45) * 3.0, (p.y + 0.5) * 3.0}, 4, 0.15, palette::Light);
				 }},
				{"pickaxe_grip", [](Point p) {
					 const Rgba c = Pickaxe(p, palette::Steel);
					 // The wrapping is a little wider than the handle, 0.13 against 0.09, so it
					 // stands out at both sides. With y > 0.1 the remainder leaves two stripes,
					 // from y = 0.25 and from y = 0.5; the added 2.0 keeps the argument positive.
					 const bool band = DistanceToSegment(p, {0.45, -0.3}, {-0.5, 0.6}) < 0.13 &&
						 std::fmod(std::abs(p.y + 2.0), 0.25) < 0.08 && p.y > 0.1;
					 return band ? Lit(palette::CanvasRed, p) : c;
				 }},
				{"pickaxe_deep", [](Point p) {
					 // Adding to the coordinates moves the pickaxe up and left by 0.15, which
					 // makes room for the arrow at the right.
					 const Rgba c = Pickaxe({p.x + 0.15, p.y + 0.15}, palette::Steel);
					 const bool arrow = (std::abs(p.x - 0.45) < 0.06 && p.y > 0.0 && p.y < 0.45) ||
						 (p.y >= 0.45 && p.y < 0.7 && std::abs(p.x - 0.45) < 0.2 * (0.7 - p.y) / 0.25);
					 return arrow ? Lit(palette::Gold, p) : c;
				 }},
				{"pickaxe_fire", [](Point p) {
					 const Rgba c = Pickaxe(p, palette::Steel);
					 return c.a != 0 ? c : Flame({(p.x - 0.35) * 2.2, (p.y - 0.35) * 2.2});
				 }},
				{"lamp_1", Lantern},
				{"lamp_2", [](Point p) {
					 const Rgba c = Lantern(p);
					 return c.a != 0 ? c : Star({(p.x - 0.5) * 3.0, (p.y + 0.5) * 3.0}, 4, 0.15, palette::LampGlow);
				 }},
				{"flare", [](Point p) { return Star(p, 8, 0.3, palette::LampGlow); }},
				{"experience", [](Point p) { return Star(p, 5, 0.32, palette::Gold); }},
				{"armor_1", [](Point p) { return Shield(p, palette::IronFitting); }},
				{"armor_2", [](Point p) { return Shield(p, palette::Steel); }},
				{"armor_deflect", [](Point p) {
					 const Rgba c = Shield(p, palette::Steel);
					 return c.a != 0 ? c : (DistanceToSegment(p, {-0.75, 0.2}, {-0.6, -0.5}) < 0.06 ? palette::Light : Transparent);
				 }},
				{"armor_guts", [](Point p) {
					 const Rgba c = Heart({p.x * 1.6, p.y * 1.6 + 0.1});
					 return c.a != 0 ? c : Shield(p, palette::IronFitting);
				 }},
				{"resist_liquid", [](Point p) {
					 const Rgba c = Drop({p.x * 1.8, p.y * 1.8 + 0.1}, palette::Lava);
					 return c.a != 0 ? c : Shield(p, palette::IronFitting);
				 }},
				{"backpack", Bag},
				{"town_portal", Portal},
				{"coin", Coin},
				{"heart", Heart},
				{"steampack", [](Point p) { return Tank(p, true); }},
				{"watertank", [](Point p) {
					 const Rgba c = Drop({(p.x - 0.4) * 2.5, (p.y + 0.45) * 2.5}, palette::Gauge);
					 return c.a != 0 ? c : Tank(p, false);
				 }},
				{"boots", Boot},
				{"jackhammer", Drill},
				{"bomb", Bomb},
				{"hook", Hook},
				{"sword", Sword},
				{"gem", [](Point p) { return Gem(p, palette::Amethyst.base); }},
				{"minimap", [](Point p) {
					 // A map folded in three panels, a route inked across it.
					 if (std::abs(p.x) > 0.6 || std::abs(p.y) > 0.45)
						 return Transparent;
					 if (DistanceToSegment(p, {-0.45, 0.25}, {0.0, -0.1}) < 0.05 ||
						 DistanceToSegment(p, {0.0, -0.1}, {0.4, 0.15}) < 0.05)
						 return Lit(palette::CanvasRed, p);
					 // Each panel is 0.4 wide: x = 0.1 gives 0.7 / 0.4 = 1.75, panel 1, the middle
					 // one, which is shaded as the fold.
					 const int panel = static_cast<int>(std::floor((p.x + 0.6) / 0.4));
					 return Lit(Scale(palette::CanvasCream, panel == 1 ? 0.85 : 1.0), p);
				 }},
			};
			return symbols;
		}

		// The symbol on a dark round badge with a lit rim, outlined.
		Image DrawIcon(const Symbol& symbol, int size)
		{
			Image image(size, size);
			const double half = size / 2.0;
			for (int y = 0; y < size; ++y)
				for (int x = 0; x < size; ++x)
				{
					// Samples at the pixel's centre, so the picture is symmetric: at size 48 the
					// columns run from -0.979 to 0.979.
					const Point p{(x + 0.5 - half) / half, (y + 0.5 - half) / half};
					const double r = std::hypot(p.x, p.y);
					if (r > 0.98)
						continue;
					// The badge, lit along its upper left rim.
					Rgba badge = r > 0.88 ? Scale(palette::BevelLight, 1.0 - 0.3 * (p.x + p.y)) : palette::PanelBand;
					// The factor 1.1 draws the symbol at about 0.91 of its size, to keep it off
					// the rim. A mark replaces the badge outright, without blending.
					const Rgba mark = symbol({p.x * 1.1, p.y * 1.1});
					image.Set(x, y, mark.a != 0 ? mark : badge);
				}
			// The symbol's outline against the badge: a darker pixel where a
			// symbol pixel meets the badge's fill.
			const Image copy = image;
			// Tests read the copy, so that a pixel darkened here does not count as symbol for its
			// neighbours and spread the outline.
			for (int y = 1; y < size - 1; ++y)
				for (int x = 1; x < size - 1; ++x)
				{
					// The fill is recognised by its colour alone, so a symbol pixel of exactly
					// PanelBand's red, green and blue would pass for badge.
					const auto isBadge = [&copy](int u, int v) {
						const Rgba c = copy.Get(u, v);
						return c.r == palette::PanelBand.r && c.g == palette::PanelBand.g && c.b == palette::PanelBand.b;
					};
					// The fill also meets the rim, which begins at 0.88; the 0.86 limit holds the
					// outline back from there.
					if (isBadge(x, y) && (!isBadge(x - 1, y) || !isBadge(x + 1, y) || !isBadge(x, y - 1) || !isBadge(x, y + 1)) &&
						std::hypot(x + 0.5 - half, y + 0.5 - half) < half * 0.86)
						image.Set(x, y, palette::BevelDark);
				}
			DrawOutline(image, palette::OutlineShade);
			return image;
		}
	}

	// An unknown name gives a fully transparent picture of the asked size, with no message.
	Image SymbolIcon(const std::string& name, int size)
	{
		const auto& symbols = Symbols();
		const auto found = symbols.find(name);
		if (found == symbols.end())
			return Image(size, size);
		return DrawIcon(found->second, size);
	}

	// Stops at the first picture that fails; those already written stay on disk, and WritePng has
	// printed the message.
	bool WriteIconPictures(const std::filesystem::path& bundle)
	{
		for (const auto& [name, symbol] : Symbols())
			if (!DrawIcon(symbol, 48).WritePng(bundle / "Textures" / "Icons" / (name + ".png")))
				return false;
		return true;
	}
}
