#include "TownPictures.h"

#include "Image.h"
#include "Palette.h"

#include <cmath>
#include <cstdlib>

namespace vek::texture_gen
{
	namespace
	{
		// A cog of the given outer radius at (cx, cy): eight teeth round a
		// rim, a hole in the middle, lit on its upper left.
		void DrawCog(Image& image, int cx, int cy, double radius, Rgba colour)
		{
			const int reach = static_cast<int>(std::ceil(radius));
			for (int y = -reach; y <= reach; ++y)
				for (int x = -reach; x <= reach; ++x)
				{
					const double r = std::hypot(x, y);
					const double angle = std::atan2(y, x);
					const bool tooth = std::cos(angle * 8.0) > -0.1 && r <= radius;
					const bool body = r <= radius * 0.78;
					const bool hole = r <= radius * 0.28;
					if ((tooth || body) && !hole)
						image.Set(cx + x, cy + y, Scale(colour, x + y < 0 ? 1.2 : 0.9));
				}
		}

		// The notice board that stands in the town, 120 by 150: a board of
		// planks under a little roof, on two posts, three sheets pinned to
		// it, each with a few lines of writing.
		Image NoticeBoard()
		{
			Image image(120, 150);
			for (int y = 0; y < 150; ++y)
				for (int x = 0; x < 120; ++x)
				{
					const bool roof = y < 16 && std::abs(x - 60) <= 58 - (15 - y);
					const bool board = y >= 16 && y < 100 && x >= 8 && x < 112;
					const bool post = y >= 16 && ((x >= 14 && x < 24) || (x >= 96 && x < 106));
					if (roof)
						image.Set(x, y, Scale(palette::Roof, y < 3 ? palette::LitEdge : (y >= 13 ? palette::ShadedEdge : 1.0)));
					else if (board)
					{
						const bool frame = x < 12 || x >= 108 || y < 20 || y >= 96;
						const bool seam = (y - 20) % 19 == 18;
						const double grain = 1.0 + 0.12 * (FractalNoise(x, y * 4.0, 16.0, 152u, 2) - 0.5);
						if (frame)
							image.Set(x, y, Scale(palette::WoodDark, y < 19 ? palette::LitEdge : 1.0));
						else
							image.Set(x, y, Scale(palette::Wood, seam ? palette::ShadedEdge : grain));
					}
					else if (post)
						image.Set(x, y, Scale(palette::WoodDark, (x == 14 || x == 96) ? palette::LitEdge : 1.0));
				}
			// The sheets, each with its pin.
			const auto sheet = [&image](int left, int top, int width, int height, int lines) {
				for (int y = 0; y < height; ++y)
					for (int x = 0; x < width; ++x)
					{
						const bool line = y >= 8 && (y - 8) % 7 < 2 && y < 8 + lines * 7 && x >= 4 && x < width - 4;
						const double shade = y == 0 || x == 0 ? palette::LitEdge : (y == height - 1 ? 0.8 : 1.0);
						image.Set(left + x, top + y,
							line ? Scale(palette::WoodDark, 0.7) : Scale(palette::CanvasCream, shade));
					}
				for (int y = -2; y <= 2; ++y)
					for (int x = -2; x <= 2; ++x)
						if (x * x + y * y <= 4)
							image.Set(left + width / 2 + x, top + 3 + y, palette::CanvasRed);
			};
			sheet(16, 26, 36, 46, 5);
			sheet(58, 24, 44, 32, 3);
			sheet(60, 62, 36, 28, 2);
			DrawOutline(image, palette::OutlineShade);
			return image;
		}

		// The notice's card, 256 by 256, on the town's parchment: a cog, an
		// arrow from it to a house of the town (the backpack's way home),
		// and below them the arena's guardian with a flag planted beside it
		// (the fight remembers its ground).
		Image NoticeCard()
		{
			Image image(256, 256);
			for (int y = 0; y < 256; ++y)
				for (int x = 0; x < 256; ++x)
				{
					const bool border = x < 5 || y < 5 || x >= 251 || y >= 251;
					const double grain = 1.0 + 0.08 * (FractalNoise(x, y, 24.0, 153u, 3) - 0.5);
					image.Set(x, y, border ? Scale(palette::WoodDark, x < 5 || y < 5 ? palette::LitEdge : 1.0)
										   : Scale(palette::CanvasCream, grain));
				}
			DrawCog(image, 64, 70, 34.0, palette::IronFitting);
			// The arrow from the cog to the house.
			for (int x = 108; x < 160; ++x)
				for (int d = -3; d <= 3; ++d)
					image.Set(x, 70 + d, Scale(palette::WoodDark, 0.8));
			for (int t = 0; t < 16; ++t)
				for (int d = -(15 - t); d <= 15 - t; ++d)
					image.Set(160 + t, 70 + d, Scale(palette::WoodDark, 0.8));
			// The house: a wall with a lit window under a red roof.
			for (int y = 36; y < 108; ++y)
				for (int x = 184; x < 240; ++x)
				{
					const bool roof = y < 64 && std::abs(x - 212) <= (y - 36) + 2;
					const bool wall = y >= 64 && x >= 190 && x < 234;
					const bool window = y >= 74 && y < 92 && x >= 204 && x < 220;
					if (window)
						image.Set(x, y, palette::Window);
					else if (wall)
						image.Set(x, y, Scale(palette::HouseWall, x < 196 ? palette::LitEdge : 1.0));
					else if (roof)
						image.Set(x, y, Scale(palette::Roof, x < 212 ? 1.15 : 0.9));
				}
			// The guardian: a block of stone with one lit eye, on the ground.
			for (int y = 140; y < 226; ++y)
				for (int x = 40; x < 120; ++x)
				{
					const bool head = y < 170 && x >= 58 && x < 102;
					const bool body = y >= 170 && x >= 44 && x < 116;
					const bool eye = std::hypot(x - 80, y - 155) <= 6.0;
					if (eye)
						image.Set(x, y, palette::Brazier);
					else if (head || body)
						image.Set(x, y, Scale(palette::Town.rock, x < 64 || y < 144 ? palette::LitEdge : 1.0));
				}
			// The flag beside it: a pole and a red cloth.
			for (int y = 140; y < 226; ++y)
				for (int x = 168; x < 174; ++x)
					image.Set(x, y, Scale(palette::WoodDark, x == 168 ? palette::LitEdge : 1.0));
			for (int y = 142; y < 176; ++y)
				for (int x = 174; x < 214 - (std::abs(y - 159) * 3) / 4; ++x)
					image.Set(x, y, Scale(palette::CanvasRed, y < 146 ? palette::LitEdge : 1.0));
			// The ground under both.
			for (int y = 226; y < 232; ++y)
				for (int x = 24; x < 232; ++x)
					image.Set(x, y, Scale(palette::Town.dirt, y == 226 ? palette::LitEdge : 1.0));
			return image;
		}
	}

	bool WriteTownPictures(const std::filesystem::path& bundle)
	{
		return NoticeBoard().WritePng(bundle / "Textures" / "Props" / "notice_board.png") &&
			NoticeCard().WritePng(bundle / "UI" / "notice_town.png");
	}
}
