// Draws the bundle's generated pictures into a bundle folder: the window
// icon, the error texture, and the user-interface atlas page with its
// description and the atlas map that leads to it, in the main atlas folder
// and in the backup one; the same pieces again as the pages of the menu sprite sets (the front
// end's with an emblem beside them); the pages of
// the button glyph sets of the mouse and keyboard and of the default gamepad;
// the nine pieces of the key cap frame ("Frames/Key/key1" to "key9"), and of
// the name tag's frame, the talk box's rounded frame and its tail; the particle pictures of "Effects" (a
// spark, a smoke puff and a halo); the page of the HUD's sheet "UI/ui"; the
// prompt bars' backgrounds and glow frame ("Textures/IndicatorBar"); and the
// round badges of the world map, pointers, resources, collectibles and
// language flags; the cinematic bars and the enemy health bar's two pieces;
// the minimap's measure and fill pictures ("Textures/Minimap/tile_size",
// "white_tile_padded") and the speech bubble of interaction advertisements;
// the stack pictures of the inventory's slots ("Icons/SlotsInventory").
//
//     vek_texture_gen <bundle folder>
//
// The pieces are simple shapes drawn in code, so that the pictures are ours
// and the region lists can never disagree with the pixels.

#include "PriestPictures.h"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace
{
	struct Rgba
	{
		std::uint8_t r = 0;
		std::uint8_t g = 0;
		std::uint8_t b = 0;
		std::uint8_t a = 0;
	};

	class Image
	{
	public:
		Image(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height)) {}

		int Width() const { return width_; }
		int Height() const { return height_; }

		void Set(int x, int y, Rgba color)
		{
			if (x >= 0 && y >= 0 && x < width_ && y < height_)
				pixels_[static_cast<std::size_t>(y * width_ + x)] = color;
		}

		// Writes straight-alpha RGBA through libpng; false with a message when
		// the file cannot be written.
		bool WritePng(const std::filesystem::path& path) const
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

		// Writes an uncompressed 24-bit BMP, rows from the bottom up as the
		// format keeps them, alpha dropped; false with a message on failure.
		bool WriteBmp(const std::filesystem::path& path) const
		{
			const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width_) * 3 + 3) & ~3u;
			const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height_);
			std::vector<std::uint8_t> file;
			const auto put = [&file](std::uint32_t value, int bytes) {
				for (int i = 0; i < bytes; ++i)
					file.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
			};
			file.push_back('B');
			file.push_back('M');
			put(14 + 40 + pixelBytes, 4);  // file size
			put(0, 4);                     // reserved
			put(14 + 40, 4);               // offset of the pixels
			put(40, 4);                    // the info header's size
			put(static_cast<std::uint32_t>(width_), 4);
			put(static_cast<std::uint32_t>(height_), 4);
			put(1, 2);   // planes
			put(24, 2);  // bits per pixel
			put(0, 4);   // no compression
			put(pixelBytes, 4);
			put(2835, 4);  // 72 dots per inch, both ways
			put(2835, 4);
			put(0, 4);
			put(0, 4);
			for (int y = height_ - 1; y >= 0; --y)
			{
				for (int x = 0; x < width_; ++x)
				{
					const Rgba& pixel = pixels_[static_cast<std::size_t>(y * width_ + x)];
					file.push_back(pixel.b);
					file.push_back(pixel.g);
					file.push_back(pixel.r);
				}
				for (std::uint32_t pad = static_cast<std::uint32_t>(width_) * 3; pad < rowBytes; ++pad)
					file.push_back(0);
			}
			std::filesystem::create_directories(path.parent_path());
			std::ofstream out(path, std::ios::binary);
			out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
			out.close();
			if (!out)
			{
				std::cerr << "Could not write " << path.string() << "\n";
				return false;
			}
			return true;
		}

	private:
		int width_;
		int height_;
		std::vector<Rgba> pixels_;
	};

	// One named piece of the page, drawn by a function of its own coordinates.
	struct Piece
	{
		std::string name;
		int x;
		int y;
		int width;
		int height;
		std::function<Rgba(int x, int y)> draw;
	};

	constexpr Rgba Transparent{0, 0, 0, 0};

	// A frame with cut corners: a light border two pixels wide around a dark fill.
	Rgba ButtonFrame(int x, int y, int width, int height)
	{
		const bool cornerX = x == 0 || x == width - 1;
		const bool cornerY = y == 0 || y == height - 1;
		if (cornerX && cornerY)
			return Transparent;
		const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
		return border ? Rgba{205, 210, 220, 255} : Rgba{40, 52, 74, 255};
	}

	// A translucent panel with a one-pixel border and a lighter top band.
	Rgba Panel(int x, int y, int width, int height)
	{
		if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
			return Rgba{120, 132, 152, 255};
		if (y < 6)
			return Rgba{54, 60, 78, 235};
		return Rgba{28, 30, 40, 220};
	}

	// An arrow: the triangle (0, 0), (0, 14), (10, 10), white with a black
	// outline.
	bool InArrow(int x, int y) { return x >= 0 && y >= 0 && x <= y && y * 10 <= 140 - 4 * x; }

	Rgba Cursor(int x, int y)
	{
		if (!InArrow(x, y))
			return Transparent;
		const bool edge = !InArrow(x - 1, y) || !InArrow(x + 1, y) || !InArrow(x, y - 1) || !InArrow(x, y + 1);
		return edge ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
	}

	std::vector<Piece> UiPieces()
	{
		return {
			{"button_frame", 0, 0, 48, 24, [](int x, int y) { return ButtonFrame(x, y, 48, 24); }},
			{"panel", 48, 0, 64, 64, [](int x, int y) { return Panel(x, y, 64, 64); }},
			{"cursor", 0, 32, 16, 16, Cursor},
		};
	}

	// The HUD's pieces on its sheet's page, below the menu pieces: a heart
	// in five fills (0 empty to 4 full, filled from the bottom), a gauge's
	// back and fill, a slot frame and a lamp ring.
	Rgba Heart(int x, int y, int fill)
	{
		// Two lobes over a point, in a 20-pixel square.
		const float fx = (float(x) - 9.5f) / 9.5f;
		const float fy = (9.5f - float(y)) / 9.5f;
		const float ax = std::fabs(fx);
		const bool inside = (fy > 0.0f) ? ((ax - 0.5f) * (ax - 0.5f) + (fy - 0.35f) * (fy - 0.35f) < 0.36f)
										: (fy > ax - 1.0f);
		if (!inside)
			return Transparent;
		const int level = 19 - (fill * 20) / 4;
		return y > level ? Rgba{214, 40, 52, 255} : Rgba{60, 28, 34, 235};
	}

	Rgba GaugeBack(int x, int y, int width, int height)
	{
		const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
		return border ? Rgba{150, 160, 176, 255} : Rgba{24, 28, 36, 220};
	}

	Rgba GaugeFill(int, int y, int, int height)
	{
		return y < height / 3 ? Rgba{140, 210, 255, 255} : Rgba{60, 150, 230, 255};
	}

	Rgba LampRing(int x, int y)
	{
		const float dx = float(x) - 11.5f;
		const float dy = float(y) - 11.5f;
		const float r = std::sqrt(dx * dx + dy * dy);
		return r < 12.0f && r > 7.0f ? Rgba{250, 214, 90, 255} : Transparent;
	}

	std::vector<Piece> HudPieces()
	{
		std::vector<Piece> pieces = UiPieces();
		for (int fill = 0; fill <= 4; ++fill)
			pieces.push_back({"health_" + std::to_string(fill), fill * 22, 66, 20, 20,
				[fill](int x, int y) { return Heart(x, y, fill); }});
		pieces.push_back({"gauge_back", 0, 90, 48, 12, [](int x, int y) { return GaugeBack(x, y, 48, 12); }});
		pieces.push_back({"gauge_fill", 50, 90, 48, 12, [](int x, int y) { return GaugeFill(x, y, 48, 12); }});
		pieces.push_back({"slot_frame", 100, 90, 24, 24, [](int x, int y) { return GaugeBack(x, y, 24, 24); }});
		pieces.push_back({"lamp_ring", 0, 104, 24, 24, LampRing});
		return pieces;
	}

	// The talk box's mark beside the selected answer: a gold triangle that
	// points at the text, 12 pixels high and 10 deep in a 16-pixel square,
	// outlined dark.
	bool InMarker(int x, int y) { return x >= 2 && y >= 2 && y <= 13 && 5 * (x - 2) <= 9 * std::min(y - 2, 13 - y); }

	Rgba ChoiceMarker(int x, int y)
	{
		if (!InMarker(x, y))
			return Transparent;
		const bool edge = !InMarker(x - 1, y) || !InMarker(x + 1, y) || !InMarker(x, y - 1) || !InMarker(x, y + 1);
		return edge ? Rgba{60, 40, 10, 255} : Rgba{255, 210, 90, 255};
	}

	std::vector<Piece> TalkPieces() { return {{"choice_marker", 0, 0, 16, 16, ChoiceMarker}}; }

	// The front end's emblem: an amber gem with a light core on a dark disc,
	// 60 pixels square.
	Rgba Emblem(int x, int y)
	{
		const int dx = std::abs(2 * x - 59);
		const int dy = std::abs(2 * y - 59);
		const int gem = dx + dy;
		if (gem < 22)
			return Rgba{255, 230, 150, 255};
		if (gem < 56)
			return Rgba{232, 150, 40, 255};
		if (dx * dx + dy * dy < 58 * 58)
			return Rgba{46, 38, 34, 255};
		return Transparent;
	}

	// The pieces of the menu pages with the emblem in the free corner, a few
	// pixels clear of the panel so that filtering never picks up its edge.
	std::vector<Piece> FrontEndPieces()
	{
		std::vector<Piece> pieces = UiPieces();
		pieces.push_back({"emblem", 64, 67, 60, 60, Emblem});
		return pieces;
	}

	// --- The tools screen's pieces on the game menus' page, left of the
	// emblem: a cog (24 pixels square), the cog slot's frame and the upgrade
	// row's frame.

	// Eight teeth around a ring with a hole.
	Rgba CogPicture(int x, int y)
	{
		const float dx = float(x) - 11.5f;
		const float dy = float(y) - 11.5f;
		const float r = std::sqrt(dx * dx + dy * dy);
		const float angle = std::atan2(dy, dx);
		const bool tooth = std::cos(angle * 8.0f) > 0.3f;
		if (r < 3.5f || r > (tooth ? 11.5f : 8.5f))
			return Transparent;
		return Rgba{176, 184, 196, 255};
	}

	// A square frame: a light rim around a dark inside, the corners cut.
	Rgba SlotFrame(int x, int y, int width, int height)
	{
		const bool cornerX = x < 2 || x >= width - 2;
		const bool cornerY = y < 2 || y >= height - 2;
		if (cornerX && cornerY)
			return Transparent;
		const bool rim = x < 3 || y < 3 || x >= width - 3 || y >= height - 3;
		return rim ? Rgba{225, 228, 236, 255} : Rgba{34, 40, 56, 230};
	}

	std::vector<Piece> GameMenuPieces()
	{
		std::vector<Piece> pieces = FrontEndPieces();
		pieces.push_back({"cog", 14, 64, 24, 24, CogPicture});
		pieces.push_back({"slot_frame", 38, 64, 24, 24, [](int x, int y) { return SlotFrame(x, y, 24, 24); }});
		pieces.push_back({"row_frame", 0, 90, 48, 24, [](int x, int y) { return SlotFrame(x, y, 48, 24); }});
		return pieces;
	}

	// --- Button glyphs, 32 pixels square, centred on (15.5, 15.5).

	constexpr int Glyph = 32;
	constexpr Rgba Outline{20, 22, 28, 255};
	constexpr Rgba Light{235, 238, 245, 255};

	float DistanceFromCentre(int x, int y)
	{
		const float dx = static_cast<float>(x) - 15.5f;
		const float dy = static_cast<float>(y) - 15.5f;
		return std::sqrt(dx * dx + dy * dy);
	}

	// A face button: a disc of the colour with a dark rim and a light dot
	// marking which of the four it is (a: bottom, b: right, x: left, y: top).
	std::function<Rgba(int, int)> FaceButton(Rgba fill, int dotX, int dotY)
	{
		return [fill, dotX, dotY](int x, int y) {
			const float d = DistanceFromCentre(x, y);
			if (d > 15.0f)
				return Transparent;
			if (d > 13.0f)
				return Outline;
			const int ddx = x - dotX;
			const int ddy = y - dotY;
			return ddx * ddx + ddy * ddy <= 9 ? Light : fill;
		};
	}

	// A rounded bar across the upper (shoulders) or the whole (triggers)
	// height, lit on its left or right half.
	std::function<Rgba(int, int)> Bumper(bool right, bool trigger)
	{
		return [right, trigger](int x, int y) {
			const int top = trigger ? 4 : 9;
			const int bottom = trigger ? 27 : 22;
			if (y < top || y > bottom || x < 3 || x > 28)
				return Transparent;
			if (y == top || y == bottom || x == 3 || x == 28)
				return Outline;
			return (x >= 16) == right ? Light : Rgba{90, 96, 110, 255};
		};
	}

	// A triangle pointing in the direction (dx, dy) on a dark disc.
	std::function<Rgba(int, int)> Arrow(int dx, int dy)
	{
		return [dx, dy](int x, int y) {
			const float d = DistanceFromCentre(x, y);
			if (d > 15.0f)
				return Transparent;
			// Along the arrow and across it.
			const float along = (static_cast<float>(x) - 15.5f) * dx + (static_cast<float>(y) - 15.5f) * dy;
			const float across = std::abs((static_cast<float>(x) - 15.5f) * dy - (static_cast<float>(y) - 15.5f) * dx);
			if (along > -8.0f && along < 9.0f && across < (9.0f - along) * 0.6f)
				return Light;
			return d > 13.0f ? Outline : Rgba{60, 64, 76, 255};
		};
	}

	// A small pill, with two bars (back) or a triangle (start).
	std::function<Rgba(int, int)> Pill(bool start)
	{
		return [start](int x, int y) {
			if (y < 9 || y > 22 || x < 4 || x > 27)
				return Transparent;
			if (y == 9 || y == 22 || x == 4 || x == 27)
				return Outline;
			const bool mark = start ? (x >= 13 && x <= 19 && std::abs(y - 15) <= (19 - x) / 2)
									: ((x == 12 || x == 13 || x == 18 || x == 19) && y >= 12 && y <= 19);
			return mark ? Light : Rgba{90, 96, 110, 255};
		};
	}

	// A stick: a ring round a lighter cap.
	Rgba Stick(int x, int y)
	{
		const float d = DistanceFromCentre(x, y);
		if (d > 15.0f)
			return Transparent;
		if (d > 13.0f || (d > 8.0f && d <= 9.0f))
			return Outline;
		return d <= 8.0f ? Light : Rgba{90, 96, 110, 255};
	}

	// The "+" between the glyphs of buttons pressed together.
	Rgba PlusSign(int x, int y)
	{
		const bool bar = (std::abs(x * 2 - 31) <= 5 && y >= 6 && y <= 25) ||
			(std::abs(y * 2 - 31) <= 5 && x >= 6 && x <= 25);
		const bool edge = (std::abs(x * 2 - 31) <= 7 && y >= 5 && y <= 26) ||
			(std::abs(y * 2 - 31) <= 7 && x >= 5 && x <= 26);
		return bar ? Light : edge ? Outline : Transparent;
	}

	// A mouse seen from above with one button (0 left, 1 right, 2 the wheel) lit.
	std::function<Rgba(int, int)> Mouse(int lit)
	{
		return [lit](int x, int y) {
			const float dx = (static_cast<float>(x) - 15.5f) / 11.0f;
			const float dy = (static_cast<float>(y) - 15.5f) / 15.0f;
			const float d = dx * dx + dy * dy;
			if (d > 1.0f)
				return Transparent;
			if (d > 0.8f)
				return Outline;
			const bool wheel = x >= 14 && x <= 17 && y >= 5 && y <= 12;
			if (wheel)
				return lit == 2 ? Rgba{250, 200, 60, 255} : Outline;
			if (y <= 14 && x != 15 && x != 16)
				return (lit == 0 && x < 15) || (lit == 1 && x > 16) ? Rgba{250, 200, 60, 255} : Light;
			if (y == 15 && x > 4 && x < 27)
				return Outline;
			return Rgba{170, 176, 190, 255};
		};
	}

	struct NamedGlyph
	{
		std::string name;
		std::function<Rgba(int, int)> draw;
	};

	// The glyphs in reading order, four to a row of the 128-pixel page.
	std::vector<Piece> GlyphPieces(const std::vector<NamedGlyph>& glyphs)
	{
		std::vector<Piece> pieces;
		for (std::size_t i = 0; i < glyphs.size(); ++i)
		{
			const int x = static_cast<int>(i % 4) * Glyph;
			const int y = static_cast<int>(i / 4) * Glyph;
			pieces.push_back({glyphs[i].name, x, y, Glyph, Glyph, glyphs[i].draw});
		}
		return pieces;
	}

	std::vector<Piece> GamepadGlyphs()
	{
		return GlyphPieces({
			{"gamepad_a", FaceButton({60, 170, 70, 255}, 15, 22)},
			{"gamepad_b", FaceButton({200, 55, 50, 255}, 22, 15)},
			{"gamepad_x", FaceButton({50, 100, 210, 255}, 9, 15)},
			{"gamepad_y", FaceButton({225, 190, 40, 255}, 15, 9)},
			{"gamepad_left_shoulder", Bumper(false, false)},
			{"gamepad_right_shoulder", Bumper(true, false)},
			{"gamepad_left_trigger", Bumper(false, true)},
			{"gamepad_right_trigger", Bumper(true, true)},
			{"gamepad_dpad_up", Arrow(0, -1)},
			{"gamepad_dpad_down", Arrow(0, 1)},
			{"gamepad_dpad_left", Arrow(-1, 0)},
			{"gamepad_dpad_right", Arrow(1, 0)},
			{"gamepad_start", Pill(true)},
			{"gamepad_back", Pill(false)},
			{"gamepad_stick", Stick},
			{"plus", PlusSign},
		});
	}

	std::vector<Piece> MouseGlyphs()
	{
		return GlyphPieces({
			{"mouse_left", Mouse(0)},
			{"mouse_right", Mouse(1)},
			{"mouse_middle", Mouse(2)},
			{"plus", PlusSign},
		});
	}

	// --- The key cap frame: corners of 6 pixels with a rounded outer pixel,
	// edges and a centre of 4, a light border two pixels wide round a dark
	// fill. The frame is drawn tinted; its text in the same tint stands light
	// on the dark fill.

	constexpr int KeyCorner = 6;
	constexpr int KeyMiddle = 4;

	Rgba KeyPixel(int x, int y, int width, int height)
	{
		if ((x == 0 || x == width - 1) && (y == 0 || y == height - 1))
			return Transparent;
		const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
		return border ? Rgba{225, 230, 240, 255} : Rgba{34, 38, 50, 240};
	}

	// Piece i (0 to 8, reading order) of a key cap 16 pixels square cut into
	// three columns and rows of 6, 4 and 6, as folder/<base><i + 1>.png. The
	// name tags of conversations are framed the same way.
	bool WriteFrame(const std::filesystem::path& folder, const std::string& base)
	{
		const int spans[3][2] = {{0, KeyCorner}, {KeyCorner, KeyMiddle}, {KeyCorner + KeyMiddle, KeyCorner}};
		const int whole = 2 * KeyCorner + KeyMiddle;
		for (int row = 0; row < 3; ++row)
		{
			for (int column = 0; column < 3; ++column)
			{
				Image image(spans[column][1], spans[row][1]);
				for (int y = 0; y < image.Height(); ++y)
				{
					for (int x = 0; x < image.Width(); ++x)
						image.Set(x, y, KeyPixel(spans[column][0] + x, spans[row][0] + y, whole, whole));
				}
				const std::string name = base + std::to_string(row * 3 + column + 1) + ".png";
				if (!image.WritePng(folder / name))
					return false;
			}
		}
		return true;
	}

	// The talk box: a box whose 12-pixel corners and edges carry a 2-pixel
	// border outside and the fill within, the corners rounded about the
	// inner rectangle's, so that the frame drawn around a rectangle reaches
	// 10 of fill and 2 of border past it.
	constexpr int TalkBoxEdge = 12;
	constexpr int TalkBoxMiddle = 4;

	Rgba TalkBoxPixel(int x, int y, int width, int height)
	{
		const double px = x + 0.5;
		const double py = y + 0.5;
		const double dx = std::max({0.0, TalkBoxEdge - px, px - (width - TalkBoxEdge)});
		const double dy = std::max({0.0, TalkBoxEdge - py, py - (height - TalkBoxEdge)});
		const double distance = std::sqrt(dx * dx + dy * dy);
		if (distance > TalkBoxEdge)
			return Transparent;
		// The key cap's border and fill colours.
		return distance > TalkBoxEdge - 2 ? Rgba{225, 230, 240, 255} : Rgba{34, 38, 50, 240};
	}

	bool WriteTalkBoxFrame(const std::filesystem::path& folder)
	{
		const int spans[3][2] = {{0, TalkBoxEdge}, {TalkBoxEdge, TalkBoxMiddle}, {TalkBoxEdge + TalkBoxMiddle, TalkBoxEdge}};
		const int whole = 2 * TalkBoxEdge + TalkBoxMiddle;
		for (int row = 0; row < 3; ++row)
			for (int column = 0; column < 3; ++column)
			{
				Image image(spans[column][1], spans[row][1]);
				for (int y = 0; y < image.Height(); ++y)
					for (int x = 0; x < image.Width(); ++x)
						image.Set(x, y, TalkBoxPixel(spans[column][0] + x, spans[row][0] + y, whole, whole));
				if (!image.WritePng(folder / ("talk_box" + std::to_string(row * 3 + column + 1) + ".png")))
					return false;
			}
		return true;
	}

	// The talk box's tail, pointing down at the speaker: the box's fill and
	// border, its first two rows all fill, so that the tail laid over the
	// box's bottom edge covers the border where it joins.
	constexpr int TalkTailWidth = 16;
	constexpr int TalkTailHeight = 12;

	bool WriteTalkTail(const std::filesystem::path& folder)
	{
		Image tail(TalkTailWidth, TalkTailHeight);
		const double centre = (TalkTailWidth - 1) / 2.0;
		for (int y = 0; y < TalkTailHeight; ++y)
		{
			// Narrows from the whole width at the top to a point at the bottom.
			const double half = TalkTailWidth / 2.0 * (1.0 - static_cast<double>(y) / TalkTailHeight);
			for (int x = 0; x < TalkTailWidth; ++x)
			{
				const double inside = half - std::abs(x - centre);
				if (inside <= 0.0)
					continue;
				const bool border = y >= 2 && (inside <= 2.0 || y >= TalkTailHeight - 2);
				// The key cap's border and fill colours.
				tail.Set(x, y, border ? Rgba{225, 230, 240, 255} : Rgba{34, 38, 50, 240});
			}
		}
		return tail.WritePng(folder / "talk_tail.png");
	}

	bool WriteText(const std::filesystem::path& path, const std::string& text)
	{
		std::filesystem::create_directories(path.parent_path());
		std::ofstream out(path, std::ios::binary);
		out << text;
		out.close();
		if (!out)
		{
			std::cerr << "Could not write " << path.string() << "\n";
			return false;
		}
		return true;
	}

	// The window icon: an amber gem in dark rock.
	bool WriteIcon(const std::filesystem::path& bundle)
	{
		Image image(32, 32);
		for (int y = 0; y < image.Height(); ++y)
		{
			for (int x = 0; x < image.Width(); ++x)
			{
				const int distance = std::abs(x - 16) + std::abs(y - 16);
				Rgba colour{58, 44, 36, 255};
				if (distance < 10)
					colour = distance < 4 ? Rgba{255, 226, 140, 255} : Rgba{232, 150, 40, 255};
				else if ((x * 7 + y * 13) % 11 == 0)
					colour = Rgba{84, 66, 52, 255};
				image.Set(x, y, colour);
			}
		}
		return image.WriteBmp(bundle / "icon.bmp");
	}

	// Magenta and black squares of 8 pixels: unmistakable wherever a picture
	// failed to load.
	bool WriteErrorTexture(const std::filesystem::path& bundle)
	{
		Image image(32, 32);
		for (int y = 0; y < image.Height(); ++y)
		{
			for (int x = 0; x < image.Width(); ++x)
				image.Set(x, y, ((x / 8 + y / 8) % 2 == 0) ? Rgba{255, 0, 255, 255} : Rgba{0, 0, 0, 255});
		}
		return image.WritePng(bundle / "Textures" / "error.png");
	}

	// White dots whose alpha falls off from the centre, for the particle
	// colours to tint: a small hard-cored spark, a wide soft puff and the
	// HUD's large halo.
	bool WriteParticlePicture(const std::filesystem::path& path, int size, float hardness)
	{
		Image image(size, size);
		const float radius = static_cast<float>(size) * 0.5f;
		for (int y = 0; y < size; ++y)
		{
			for (int x = 0; x < size; ++x)
			{
				const float dx = (static_cast<float>(x) + 0.5f - radius) / radius;
				const float dy = (static_cast<float>(y) + 0.5f - radius) / radius;
				const float falloff = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
				const float alpha = std::fmin(1.0f, std::pow(falloff, 1.0f / hardness) * 1.2f);
				image.Set(x, y, Rgba{255, 255, 255, static_cast<std::uint8_t>(alpha * 255.0f)});
			}
		}
		return image.WritePng(path);
	}

	bool WriteParticlePictures(const std::filesystem::path& bundle)
	{
		return WriteParticlePicture(bundle / "Effects" / "spark.png", 16, 2.0f) &&
			WriteParticlePicture(bundle / "Effects" / "smoke.png", 32, 0.7f) &&
			WriteParticlePicture(bundle / "Effects" / "glow.png", 64, 0.4f);
	}

	// A page of 128 by 128 pixels with the pieces, and its description; each
	// piece is named with the prefix before its own name.
	bool WritePage(const std::filesystem::path& page, const std::vector<Piece>& pieces, const std::string& prefix)
	{
		Image image(128, 128);
		std::string description;
		for (const Piece& piece : pieces)
		{
			for (int y = 0; y < piece.height; ++y)
			{
				for (int x = 0; x < piece.width; ++x)
					image.Set(piece.x + x, piece.y + y, piece.draw(x, y));
			}
			description += prefix + piece.name + " = " + std::to_string(piece.x) + " " + std::to_string(piece.y) +
				" " + std::to_string(piece.width) + " " + std::to_string(piece.height) + "\n";
		}
		return image.WritePng(page.string() + ".png") && WriteText(page.string() + ".txt", description);
	}

	// The page "UI/ui_0" of one atlas folder, its description and the map.
	bool WriteUiAtlas(const std::filesystem::path& atlasFolder)
	{
		const std::string page = "UI/ui_0";
		std::string map = ":" + page + "\n";
		for (const Piece& piece : UiPieces())
			map += "UI/" + piece.name + "\n";
		return WritePage(atlasFolder / page, UiPieces(), "UI/") && WriteText(atlasFolder / "atlases.map", map);
	}

	// The pages of the button glyph sets, beside the "atlas.lst" that names
	// them.
	bool WriteButtonPages(const std::filesystem::path& bundle)
	{
		const std::filesystem::path buttons = bundle / "UI" / "Buttons";
		return WritePage(buttons / "buttons_xbox360" / "buttons_xbox360_0", GamepadGlyphs(), "") &&
			WritePage(buttons / "buttons_mouse" / "buttons_mouse_0", MouseGlyphs(), "");
	}

	// The same pieces as the pages of the menu sprite sets (the common one
	// and the demo menu), which their "atlas.lst" files name and whose images
	// go by the pieces' own names.
	bool WriteUiSpriteSetPages(const std::filesystem::path& bundle)
	{
		if (!WritePage(bundle / "Menus" / "Common" / "common_0", UiPieces(), "") ||
			!WritePage(bundle / "Menus" / "Demo" / "demo_0", UiPieces(), ""))
			return false;
		// The front end's sets: the main menu, the popup card and its buttons,
		// the loading indicator, the logos, the two start-up notices and the
		// options.
		for (const char* folder :
			{"main_menus", "popups", "popups_platform", "loader", "logos", "gamepad_info", "epilepsy_info", "options"})
		{
			if (!WritePage(bundle / "Menus" / folder / (std::string(folder) + "_0"), FrontEndPieces(), ""))
				return false;
		}
		// The game menus take the front end's panel and button frame, and the
		// tools screen's pieces beside them.
		if (!WritePage(bundle / "UI" / "game_menus" / "game_menus_0", GameMenuPieces(), ""))
			return false;
		// The HUD's sheets: the button prompts' layer and the status display,
		// and the sell screen and the minimap's frame, which take their panel
		// and slot frame.
		return WritePage(bundle / "UI" / "ui" / "ui_0", HudPieces(), "") &&
			WritePage(bundle / "UI" / "ui_talk" / "ui_talk_0", TalkPieces(), "") &&
			WritePage(bundle / "UI" / "sell" / "sell_0", HudPieces(), "") &&
			WritePage(bundle / "UI" / "ui_minimap" / "ui_minimap_0", HudPieces(), "");
	}

	// One tile picture of 120 by 120 pixels: a base colour with a speckle and
	// a darker rim, so that neighbouring tiles read apart.
	bool WriteTile(const std::filesystem::path& path, Rgba base)
	{
		Image image(120, 120);
		const auto shade = [](std::uint8_t value, int percent) {
			return static_cast<std::uint8_t>(std::clamp(value * percent / 100, 0, 255));
		};
		for (int y = 0; y < image.Height(); ++y)
		{
			for (int x = 0; x < image.Width(); ++x)
			{
				int percent = 100;
				if (x < 4 || y < 4 || x >= 116 || y >= 116)
					percent = 70;
				else if ((x * 31 + y * 17) % 23 == 0)
					percent = 125;
				image.Set(x, y, Rgba{shade(base.r, percent), shade(base.g, percent), shade(base.b, percent), 255});
			}
		}
		return image.WritePng(path);
	}

	// The tiles of every tileset in Tiles/: each level's ground, rock and
	// bedrock in a hue of its own, and the sample mine's tiles.
	bool WriteTilePictures(const std::filesystem::path& bundle)
	{
		struct Hue
		{
			const char* level;
			Rgba ground;
			Rgba rock;
			Rgba bedrock;
		};
		static const Hue hues[] = {
			{"townhub", {150, 118, 70, 255}, {128, 122, 110, 255}, {60, 56, 50, 255}},
			{"ore_cave", {120, 84, 52, 255}, {104, 78, 60, 255}, {46, 36, 30, 255}},
			{"trial_cave", {70, 76, 120, 255}, {64, 60, 104, 255}, {30, 28, 52, 255}},
			{"sentinel_arena", {130, 60, 50, 255}, {110, 70, 64, 255}, {52, 30, 28, 255}},
		};
		const std::filesystem::path tiles = bundle / "Tiles";
		for (const Hue& hue : hues)
		{
			const std::filesystem::path folder = tiles / hue.level;
			if (!WriteTile(folder / "ground.png", hue.ground) || !WriteTile(folder / "rock.png", hue.rock) ||
				!WriteTile(folder / "bedrock.png", hue.bedrock))
				return false;
		}
		return WriteTile(tiles / "mine" / "rock.png", {112, 104, 96, 255}) &&
			WriteTile(tiles / "mine" / "dirt.png", {122, 90, 58, 255}) &&
			WriteTile(tiles / "mine" / "bedrock.png", {50, 46, 42, 255}) &&
			WriteTile(tiles / "mine_deep" / "sinkstone.png", {84, 100, 92, 255});
	}

	// The sample mine's fringe pieces, one folder of pictures named by side
	// and the neighbour they face: a ragged band of grit centred on the
	// tile's edge (or a lump on its corner), thick where it faces air, thin
	// against dug ground and other rock. Each numbered variant is ragged in
	// its own rhythm.
	bool WriteFringePictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path folder = bundle / "Tiles" / "mine_fringe";
		struct Kind
		{
			const char* suffix;
			Rgba colour;
			// Half the band's thickness in pixels.
			float reach;
			int variants;
		};
		static const Kind kinds[] = {
			{"_solid_", {78, 70, 62, 255}, 6.0f, 2},
			{"_dug_", {96, 74, 50, 255}, 9.0f, 1},
			{"_air_", {150, 138, 118, 255}, 13.0f, 2},
		};
		// A band of length pixels along the edge, 32 across it, its middle on
		// the picture's middle line.
		const auto band = [](int length, bool horizontal, const Kind& kind, int variant) {
			const int thick = 32;
			Image image(horizontal ? length : thick, horizontal ? thick : length);
			for (int along = 0; along < length; ++along)
			{
				const float t = static_cast<float>(along);
				const float ragged = kind.reach + 3.0f * std::sin(t * (0.21f + 0.07f * static_cast<float>(variant))) +
					1.5f * std::sin(t * 0.53f + static_cast<float>(variant));
				// The ends fade so that neighbouring pieces meet softly.
				const float end = std::min(t, static_cast<float>(length - 1) - t);
				const float taper = std::clamp(end / 12.0f, 0.0f, 1.0f);
				for (int across = 0; across < thick; ++across)
				{
					const float d = std::abs(static_cast<float>(across) + 0.5f - static_cast<float>(thick) * 0.5f);
					const float a = std::clamp((ragged * taper - d) / 2.0f, 0.0f, 1.0f);
					if (a <= 0.0f)
						continue;
					const int speck = (along * 13 + across * 7 + variant * 5) % 11 == 0 ? 30 : 0;
					const Rgba c{static_cast<std::uint8_t>(std::min(255, kind.colour.r + speck)),
						static_cast<std::uint8_t>(std::min(255, kind.colour.g + speck)),
						static_cast<std::uint8_t>(std::min(255, kind.colour.b + speck)),
						static_cast<std::uint8_t>(a * 255.0f)};
					if (horizontal)
						image.Set(along, across, c);
					else
						image.Set(across, along, c);
				}
			}
			return image;
		};
		const auto lump = [](const Kind& kind) {
			Image image(32, 32);
			for (int y = 0; y < 32; ++y)
				for (int x = 0; x < 32; ++x)
				{
					const float d = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f);
					const float a = std::clamp((kind.reach + 2.0f - d) / 2.0f, 0.0f, 1.0f);
					if (a > 0.0f)
						image.Set(x, y, Rgba{kind.colour.r, kind.colour.g, kind.colour.b,
							static_cast<std::uint8_t>(a * 255.0f)});
				}
			return image;
		};
		for (const Kind& kind : kinds)
		{
			for (int n = 1; n <= kind.variants; ++n)
			{
				const std::string tail = std::string(kind.suffix) + (n < 10 ? "0" : "") + std::to_string(n) + ".png";
				if (!band(120, true, kind, n).WritePng(folder / ("top" + tail)) ||
					!band(120, true, kind, n + 2).WritePng(folder / ("bottom" + tail)) ||
					!band(120, false, kind, n + 4).WritePng(folder / ("side" + tail)))
					return false;
			}
			// Corners only where the rock meets open air.
			if (std::string(kind.suffix) == "_air_" &&
				(!lump(kind).WritePng(folder / "top_corner_air_01.png") ||
					!lump(kind).WritePng(folder / "bottom_corner_air_01.png")))
				return false;
		}
		return true;
	}

	// A round badge of 64 pixels in one colour with a lighter ring: the
	// pictures of the world map, the pointers, the resources, the collectibles
	// and the language flags, each told apart by its colour alone.
	bool WriteBadge(const std::filesystem::path& path, Rgba color)
	{
		Image image(64, 64);
		for (int y = 0; y < image.Height(); ++y)
		{
			for (int x = 0; x < image.Width(); ++x)
			{
				const double distance = std::hypot(x - 31.5, y - 31.5);
				if (distance > 30.0)
					continue;
				const bool ring = distance > 25.0;
				const auto lift = [ring](std::uint8_t value) {
					return static_cast<std::uint8_t>(ring ? std::min(255, value + 70) : value);
				};
				image.Set(x, y, Rgba{lift(color.r), lift(color.g), lift(color.b), 255});
			}
		}
		return image.WritePng(path);
	}

	bool WriteBadges(const std::filesystem::path& bundle)
	{
		struct Badge
		{
			const char* path;
			Rgba color;
		};
		static const Badge badges[] = {
			{"Textures/WorldMap/teleporter.png", {60, 150, 210, 255}},
			{"Textures/WorldMap/player.png", {230, 190, 60, 255}},
			{"Textures/WorldMap/crosshair_corner.png", {220, 220, 220, 255}},
			{"Textures/WorldMap/crosshair_arrow.png", {200, 200, 200, 255}},
			{"Textures/Pointers/arrow.png", {240, 200, 70, 255}},
			{"Textures/Pointers/crosshair.png", {240, 120, 60, 255}},
			{"Textures/Resources/copper.png", {190, 110, 60, 255}},
			{"Textures/Resources/iron.png", {150, 150, 160, 255}},
			{"Textures/Resources/amethyst.png", {150, 80, 190, 255}},
			{"Textures/Collectibles/old_lantern.png", {200, 160, 90, 255}},
			{"Textures/Flags/en.png", {40, 70, 150, 255}},
			{"Textures/Flags/ja.png", {200, 40, 50, 255}},
		};
		for (const Badge& badge : badges)
			if (!WriteBadge(bundle / badge.path, badge.color))
				return false;
		return true;
	}

	// The backgrounds of the prompt bars: the full strip (a dark band that
	// fades out towards its top), and the minimal pieces behind each prompt,
	// a fill and a rounded left end that the bar mirrors for the right one;
	// and the glow frame around a pressed prompt, the key cap's nine pieces.
	bool WriteIndicatorBarPictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path folder = bundle / "Textures" / "IndicatorBar";
		Image background(64, 64);
		Image fill(16, 64);
		Image corner(24, 64);
		for (int y = 0; y < 64; ++y)
		{
			const auto alpha = static_cast<std::uint8_t>(std::min(220, y * 5));
			for (int x = 0; x < 64; ++x)
				background.Set(x, y, Rgba{12, 14, 20, alpha});
			for (int x = 0; x < 16; ++x)
				fill.Set(x, y, Rgba{16, 18, 26, 200});
			for (int x = 0; x < 24; ++x)
			{
				// A half disc of radius 24 centred on the right edge, squeezed
				// to the height.
				const double dx = (23.5 - x) / 24.0;
				const double dy = (y - 31.5) / 32.0;
				if (dx * dx + dy * dy <= 1.0)
					corner.Set(x, y, Rgba{16, 18, 26, 200});
			}
		}
		return background.WritePng(folder / "bg.png") && fill.WritePng(folder / "bar_bg_fill.png") &&
			corner.WritePng(folder / "bar_bg_corner.png") && WriteFrame(folder, "button");
	}

	// The parts of the rigid characters in Characters/: plain boxes, or
	// ellipses for eyes and shells, with a darker rim, each character in its
	// own colours: the player's orange digger, the cave's green crawler and
	// the violet Sentinel.
	bool WriteCharacterPictures(const std::filesystem::path& bundle)
	{
		struct Part
		{
			const char* name;
			int width;
			int height;
			Rgba colour;
			bool round = false;
		};
		const Part parts[] = {
			{"digger_body", 36, 48, {200, 120, 40, 255}},
			{"digger_head", 30, 28, {230, 190, 150, 255}},
			{"digger_arm", 10, 34, {180, 100, 30, 255}},
			{"digger_leg", 12, 42, {70, 70, 110, 255}},
			{"digger_eye", 6, 6, {30, 30, 40, 255}, true},
			{"crawler_body", 84, 36, {90, 160, 60, 255}, true},
			{"crawler_leg", 8, 22, {50, 100, 40, 255}},
			{"crawler_eye", 10, 10, {240, 240, 200, 255}, true},
			{"sentinel_body", 110, 170, {120, 80, 170, 255}},
			{"sentinel_head", 120, 60, {170, 150, 200, 255}},
			{"sentinel_shard", 40, 120, {90, 60, 140, 255}},
			{"sentinel_heart", 44, 44, {255, 90, 60, 255}, true},
			{"sentinel_eye", 24, 24, {255, 230, 120, 255}, true},
		};
		for (const Part& part : parts)
		{
			Image image(part.width, part.height);
			const double rx = part.width / 2.0;
			const double ry = part.height / 2.0;
			for (int y = 0; y < part.height; ++y)
				for (int x = 0; x < part.width; ++x)
				{
					// The distance from the centre, 1 on the ellipse; boxes
					// take the larger of the two axes' shares.
					const double dx = std::abs(x + 0.5 - rx) / rx;
					const double dy = std::abs(y + 0.5 - ry) / ry;
					const double reach = part.round ? std::sqrt(dx * dx + dy * dy) : std::max(dx, dy);
					if (reach > 1.0)
						continue;
					const double rim = 2.0 / std::min(rx, ry);
					Rgba colour = part.colour;
					if (reach > 1.0 - rim)
						colour = {static_cast<std::uint8_t>(colour.r / 2), static_cast<std::uint8_t>(colour.g / 2),
							static_cast<std::uint8_t>(colour.b / 2), 255};
					image.Set(x, y, colour);
				}
			if (!image.WritePng((bundle / "Characters" / (std::string(part.name) + ".png")).string()))
				return false;
		}
		return true;
	}

	// A stone slab two tiles wide, which the tile renderer spreads over two
	// neighbouring tiles: a lighter left half, a darker right one and a joint
	// only at its outer rim.
	bool WriteWideTile(const std::filesystem::path& path)
	{
		Image image(240, 120);
		for (int y = 0; y < image.Height(); ++y)
			for (int x = 0; x < image.Width(); ++x)
			{
				const bool rim = x < 4 || y < 4 || x >= 236 || y >= 116;
				const std::uint8_t v = rim ? 70 : (x < 120 ? 150 : 128);
				image.Set(x, y, Rgba{v, static_cast<std::uint8_t>(v - 10), static_cast<std::uint8_t>(v - 24), 255});
			}
		return image.WritePng(path);
	}

	// The light tile, which the light fog of war lays over every revealed
	// tile: twice a tile wide, fully visible out past the tile's corners and
	// fading to nothing at its edge, so that neighbouring tiles merge into one
	// soft-edged area. The default light, a white glow falling off linearly to
	// its edge. Then the six vein pictures, each a few streaks of its own
	// colour over transparency.
	bool WriteLightAndVeinPictures(const std::filesystem::path& bundle)
	{
		const auto radial = [](int size, auto&& profile) {
			Image image(size, size);
			const float half = static_cast<float>(size) * 0.5f;
			for (int y = 0; y < size; ++y)
				for (int x = 0; x < size; ++x)
				{
					const float dx = (static_cast<float>(x) + 0.5f - half) / half;
					const float dy = (static_cast<float>(y) + 0.5f - half) / half;
					const float a = std::clamp(profile(std::sqrt(dx * dx + dy * dy)), 0.0f, 1.0f);
					const auto v = static_cast<std::uint8_t>(a * 255.0f);
					image.Set(x, y, Rgba{v, v, v, v});
				}
			return image;
		};
		// A tile's corner lies 85 of the 128 texels from the middle.
		const Image tile = radial(256, [](float r) {
			const float t = std::clamp((1.0f - r) / 0.3f, 0.0f, 1.0f);
			return t * t * (3.0f - 2.0f * t);
		});
		if (!tile.WritePng(bundle / "Textures" / "Lights" / "lighttile7a.png"))
			return false;
		const Image blob = radial(128, [](float r) { return 1.0f - r; });
		if (!blob.WritePng(bundle / "Textures" / "Lights" / "lightblob_linear.png"))
			return false;
		static const Rgba colours[] = {{200, 160, 60, 255}, {180, 180, 190, 255}, {90, 200, 120, 255},
			{200, 80, 70, 255}, {90, 140, 220, 255}, {210, 120, 210, 255}};
		for (int i = 0; i < 6; ++i)
		{
			Image vein(120, 120);
			for (int y = 0; y < 120; ++y)
				for (int x = 0; x < 120; ++x)
				{
					// Diagonal streaks whose phase differs per picture.
					const bool streak = (x + 2 * y + i * 17) % 40 < 5 && (x * 7 + y * 3 + i) % 11 != 0;
					vein.Set(x, y, streak ? colours[i] : Rgba{0, 0, 0, 0});
				}
			const std::string name = "vein_" + std::to_string(i + 1) + ".png";
			if (!vein.WritePng(bundle / "Textures" / "TileVeins" / name))
				return false;
		}
		return true;
	}
}


