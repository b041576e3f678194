#pragma once

#include "Common/Containers/HashSetRH.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Game/World/Grid/TileRegion.h"

#include <cstdint>

namespace vek
{
	class ByteGrid;

	// The pure half of the minimap: what colour a tile gets, which part of the
	// level the widget shows, and how the widget's fade turns into the map's
	// alpha. Nothing here touches OpenGL, so the rules are tested alone.
	namespace MiniMap
	{
		// One tile is this many world units across.
		inline constexpr float TileSize = 120.0f;

		using TileSet = HashSetRH<iVector2, TileHash>;

		// The level's four map colours, as RGBA bytes.
		struct Colours
		{
			Color32 open;
			Color32 fow;
			Color32 bedrock;
			Color32 resource;
		};

		// What decides a tile's colour besides its flag byte.
		struct PaintRules
		{
			bool mineralDetector = false;
			// Tiles under blocking entities, and the level's static blocking
			// rectangles: open tiles there stay in the fog colour.
			const TileSet* blockTiles = nullptr;
			const TileSet* staticBlockTiles = nullptr;
		};

		// The colour of a tile of the given flags: bedrock (0x04, 0x08, 0x40)
		// first, then a resource tile (0x80) while the detector is owned, then a
		// revealed (0x02) open (not 0x01) tile outside the block sets; anything
		// else is fog. The block sets are looked at only for open tiles.
		Color32 TileColour(uint8_t flags, iVector2 tile, const Colours& colours, const PaintRules& rules);

		// Paints the part of region inside the grid into pixels (one RGBA pixel
		// per tile, grid width pixels a row). An empty overlap paints nothing.
		// The work follows the region, not the level.
		void PaintTiles(const ByteGrid& grid, const iRect& region, const Colours& colours, const PaintRules& rules,
			Color32* pixels);

		// The size warning's condition: over 512 in either direction, or over
		// 256 in both.
		bool IsTooLarge(int32_t width, int32_t height);

		// The tiles a world rectangle {x, y, w, h} covers: {floor((x + 1) /
		// 120), floor((y + 1) / 120), floor((w - 1) / 120) + 1, floor((h - 1)
		// / 120) + 1}. The one pixel of slack keeps a box that just touches a
		// tile border out of the next tile.
		iRect TileCover(const fpRect& box);
		// Inserts every tile of the rectangle.
		void InsertTiles(const iRect& tiles, TileSet& into);

		// The part of the level the widget shows this update.
		struct View
		{
			// World units: half the widget's size.
			fpVector2 halfExtent{0.0f, 0.0f};
			// World units: the top-left corner after clamping.
			fpVector2 origin{0.0f, 0.0f};
			// Tiles, with a margin of one tile before and two after.
			iRect visibleTiles{};
			// World units: origin and the widget's size.
			fpRect viewRect{};
		};

		// The view of a widget of the size (pixels) at tileScale pixels per
		// tile around focus (world units), clamped by the level's CameraClamp
		// bits (1 top, 2 bottom, 4 left, 8 right, tested in that order, so on a
		// level smaller than the view the bottom and right clamps win) against
		// a grid of gridSize tiles. tileScale must be above 0.
		View ComputeView(fpVector2 widgetSize, float tileScale, fpVector2 focus, uint32_t cameraClamp,
			iVector2 gridSize);

		// The map's alpha and the fade's gate from the sprite alpha a of the
		// outermost ancestor with a sprite: the map is transparent up to 0.2
		// and reaches 1 at 1; the gate rises from 0 to 1 over the first 0.2.
		struct Fade
		{
			float mapAlpha = 1.0f;
			float gate = 1.0f;
		};
		Fade FadeFromAncestorAlpha(float a);
	}
}
