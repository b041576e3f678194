#include "VaultPictures.h"

#include "Image.h"
#include "Palette.h"

#include <cmath>
#include <cstdlib>

namespace vek::texture_gen
{
	namespace
	{
		// The levers' rule on a card of old parchment, 256 by 128: the first
		// two levers up, the third down, and the gate beside them open. The
		// levers stand on a brass rail; a lever that is up points to the
		// top-left, one that is down to the bottom-left.
		Image LeverRule()
		{
			Image image(256, 128);
			for (int y = 0; y < 128; ++y)
				for (int x = 0; x < 256; ++x)
				{
					const bool border = x < 4 || y < 4 || x >= 252 || y >= 124;
					const double grain = 1.0 + 0.08 * (FractalNoise(x, y, 24.0, 151u, 3) - 0.5);
					image.Set(x, y, border ? palette::VaultBrass : Scale(palette::VaultCard, grain));
				}
			const auto lever = [&image](int baseX, bool up) {
				// The rail's socket, then the handle from it.
				for (int y = 92; y < 100; ++y)
					for (int x = baseX - 10; x <= baseX + 10; ++x)
						image.Set(x, y, palette::VaultBrass);
				for (int t = 0; t < 48; ++t)
				{
					const int x = baseX - t / 3;
					const int y = up ? 92 - t : 92 + t / 4;
					for (int d = -2; d <= 2; ++d)
						image.Set(x + d, y, palette::VaultIron);
				}
				const int knobX = baseX - 16;
				const int knobY = up ? 44 : 104;
				for (int y = -6; y <= 6; ++y)
					for (int x = -6; x <= 6; ++x)
						if (x * x + y * y <= 36)
							image.Set(knobX + x, knobY + y, up ? palette::VaultLampOn : palette::VaultLampOff);
			};
			lever(44, true);
			lever(100, true);
			lever(156, false);
			// The gate, its bars raised to the top.
			for (int y = 20; y < 108; ++y)
				for (int x = 196; x < 240; ++x)
				{
					const bool frame = x < 200 || x >= 236 || y < 24;
					const bool bar = y < 40 && (x - 200) % 9 < 3;
					if (frame || bar)
						image.Set(x, y, palette::VaultIron);
				}
			return image;
		}

		// The lever room's crank, 80 by 160: an iron post on a brass foot,
		// its handle wheel at the top, a grip standing out to the right.
		Image Crank()
		{
			Image image(80, 160);
			for (int y = 0; y < 160; ++y)
				for (int x = 0; x < 80; ++x)
				{
					const double wx = x - 40.0;
					const double wy = y - 40.0;
					const double r = std::sqrt(wx * wx + wy * wy);
					const bool foot = y >= 140 && std::abs(x - 40) < 30 - (159 - y) / 2;
					const bool post = y >= 40 && y < 140 && std::abs(x - 40) <= 5;
					const bool rim = r >= 24.0 && r <= 30.0;
					const bool spoke = r < 24.0 && (std::abs(wx) <= 2.5 || std::abs(wy) <= 2.5);
					const bool grip = x >= 64 && x < 76 && y >= 14 && y < 30;
					if (foot)
						image.Set(x, y, Scale(palette::VaultBrass, y < 143 ? 1.2 : 1.0));
					else if (rim || spoke || post)
						image.Set(x, y, Scale(palette::VaultIron, x < 40 ? 1.25 : 1.0));
					else if (grip)
						image.Set(x, y, Scale(palette::VaultBrass, 0.8));
				}
			DrawOutline(image, palette::OutlineShade);
			return image;
		}

		// A pressure plate set in the floor, 100 by 20: a brass slab with a
		// lit top edge and a dark seam around it.
		Image Plate()
		{
			Image image(100, 20);
			for (int y = 0; y < 20; ++y)
				for (int x = 0; x < 100; ++x)
				{
					const bool seam = x < 3 || x >= 97 || y >= 17;
					const double shade = y < 3 ? 1.3 : 1.0 - 0.02 * y;
					image.Set(x, y, seam ? Scale(palette::VaultIron, 0.6) : Scale(palette::VaultBrass, shade));
				}
			return image;
		}