namespace
{
	// The cinematic bars (near-black, a faint shade towards the picture) and
	// the enemy health bar's back (a dark inside with a light rim) and fill (a
	// red that is lighter at the top), each in a folder of its own.
	bool WriteBarPictures(const std::filesystem::path& bundle)
	{
		Image bars(16, 64);
		for (int y = 0; y < 64; ++y)
			for (int x = 0; x < 16; ++x)
			{
				const auto v = static_cast<std::uint8_t>(y * 12 / 63);
				bars.Set(x, y, Rgba{v, v, static_cast<std::uint8_t>(v + 2), 255});
			}
		Image back(64, 12);
		for (int y = 0; y < 12; ++y)
			for (int x = 0; x < 64; ++x)
			{
				const bool rim = x == 0 || y == 0 || x == 63 || y == 11;
				back.Set(x, y, rim ? Rgba{200, 200, 210, 255} : Rgba{20, 16, 16, 200});
			}
		Image fill(60, 8);
		for (int y = 0; y < 8; ++y)
			for (int x = 0; x < 60; ++x)
			{
				const auto shade = static_cast<std::uint8_t>(255 - y * 14);
				fill.Set(x, y, Rgba{shade, static_cast<std::uint8_t>(40 - y * 3), 30, 255});
			}
		return bars.WritePng(bundle / "Textures" / "Letterbox" / "bars.png") &&
			back.WritePng(bundle / "Textures" / "HealthBar" / "back.png") &&
			fill.WritePng(bundle / "Textures" / "HealthBar" / "fill.png");
	}

