#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringRange.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class GenericBatch;
	class TextureHandler;

	// Pixels of tile texture per tile, and world units per tile.
	inline constexpr float TileTextureSize = 120.0f;
	// A tile texture is cut into at most this many pieces on each axis.
	inline constexpr int32_t MaxTilePieces = 255;

	// A textured region: the texture and its corners in texture coordinates
	// (normalised to the physical texture). Copies share the physical texture.
	struct TileCoords
	{
		Texture texture;
		float u0 = 0.0f;
		float v0 = 0.0f;
		float u1 = 0.0f;
		float v1 = 0.0f;
	};

	// Where a tile's pieces start in its list, and how one tile texture
	// spreads over several map tiles.
	struct RepeatableTileEntry
	{
		// The index of the tile's first piece. Held whole, so that lists of
		// any length point at the right pieces.
		uint32_t firstPiece = 0;
		// The texture spans more than one tile: the map position picks the piece.
		bool repeats = false;
		// Pieces across and down; never 0.
		uint8_t columns = 1;
		uint8_t rows = 1;
	};

	// The pieces of every tile texture of a tileset, indexed by tile id.
	struct RepeatableTileCoordsList
	{
		std::vector<RepeatableTileEntry> entries;
		std::vector<TileCoords> pieces;
	};

	// Cuts one tile texture into 120-pixel pieces, row by row, and appends its
	// entry. An empty name or a texture without a physical texture appends a
	// placeholder: an entry pointing at one empty piece, so tile ids keep
	// their places and such a tile draws nothing. A size that is not a
	// multiple of 120 is cut into equal pieces anyway, with a WARNING; a
	// texture over 255 tiles on an axis is cut into 255 pieces there, with a
	// WARNING.
	void SliceTileTexture(RepeatableTileCoordsList& list, const std::string& name, const Texture& texture);
	// The same, loading the texture through the handler.
	void SliceTileTexture(RepeatableTileCoordsList& list, const std::string& name, TextureHandler& textures);
	// One entry per name, in order.
	void SliceTileTextures(
		RepeatableTileCoordsList& list, const std::vector<std::string>& names, TextureHandler& textures);

	// The piece the tile id draws at map column x, row y: a repeating texture
	// repeats across the map (exactly so for positions down to −1000); −1 for
	// an id without an entry.
	int64_t GetTilePiece(const RepeatableTileCoordsList& list, int32_t id, int32_t x, int32_t y);

	// Loads the named texture into the record (an empty name keeps its
	// texture) and sets the corners from its region.
	void LoadTileCoords(TileCoords& coords, const std::string& name, TextureHandler& textures);
	// The corners of the texture's region in its physical texture.
	void SetTileCoordsFromRegion(TileCoords& coords);

	// Four vertices straight into the batch, corner p0 with uv0 and p1 with
	// uv1, at depth 0; the caller has selected the texture. A full batch
	// takes the quad into its spare slot, which is not drawn.
	void AddRawQuad(GenericBatch& batch, const fpVector2& uv1, const fpVector2& uv0, const fpVector2& p0,
		const fpVector2& p1, Color32 colour);
	// Nine raw quads around the rectangle: corner squares of the border's
	// size map the region's quarters, edge strips a line through its centre,
	// and the rectangle itself the centre texel (a radial texture becomes a
	// soft glow around the rectangle).
	void AddNineSliceQuads(const TileCoords& region, const fpRect& rect, GenericBatch& batch, float border,
		Color32 colour);
	// A quad along a to b as thick as the texture region is tall; the texture
	// repeats every region width along the line.
	void AddLineQuad(GenericBatch& batch, const Texture& texture, const fpVector2& a, const fpVector2& b,
		Color32 colour);

	// Rows (cos·sx, sin·sx, 0, 0), (−sin·sy, cos·sy, 0, 0), (0, 0, sz, 0),
	// (x, y, z, 1); an angle of exactly 0 evaluates no sine or cosine.
	fpMatrix4 MakeSpriteTransform(float x, float y, float z, float sx, float sy, float sz, float angle);

	// Channel by channel a × b / 255.
	Color32 ModulateColor(Color32 a, Color32 b);
	// d = t × 255 clamped to [0, 255] and truncated; (to·d + from·(255 − d)) / 255.
	Color32 LerpColor(float t, Color32 from, Color32 to);
	// The overlap; (0, 0, 0, 0) when the rectangles only touch or are apart.
	fpRect IntersectRect(const fpRect& a, const fpRect& b);
	// Turns start towards target by the fraction t of the angle between them,
	// the short way round.
	fpVector2 SlerpDirection(const fpVector2& target, const fpVector2& start, float t);
}