		// The guardian's statue, 160 by 200: a crouched crawler of grey stone
		// on a brass-banded plinth, lit from the top left, its eyes dark.
		Image Statue()
		{
			Image image(160, 200);
			const Rgba stone = Scale(palette::Vault.rock, 1.35);
			for (int y = 0; y < 200; ++y)
				for (int x = 0; x < 160; ++x)
				{
					const double grain = 1.0 + 0.12 * (FractalNoise(x, y, 12.0, 1512u, 3) - 0.5);
					const bool plinth = y >= 140 && x >= 16 && x < 144;
					const bool band = plinth && y >= 150 && y < 158;
					// The body: a low dome over the plinth, the head a smaller
					// one to the left, four stubby legs below.
					const double bx = (x - 88.0) / 54.0;
					const double by = (y - 128.0) / 44.0;
					const double hx = (x - 40.0) / 24.0;
					const double hy = (y - 116.0) / 20.0;
					const bool body = bx * bx + by * by <= 1.0 && y < 132;
					const bool head = hx * hx + hy * hy <= 1.0;
					const bool leg = y >= 124 && y < 140 && ((x >= 44 && x < 56) || (x >= 66 && x < 78) ||
																 (x >= 104 && x < 116) || (x >= 126 && x < 138));
					const bool eye = (x - 34) * (x - 34) + (y - 112) * (y - 112) <= 9;
					const double light = 1.15 - 0.004 * (x + y);
					if (band)
						image.Set(x, y, Scale(palette::VaultBrass, grain));
					else if (plinth)
						image.Set(x, y, Scale(palette::Vault.rock, grain * (y < 143 ? 1.3 : 1.0)));
					else if (eye)
						image.Set(x, y, palette::VaultIron);
					else if (body || head || leg)
						image.Set(x, y, Scale(stone, grain * light));
				}
			DrawOutline(image, palette::OutlineShade);
			return image;
		}

		// The lectern at the shaft's top, 100 by 140: a slanted brass-edged
		// board on an iron stand with a wide foot, an open book on the board.
		Image Lectern()
		{
			Image image(100, 140);
			for (int y = 0; y < 140; ++y)
				for (int x = 0; x < 100; ++x)
				{
					// The board slopes down to the left: its top edge runs from
					// (10, 40) to (90, 20).
					const double top = 40.0 - (x - 10) * 0.25;
					const bool board = x >= 10 && x < 90 && y >= top && y < top + 18.0;
					const bool edge = board && (y < top + 3.0 || y >= top + 15.0);
					const bool page = board && !edge && x >= 16 && x < 84 && std::abs(x - 50) > 1;
					const bool line = page && int(y - top) % 4 == 1 && x % 17 > 2;
					const bool stand = y >= 48 && y < 128 && std::abs(x - 50) <= 6;
					const bool foot = y >= 128 && std::abs(x - 50) < 36 - (139 - y);
					if (line)
						image.Set(x, y, Scale(palette::VaultIron, 1.2));
					else if (page)
						image.Set(x, y, palette::VaultCard);
					else if (edge || foot)
						image.Set(x, y, Scale(palette::VaultBrass, x < 50 ? 1.15 : 0.95));
					else if (board || stand)
						image.Set(x, y, Scale(palette::VaultIron, x < 50 ? 1.3 : 1.0));
				}
			DrawOutline(image, palette::OutlineShade);
			return image;
		}

		// The vault's own picture, shown on the black screen when it speaks
		// and when the player dies in it, 256 by 256: a lamp-gold eye in
		// brass rings on black, fading out to the edges.
		Image VaultEye()
		{
			Image image(256, 256);
			for (int y = 0; y < 256; ++y)
				for (int x = 0; x < 256; ++x)
				{
					const double dx = x - 127.5;
					const double dy = y - 127.5;
					const double r = std::sqrt(dx * dx + dy * dy);
					// The eye: the lens between two arcs, its pupil dark.
					const double lid = 44.0 * (1.0 - (dx * dx) / (90.0 * 90.0));
					const bool eye = std::abs(dx) < 90.0 && std::abs(dy) < lid;
					const bool pupil = r < 16.0;
					const bool iris = r < 34.0;
					const bool ring = (r > 100.0 && r < 106.0) || (r > 116.0 && r < 119.0);
					Rgba colour{0, 0, 0, 255};
					if (pupil)
						colour = Rgba{0, 0, 0, 255};
					else if (eye && iris)
						colour = Scale(palette::VaultLampOn, 1.0 - r / 60.0);
					else if (eye)
						colour = Scale(palette::VaultCard, 0.25);
					else if (ring)
						colour = Scale(palette::VaultBrass, 0.7);
					image.Set(x, y, colour);
				}
			return image;
		}
	}

	bool WriteVaultPictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path vault = bundle / "Textures" / "Vault";
		return LeverRule().WritePng(bundle / "Textures" / "Popups" / "vault_levers.png") &&
			Crank().WritePng(vault / "crank.png") && Plate().WritePng(vault / "plate.png") &&
			Statue().WritePng(vault / "statue.png") && Lectern().WritePng(vault / "lectern.png") &&
			VaultEye().WritePng(vault / "zevivav.png");
	}
}