	// The pictures of the main-menu movie, loaded alone from the movie's own
	// folder through its texture list: a dawn and a dusk sky (vertical
	// gradients that tile across, for the repeating backgrounds), a row of
	// hills for the parallax layer and the round emblem of the logo.
	bool WriteCutscenePictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path folder = bundle / "Cutscenes" / "main_menu";
		const auto sky = [](Rgba top, Rgba bottom) {
			Image image(64, 128);
			for (int y = 0; y < 128; ++y)
			{
				const float t = static_cast<float>(y) / 127.0f;
				const auto mix = [t](std::uint8_t a, std::uint8_t b) {
					return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
				};
				const Rgba colour{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255};
				for (int x = 0; x < 64; ++x)
					image.Set(x, y, colour);
			}
			return image;
		};
		Image hills(256, 64);
		for (int x = 0; x < 256; ++x)
		{
			const double ridge = 34.0 + 12.0 * std::sin(x * 0.049) + 6.0 * std::sin(x * 0.131 + 1.0);
			for (int y = 0; y < 64; ++y)
				if (y >= ridge)
					hills.Set(x, y, Rgba{40, 52, 44, 255});
		}
		Image emblem(64, 64);
		for (int y = 0; y < 64; ++y)
			for (int x = 0; x < 64; ++x)
			{
				const double d = std::hypot(x - 31.5, y - 31.5);
				if (d < 30.0)
					emblem.Set(x, y, d < 24.0 ? Rgba{230, 190, 80, 255} : Rgba{120, 80, 30, 255});
			}
		return sky(Rgba{70, 90, 170, 255}, Rgba{240, 170, 110, 255}).WritePng(folder / "sky_dawn.png") &&
			sky(Rgba{30, 20, 60, 255}, Rgba{170, 70, 90, 255}).WritePng(folder / "sky_dusk.png") &&
			hills.WritePng(folder / "hills.png") && emblem.WritePng(folder / "emblem.png");
	}
}

