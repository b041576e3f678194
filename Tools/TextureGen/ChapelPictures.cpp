#include "ChapelPictures.h"

#include "Image.h"
#include "Palette.h"
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
	using namespace vek::texture_gen;
	using namespace vek::texture_gen::shapes;

	// The acolyte, 140 tall: a crimson robe that widens to the hem, tied with
	// a pale cord, under a hood that shades a pale face looking right.
	Image AcolyteRobe()
	{
		Canvas c(70, 100);
		const Field robe = Polygon({{18.0f, 1.5f}, {52.0f, 1.5f}, {68.5f, 98.5f}, {1.5f, 98.5f}});
		c.Paint(robe, palette::AcolyteRobe, Cloth);
		// Folds falling from the shoulders, a shade darker.
		for (const auto& [top, bottom] : {std::pair{26.0f, 16.0f}, {36.0f, 38.0f}, {46.0f, 58.0f}})
			c.Paint(Within(Limb(top, 12.0f, bottom, 96.0f, 0.9f, 1.6f), robe), Scale(palette::AcolyteRobe, 0.72), Detail);
		c.Paint(Within(Box(35.0f, 95.0f, 35.0f, 2.5f), robe), Scale(palette::AcolyteRobe, 0.6), Detail);
		// The cord round the waist, its end hanging at the front.
		c.Paint(Within(Box(35.0f, 34.0f, 35.0f, 1.8f), robe), palette::AcolyteCord, Detail);
		c.Paint(Limb(44.0f, 35.0f, 46.0f, 56.0f, 1.3f, 1.1f), palette::AcolyteCord, Detail);
		return c.Finish();
	}

	Image AcolyteHood()
	{
		Canvas c(50, 44);
		// The hood's point falls back, to the left.
		c.Paint(Union(Ellipse(26.0f, 23.0f, 22.0f, 19.5f), Polygon({{4.0f, 8.0f}, {18.0f, 5.0f}, {14.0f, 22.0f}})),
			palette::AcolyteHood, Cloth);
		c.Paint(Ellipse(31.0f, 27.0f, 12.5f, 13.0f), palette::HoodShadow, Detail);
		// The face turned right, the eye (a part of its own) at its upper
		// front, a nose beyond it.
		c.Paint(Ellipse(31.5f, 28.0f, 8.5f, 9.5f), palette::PaleSkin, Solid);
		c.Paint(Ellipse(39.5f, 29.0f, 2.2f, 2.4f), palette::PaleSkin, Detail);
		return c.Finish();
	}

	// A small dark eye with a glint, in the middle of its part's picture.
	Image AcolyteEye()
	{
		Canvas c(8, 8);
		c.Paint(Ellipse(4.0f, 4.0f, 2.0f, 2.4f), palette::Eye, Detail);
		c.Paint(Ellipse(3.4f, 3.2f, 0.8f, 0.8f), palette::White, shapes::Light);
		return c.Finish();
	}

	// The bat: a furred body with pointed ears and a red eye, and a wing of
	// leather between its ribs, scalloped along its lower edge; the picture
	// is the right wing, the left one mirrored.
	Image BatBody()
	{
		Canvas c(30, 26);
		const Field body = Union(Ellipse(15.0f, 15.0f, 12.5f, 10.0f),
			Union(Polygon({{7.0f, 9.0f}, {9.0f, 1.0f}, {13.0f, 7.0f}}), Polygon({{17.0f, 7.0f}, {21.0f, 1.0f}, {23.0f, 9.0f}})));
		c.Paint(body, palette::BatFur, Cloth);
		c.Paint(Ellipse(15.0f, 19.0f, 7.0f, 4.0f), Scale(palette::BatFur, 1.3), Detail);
		c.Paint(Ellipse(19.5f, 11.5f, 2.2f, 2.2f), palette::BatEye, shapes::Light);
		c.Paint(Ellipse(11.5f, 11.5f, 1.8f, 1.8f), palette::BatEye, shapes::Light);
		return c.Finish();
	}

	Image BatWing()
	{
		Canvas c(36, 24);
		// The leading edge along the top from the shoulder at the left; the
		// ribs fan out to the points of the scallops.
		std::vector<std::pair<float, float>> outline{{1.0f, 2.0f}, {35.0f, 3.0f}};
		const float tips[][2] = {{35.0f, 8.0f}, {26.0f, 13.0f}, {17.0f, 18.0f}, {8.0f, 22.5f}};
		for (int i = 0; i < 4; ++i)
		{
			outline.emplace_back(tips[i][0], tips[i][1]);
			if (i < 3)
				outline.emplace_back((tips[i][0] + tips[i + 1][0]) * 0.5f - 1.0f, (tips[i][1] + tips[i + 1][1]) * 0.5f - 3.0f);
		}
		outline.emplace_back(1.0f, 14.0f);
		const Field wing = Polygon(outline);
		c.Paint(wing, palette::BatWing, Cloth);
		for (const auto& tip : tips)
			c.Paint(Within(Limb(2.0f, 4.0f, tip[0], tip[1], 1.2f, 0.6f), wing), palette::BatFur, Detail);
		c.Paint(Within(Limb(1.0f, 3.0f, 35.0f, 3.5f, 1.6f, 1.0f), wing), palette::BatFur, Detail);
		return c.Finish();
	}

	// The ghost: a pale mist, thickest in its head, thinning down a tail
	// that wavers, lit from inside.
	Image GhostBody()
	{
		Canvas c(80, 90);
		std::vector<std::pair<float, float>> tail;
		for (int i = 0; i <= 10; ++i)
		{
			const float y = 34.0f + 5.4f * static_cast<float>(i);
			tail.emplace_back(72.0f - 2.6f * static_cast<float>(i) + 6.0f * std::sin(y * 0.15f), y);
		}
		for (int i = 10; i >= 0; --i)
		{
			const float y = 34.0f + 5.4f * static_cast<float>(i);
			tail.emplace_back(8.0f + 3.2f * static_cast<float>(i) + 6.0f * std::sin(y * 0.15f), y);
		}
		const Field body = Union(Ellipse(40.0f, 32.0f, 32.0f, 29.0f), Polygon(tail));
		c.Paint(body, palette::GhostMist, Look{5.0f, 1.2f, 0.02f, 0.0f, 0.0f, 0.72f});
		c.Paint(Ellipse(42.0f, 30.0f, 18.0f, 16.0f), palette::White, Look{0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.35f});
		return c.Finish();
	}

	Image GhostEyes()
	{
		Canvas c(18, 8);
		for (const float x : {4.0f, 14.0f})
			c.Paint(Ellipse(x, 4.0f, 3.5f, 3.8f), palette::GhostEye, Detail);
		return c.Finish();
	}

	bool WriteCharacterParts(const std::filesystem::path& folder)
	{
		return AcolyteRobe().WritePng(folder / "acolyte_robe.png") &&
			AcolyteHood().WritePng(folder / "acolyte_hood.png") &&
			AcolyteEye().WritePng(folder / "acolyte_eye.png") &&
			BatBody().WritePng(folder / "bat_body.png") && BatWing().WritePng(folder / "bat_wing.png") &&
			GhostBody().WritePng(folder / "ghost_body.png") && GhostEyes().WritePng(folder / "ghost_eye.png");
	}

	// A soft dark ellipse under what stands or flies over the floor.
	Image Shadow()
	{
		Image image(64, 24);
		for (int y = 0; y < image.Height(); ++y)
			for (int x = 0; x < image.Width(); ++x)
			{
				const double dx = (x + 0.5 - 32.0) / 32.0;
				const double dy = (y + 0.5 - 12.0) / 12.0;
				const double inside = 1.0 - (dx * dx + dy * dy);
				if (inside > 0.0)
					image.Set(x, y, WithAlpha(palette::Black, static_cast<std::uint8_t>(std::min(1.0, inside * 2.0) * 150.0)));
			}
		return image;
	}

	// The bronze bell on its timber yoke: a dome that flares to a thick lip,
	// two raised bands, the clapper showing below.
	Image Bell()
	{
		Canvas c(100, 120);
		c.Paint(Box(50.0f, 7.0f, 16.0f, 6.0f, 1.5f), palette::WoodDark, Solid);
		c.Paint(Ellipse(50.0f, 110.0f, 8.0f, 8.0f), Scale(palette::Bronze, 0.7), Shiny);
		std::vector<std::pair<float, float>> profile;
		for (int i = 0; i <= 8; ++i)
		{
			const float t = static_cast<float>(i) / 8.0f;
			profile.emplace_back(50.0f + 18.0f + 30.0f * t * t, 12.0f + 90.0f * t);
		}
		for (int i = 8; i >= 0; --i)
		{
			const float t = static_cast<float>(i) / 8.0f;
			profile.emplace_back(50.0f - 18.0f - 30.0f * t * t, 12.0f + 90.0f * t);
		}
		const Field bell = Union(Polygon(profile), Ellipse(50.0f, 16.0f, 18.0f, 8.0f));
		c.Paint(bell, palette::Bronze, Shiny);
		for (const float y : {30.0f, 84.0f})
			c.Paint(Within(Box(50.0f, y, 50.0f, 1.6f), bell), Scale(palette::Bronze, 0.72), Detail);
		c.Paint(Box(50.0f, 101.0f, 48.5f, 3.0f, 1.5f), Scale(palette::Bronze, 0.9), Shiny);
		return c.Finish();
	}

	// An old suit of armour standing on the picture's bottom edge: a helm
	// with a dark visor slit, round pauldrons, a breastplate narrowing to the
	// waist, a skirt of plates and two greaves.
	Image Armour()
	{
		Canvas c(80, 160);
		for (const float x : {29.0f, 51.0f})
		{
			c.Paint(Limb(x, 96.0f, x, 150.0f, 7.5f, 6.5f), Scale(palette::Armour, 0.9), Shiny);
			c.Paint(Box(x + 2.0f, 154.0f, 9.0f, 5.0f, 2.0f), Scale(palette::Armour, 0.8), Solid);
		}
		c.Paint(Polygon({{24.0f, 84.0f}, {56.0f, 84.0f}, {62.0f, 104.0f}, {18.0f, 104.0f}}), Scale(palette::Armour, 0.85),
			Solid);
		const Field chest = Polygon({{14.0f, 38.0f}, {66.0f, 38.0f}, {58.0f, 86.0f}, {22.0f, 86.0f}});
		c.Paint(chest, palette::Armour, Shiny);
		c.Paint(Within(Limb(40.0f, 40.0f, 40.0f, 84.0f, 1.0f, 1.0f), chest), Scale(palette::Armour, 0.7), Detail);
		for (const float x : {12.0f, 68.0f})
			c.Paint(Ellipse(x, 44.0f, 11.0f, 9.0f), palette::Armour, Shiny);
		c.Paint(Union(Ellipse(40.0f, 20.0f, 14.0f, 16.0f), Box(40.0f, 30.0f, 12.0f, 8.0f, 2.0f)), palette::Armour, Shiny);
		c.Paint(Box(42.0f, 19.0f, 10.0f, 1.8f, 0.8f), palette::HoodShadow, Detail);
		c.Paint(Limb(40.0f, 3.0f, 40.0f, 10.0f, 2.0f, 2.0f), palette::Banner, Detail);
		return c.Finish();
	}

	// The bats' roost: a black crack in the vault's stone, its broken rim in
	// the crypt's rock, its lower edge jagged.
	Image Roost()
	{
		Canvas c(120, 60);
		const auto jagged = [](float lift) {
			std::vector<std::pair<float, float>> points{{0.0f, -1.0f}, {120.0f, -1.0f}};
			for (int x = 120; x >= 0; x -= 6)
				points.emplace_back(static_cast<float>(x), 30.0f - lift + 12.0f * std::sin(static_cast<float>(x) * 0.21f) -
						(x % 12 == 0 ? 4.0f : 0.0f));
			return Polygon(points);
		};
		c.Paint(Within(Ellipse(60.0f, -4.0f, 60.0f, 50.0f), jagged(0.0f)), palette::ChapelCrypt.rock, Stone);
		c.Paint(Within(Ellipse(60.0f, -6.0f, 48.0f, 40.0f), jagged(6.0f)), palette::HoodShadow, Detail);
		return c.Finish();
	}

	// The water: blue, with lighter crests in slanting bands that the
	// surface scrolls along. A region lays it copy after copy across and
	// down: whole waves fit both ways, so that its edges meet.
	Image Water()
	{
		Image image(128, 128);
		const double turn = 2.0 * 3.14159265358979;
		for (int y = 0; y < image.Height(); ++y)
			for (int x = 0; x < image.Width(); ++x)
			{
				const double wave = std::sin(turn * (2.0 * x / 128.0 + 4.0 * y / 128.0));
				const int percent = wave > 0.85 ? 130 : (wave < -0.6 ? 88 : 100);
				image.Set(x, y, Scale(palette::CryptWater, percent / 100.0));
			}
		return image;
	}

	// The sluice: a gate of planks in a frame of the crypt's stone, an iron
	// wheel with four spokes that winds it up.
	Image Sluice()
	{
		Canvas c(120, 120);
		c.Paint(Without(Box(60.0f, 60.0f, 60.0f, 60.0f), Box(60.0f, 66.0f, 50.0f, 56.0f)), palette::ChapelCrypt.rock, Stone);
		for (int plank = 0; plank < 5; ++plank)
			c.Paint(Box(20.0f + 20.0f * static_cast<float>(plank), 66.0f, 10.0f, 55.0f), palette::Wood, Cloth);
		for (const float y : {62.0f, 100.0f})
			c.Paint(Box(60.0f, y, 50.0f, 3.0f), palette::IronFitting, Solid);
		const Field wheel = Without(Ellipse(60.0f, 40.0f, 20.0f, 20.0f), Ellipse(60.0f, 40.0f, 15.0f, 15.0f));
		c.Paint(wheel, palette::IronFitting, Shiny);
		c.Paint(Limb(46.0f, 40.0f, 74.0f, 40.0f, 1.8f, 1.8f), palette::IronFitting, Solid);
		c.Paint(Limb(60.0f, 26.0f, 60.0f, 54.0f, 1.8f, 1.8f), palette::IronFitting, Solid);
		c.Paint(Ellipse(60.0f, 40.0f, 4.0f, 4.0f), palette::Brass, Shiny);
		return c.Finish();
	}

	bool WriteCryptProps(const std::filesystem::path& folder)
	{
		return Shadow().WritePng(folder / "shadow.png") && Bell().WritePng(folder / "bell.png") &&
			Armour().WritePng(folder / "armour.png") && Roost().WritePng(folder / "roost.png") &&
			Water().WritePng(folder / "water.png") && Sluice().WritePng(folder / "sluice.png");
	}
}

bool WriteChapelPictures(const std::filesystem::path& bundle)
{
	return WriteCharacterParts(bundle / "Characters") && WriteCryptProps(bundle / "Textures" / "Chapel");
}
