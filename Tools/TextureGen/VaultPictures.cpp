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
	}

	bool WriteVaultPictures(const std::filesystem::path& bundle)
	{
		return LeverRule().WritePng(bundle / "Textures" / "Popups" / "vault_levers.png");
	}
}