namespace
{
	// The world map's pieces: the level pictures, one pixel a tile (sky over
	// the town's ground row, the arena's floor), the icons as badges told apart
	// by colour, the line between used doors, a dark backdrop tile with a faint
	// grid that repeats under the levels, and the vignette, dark at its left
	// edge and clear at its right, which the map mirrors for the right side.
	bool WriteWorldMapPictures(const std::filesystem::path& bundle)
	{
		const auto level = [&](const char* name, int width, int height, Rgba sky, Rgba ground) {
			Image image(width, height);
			for (int y = 0; y < height; ++y)
				for (int x = 0; x < width; ++x)
					image.Set(x, y, y >= height - 3 ? ground : sky);
			return image.WritePng(bundle / "Worldmap" / (std::string(name) + ".png"));
		};
		struct Badge
		{
			const char* path;
			Rgba color;
		};
		static const Badge icons[] = {
			{"Textures/WorldMap/door.png", {120, 200, 120, 255}},
			{"Textures/WorldMap/door_cave.png", {170, 110, 200, 255}},
			{"Textures/WorldMap/door_done.png", {230, 220, 120, 255}},
			{"Textures/WorldMap/tube.png", {60, 190, 230, 255}},
			{"Textures/WorldMap/player_icon.png", {250, 120, 60, 255}},
			{"Textures/WorldMap/player_cave_icon.png", {250, 80, 140, 255}},
		};
		for (const Badge& icon : icons)
			if (!WriteBadge(bundle / icon.path, icon.color))
				return false;
		const std::filesystem::path folder = bundle / "Textures" / "WorldMap";
		Image line(16, 4);
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 16; ++x)
				line.Set(x, y, Rgba{235, 225, 200, static_cast<std::uint8_t>(y == 0 || y == 3 ? 120 : 255)});
		Image backdrop(64, 64);
		for (int y = 0; y < 64; ++y)
			for (int x = 0; x < 64; ++x)
			{
				const bool grid = x % 32 == 0 || y % 32 == 0;
				backdrop.Set(x, y, grid ? Rgba{34, 40, 52, 255} : Rgba{22, 26, 34, 255});
			}
		Image vignette(64, 256);
		for (int y = 0; y < 256; ++y)
			for (int x = 0; x < 64; ++x)
				vignette.Set(x, y, Rgba{0, 0, 0, static_cast<std::uint8_t>(200 - x * 200 / 63)});
		return level("townhub", 24, 10, {90, 130, 170, 255}, {110, 85, 60, 255}) &&
			level("sentinel_arena", 24, 10, {120, 100, 90, 255}, {80, 70, 65, 255}) &&
			line.WritePng(folder / "connection.png") && backdrop.WritePng(folder / "backdrop.png") &&
			vignette.WritePng(folder / "vignette.png");
	}

	// The minimap's pictures: "tile_size", whose width is the pixels one tile
	// covers on the map; "white_tile_padded", a white square inside a 2-pixel
	// border of white too, so that fills taken from its inset and strips from
	// its whole keep sharp edges; and the speech bubble that floats over a
	// character with something to say.
	bool WriteMinimapPictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path folder = bundle / "Textures" / "Minimap";
		Image tileSize(6, 6);
		Image white(8, 8);
		for (int y = 0; y < 8; ++y)
			for (int x = 0; x < 8; ++x)
			{
				white.Set(x, y, Rgba{255, 255, 255, 255});
				tileSize.Set(x, y, Rgba{255, 255, 255, 255});
			}
		Image bubble(48, 40);
		for (int y = 0; y < bubble.Height(); ++y)
			for (int x = 0; x < bubble.Width(); ++x)
			{
				const double dx = (x - 23.5) / 23.0;
				const double dy = (y - 14.5) / 14.0;
				const bool body = dx * dx + dy * dy <= 1.0;
				// The tail below the body, pointing down at the speaker.
				const bool tail = y >= 26 && y < 38 && std::abs(x - 20) <= (38 - y) / 2;
				if (!body && !tail)
					continue;
				const bool dot = y >= 12 && y <= 16 && (std::abs(x - 14) <= 2 || std::abs(x - 24) <= 2 || std::abs(x - 34) <= 2);
				bubble.Set(x, y, dot ? Rgba{40, 50, 70, 255} : Rgba{245, 245, 235, 255});
			}
		return tileSize.WritePng(folder / "tile_size.png") && white.WritePng(folder / "white_tile_padded.png") &&
			bubble.WritePng(bundle / "Textures" / "Hud" / "talk_advertisement.png");
	}

	// The stack pictures of the inventory's slots ("Icons/SlotsInventory"): a
	// row of pips along the slot's foot, one per unit a stack holds, the
	// filled ones lit; "item_quantity", shown for stacks without pips, is the
	// bare rail. 96 by 16 pixels each, for the inventory screen and the HUD's
	// row alike.
	bool WriteSlotsInventoryPictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path folder = bundle / "Icons" / "SlotsInventory";
		const auto picture = [](int filled, int capacity) {
			Image image(96, 16);
			for (int y = 0; y < 16; ++y)
			{
				for (int x = 0; x < 96; ++x)
				{
					const bool rail = y >= 6 && y <= 9;
					image.Set(x, y, rail ? Rgba{40, 44, 56, 200} : Transparent);
				}
			}
			for (int pip = 0; pip < capacity; ++pip)
			{
				// Equal pips with a gap of 4 pixels, spread over the width.
				const int width = (96 - 4 * (capacity + 1)) / capacity;
				const int left = 4 + pip * (width + 4);
				const Rgba colour = pip < filled ? Rgba{250, 200, 80, 255} : Rgba{80, 86, 100, 255};
				for (int y = 3; y < 13; ++y)
				{
					for (int x = left; x < left + width; ++x)
					{
						const bool rim = y == 3 || y == 12 || x == left || x == left + width - 1;
						image.Set(x, y, rim ? Rgba{20, 22, 28, 255} : colour);
					}
				}
			}
			return image;
		};
		// The HUD's row ("Icons/Slots") shows the same pictures as the screen.
		for (const std::filesystem::path& sheet : {folder, bundle / "Icons" / "Slots"})
		{
			if (!picture(0, 0).WritePng(sheet / "item_quantity.png"))
				return false;
			for (int capacity : {1, 2, 4, 5})
			{
				for (int filled = 1; filled <= capacity; ++filled)
				{
					const std::string name =
						"resource_quantity_" + std::to_string(filled) + "of" + std::to_string(capacity) + ".png";
					if (!picture(filled, capacity).WritePng(sheet / name))
						return false;
				}
			}
		}
		return true;
	}
	// The backdrops behind the levels' tiles, 512 by 288 texels: the town's
	// sky, blue above and paler toward a row of dark hills, and the caves'
	// far wall of dim grey-violet rock with darker blotches. Both stay clear
	// of the tiles' hues.
	bool WriteBackdropPictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path folder = bundle / "Textures" / "Backdrops";
		constexpr int Width = 512;
		constexpr int Height = 288;
		const auto mix = [](int a, int b, double t) { return static_cast<std::uint8_t>(a + (b - a) * t); };
		Image sky(Width, Height);
		Image wall(Width, Height);
		for (int y = 0; y < Height; ++y)
			for (int x = 0; x < Width; ++x)
			{
				const double t = static_cast<double>(y) / (Height - 1);
				const double hill = Height * (0.72 - 0.06 * std::sin(x * 0.021) - 0.04 * std::sin(x * 0.057 + 1.0));
				sky.Set(x, y, y > hill ? Rgba{28, 40, 52, 255} : Rgba{mix(40, 150, t), mix(70, 180, t), mix(140, 215, t), 255});
				const double blotch = std::sin(x * 0.043 + std::sin(y * 0.05) * 2.0) * std::sin(y * 0.061 + x * 0.013);
				const int dark = blotch > 0.55 ? 10 : 0;
				wall.Set(x, y, Rgba{static_cast<std::uint8_t>(34 - dark), static_cast<std::uint8_t>(30 - dark),
					static_cast<std::uint8_t>(42 - dark), 255});
			}
		return sky.WritePng((folder / "town_sky.png").string()) && wall.WritePng((folder / "cave_wall.png").string());
	}
}

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		std::cerr << "usage: vek_texture_gen <bundle folder>\n";
		return 2;
	}
	const std::filesystem::path bundle = argv[1];
	try
	{
		// The page is small enough for the backup folder's limit as it is.
		const bool written = WriteIcon(bundle) && WriteErrorTexture(bundle) && WriteUiAtlas(bundle / "Atlases") &&
			WriteUiAtlas(bundle / "Atlases" / "Backup") && WriteUiSpriteSetPages(bundle) &&
			WriteButtonPages(bundle) && WriteFrame(bundle / "Frames" / "Key", "key") &&
			WriteFrame(bundle / "Frames", "name_tag") && WriteTalkBoxFrame(bundle / "Frames") &&
			WriteTalkTail(bundle / "Frames") &&
			WriteTilePictures(bundle) && WriteParticlePictures(bundle) && WriteBadges(bundle) &&
			WriteCharacterPictures(bundle) && WriteIndicatorBarPictures(bundle) &&
			WriteWideTile(bundle / "Tiles" / "townhub" / "slab.png") && WriteLightAndVeinPictures(bundle) &&
			WriteBarPictures(bundle) && WriteCutscenePictures(bundle) && WriteMinimapPictures(bundle) &&
			WriteFringePictures(bundle) && WriteSlotsInventoryPictures(bundle) && WriteWorldMapPictures(bundle) &&
			WriteBackdropPictures(bundle) &&
			WritePriestPictures(bundle);
		return written ? 0 : 1;
	}
	catch (const std::exception& error)
	{
		std::cerr << "vek_texture_gen: " << error.what() << "\n";
		return 1;
	}
}
