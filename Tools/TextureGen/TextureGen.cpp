// Draws the bundle's generated pictures into a bundle folder: the window
// icon, the error texture, and the user-interface atlas page with its
// description and the atlas map that leads to it, in the main atlas folder
// and in the backup one; the same pieces again as the pages of the menu sprite sets (the front
// end's with an emblem beside them); the pages of
// the button glyph sets of the mouse and keyboard and of the default gamepad;
// the nine pieces of the key cap frame ("Frames/Key/key1" to "key9"), and of
// the name tag's frame, the talk box's rounded frame and its tail; the particle pictures of "Effects" (a
// spark, a chip of debris, a smoke puff and a halo); the page of the HUD's sheet "UI/ui"; the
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

#include "ChapelPictures.h"
#include "CharacterParts.h"
#include "ColossusPictures.h"
#include "FoundryPictures.h"
#include "Image.h"
#include "MinimapMarkers.h"
#include "Palette.h"
#include "Pictures.h"
#include "PriestPictures.h"
#include "Shapes.h"
#include "TownPictures.h"
#include "VaultPictures.h"
#include "WaystationPictures.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iostream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{
	namespace palette = vek::texture_gen::palette;
	using vek::texture_gen::Image;
	using vek::texture_gen::Rgba;
	using vek::texture_gen::Mix;
	using vek::texture_gen::Transparent;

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

	// A button's frame with cut corners: a dark outline, a bevel lit along
	// its top and left and shaded along its bottom and right, and a fill that
	// is lighter towards the top.
	Rgba ButtonFrame(int x, int y, int width, int height)
	{
		const bool cornerX = x == 0 || x == width - 1;
		const bool cornerY = y == 0 || y == height - 1;
		if (cornerX && cornerY)
			return Transparent;
		if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
			return palette::BevelDark;
		if (y == 1 || x == 1)
			return palette::FrameRim;
		if (y == height - 2 || x == width - 2)
			return vek::texture_gen::Scale(palette::FrameRim, 0.55);
		return vek::texture_gen::Scale(palette::ButtonFill, 1.2 - 0.4 * y / height);
	}

	// An opaque panel: a dark outline, a two-pixel bevel (lit top and left,
	// shaded bottom and right), a lighter band along the top, and a soft
	// shadow three pixels below and right of the box, inside the piece.
	Rgba Panel(int x, int y, int width, int height)
	{
		constexpr int Drop = 3;
		const int w = width - Drop;
		const int h = height - Drop;
		if (x >= w || y >= h)
			return x >= Drop && y >= Drop ? palette::Shadow : Transparent;
		if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
			return palette::BevelDark;
		if (x <= 2 || y <= 2)
			return palette::BevelLight;
		if (x >= w - 3 || y >= h - 3)
			return vek::texture_gen::Scale(palette::BevelLight, 0.45);
		if (y < 8)
			return palette::PanelBand;
		return palette::PanelFill;
	}

	// A toggle's tick: a gold check mark, outlined, in 16 pixels.
	Rgba Tick(int x, int y)
	{
		const auto near = [](double px, double py, double ax, double ay, double bx, double by, double r) {
			const double dx = bx - ax;
			const double dy = by - ay;
			const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
			return std::hypot(px - ax - t * dx, py - ay - t * dy) < r;
		};
		const double px = x + 0.5;
		const double py = y + 0.5;
		if (near(px, py, 3.0, 8.5, 6.5, 12.0, 1.6) || near(px, py, 6.5, 12.0, 13.0, 3.5, 1.6))
			return vek::texture_gen::Scale(palette::Gold, y < 8 ? 1.1 : 0.9);
		if (near(px, py, 3.0, 8.5, 6.5, 12.0, 2.6) || near(px, py, 6.5, 12.0, 13.0, 3.5, 2.6))
			return palette::GoldDark;
		return Transparent;
	}

	// A slider's knob: a gold disc with a lit upper left, outlined, in 16
	// pixels.
	Rgba Knob(int x, int y)
	{
		const double dx = x - 7.5;
		const double dy = y - 7.5;
		const double d = std::hypot(dx, dy);
		if (d > 7.5)
			return Transparent;
		if (d > 6.3)
			return palette::GoldDark;
		return vek::texture_gen::Scale(palette::Gold, 1.1 - 0.05 * (dx + dy));
	}

	// An arrow: the triangle (0, 0), (0, 14), (10, 10), white with a black
	// outline.
	bool InArrow(int x, int y) { return x >= 0 && y >= 0 && x <= y && y * 10 <= 140 - 4 * x; }

	Rgba Cursor(int x, int y)
	{
		if (!InArrow(x, y))
			return Transparent;
		const bool edge = !InArrow(x - 1, y) || !InArrow(x + 1, y) || !InArrow(x, y - 1) || !InArrow(x, y + 1);
		return edge ? palette::Black : palette::White;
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
		return y > level ? palette::Health : palette::HealthEmpty;
	}

	Rgba GaugeBack(int x, int y, int width, int height)
	{
		const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
		return border ? palette::BevelLight : palette::PanelFill;
	}

	Rgba GaugeFill(int, int y, int, int height)
	{
		return y < height / 3 ? palette::GaugeLight : palette::Gauge;
	}

	Rgba LampRing(int x, int y)
	{
		const float dx = float(x) - 11.5f;
		const float dy = float(y) - 11.5f;
		const float r = std::sqrt(dx * dx + dy * dy);
		return r < 12.0f && r > 7.0f ? palette::Gold : Transparent;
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
		// The ability icons the ability bar names, in a row below the rest
		// (the HUD's pages are 256 pixels square for them).
		int x = 0;
		for (const char* ability : {"armor_deflect", "armor_guts", "town_portal", "resist_liquid"})
		{
			const auto icon = std::make_shared<Image>(vek::texture_gen::SymbolIcon(ability, 24));
			pieces.push_back({ability, x, 130, 24, 24, [icon](int px, int py) { return icon->Get(px, py); }});
			x += 26;
		}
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
		return edge ? palette::GoldDark : palette::Gold;
	}

	std::vector<Piece> TalkPieces() { return {{"choice_marker", 0, 0, 16, 16, ChoiceMarker}}; }

	// The game's emblem: a cut amber gem on a dark disc ringed in gold, its
	// four facets lit from the upper left, with a glint; 60 pixels square.
	Rgba Emblem(int x, int y)
	{
		const double dx = x - 29.5;
		const double dy = y - 29.5;
		const double d = std::hypot(dx, dy);
		const double gem = std::abs(dx) + std::abs(dy) * 0.8;
		if (gem < 20.0)
		{
			if (std::abs(dx) + std::abs(dy + 4.0) < 4.0)
				return palette::White;
			const double facet = dx < 0 ? (dy < 0 ? 1.3 : 1.0) : (dy < 0 ? 1.05 : 0.7);
			return vek::texture_gen::Scale(gem < 9.0 ? palette::EmblemCore : palette::Emblem, facet);
		}
		if (gem < 22.0)
			return vek::texture_gen::Scale(palette::Emblem, palette::OutlineShade);
		if (d < 26.0)
			return palette::EmblemBack;
		if (d < 29.5)
			return vek::texture_gen::Scale(palette::Gold, 1.05 - 0.012 * (dx + dy));
		return Transparent;
	}

	// The pieces of the menu pages with the emblem in the free corner, a few
	// pixels clear of the panel so that filtering never picks up its edge.
	std::vector<Piece> FrontEndPieces()
	{
		std::vector<Piece> pieces = UiPieces();
		pieces.push_back({"emblem", 64, 67, 60, 60, Emblem});
		pieces.push_back({"tick", 0, 48, 16, 16, Tick});
		pieces.push_back({"knob", 16, 48, 16, 16, Knob});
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
		return palette::Steel;
	}

	// A square frame: a light rim around a dark inside, the corners cut.
	Rgba SlotFrame(int x, int y, int width, int height)
	{
		const bool cornerX = x < 2 || x >= width - 2;
		const bool cornerY = y < 2 || y >= height - 2;
		if (cornerX && cornerY)
			return Transparent;
		const bool rim = x < 3 || y < 3 || x >= width - 3 || y >= height - 3;
		return rim ? palette::SlotRim : palette::SlotFill;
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
	constexpr Rgba Outline = palette::Outline;
	constexpr Rgba Light = palette::Light;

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
			return (x >= 16) == right ? Light : palette::Mid;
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
			return d > 13.0f ? Outline : palette::GlyphDark;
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
			return mark ? Light : palette::Mid;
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
		return d <= 8.0f ? Light : palette::Mid;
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
				return lit == 2 ? palette::MouseLit : Outline;
			if (y <= 14 && x != 15 && x != 16)
				return (lit == 0 && x < 15) || (lit == 1 && x > 16) ? palette::MouseLit : Light;
			if (y == 15 && x > 4 && x < 27)
				return Outline;
			return palette::MouseBody;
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
			{"gamepad_a", FaceButton(palette::PadA, 15, 22)},
			{"gamepad_b", FaceButton(palette::PadB, 22, 15)},
			{"gamepad_x", FaceButton(palette::PadX, 9, 15)},
			{"gamepad_y", FaceButton(palette::PadY, 15, 9)},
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
		return border ? palette::KeyRim : palette::KeyFill;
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
		return distance > TalkBoxEdge - 2 ? palette::KeyRim : palette::KeyFill;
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
				tail.Set(x, y, border ? palette::KeyRim : palette::KeyFill);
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
				Rgba colour = palette::IconRock;
				if (distance < 10)
					colour = distance < 4 ? palette::IconGem : palette::Emblem;
				else if ((x * 7 + y * 13) % 11 == 0)
					colour = palette::IconSpeck;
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
				image.Set(x, y, ((x / 8 + y / 8) % 2 == 0) ? palette::ErrorMagenta : palette::Black);
		}
		return image.WritePng(bundle / "Textures" / "error.png");
	}

	// How a white picture's alpha is stored: over white for the particle
	// colours to tint, or premultiplied into grey as the lights add it.
	enum class WhiteInk
	{
		Straight,
		Premultiplied,
	};

	// A white square picture of the given size, its alpha drawn per pixel:
	// shape gets the pixel centre's offset from the middle in half sizes (-1
	// to 1 on each axis) and the pixel itself, and gives an alpha that is
	// clamped to 0 … 1 and scaled to peak.
	Image AlphaPicture(int size, float peak, WhiteInk ink,
		const std::function<float(float dx, float dy, int x, int y)>& shape)
	{
		Image image(size, size);
		const float half = static_cast<float>(size) * 0.5f;
		for (int y = 0; y < size; ++y)
			for (int x = 0; x < size; ++x)
			{
				const float dx = (static_cast<float>(x) + 0.5f - half) / half;
				const float dy = (static_cast<float>(y) + 0.5f - half) / half;
				const auto v = static_cast<std::uint8_t>(std::clamp(shape(dx, dy, x, y), 0.0f, 1.0f) * peak);
				image.Set(x, y, ink == WhiteInk::Premultiplied ? Rgba{v, v, v, v} : vek::texture_gen::WithAlpha(palette::White, v));
			}
		return image;
	}

	bool WriteAlphaPicture(const std::filesystem::path& path, int size, float peak,
		const std::function<float(float dx, float dy, int x, int y)>& shape)
	{
		return AlphaPicture(size, peak, WhiteInk::Straight, shape).WritePng(path);
	}

	// A white dot whose alpha falls off from the centre: the HUD's large halo.
	bool WriteParticlePicture(const std::filesystem::path& path, int size, float hardness)
	{
		return WriteAlphaPicture(path, size, 255.0f, [hardness](float dx, float dy, int, int) {
			const float falloff = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
			return std::pow(falloff, 1.0f / hardness) * 1.2f;
		});
	}

	// The spark: a white four-pointed glint round a hard core, the ore's
	// glints and the pickup's glint; its arms thin out to the edge.
	bool WriteSparkPicture(const std::filesystem::path& path, int size)
	{
		return WriteAlphaPicture(path, size, 255.0f, [](float sx, float sy, int, int) {
			const float dx = std::fabs(sx);
			const float dy = std::fabs(sy);
			const float core = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) * 2.2f);
			// An arm along each axis, as wide as the distance along it leaves.
			const float arms = std::fmax(std::fmax(0.0f, 1.0f - dx) * std::fmax(0.0f, 1.0f - dy * 7.0f),
				std::fmax(0.0f, 1.0f - dy) * std::fmax(0.0f, 1.0f - dx * 7.0f));
			return core * 1.5f + arms;
		});
	}

	// The smoke puff of dust and landings: a soft disc whose edge the noise
	// breaks into billows.
	bool WritePuffPicture(const std::filesystem::path& path, int size)
	{
		return WriteAlphaPicture(path, size, 230.0f, [size](float dx, float dy, int x, int y) {
			const double billow = vek::texture_gen::FractalNoise(x, y, size / 3.0, 313u, 3);
			const float r = std::sqrt(dx * dx + dy * dy) + static_cast<float>(billow - 0.5) * 0.45f;
			return (1.0f - r) * 1.6f;
		});
	}

	// A chip of the dug material: an angular shard, white for the debris
	// effect's colour to tint, lit on its upper left facets and shaded on
	// the lower right, outlined in its own shade, so that a chip reads as a
	// solid bit of rock or earth and not as a glow.
	bool WriteChipPicture(const std::filesystem::path& path)
	{
		namespace shapes = vek::texture_gen::shapes;
		shapes::Canvas chip(16, 16);
		chip.Paint(shapes::Polygon({{3.0f, 5.5f}, {8.5f, 1.5f}, {14.0f, 4.5f}, {13.0f, 11.5f}, {6.5f, 14.5f}, {2.0f, 10.5f}}),
			vek::texture_gen::Scale(palette::White, 0.9), shapes::Look{2.5f, 1.0f, 0.06f});
		// A facet along the ridge, a little brighter.
		chip.Paint(shapes::Polygon({{4.5f, 5.5f}, {8.5f, 3.0f}, {11.0f, 5.5f}, {7.0f, 8.5f}}), palette::White,
			shapes::Detail);
		return chip.Finish().WritePng(path);
	}

	bool WriteParticlePictures(const std::filesystem::path& bundle)
	{
		return WriteSparkPicture(bundle / "Effects" / "spark.png", 16) && WriteChipPicture(bundle / "Effects" / "chip.png") &&
			WritePuffPicture(bundle / "Effects" / "smoke.png", 32) &&
			WriteParticlePicture(bundle / "Effects" / "glow.png", 64, 0.4f);
	}

	// A page of 128 by 128 pixels with the pieces, and its description; each
	// piece is named with the prefix before its own name.
	bool WritePage(const std::filesystem::path& page, const std::vector<Piece>& pieces, const std::string& prefix,
		int size = 128)
	{
		Image image(size, size);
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
		return WritePage(bundle / "UI" / "ui" / "ui_0", HudPieces(), "", 256) &&
			WritePage(bundle / "UI" / "ui_talk" / "ui_talk_0", TalkPieces(), "") &&
			WritePage(bundle / "UI" / "sell" / "sell_0", HudPieces(), "", 256) &&
			WritePage(bundle / "UI" / "ui_minimap" / "ui_minimap_0", HudPieces(), "", 256);
	}

	// --- Tiles. A tile's picture holds TileColumns by TileRows variants of
	// 120 pixels, which the tile layer picks by the tile's place on the map,
	// so that a wall of one material does not repeat tile by tile. Each
	// variant is lit from above: a light top edge and a shaded bottom one.
	constexpr int TilePixels = 120;
	constexpr int TileColumns = 4;
	constexpr int TileRows = 2;

	enum class Material
	{
		Dirt,     // grain and pebbles
		Rock,     // strata with fine fissures
		Bedrock,  // hard, faceted blocks with sharp lit rims
	};

	// The brightness factor of the material's structure at (x, y) of one
	// variant, around 1.
	double TileStructure(Material material, int x, int y, std::uint32_t seed)
	{
		using vek::texture_gen::FractalNoise;
		using vek::texture_gen::LatticeValue;
		using vek::texture_gen::ValueNoise;
		const double grain = FractalNoise(x, y, 24.0, seed, 4);
		switch (material)
		{
		case Material::Dirt:
		{
			double f = 0.80 + 0.34 * grain;
			// Pebbles: round lumps, lit on top and shaded below.
			const double pebble = ValueNoise(x, y, 9.0, seed + 11u);
			if (pebble > 0.72)
				f *= ValueNoise(x, y - 2.0, 9.0, seed + 11u) > pebble ? 0.78 : 1.22;
			return f;
		}
		case Material::Rock:
		{
			// Bands that bend with the noise, and a fissure where a second
			// noise crosses its middle.
			const double bend = 14.0 * ValueNoise(x, 0.0, 40.0, seed + 3u, TilePixels / 40);
			const double band = std::sin((y + bend) * 0.21 + 6.0 * ValueNoise(x, y, 60.0, seed + 5u));
			double f = 0.80 + 0.20 * grain + 0.10 * band;
			if (std::abs(FractalNoise(x, y, 36.0, seed + 7u, 2) - 0.5) < 0.012)
				f *= 0.55;
			return f;
		}
		case Material::Bedrock:
		{
			// The nearest and second nearest of jittered points 30 pixels
			// apart: each point's facet in a brightness of its own, a dark
			// seam where two facets meet and a lit rim above it.
			constexpr double Cell = 30.0;
			double nearest = 1e9;
			double second = 1e9;
			double shade = 1.0;
			const int cx = static_cast<int>(x / Cell);
			const int cy = static_cast<int>(y / Cell);
			for (int j = cy - 1; j <= cy + 1; ++j)
				for (int i = cx - 1; i <= cx + 1; ++i)
				{
					const double px = (i + LatticeValue(i, j, seed)) * Cell;
					const double py = (j + LatticeValue(i, j, seed + 1u)) * Cell;
					const double d = std::hypot(x - px, y - py);
					if (d < nearest)
					{
						second = nearest;
						nearest = d;
						// Facets facing up catch the light.
						shade = 0.78 + 0.36 * LatticeValue(i, j, seed + 2u) + 0.004 * (py - y);
					}
					else if (d < second)
						second = d;
				}
			const double seam = second - nearest;
			if (seam < 1.6)
				return 0.42;
			if (seam < 3.2)
				return 1.30;
			return shade * (0.92 + 0.12 * grain);
		}
		}
		return 1.0;
	}

	// The light from above on a tile's edges, a factor of its brightness.
	double TileEdgeLight(int x, int y)
	{
		if (y < 5)
			return palette::LitEdge - 0.04 * y;
		if (y >= TilePixels - 7)
			return palette::ShadedEdge + 0.03 * (TilePixels - 1 - y);
		if (x < 3)
			return 1.10;
		if (x >= TilePixels - 3)
			return 0.84;
		return 1.0;
	}

	Image DrawTile(Material material, Rgba base, std::uint32_t seed)
	{
		Image image(TilePixels * TileColumns, TilePixels * TileRows);
		for (int row = 0; row < TileRows; ++row)
			for (int column = 0; column < TileColumns; ++column)
			{
				const std::uint32_t variant = seed * 31u + static_cast<std::uint32_t>(row * TileColumns + column);
				for (int y = 0; y < TilePixels; ++y)
					for (int x = 0; x < TilePixels; ++x)
					{
						const double f = TileStructure(material, x, y, variant) * TileEdgeLight(x, y);
						image.Set(column * TilePixels + x, row * TilePixels + y, vek::texture_gen::Scale(base, f));
					}
			}
		return image;
	}

	bool WriteTile(const std::filesystem::path& path, Material material, Rgba base, std::uint32_t seed)
	{
		return DrawTile(material, base, seed).WritePng(path);
	}

	// The tiles of every tileset in Tiles/: each region's ground, rock and
	// bedrock in its own colours, and the sample mine's tiles.
	bool WriteTilePictures(const std::filesystem::path& bundle)
	{
		static const palette::Region* const regions[] = {
			&palette::Town, &palette::OreCave, &palette::TrialCave, &palette::Arena, &palette::ChapelCrypt,
			&palette::ChapelArena, &palette::FoundryWorks, &palette::Waystation, &palette::ColossusArena, &palette::Vault};
		const std::filesystem::path tiles = bundle / "Tiles";
		std::uint32_t seed = 1;
		for (const palette::Region* region : regions)
		{
			const std::filesystem::path folder = tiles / region->level;
			if (!WriteTile(folder / "ground.png", Material::Dirt, region->dirt, seed++) ||
				!WriteTile(folder / "rock.png", Material::Rock, region->rock, seed++) ||
				!WriteTile(folder / "bedrock.png", Material::Bedrock, region->bedrock, seed++))
				return false;
		}
		return WriteTile(tiles / "mine" / "rock.png", Material::Rock, palette::MineRock, seed++) &&
			WriteTile(tiles / "mine" / "dirt.png", Material::Dirt, palette::MineDirt, seed++) &&
			WriteTile(tiles / "mine" / "bedrock.png", Material::Bedrock, palette::MineBedrock, seed++) &&
			WriteTile(tiles / "mine_deep" / "sinkstone.png", Material::Rock, palette::Sinkstone, seed++) &&
			WriteTile(tiles / "waystation" / "snakestone.png", Material::Rock, palette::Snakestone, seed++);
	}

	// The cracks a hurt tile shows, one picture per damage stage over the
	// whole tile: the same branches from a point near the middle, each stage
	// drawing them further and adding the next, dark with a lit lower lip.
	bool WriteCrackPictures(const std::filesystem::path& bundle, int stages)
	{
		using vek::texture_gen::LatticeValue;
		struct Step
		{
			double x;
			double y;
		};
		// Six branches of twelve steps, each turning a little at every step.
		std::vector<std::vector<Step>> branches;
		for (int b = 0; b < 6; ++b)
		{
			std::vector<Step> steps{{60.0 + 8.0 * (LatticeValue(b, 0, 91u) - 0.5), 58.0 + 8.0 * (LatticeValue(b, 1, 91u) - 0.5)}};
			double angle = b * 1.047 + LatticeValue(b, 2, 91u);
			for (int s = 0; s < 12; ++s)
			{
				angle += (LatticeValue(b, s, 92u) - 0.5) * 0.9;
				steps.push_back({steps.back().x + 4.8 * std::cos(angle), steps.back().y + 4.8 * std::sin(angle)});
			}
			branches.push_back(steps);
		}
		for (int stage = 1; stage <= stages; ++stage)
		{
			Image image(TilePixels, TilePixels);
			const int shown = 2 + stage * 4 / stages;   // branches drawn
			const int reach = 4 + stage * 8 / stages;   // steps of each
			for (int b = 0; b < std::min<int>(shown, static_cast<int>(branches.size())); ++b)
				for (int s = 0; s < reach; ++s)
				{
					const Step& from = branches[b][s];
					const Step& to = branches[b][s + 1];
					// Thicker near the middle, where it was hit first.
					const double width = 1.6 - 0.08 * s + 0.2 * stage;
					for (int t = 0; t <= 8; ++t)
					{
						const double x = from.x + (to.x - from.x) * t / 8.0;
						const double y = from.y + (to.y - from.y) * t / 8.0;
						for (int dy = -3; dy <= 3; ++dy)
							for (int dx = -3; dx <= 3; ++dx)
							{
								const double d = std::hypot(dx, dy);
								const int px = static_cast<int>(std::lround(x)) + dx;
								const int py = static_cast<int>(std::lround(y)) + dy;
								if (d <= width)
									image.Set(px, py, palette::Crack);
								else if (d <= width + 1.0 && dy > 0 && image.Get(px, py).a == 0)
									image.Set(px, py, vek::texture_gen::WithAlpha(palette::Light, 90));
							}
					}
				}
			if (!image.WritePng(bundle / "Textures" / "Cracks" / ("crack_" + std::to_string(stage) + ".png")))
				return false;
		}
		return true;
	}

	// The fringe pieces of one material, one folder of pictures named by
	// side and the neighbour they face: a ragged band of grit centred on the
	// tile's edge (or a lump on its corner), thick where it faces air, thin
	// against dug ground and other rock, in the material's own colour: its
	// shade against rock, a darker tone against dug ground and a lit lip
	// against the open. Each numbered variant is ragged in its own rhythm.
	bool WriteFringeSet(const std::filesystem::path& folder, Rgba material)
	{
		struct Kind
		{
			const char* suffix;
			Rgba colour;
			// Half the band's thickness in pixels.
			float reach;
			int variants;
		};
		const Kind kinds[] = {
			{"_solid_", vek::texture_gen::Scale(material, 0.70), 6.0f, 2},
			{"_dug_", vek::texture_gen::Scale(material, 0.82), 9.0f, 1},
			{"_air_", vek::texture_gen::Scale(material, palette::LitEdge), 13.0f, 2},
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

	// The sample mine's set, and per region one for its dirt and one for its
	// rock, which the tilesets give the tiles of those materials.
	bool WriteFringePictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path tiles = bundle / "Tiles";
		if (!WriteFringeSet(tiles / "mine_fringe", palette::MineRock))
			return false;
		for (const palette::Region* region : {&palette::Town, &palette::OreCave, &palette::TrialCave, &palette::Arena,
				 &palette::ChapelCrypt, &palette::ChapelArena, &palette::FoundryWorks, &palette::Waystation,
				 &palette::ColossusArena, &palette::Vault})
			if (!WriteFringeSet(tiles / region->level / "fringe_dirt", region->dirt) ||
				!WriteFringeSet(tiles / region->level / "fringe_rock", region->rock))
				return false;
		return true;
	}

	// A round badge of 64 pixels in one colour with a lighter ring: the
	// pictures of the world map, the pointers, the resources, the collectibles
	// and the language flags, each told apart by its colour, and those of the
	// world map also by a symbol of what they stand for: a pale mark with
	// the neutral dark outline on the badge's face.
	bool WriteBadge(const std::filesystem::path& path, Rgba color,
		const vek::texture_gen::shapes::Field& symbol = nullptr)
	{
		Image image(64, 64);
		for (int y = 0; y < image.Height(); ++y)
		{
			for (int x = 0; x < image.Width(); ++x)
			{
				const double dx = x - 31.5;
				const double dy = y - 31.5;
				const double distance = std::hypot(dx, dy);
				if (distance > 30.0)
					continue;
				// A lighter ring round a domed face, lit from the upper left,
				// with a highlight where the light catches the dome.
				const bool ring = distance > 25.0;
				const auto lift = [ring](std::uint8_t value) {
					return static_cast<std::uint8_t>(ring ? std::min(255, value + 70) : value);
				};
				Rgba c{lift(color.r), lift(color.g), lift(color.b), 255};
				c = vek::texture_gen::Scale(c, 1.0 - 0.006 * (dx + dy));
				if (!ring && std::hypot(dx + 9.0, dy + 9.0) < 6.0)
					c = Mix(c, palette::White, 0.45);
				image.Set(x, y, c);
			}
		}
		vek::texture_gen::DrawOutline(image, palette::OutlineShade);
		if (symbol)
		{
			// The symbol in coordinates about the badge's middle; its outline
			// is the band up to 1.5 pixels outside it.
			const Rgba mark = Mix(color, palette::White, 0.82);
			for (int y = 0; y < image.Height(); ++y)
				for (int x = 0; x < image.Width(); ++x)
				{
					const float d = symbol(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f);
					if (d <= 0.0f)
						image.Set(x, y, vek::texture_gen::Scale(mark, 1.05 - 0.004 * (x + y - 63)));
					else if (d < 1.5f)
						image.Set(x, y, palette::Outline);
				}
		}
		return image.WritePng(path);
	}

	// The world map's symbols, about (0, 0), within 17 pixels of it.
	namespace symbols
	{
		using namespace vek::texture_gen::shapes;

		// An arched door.
		Field Door() { return Union(Box(0.0f, 5.0f, 9.0f, 10.0f), Ellipse(0.0f, -5.0f, 9.0f, 9.0f)); }
		// A hill with a cave's mouth at its foot.
		Field Cave()
		{
			return Without(Polygon({{-17.0f, 13.0f}, {-4.0f, -13.0f}, {2.0f, -6.0f}, {6.0f, -10.0f}, {17.0f, 13.0f}}),
				Union(Box(0.0f, 9.0f, 5.5f, 5.0f), Ellipse(0.0f, 4.0f, 5.5f, 5.5f)));
		}
		// A tick: the level is done.
		Field Done() { return Union(Limb(-11.0f, 1.0f, -3.0f, 9.0f, 3.2f, 3.2f), Limb(-3.0f, 9.0f, 12.0f, -9.0f, 3.2f, 3.2f)); }
		// A stretch of tube with a flange at each end.
		Field Tube()
		{
			return Union(Box(0.0f, 0.0f, 13.0f, 5.0f, 1.5f),
				Union(Box(-14.0f, 0.0f, 3.0f, 8.5f, 1.0f), Box(14.0f, 0.0f, 3.0f, 8.5f, 1.0f)));
		}
		// The teleporter's capsule round its bright core.
		Field Teleporter()
		{
			return Union(Without(Box(0.0f, 0.0f, 9.0f, 15.0f, 8.0f), Box(0.0f, 0.0f, 4.5f, 10.5f, 4.5f)),
				Ellipse(0.0f, 0.0f, 2.5f, 2.5f));
		}
		// The digger's helmet with its lamp: where the player is.
		Field Helmet()
		{
			return Without(Union(Within(Ellipse(0.0f, 4.0f, 13.0f, 13.0f), Box(0.0f, -3.0f, 14.0f, 8.0f)),
							   Box(0.0f, 6.5f, 17.0f, 2.5f, 1.0f)),
				Ellipse(0.0f, -2.0f, 3.5f, 3.5f));
		}
	}

	// The resources as they lie in the rock and in the backpack, 64 pixels
	// square: copper as round nuggets, iron as an angular lump, amethyst as
	// a cluster of crystals, each lit from the upper left, outlined and with
	// its glint.
	Image OreIcon(const palette::Ore& ore, bool crystal, bool angular)
	{
		Image image(64, 64);
		struct Lump
		{
			double x;
			double y;
			double r;
		};
		const Lump lumps[] = {{24, 38, 15}, {42, 40, 13}, {33, 24, 12}};
		for (int y = 0; y < 64; ++y)
			for (int x = 0; x < 64; ++x)
			{
				if (crystal)
				{
					// Three prisms standing on a common foot, each a body with
					// a pointed top; the left face lit, the right one shaded.
					const double prisms[3][3] = {{20, 20, 7}, {33, 10, 9}, {46, 22, 7}};
					for (const auto& p : prisms)
					{
						const double dx = x - p[0];
						const double top = p[1] + std::abs(dx) * 1.2;
						if (std::abs(dx) <= p[2] && y >= top && y <= 56)
						{
							const double f = dx < -p[2] / 3 ? 1.25 : dx > p[2] / 3 ? 0.72 : 1.0;
							image.Set(x, y, vek::texture_gen::Scale(ore.base, f * (1.1 - 0.25 * (y - top) / 40.0)));
						}
					}
					continue;
				}
				for (const Lump& lump : lumps)
				{
					const double dx = (x - lump.x) / lump.r;
					const double dy = (y - lump.y) / lump.r;
					const double d = angular ? std::max(std::abs(dx + dy * 0.3), std::abs(dy)) : std::hypot(dx, dy);
					if (d > 1.0)
						continue;
					// Brighter towards the upper left.
					const double f = 1.0 + 0.35 * (-dx - dy) * 0.5 - 0.15 * d;
					image.Set(x, y, vek::texture_gen::Scale(ore.base, f));
				}
			}
		vek::texture_gen::DrawOutline(image, palette::OutlineShade);
		if (crystal)
		{
			vek::texture_gen::DrawGlint(image, 30, 20, 5, ore.glint);
			vek::texture_gen::DrawGlint(image, 17, 34, 3, ore.glint);
		}
		else
		{
			vek::texture_gen::DrawGlint(image, 28, 19, 5, ore.glint);
			vek::texture_gen::DrawGlint(image, 17, 31, 3, ore.glint);
		}
		return image;
	}

	// The collectible old lantern: a brass cage round a glowing flame, a
	// ring on top, outlined.
	Image LanternIcon()
	{
		Image image(64, 64);
		for (int y = 0; y < 64; ++y)
			for (int x = 0; x < 64; ++x)
			{
				const double dx = x - 31.5;
				const bool ring = y >= 4 && y <= 14 && std::abs(std::hypot(dx, y - 12.0) - 6.0) < 2.0 && y < 13;
				const bool cap = y >= 13 && y <= 18 && std::abs(dx) <= 12 - (18 - y);
				const bool foot = y >= 50 && y <= 56 && std::abs(dx) <= 14;
				const bool bars = y > 18 && y < 50 && (std::abs(dx) >= 11 && std::abs(dx) <= 14);
				const bool glass = y > 18 && y < 50 && std::abs(dx) < 11;
				if (ring || cap || foot || bars)
					image.Set(x, y, vek::texture_gen::Scale(palette::Brass, 1.15 - 0.01 * y - 0.01 * dx));
				else if (glass)
				{
					const double flame = std::hypot(dx / 6.0, (y - 36.0) / 10.0);
					image.Set(x, y, flame < 1.0 ? Mix(palette::White, palette::LampGlow, flame)
												: Mix(palette::LampGlow, palette::Brazier, 0.6));
				}
			}
		vek::texture_gen::DrawOutline(image, palette::OutlineShade);
		return image;
	}

	// A brass compass: a round case with a lid ring at its top, a cream
	// face and a red needle pointing up and to the right.
	Image CompassIcon()
	{
		Image image(64, 64);
		for (int y = 0; y < 64; ++y)
			for (int x = 0; x < 64; ++x)
			{
				const double dx = x - 31.5;
				const double dy = y - 35.5;
				const double d = std::hypot(dx, dy);
				const bool ring = y >= 2 && y <= 12 && std::abs(std::hypot(dx, y - 8.0) - 5.0) < 2.0;
				if (d < 26.0 && d >= 21.0)
					image.Set(x, y, vek::texture_gen::Scale(palette::Brass, 1.2 - 0.012 * (dx + dy + 26.0)));
				else if (d < 21.0)
				{
					// The needle: a thin diamond from the lower left to the upper right.
					const double along = (dx - dy) / std::sqrt(2.0);
					const double across = (dx + dy) / std::sqrt(2.0);
					const bool needle = std::abs(across) < 3.5 - std::abs(along) * 0.2 && std::abs(along) < 17.0;
					image.Set(x, y, needle ? (along > 0 ? palette::CanvasRed : palette::IronFitting)
										   : vek::texture_gen::Scale(palette::CanvasCream, 1.05 - 0.004 * (dx + dy)));
				}
				else if (ring)
					image.Set(x, y, vek::texture_gen::Scale(palette::Brass, 1.1));
			}
		vek::texture_gen::DrawOutline(image, palette::OutlineShade);
		return image;
	}

	bool WriteBadges(const std::filesystem::path& bundle)
	{
		struct Badge
		{
			const char* path;
			Rgba color;
		};
		static const Badge badges[] = {
			{"Textures/WorldMap/crosshair_corner.png", palette::MapCrosshair},
			{"Textures/WorldMap/crosshair_arrow.png", palette::MapCrosshairArrow},
			{"Textures/Flags/en.png", palette::FlagEn},
			{"Textures/Flags/ja.png", palette::FlagJa},
		};
		for (const Badge& badge : badges)
			if (!WriteBadge(bundle / badge.path, badge.color))
				return false;
		if (!WriteBadge(bundle / "Textures/WorldMap/teleporter.png", palette::MapTeleporter, symbols::Teleporter()) ||
			!WriteBadge(bundle / "Textures/WorldMap/player.png", palette::MapPlayer, symbols::Helmet()))
			return false;
		const std::filesystem::path resources = bundle / "Textures" / "Resources";
		return OreIcon(palette::Copper, false, false).WritePng(resources / "copper.png") &&
			OreIcon(palette::Iron, false, true).WritePng(resources / "iron.png") &&
			OreIcon(palette::Amethyst, true, false).WritePng(resources / "amethyst.png") &&
			LanternIcon().WritePng(bundle / "Textures" / "Collectibles" / "old_lantern.png") &&
			CompassIcon().WritePng(bundle / "Textures" / "Collectibles" / "brass_compass.png");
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
				background.Set(x, y, vek::texture_gen::WithAlpha(palette::PromptShade, alpha));
			for (int x = 0; x < 16; ++x)
				fill.Set(x, y, palette::PromptFill);
			for (int x = 0; x < 24; ++x)
			{
				// A half disc of radius 24 centred on the right edge, squeezed
				// to the height.
				const double dx = (23.5 - x) / 24.0;
				const double dy = (y - 31.5) / 32.0;
				if (dx * dx + dy * dy <= 1.0)
					corner.Set(x, y, palette::PromptFill);
			}
		}
		return background.WritePng(folder / "bg.png") && fill.WritePng(folder / "bar_bg_fill.png") &&
			corner.WritePng(folder / "bar_bg_corner.png") && WriteFrame(folder, "button");
	}

	// The parts of the rigid characters in Characters/, as CharacterParts
	// draws them.
	bool WriteCharacterPictures(const std::filesystem::path& bundle)
	{
		for (const vek::CharacterParts::Picture& part : vek::CharacterParts::Draw())
		{
			Image image(part.width, part.height);
			for (int y = 0; y < part.height; ++y)
				for (int x = 0; x < part.width; ++x)
				{
					const std::uint8_t* texel = &part.rgba[static_cast<std::size_t>((y * part.width + x) * 4)];
					image.Set(x, y, Rgba{texel[0], texel[1], texel[2], texel[3]});
				}
			if (!image.WritePng(bundle / "Characters" / (part.name + ".png")))
				return false;
		}
		return true;
	}

	// A stone slab two tiles wide, which the tile renderer spreads over two
	// neighbouring tiles: one dressed stone with a rock's grain running on
	// across both halves, lit along its top and left, shaded along its
	// bottom and right, and a joint only at its outer rim.
	bool WriteWideTile(const std::filesystem::path& path)
	{
		Image image(2 * TilePixels, TilePixels);
		for (int y = 0; y < image.Height(); ++y)
			for (int x = 0; x < image.Width(); ++x)
			{
				const bool rim = x < 3 || y < 3 || x >= image.Width() - 3 || y >= image.Height() - 3;
				double f = rim ? 0.5 : 0.78 + 0.44 * vek::texture_gen::FractalNoise(x, y * 2.0, 30.0, 601u, 4);
				if (!rim && y < 8)
					f *= palette::LitEdge;
				else if (!rim && y >= image.Height() - 10)
					f *= palette::ShadedEdge + 0.2;
				image.Set(x, y, vek::texture_gen::Scale(palette::Slab, f));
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
			return AlphaPicture(size, 255.0f, WhiteInk::Premultiplied,
				[&profile](float dx, float dy, int, int) { return profile(std::sqrt(dx * dx + dy * dy)); });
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
		// Veins: where a stretched noise crosses its middle, a band of the
		// ore's colour, lit along its top and shaded below, with a few
		// four-pointed glints where the light catches it.
		for (int i = 0; i < 6; ++i)
		{
			Image vein(TilePixels, TilePixels);
			const Rgba colour = palette::Veins[i];
			const auto seed = static_cast<std::uint32_t>(400 + i);
			const auto inVein = [seed](int x, int y) {
				const double n = vek::texture_gen::FractalNoise(x * 0.8, y * 1.6, 40.0, seed, 3);
				return std::abs(n - 0.5) < 0.035;
			};
			for (int y = 0; y < TilePixels; ++y)
				for (int x = 0; x < TilePixels; ++x)
				{
					if (!inVein(x, y))
						continue;
					const double f = !inVein(x, y - 2) ? palette::LitEdge : !inVein(x, y + 2) ? palette::ShadedEdge : 1.0;
					vein.Set(x, y, vek::texture_gen::Scale(colour, f));
				}
			for (int g = 0; g < 5; ++g)
			{
				// A glint on a vein pixel near a hashed spot.
				int gx = 10 + static_cast<int>(vek::texture_gen::LatticeValue(g, i, 77u) * 100);
				int gy = 10 + static_cast<int>(vek::texture_gen::LatticeValue(i, g, 78u) * 100);
				for (int tries = 0; tries < 400 && !inVein(gx, gy); ++tries)
				{
					gx = 4 + (gx + 7) % 112;
					gy = 4 + (gy + (tries % 13 == 0 ? 5 : 0)) % 112;
				}
				if (!inVein(gx, gy))
					continue;
				for (int d = -4; d <= 4; ++d)
				{
					const auto a = static_cast<std::uint8_t>(255 - 50 * std::abs(d));
					vein.Blend(gx + d, gy, vek::texture_gen::WithAlpha(palette::Light, a));
					vein.Blend(gx, gy + d, vek::texture_gen::WithAlpha(palette::Light, a));
				}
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
				back.Set(x, y, rim ? palette::BarRim : palette::BarBack);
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
					hills.Set(x, y, palette::MovieHills);
		}
		Image emblem(64, 64);
		for (int y = 0; y < 64; ++y)
			for (int x = 0; x < 64; ++x)
			{
				const double d = std::hypot(x - 31.5, y - 31.5);
				if (d < 30.0)
					emblem.Set(x, y, d < 24.0 ? palette::MovieEmblem : palette::MovieEmblemRim);
			}
		return sky(palette::DawnTop, palette::DawnBottom).WritePng(folder / "sky_dawn.png") &&
			sky(palette::DuskTop, palette::DuskBottom).WritePng(folder / "sky_dusk.png") &&
			hills.WritePng(folder / "hills.png") && emblem.WritePng(folder / "emblem.png");
	}
}

namespace
{
	// The world map's pieces: the level pictures, one pixel a tile (sky over
	// the town's ground row, the arena's and the chapel hall's floor; the rock
	// of the crypt and the waystation round their open ways, the rectangles
	// their tiles leave free), the icons as badges told apart
	// by colour and symbol, the line between used doors, a dark backdrop tile with a faint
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
		struct Open
		{
			int x, y, width, height;
		};
		const auto underground = [&](const char* name, int width, int height, Rgba rock, Rgba open,
									  std::initializer_list<Open> ways) {
			Image image(width, height);
			for (int y = 0; y < height; ++y)
				for (int x = 0; x < width; ++x)
					image.Set(x, y, rock);
			for (const Open& way : ways)
				for (int y = way.y; y < way.y + way.height; ++y)
					for (int x = way.x; x < way.x + way.width; ++x)
						image.Set(x, y, open);
			return image.WritePng(bundle / "Worldmap" / (std::string(name) + ".png"));
		};
		struct Badge
		{
			const char* path;
			Rgba color;
			vek::texture_gen::shapes::Field symbol;
		};
		const Badge icons[] = {
			{"Textures/WorldMap/door.png", palette::MapDoor, symbols::Door()},
			{"Textures/WorldMap/door_cave.png", palette::MapDoorCave, symbols::Cave()},
			{"Textures/WorldMap/door_done.png", palette::MapDoorDone, symbols::Done()},
			{"Textures/WorldMap/tube.png", palette::MapTube, symbols::Tube()},
			{"Textures/WorldMap/player_icon.png", palette::MapPlayerIcon, symbols::Helmet()},
			{"Textures/WorldMap/player_cave_icon.png", palette::MapPlayerCaveIcon, symbols::Helmet()},
		};
		for (const Badge& icon : icons)
			if (!WriteBadge(bundle / icon.path, icon.color, icon.symbol))
				return false;
		const std::filesystem::path folder = bundle / "Textures" / "WorldMap";
		Image line(16, 4);
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 16; ++x)
				line.Set(x, y, vek::texture_gen::WithAlpha(palette::MapLine, static_cast<std::uint8_t>(y == 0 || y == 3 ? 120 : 255)));
		Image backdrop(64, 64);
		for (int y = 0; y < 64; ++y)
			for (int x = 0; x < 64; ++x)
			{
				const bool grid = x % 32 == 0 || y % 32 == 0;
				backdrop.Set(x, y, grid ? palette::MapGrid : palette::MapBack);
			}
		Image vignette(64, 256);
		for (int y = 0; y < 256; ++y)
			for (int x = 0; x < 64; ++x)
				vignette.Set(x, y, vek::texture_gen::WithAlpha(palette::Black, static_cast<std::uint8_t>(200 - x * 200 / 63)));
		return level("townhub", 26, 10, palette::MapTownSky, palette::MapTownGround) &&
			level("sentinel_arena", 24, 10, palette::MapArenaSky, palette::MapArenaGround) &&
			level("chapel_arena", 24, 12, palette::MapChapelHall, palette::MapChapelFloor) &&
			level("foundry_works", 48, 14, palette::MapFoundrySky, palette::MapFoundryGround) &&
			underground("chapel_crypt", 48, 13, palette::MapCryptRock, palette::MapCryptOpen,
				{{1, 5, 46, 6}, {27, 1, 1, 4}, {30, 1, 17, 4}}) &&
			underground("waystation", 36, 14, palette::MapWaystationRock, palette::MapWaystationOpen,
				{{1, 7, 18, 4}, {19, 8, 2, 3}, {21, 7, 10, 4}, {31, 10, 3, 1}}) &&
			line.WritePng(folder / "connection.png") && backdrop.WritePng(folder / "backdrop.png") &&
			vignette.WritePng(folder / "vignette.png");
	}

	// The minimap's pictures: "tile_size", whose width is the pixels one tile
	// covers on the map (large enough that a level a screen or two high fills
	// the map's box rather than lying along its foot, small enough that the
	// box still shows the way around the player); "white_tile_padded", a
	// white square inside a 2-pixel border of white too, so that fills taken
	// from its inset and strips from its whole keep sharp edges; and the
	// speech bubble that floats over a character with something to say.
	bool WriteMinimapPictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path folder = bundle / "Textures" / "Minimap";
		Image tileSize(12, 12);
		Image white(8, 8);
		for (int y = 0; y < 8; ++y)
			for (int x = 0; x < 8; ++x)
				white.Set(x, y, palette::White);
		for (int y = 0; y < tileSize.Height(); ++y)
			for (int x = 0; x < tileSize.Width(); ++x)
				tileSize.Set(x, y, palette::White);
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
				bubble.Set(x, y, dot ? palette::BubbleDot : palette::BubbleFill);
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
					image.Set(x, y, rail ? palette::PipRail : Transparent);
				}
			}
			for (int pip = 0; pip < capacity; ++pip)
			{
				// Equal pips with a gap of 4 pixels, spread over the width.
				const int width = (96 - 4 * (capacity + 1)) / capacity;
				const int left = 4 + pip * (width + 4);
				const Rgba colour = pip < filled ? palette::PipLit : palette::PipDark;
				for (int y = 3; y < 13; ++y)
				{
					for (int x = left; x < left + width; ++x)
					{
						const bool rim = y == 3 || y == 12 || x == left || x == left + width - 1;
						image.Set(x, y, rim ? palette::Outline : colour);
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
	// The backdrops behind the levels' tiles, 512 by 288 texels, each in
	// layers that fade into the region's fog with distance, so that the
	// single picture the parallax moves still reads deep: the town's sky
	// over far hills, near hills and a row of roofs with lit windows; the
	// caves' far rock, stalactites and ledges in depth fog; the arena's hall
	// of pillars and arches with banners and brazier glow. All stay darker
	// or greyer than the tiles, so that the level's tiles stand out.
	constexpr int BackdropWidth = 512;
	constexpr int BackdropHeight = 288;

	// A ridge line across the picture, repeating across its width.
	double Ridge(int x, double base, double amplitude, std::uint32_t seed)
	{
		return BackdropHeight * base -
			amplitude * (vek::texture_gen::FractalNoise(x, 0.0, 96.0, seed, 3, BackdropWidth / 96) - 0.5) * 2.0;
	}

	Image TownBackdrop()
	{
		using vek::texture_gen::FractalNoise;
		using vek::texture_gen::LatticeValue;
		Image image(BackdropWidth, BackdropHeight);
		const palette::Region& town = palette::Town;
		for (int y = 0; y < BackdropHeight; ++y)
			for (int x = 0; x < BackdropWidth; ++x)
			{
				const double t = static_cast<double>(y) / (BackdropHeight - 1);
				Rgba c = Mix(palette::SkyTop, town.fog, std::pow(t, 0.8));
				// Soft clouds high up.
				const double cloud = FractalNoise(x * 0.5, y * 1.6, 64.0, 71u, 3, BackdropWidth / 128);
				if (y < BackdropHeight * 0.45 && cloud > 0.6)
					c = Mix(c, palette::White, std::min(0.6, (cloud - 0.6) * 3.0) * (1.0 - t * 1.8));
				if (y > Ridge(x, 0.62, 34.0, 5u))
					c = Mix(town.far, town.fog, 0.35);
				if (y > Ridge(x, 0.74, 24.0, 9u))
					c = Mix(town.near, town.fog, 0.15);
				// Roofs: houses of varying width and height along the bottom,
				// a pitched roof over a wall with a lit window or two.
				const int house = x / 44;
				const int left = house * 44 + 2 + static_cast<int>(6.0 * LatticeValue(house, 1, 13u));
				const double height = 22.0 + 20.0 * LatticeValue(house, 0, 13u);
				const double wallTop = BackdropHeight - height;
				const double peak = wallTop - 18.0 + std::abs(x - (left + 18.0)) * 0.9;
				if (x >= left && x < left + 36)
				{
					if (y >= wallTop)
					{
						c = vek::texture_gen::Scale(Mix(palette::HouseWall, town.near, 0.45), 0.85);
						const int wx = (x - left) % 18;
						const int wy = static_cast<int>(y - wallTop) % 20;
						if (wx >= 6 && wx < 12 && wy >= 6 && wy < 14 && LatticeValue(x / 18, static_cast<int>(y - wallTop) / 20, 17u) > 0.4)
							c = palette::Window;
					}
					else if (y >= peak)
						c = Mix(palette::Roof, town.fog, 0.3);
				}
				image.Set(x, y, c);
			}
		return image;
	}

	// Rock masses that fade into the fog with depth: the farthest layer
	// nearly fog, the nearest the region's far colour with its own grain,
	// stalactites hanging from the top and ledges rising from the bottom.
	Image CaveBackdrop(const palette::Region& region, std::uint32_t seed)
	{
		using vek::texture_gen::FractalNoise;
		Image image(BackdropWidth, BackdropHeight);
		for (int y = 0; y < BackdropHeight; ++y)
			for (int x = 0; x < BackdropWidth; ++x)
			{
				// The fog is thickest in the middle band, where the view
				// looks farthest.
				const double middle = 1.0 - std::abs(y - BackdropHeight * 0.5) / (BackdropHeight * 0.5);
				Rgba c = Mix(region.far, region.fog, 0.55 * middle);
				for (int layer = 0; layer < 3; ++layer)
				{
					const double depth = 1.0 - layer / 3.0;  // 1 far, 1/3 near
					const auto s = seed + static_cast<std::uint32_t>(layer) * 31u;
					const double top = BackdropHeight * (0.12 + 0.06 * layer) +
						40.0 * FractalNoise(x * (1.0 + layer), 0.0, 24.0, s, 3, BackdropWidth / 24);
					const double bottom = BackdropHeight * (0.86 - 0.08 * layer) -
						50.0 * FractalNoise(x, 0.0, 70.0, s + 7u, 3, BackdropWidth / 70);
					if (y < top || y > bottom)
					{
						const double grain = FractalNoise(x, y, 20.0, s + 3u, 3, BackdropWidth / 20);
						const Rgba rock = vek::texture_gen::Scale(layer == 2 ? region.near : region.far, 0.8 + 0.4 * grain);
						c = Mix(rock, region.fog, 0.6 * depth * (0.5 + 0.5 * middle));
						// The lit upper edge of a ledge.
						if (y > bottom && y < bottom + 2.0)
							c = vek::texture_gen::Scale(c, palette::LitEdge);
					}
				}
				image.Set(x, y, c);
			}
		return image;
	}

	// The arena's hall: a back wall of blocks, pillars with round arches
	// between them, a red banner on every pillar and a warm glow from the
	// braziers at their feet.
	Image ArenaBackdrop()
	{
		using vek::texture_gen::FractalNoise;
		Image image(BackdropWidth, BackdropHeight);
		const palette::Region& arena = palette::Arena;
		constexpr int Bay = 128;
		for (int y = 0; y < BackdropHeight; ++y)
			for (int x = 0; x < BackdropWidth; ++x)
			{
				const int bx = x % Bay;
				const double grain = FractalNoise(x, y, 16.0, 55u, 2, BackdropWidth / 16);
				// The wall's blocks, in the far colour, seams a little darker.
				const bool seam = y % 24 == 0 || (x + (y / 24) * 20) % 40 == 0;
				Rgba c = vek::texture_gen::Scale(arena.far, (seam ? 0.75 : 0.95) + 0.15 * grain);
				// The arch: open darkness above the floor between two pillars.
				const double archTop = 90.0 + std::hypot(bx - 64.0, 0.0) * 0.0;
				const double archRadius = 44.0;
				const bool inArch = bx > 20 && bx < 108 && (y > archTop || std::hypot(bx - 64.0, y - archTop) < archRadius);
				if (inArch && y > archTop - archRadius)
					c = Mix(arena.fog, palette::Black, 0.55 + 0.3 * (y / static_cast<double>(BackdropHeight)));
				// The pillars, lit on their left.
				if (bx < 20 || bx >= 108)
				{
					const int px = bx < 20 ? bx + 20 : bx - 108;
					c = vek::texture_gen::Scale(arena.near, 1.15 - 0.012 * px + 0.1 * grain);
					// The banner hanging on the pillar.
					if (px >= 10 && px < 30 && y > 40 && y < 130 - (px % 10 < 5 ? 0 : 6))
						c = vek::texture_gen::Scale(palette::Banner, 1.1 - 0.003 * y - 0.01 * (px - 10));
				}
				// The braziers' glow at the pillars' feet.
				const double glow = std::hypot((x % Bay) - (x % Bay < 64 ? 0.0 : Bay), (y - 250.0) * 1.4);
				if (glow < 70.0)
					c = Mix(c, palette::Brazier, 0.45 * (1.0 - glow / 70.0));
				image.Set(x, y, c);
			}
		return image;
	}

	bool WriteBackdropPictures(const std::filesystem::path& bundle)
	{
		const std::filesystem::path folder = bundle / "Textures" / "Backdrops";
		return TownBackdrop().WritePng(folder / "town_sky.png") &&
			CaveBackdrop(palette::OreCave, 101u).WritePng(folder / "cave_wall.png") &&
			CaveBackdrop(palette::TrialCave, 211u).WritePng(folder / "trial_wall.png") &&
			ArenaBackdrop().WritePng(folder / "arena_hall.png") &&
			CaveBackdrop(palette::Vault, 307u).WritePng(folder / "vault_wall.png");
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
			WriteTilePictures(bundle) && WriteCrackPictures(bundle, 3) && WriteParticlePictures(bundle) && WriteBadges(bundle) &&
			WriteCharacterPictures(bundle) && WriteIndicatorBarPictures(bundle) &&
			WriteWideTile(bundle / "Tiles" / "townhub" / "slab.png") && WriteLightAndVeinPictures(bundle) &&
			WriteBarPictures(bundle) && WriteCutscenePictures(bundle) && WriteMinimapPictures(bundle) &&
			WriteFringePictures(bundle) && WriteSlotsInventoryPictures(bundle) && WriteWorldMapPictures(bundle) &&
			WriteBackdropPictures(bundle) && vek::texture_gen::WritePropPictures(bundle) &&
			vek::texture_gen::WriteIconPictures(bundle) && WriteChapelPictures(bundle) && WritePriestPictures(bundle) &&
			vek::texture_gen::WriteFoundryPictures(bundle) && vek::texture_gen::WriteColossusPictures(bundle) &&
			WriteWaystationPictures(bundle) && WriteMinimapMarkers(bundle) && vek::texture_gen::WriteVaultPictures(bundle) &&
			vek::texture_gen::WriteTownPictures(bundle);
		return written ? 0 : 1;
	}
	catch (const std::exception& error)
	{
		std::cerr << "vek_texture_gen: " << error.what() << "\n";
		return 1;
	}
}
