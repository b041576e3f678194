/*
 * Turns the grid's flag bytes into map pixels and works out which part of the level is in view,
 * with plain functions that keep no state between calls. PaintTiles asks TileColour for each tile
 * of a clipped region, and TileCover with InsertTiles turns world rectangles into the tile sets
 * TileColour consults. ComputeView and FadeFromAncestorAlpha stand apart and depend only on their
 * arguments.
 */
#include "Game/Hud/MiniMapPainting.h"

#include "Game/World/Grid/ByteGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace vek::MiniMap
{
	Color32 TileColour(uint8_t flags, iVector2 tile, const Colours& colours, const PaintRules& rules)
	{
		if (flags & 0x4C)
			return colours.bedrock;
		if ((flags & 0x80) && rules.mineralDetector)
			return colours.resource;
		if ((flags & 0x03) == 0x02)
		{
			const bool blocked = (rules.blockTiles && rules.blockTiles->contains(tile)) ||
								 (rules.staticBlockTiles && rules.staticBlockTiles->contains(tile));
			if (!blocked)
				return colours.open;
		}
		return colours.fow;
	}

	void PaintTiles(const ByteGrid& grid, const iRect& region, const Colours& colours, const PaintRules& rules,
		Color32* pixels)
	{
		// The region may reach past the grid; without this clip the indices below would leave both
		// the cells and the pixels.
		const iRect area = iRect::Intersect(region, iRect{0, 0, grid.GetWidth(), grid.GetHeight()});
		if (area.width <= 0 || area.height <= 0 || !pixels)
			return;
		const uint8_t* cells = grid.GetCells();
		const std::size_t stride = std::size_t(grid.GetWidth());
		for (int32_t y = area.y; y < area.y + area.height; ++y)
		{
			const std::size_t row = std::size_t(y) * stride;
			for (int32_t x = area.x; x < area.x + area.width; ++x)
				pixels[row + std::size_t(x)] = TileColour(cells[row + std::size_t(x)], {x, y}, colours, rules);
		}
	}

	bool IsTooLarge(int32_t width, int32_t height)
	{
		return width > 512 || height > 512 || (width > 256 && height > 256);
	}

	iRect TileCover(const fpRect& box)
	{
		// A box at x 120 and 120 wide gives floor(121 / 120) = 1 and floor(119 / 120) + 1 = 1, so
		// just tile 1. A width of 0 gives floor(-1 / 120) + 1 = 0 tiles.
		return iRect{int32_t(std::floor((box.x + 1.0f) / TileSize)), int32_t(std::floor((box.y + 1.0f) / TileSize)),
			int32_t(std::floor((box.width - 1.0f) / TileSize)) + 1,
			int32_t(std::floor((box.height - 1.0f) / TileSize)) + 1};
	}

	void InsertTiles(const iRect& tiles, TileSet& into)
	{
		for (int32_t y = tiles.y; y < tiles.y + tiles.height; ++y)
			for (int32_t x = tiles.x; x < tiles.x + tiles.width; ++x)
				into.Insert(iVector2{x, y});
	}

	View ComputeView(fpVector2 widgetSize, float tileScale, fpVector2 focus, uint32_t cameraClamp, iVector2 gridSize)
	{
		View view;
		view.halfExtent = {widgetSize.x * 0.5f * TileSize / tileScale, widgetSize.y * 0.5f * TileSize / tileScale};
		fpVector2 origin{focus.x - view.halfExtent.x, focus.y - view.halfExtent.y};
		const fpVector2 size{widgetSize.x * TileSize / tileScale, widgetSize.y * TileSize / tileScale};
		if (cameraClamp & 1)
			origin.y = std::max(origin.y, 0.0f);
		if (cameraClamp & 2)
			origin.y = std::min(origin.y, float(gridSize.y) * TileSize - size.y);
		if (cameraClamp & 4)
			origin.x = std::max(origin.x, 0.0f);
		if (cameraClamp & 8)
			origin.x = std::min(origin.x, float(gridSize.x) * TileSize - size.x);
		view.origin = origin;

		// With origin.x 0 and size.x 3600, x0 is -1 and x1 is 32, an exclusive end, so columns -1
		// to 31 are taken. The rectangle is not clipped to the grid.
		const int32_t x0 = int32_t(std::floor(origin.x / TileSize)) - 1;
		const int32_t y0 = int32_t(std::floor(origin.y / TileSize)) - 1;
		const int32_t x1 = int32_t(std::floor((origin.x + size.x) / TileSize)) + 2;
		const int32_t y1 = int32_t(std::floor((origin.y + size.y) / TileSize)) + 2;
		view.visibleTiles = {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
		view.viewRect = {origin.x, origin.y, size.x, size.y};
		return view;
	}

	Fade FadeFromAncestorAlpha(float a)
	{
		Fade fade;
		if (a < 1.0f)
		{
			// An a of 0.1 gives mapAlpha 0 and gate 0.5; an a of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5
			// and gate 1.
			fade.mapAlpha = a <= 0.2f ? 0.0f : (a - 0.2f) / 0.8f;
			fade.gate = a <= 0.2f ? a / 0.2f : 1.0f;
		}
		return fade;
	}
}
