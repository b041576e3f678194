/*
 * Turns backdrop layers and combined regions into textured quads for a GenericBatch. A backdrop is
 * drawn by working out which window of its texture the view sees, from depth, parallax and level
 * size, and trimming that window where the texture does not repeat. A combined region first sets
 * its texture on the batch and then fills quads by rendering mode: one per visible tile, one band
 * for a conveyor, or the liquid path with its fading open edges. DrawLiquidRegion relies on
 * DrawCombinedRegion for the null and size checks, the batch texture and the entity's shift from
 * its tiles.
 */
#include "Common/EntitySystem/Entity.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CombineComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/LiquidComponentDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Medializers/Presentation/VisualizerImpl.h"
#include "Game/World/Level/LevelState.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;
		// The fade of a liquid's open edges: dark and nearly clear.
		constexpr Color32 FadeColour{0x10, 0x10, 0x10, 0x10};
		constexpr Color32 White{255, 255, 255, 255};
		// The level's camera-clamp bits: top or bottom, left or right.
		constexpr uint32_t ClampVertical = 0x01 | 0x02;
		constexpr uint32_t ClampHorizontal = 0x04 | 0x08;

		// The view grows by depth times parallax on both sides, so its centre stays put: a width
		// of 1000 with parallaxX 0.5 at depth 100 gains 50 on each side and becomes 1100.
		fpRect VisibleAt(const FrameView& view, float d)
		{
			const float mx = d * view.parallaxX;
			const float my = d * view.parallaxY;
			return {view.x - mx, view.y - my, view.width + 2.0f * mx, view.height + 2.0f * my};
		}

		// The comparisons are strict, so rectangles that only share an edge do not meet.
		bool Meet(const fpRect& a, float left, float top, float right, float bottom)
		{
			return left < a.x + a.width && top < a.y + a.height && a.x < right && a.y < bottom;
		}

		// The four corners of a rectangle handed to the vertices in the given
		// order; each vertex keeps its own texture corner: 0 (u0, v0),
		// 1 (u0, v1), 2 (u1, v0), 3 (u1, v1).
		void SetQuadCorners(CommonBatchQuad& quad, const fpVector2 (&corners)[4], float u0, float v0, float u1, float v1)
		{
			const float uv[4][2] = {{u0, v0}, {u0, v1}, {u1, v0}, {u1, v1}};
			for (int i = 0; i < 4; ++i)
				quad.vertices[i] = {corners[i].x, corners[i].y, 0.0f, White, uv[i][0], uv[i][1]};
		}
	}

	// Adds at most one quad. The source window (u0, v0, sw, sh) is in texels and the target (dx,
	// dy, dw, dh) in world units; whatever cuts one must cut the other in proportion, or the
	// picture is stretched.
	void VisualizerImpl::DrawBackdropLayer(GenericBatch& batch, const LoadedBackdropLayer& layer, float alpha) const
	{
		if (!layer.backdrop || !layer.texture.physical || !world)
			return;
		const EnvironmentDefinition::Backdrop& backdrop = *layer.backdrop;
		// Loading warned of such a layer; it has no texel size to draw with.
		if (!(backdrop.scale.x > 0.0f) || !(backdrop.scale.y > 0.0f))
			return;
		const TilemapLayer* active = FindActiveLayer(world->levelState);
		// Without an active layer the level counts as 0 by 0, which leaves an Auto axis no travel
		// and so holds it centred.
		const float levelW = active ? static_cast<float>(active->width) * TileSize : 0.0f;
		const float levelH = active ? static_cast<float>(active->height) * TileSize : 0.0f;
		const float d = backdrop.depth;
		const fpRect v = VisibleAt(view, d);
		const float e = view.eyeDistance;
		// Both e and d + e are divisors below, and a layer at or behind the eye cannot be seen.
		// The negated comparisons turn away NaN as well.
		if (!(e > 0.0f) || !(d + e > 0.0f))
			return;
		// The perspective factor is 1 at depth 0 and falls with distance: e = 1000 and d = 1000
		// give k = 0.5, and f further down is its inverse, 2.
		const float k = e / (d + e);
		const float pw = v.width * k;
		const float ph = v.height * k;
		float sw = pw / backdrop.scale.x;
		float sh = ph / backdrop.scale.y;
		if (!(sw > 0.0f) || !(sh > 0.0f))
			return;
		const float f = d / e + 1.0f;
		float px = backdrop.parallax.x * ((1.0f / backdrop.scale.x) / f);
		float py = backdrop.parallax.y * ((1.0f / backdrop.scale.y) / f);
		float qx = backdrop.offset.x;
		float qy = backdrop.offset.y;
		const float tw = layer.texture.region.width;
		const float th = layer.texture.region.height;
		const float ox = layer.texture.region.x;
		const float oy = layer.texture.region.y;
		using Mode = ParallaxMode;
		if (backdrop.parallaxModeX == Mode::Auto || backdrop.parallaxModeY == Mode::Auto)
		{
			// The current level's own clamp bits win; the visualizer's cameraClamp serves when
			// there is no current level.
			const LevelDefinition* level = world->levelState.currentLevel;
			const uint32_t clamp = level ? level->cameraClamp : cameraClamp;
			// The spare width pans once across the camera's travel; no travel
			// (or no spare) holds it centred.
			const auto factor = [](float spare, float travel) {
				const float p = travel > 0.0f ? spare / travel : 0.0f;
				return p > 0.0f ? p : 0.0f;
			};
			if (backdrop.parallaxModeX == Mode::Auto)
			{
				// A clamped camera keeps its view inside the level, so its centre travels only
				// levelW - pw. With tw 2000, sw 1000 and a travel of 4000, px is 0.25: the centre
				// swings 2000 either way and the window 500, just reaching both ends of the
				// texture.
				px = factor(tw - sw, (clamp & ClampHorizontal) ? levelW - pw : levelW);
				// An offset on top of the pan would push the window past an end of the texture.
				qx = 0.0f;
			}
			if (backdrop.parallaxModeY == Mode::Auto)
			{
				py = factor(th - sh, (clamp & ClampVertical) ? levelH - ph : levelH);
				qy = 0.0f;
			}
		}
		if (backdrop.parallaxModeX == Mode::Foreground)
			px = 1.0f;
		if (backdrop.parallaxModeY == Mode::Foreground)
			py = 1.0f;

		// VisibleAt widens evenly, so this is also the centre of the view itself.
		const float cx = v.x + v.width * 0.5f;
		const float cy = v.y + v.height * 0.5f;
		// In the physical texture's texels: the region's own origin first.
		float u0 = ox + (tw - sw) * 0.5f - qx / f + (cx - levelW * 0.5f) * px;
		// The window starts centred in the region and moves with the camera's distance from the
		// level's centre; at that centre only the offset shifts it.
		float v0 = oy + (th - sh) * 0.5f - qy / f + (cy - levelH * 0.5f) * py;
		float dx = v.x;
		float dy = v.y;
		float dw = v.width;
		float dh = v.height;
		const TextureSampling& sampling = layer.texture.physical->sampling;
		// A clamped picture that runs out leaves the rest of the view to what
		// is behind it: the quad shrinks with its window.
		const auto clip = [](float& s0, float& size, float origin, float extent, float& d0, float& dsize) {
			if (s0 + size < origin || s0 > origin + extent)
				return false;
			// With s0 = -100, size = 400, origin = 0 and dsize = 800, a quarter of the window is
			// missing: the quad starts 200 later and is 600 wide, and the window becomes 0 to 300.
			if (s0 < origin)
			{
				const float cut = (origin - s0) * dsize / size;
				d0 += cut;
				dsize -= cut;
				size = s0 - origin + size;
				s0 = origin;
			}
			if (s0 + size > origin + extent)
			{
				// The new dsize needs the old size for its ratio, so it is worked out before size
				// is cut.
				dsize = ((d0 + dsize) + ((origin + extent) - (s0 + size)) * dsize / size) - d0;
				size = origin + extent - s0;
			}
			// A window that merely touches the region's edge passes the first test and is left
			// with no size here.
			return size > 0.0f;
		};
		// A repeating axis keeps its whole window, since the texture goes on past its edges.
		if (sampling.repeatU == 0 && !clip(u0, sw, ox, tw, dx, dw))
			return;
		if (sampling.repeatV == 0 && !clip(v0, sh, oy, th, dy, dh))
			return;
		const Color32 colour = Color4{1.0f, 1.0f, 1.0f, alpha}.ToPremultipliedColor32();
		batch.AddQuad({dx, dy, dw, dh}, layer.texture, {u0, v0, sw, sh}, colour, d);
	}

	// Does nothing without a definition, an owner and a physical texture. The texture goes to the
	// batch before any quad is taken, because NextQuad is not told which texture its quad uses.
	void VisualizerImpl::DrawCombinedRegion(GenericBatch& batch, const CombineComponent& c) const
	{
		using Mode = CombineComponentDefinition::RenderingModeType;
		if (!c.definition || !c.owner || !c.texture.physical)
			return;
		const CombineComponentDefinition& definition = *c.definition;
		const Entity& entity = *c.owner;
		batch.SetTexture(c.texture);
		// Tiles are held in level coordinates, so a moved entity carries them along by its
		// distance from the origin tile: position 250 with origin tile 2 gives a shift of 10. A
		// bounds shape is placed from the position directly and needs no shift.
		const float ax = c.boundsShape ? 0.0f : entity.position.x - static_cast<float>(c.originTile.x) * TileSize;
		const float ay = c.boundsShape ? 0.0f : entity.position.y - static_cast<float>(c.originTile.y) * TileSize;
		const float tw = c.texture.region.width;
		const float th = c.texture.region.height;
		const float sx = c.textureOffset.x;
		const fpRect seen = VisibleAt(view, 0.0f);
		const float x = entity.position.x + entity.bounds.x;
		const float y = entity.position.y + entity.bounds.y;
		const float w = entity.bounds.width;
		const float h = entity.bounds.height;
		switch (definition.renderingMode)
		{
		case Mode::TileTexture:
		{
			// Each tile shows the same texture region, so one set of coordinates serves them all.
			TileCoords coords;
			coords.texture = c.texture;
			SetTileCoordsFromRegion(coords);
			for (const iVector2& tile : c.region.tiles)
			{
				const float left = static_cast<float>(tile.x) * TileSize + ax;
				const float top = static_cast<float>(tile.y) * TileSize + ay;
				if (!Meet(seen, left, top, left + TileSize, top + TileSize))
					continue;
				CommonBatchQuad::Set(coords.u0, coords.v0, coords.u1, coords.v1, {left, top},
					{left + TileSize, top + TileSize}, 0.0f, *batch.NextQuad());
			}
			break;
		}
		case Mode::Conveyor:
		{
			if (!(tw > 0.0f))
				break;
			// The band is as thick as the texture is high and runs along the middle of the bounds,
			// whatever their size across the motion.
			const float t = th * 0.5f;
			const float u0 = -sx / tw;
			float u1 = 0.0f;
			fpVector2 tl, tr, bl, br;
			if (entity.direction.x != 0.0f)
			{
				// The texture repeats along the length and textureOffset.x slides it forward: w =
				// 480, tw = 120 and sx = 30 give U from -0.25 to 3.75.
				u1 = (w - sx) / tw;
				const float middle = y + h * 0.5f;
				tl = {x, middle - t};
				tr = {x + w, middle - t};
				bl = {x, middle + t};
				br = {x + w, middle + t};
			}
			else
			{
				u1 = (h - sx) / tw;
				const float middle = x + w * 0.5f;
				tl = {middle - t, y};
				tr = {middle + t, y};
				bl = {middle - t, y + h};
				br = {middle + t, y + h};
			}
			// U grows along the motion, the V = 0 edge on its left.
			CommonBatchQuad& quad = *batch.NextQuad();
			// A horizontal direction takes precedence over a vertical one, matching the corners
			// chosen above; no direction at all is drawn as moving down.
			if (entity.direction.x > 0.0f)
				SetQuadCorners(quad, {tl, bl, tr, br}, u0, 0.0f, u1, 1.0f);
			else if (entity.direction.x < 0.0f)
				SetQuadCorners(quad, {br, tr, bl, tl}, u0, 0.0f, u1, 1.0f);
			else if (entity.direction.y < 0.0f)
				SetQuadCorners(quad, {bl, br, tl, tr}, u0, 0.0f, u1, 1.0f);
			else
				SetQuadCorners(quad, {tr, tl, br, bl}, u0, 0.0f, u1, 1.0f);
			break;
		}
		case Mode::Liquid:
			// DrawLiquidRegion divides by both sizes without checking them again.
			if (tw > 0.0f && th > 0.0f)
				DrawLiquidRegion(batch, c, ax, ay);
			break;
		default:
			break;
		}
	}

	// A bounds shape becomes a single quad. A tile region gets one quad per plain tile and up to
	// nine per tile with an open edge or corner, so that the fade can be interpolated between
	// vertices.
	void VisualizerImpl::DrawLiquidRegion(GenericBatch& batch, const CombineComponent& c, float ax, float ay) const
	{
		const CombineComponentDefinition& definition = *c.definition;
		const Entity& entity = *c.owner;
		// Without a liquid component both stay 0, which draws full tiles with no fade.
		float s = 0.0f;
		float fade = 0.0f;
		if (const LiquidComponent* liquid = entity.GetComponentIfPresent<LiquidComponent>();
			liquid && liquid->definition)
		{
			const LiquidDefinition& type = DefinitionTable<LiquidDefinition>::Instance().Get(liquid->definition->type);
			s = type.surfaceOffset;
			fade = type.fadeOffset;
		}
		const float tw = c.texture.region.width;
		const float th = c.texture.region.height;
		const float sx = c.textureOffset.x;
		const float sy = c.textureOffset.y;
		if (c.boundsShape)
		{
			const float x = entity.position.x + entity.bounds.x;
			const float y = entity.position.y + entity.bounds.y;
			const float w = entity.bounds.width;
			const float h = entity.bounds.height;
			// A still axis maps the texture to the world, a moving one scrolls it.
			const float gx = definition.textureMovementSpeed.x == 0.0f ? entity.position.x : 0.0f;
			const float gy = definition.textureMovementSpeed.y == 0.0f ? entity.position.y : 0.0f;
			const float u0 = (sx + gx) / tw;
			const float v0 = (s + gy + sy) / th;
			CommonBatchQuad::Set(u0, v0, u0 + w / tw, v0 + h / th, {x, y + s}, {x + w, y + h}, 0.0f, *batch.NextQuad());
			return;
		}
		const fpRect seen = VisibleAt(view, 0.0f);
		const TileRegion& region = c.region;
		// Texture coordinates come from the world position, so the picture runs on unbroken from
		// quad to quad and tile to tile, also where a tile is cut into cells.
		const auto u = [&](float X) { return (sx + X) / tw; };
		const auto v = [&](float Y) { return (sy + Y) / th; };
		const auto vertex = [&](float X, float Y, Color32 colour) {
			return CommonBatchVertexFormat{X, Y, 0.0f, colour, u(X), v(Y)};
		};
		for (const iVector2& tile : region.tiles)
		{
			const float x0 = static_cast<float>(tile.x) * TileSize + ax;
			const float y0 = static_cast<float>(tile.y) * TileSize + ay;
			const float x1 = x0 + TileSize;
			const float y1 = y0 + TileSize;
			if (!Meet(seen, x0, y0, x1, y1))
				continue;
			const bool up = !region.Contains({tile.x, tile.y - 1});
			const bool down = !region.Contains({tile.x, tile.y + 1});
			const bool left = !region.Contains({tile.x - 1, tile.y});
			const bool right = !region.Contains({tile.x + 1, tile.y});
			// Only tiles in the origin tile's row have their top lowered by the surface offset.
			const bool surface = tile.y == c.originTile.y;
			bool topLeft = false, topRight = false, bottomLeft = false, bottomRight = false;
			// Where the two sides differ, the open one already fades the corner. The flags
			// therefore matter at inner corners, where both sides are filled and only the diagonal
			// is open.
			if (fade > 0.0f)
			{
				// A corner fades where its diagonal is open and its two sides agree.
				topLeft = up == left && !region.Contains({tile.x - 1, tile.y - 1});
				topRight = up == right && !region.Contains({tile.x + 1, tile.y - 1});
				bottomLeft = down == left && !region.Contains({tile.x - 1, tile.y + 1});
				bottomRight = down == right && !region.Contains({tile.x + 1, tile.y + 1});
			}
			const bool faded = up || down || left || right || topLeft || topRight || bottomLeft || bottomRight;
			if (!(fade > 0.0f) || !faded)
			{
				// The texture coordinate is taken from the lowered top too, so the picture is cut
				// off and not squeezed.
				const float top = surface && s > 0.0f ? y0 + s : y0;
				CommonBatchQuad::Set(u(x0), v(top), u(x1), v(y1), {x0, top}, {x1, y1}, 0.0f, *batch.NextQuad());
				continue;
			}
			// Four grid lines each way make nine cells: a fade of 20 puts them at 0, 20, 100 and
			// 120 within the tile. They stay in order only while the fade is at most half a tile.
			// In the surface row the second line is the liquid's surface instead.
			const float xs[4] = {x0, x0 + fade, x1 - fade, x1};
			const float ys[4] = {y0, surface ? y0 + s : y0 + fade, y1 - fade, y1};
			const auto colourAt = [&](int i, int j) {
				const bool onEdge = (i == 0 && left) || (i == 3 && right) || (j == 0 && up) || (j == 3 && down);
				const bool onCorner = (i == 0 && j == 0 && topLeft) || (i == 3 && j == 0 && topRight) ||
					(i == 0 && j == 3 && bottomLeft) || (i == 3 && j == 3 && bottomRight);
				return onEdge || onCorner ? FadeColour : White;
			};
			// The surface row leaves out the top cells, so drawing starts at the surface line and
			// the open top does not fade.
			for (int row = surface ? 1 : 0; row < 3; ++row)
				for (int column = 0; column < 3; ++column)
				{
					const int i0 = column, i1 = column + 1, j0 = row, j1 = row + 1;
					const auto at = [&](int i, int j) { return vertex(xs[i], ys[j], colourAt(i, j)); };
					CommonBatchQuad& quad = *batch.NextQuad();
					// These two corners split along the other diagonal, so the
					// fade runs across the corner and not along it.
					const bool turned = (row == 0 && column == 2) || (row == 2 && column == 0);
					if (turned)
					{
						quad.vertices[0] = at(i1, j0);
						quad.vertices[1] = at(i0, j0);
						quad.vertices[2] = at(i1, j1);
						quad.vertices[3] = at(i0, j1);
					}
					else
					{
						quad.vertices[0] = at(i0, j0);
						quad.vertices[1] = at(i0, j1);
						quad.vertices[2] = at(i1, j0);
						quad.vertices[3] = at(i1, j1);
					}
				}
		}
	}
}
