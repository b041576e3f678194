/*
 * Computes texture coordinates and fills quads for tiles, bordered rectangles and lines, with
 * small helpers for transforms, colours, rectangles and directions. SliceTileTexture cuts a region
 * into a grid of pieces and appends one entry per call; GetTilePiece later picks a piece from that
 * entry by map position, so both rely on the same row-by-row order. AddNineSliceQuads and
 * AddLineQuad set the batch's texture before they take quads from it, while AddRawQuad leaves that
 * to its caller.
 */
#include "Common/Graphics/TileTools.h"

#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"
#include "Desktop/Graphics/PhysicalTexture.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// Pieces on one axis: at least 1 (a region of size 0 still gets its
		// piece), at most MaxTilePieces.
		int32_t PieceCount(float size)
		{
			const double count = std::ceil(static_cast<double>(size) / TileTextureSize);
			return static_cast<int32_t>(std::clamp(count, 1.0, static_cast<double>(MaxTilePieces)));
		}

		// The remainder in [0, divisor) also for negative values.
		int64_t PositiveModulo(int64_t value, int64_t divisor)
		{
			// The % operator truncates towards zero, so -1 % 4 is -1, which becomes 3 here.
			const int64_t m = value % divisor;
			return m < 0 ? m + divisor : m;
		}
	}

	void SliceTileTexture(RepeatableTileCoordsList& list, const std::string& name, const Texture& texture)
	{
		RepeatableTileEntry& entry = list.entries.emplace_back();
		entry.firstPiece = static_cast<uint32_t>(list.pieces.size());
		if (name.empty() || !texture.physical)
		{
			// The blank piece gives firstPiece something to name, and the entry keeps ids in step
			// with the order of calls.
			list.pieces.emplace_back();
			return;
		}

		const fpRect& region = texture.region;
		const int64_t width = static_cast<int64_t>(region.width);
		const int64_t height = static_cast<int64_t>(region.height);
		const int64_t tile = static_cast<int64_t>(TileTextureSize);
		// The warning does not stop the slicing: the region is divided evenly, so one 2.5 tiles
		// wide yields 3 pieces of 5/6 of a tile each.
		if (width % tile != 0 || height % tile != 0)
			VEK_LOG_WARNING("Tile texture " << name << " of size " << region.width << ";" << region.height
											<< " is not even multiple of " << tile << "\n");
		if (std::ceil(region.width / TileTextureSize) > MaxTilePieces ||
			std::ceil(region.height / TileTextureSize) > MaxTilePieces)
			VEK_LOG_WARNING("Tile texture " << name << " is larger than " << MaxTilePieces << " tiles\n");

		const int32_t columns = PieceCount(region.width);
		const int32_t rows = PieceCount(region.height);
		entry.repeats = columns != 1 || rows != 1;
		entry.columns = static_cast<uint8_t>(columns);
		entry.rows = static_cast<uint8_t>(rows);

		const fpVector2 scale = texture.physical->texelScale;
		// With a region at x 64, 128 wide, a texel scale of 1/256 and 2 columns, u and du are both
		// 0.25, so the pieces cover 0.25 to 0.5 and 0.5 to 0.75.
		const float du = region.width * scale.x / static_cast<float>(columns);
		const float dv = region.height * scale.y / static_cast<float>(rows);
		const float u = region.x * scale.x;
		const float v = region.y * scale.y;
		list.pieces.reserve(list.pieces.size() + static_cast<size_t>(columns) * static_cast<size_t>(rows));
		for (int32_t r = 0; r < rows; ++r)
			for (int32_t c = 0; c < columns; ++c)
			{
				TileCoords& piece = list.pieces.emplace_back();
				piece.texture = texture;
				piece.u0 = u + static_cast<float>(c) * du;
				piece.v0 = v + static_cast<float>(r) * dv;
				piece.u1 = u + static_cast<float>(c + 1) * du;
				piece.v1 = v + static_cast<float>(r + 1) * dv;
			}
	}

	void SliceTileTexture(RepeatableTileCoordsList& list, const std::string& name, TextureHandler& textures)
	{
		SliceTileTexture(list, name, name.empty() ? Texture() : textures.LoadTexture(name.c_str()));
	}

	void SliceTileTextures(
		RepeatableTileCoordsList& list, const std::vector<std::string>& names, TextureHandler& textures)
	{
		list.entries.reserve(list.entries.size() + names.size());
		for (const std::string& name : names)
			SliceTileTexture(list, name, textures);
	}

	int64_t GetTilePiece(const RepeatableTileCoordsList& list, int32_t id, int32_t x, int32_t y)
	{
		if (id < 0 || static_cast<size_t>(id) >= list.entries.size())
			return -1;
		const RepeatableTileEntry& entry = list.entries[static_cast<size_t>(id)];
		if (!entry.repeats)
			return entry.firstPiece;
		// The 1000 keeps the texture's phase across the map's origin.
		const int64_t columns = std::max<int64_t>(entry.columns, 1);
		const int64_t rows = std::max<int64_t>(entry.rows, 1);
		// With firstPiece 5, 3 columns and 2 rows, x 0 and y 1 give 5 + 3 * (1001 % 2) + 1000 % 3
		// = 5 + 3 + 1 = 9. The sums are 64-bit, so adding 1000 cannot overflow.
		return int64_t{entry.firstPiece} + columns * PositiveModulo(int64_t{y} + 1000, rows) +
			PositiveModulo(int64_t{x} + 1000, columns);
	}

	void SetTileCoordsFromRegion(TileCoords& coords)
	{
		if (!coords.texture.physical)
			return;
		const fpVector2 scale = coords.texture.physical->texelScale;
		const fpRect& region = coords.texture.region;
		coords.u0 = region.x * scale.x;
		coords.v0 = region.y * scale.y;
		coords.u1 = region.Right() * scale.x;
		coords.v1 = region.Bottom() * scale.y;
	}

	void LoadTileCoords(TileCoords& coords, const std::string& name, TextureHandler& textures)
	{
		// An empty name keeps the texture already in coords and only recomputes its coordinates.
		if (!name.empty())
			coords.texture = textures.LoadTexture(name.c_str());
		SetTileCoordsFromRegion(coords);
	}

	// The corner p0 gets uv0 and p1 gets uv1, although uv1 comes first in the parameter list. The
	// vertices take both corners at p0.x, then both at p1.x.
	void AddRawQuad(GenericBatch& batch, const fpVector2& uv1, const fpVector2& uv0, const fpVector2& p0,
		const fpVector2& p1, Color32 colour)
	{
		CommonBatchQuad& quad = *batch.NextQuad();
		quad.vertices[0] = {p0.x, p0.y, 0.0f, colour, uv0.x, uv0.y};
		quad.vertices[1] = {p0.x, p1.y, 0.0f, colour, uv0.x, uv1.y};
		quad.vertices[2] = {p1.x, p0.y, 0.0f, colour, uv1.x, uv0.y};
		quad.vertices[3] = {p1.x, p1.y, 0.0f, colour, uv1.x, uv1.y};
	}

	void AddNineSliceQuads(const TileCoords& region, const fpRect& rect, GenericBatch& batch, float border,
		Color32 colour)
	{
		if (!region.texture.physical)
			return;
		batch.SetTexture(region.texture);
		const fpVector2 a{region.u0, region.v0};
		const fpVector2 b{region.u1, region.v1};
		// Each corner quad shows a quarter of the region, split at this centre. The border lies
		// outside rect: for a rect at 10;10, 100 by 50, and a border of 8, the quads cover 2;2 to
		// 118;68.
		const fpVector2 m{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
		const float left = rect.x;
		const float top = rect.y;
		const float right = rect.Right();
		const float bottom = rect.Bottom();
		// Corners.
		AddRawQuad(batch, m, a, {left - border, top - border}, {left, top}, colour);
		AddRawQuad(batch, {b.x, m.y}, {m.x, a.y}, {right, top - border}, {right + border, top}, colour);
		AddRawQuad(batch, {m.x, b.y}, {a.x, m.y}, {left - border, bottom}, {left, bottom + border}, colour);
		AddRawQuad(batch, b, m, {right, bottom}, {right + border, bottom + border}, colour);
		// Edges: u fixed at the centre above and below, v fixed at the sides.
		AddRawQuad(batch, {m.x, m.y}, {m.x, a.y}, {left, top - border}, {right, top}, colour);
		AddRawQuad(batch, {m.x, b.y}, {m.x, m.y}, {left, bottom}, {right, bottom + border}, colour);
		AddRawQuad(batch, {m.x, m.y}, {a.x, m.y}, {left - border, top}, {left, bottom}, colour);
		AddRawQuad(batch, {b.x, m.y}, {m.x, m.y}, {right, top}, {right + border, bottom}, colour);
		// The rectangle itself.
		AddRawQuad(batch, m, m, {left, top}, {right, bottom}, colour);
	}

	void AddLineQuad(GenericBatch& batch, const Texture& texture, const fpVector2& a, const fpVector2& b,
		Color32 colour)
	{
		if (!texture.physical)
			return;
		const fpVector2 d = b - a;
		const float length = std::sqrt(d.LengthSquared());
		// Coinciding ends have no direction, and the division by length below needs it above 0.
		if (length <= 0.0f)
			return;
		batch.SetTexture(texture);
		const fpVector2 n = d / length;
		const fpVector2 side = fpVector2{-n.y, n.x} * (texture.region.height * 0.5f);
		const float repeat = texture.region.width > 0.0f ? length / texture.region.width : 0.0f;
		CommonBatchQuad& quad = *batch.NextQuad();
		const fpVector2 p[4] = {a + side, a - side, b + side, b - side};
		const float us[4] = {0.0f, 0.0f, repeat, repeat};
		const float vs[4] = {0.0f, 1.0f, 0.0f, 1.0f};
		for (int i = 0; i < 4; ++i)
			quad.vertices[i] = {p[i].x, p[i].y, 0.0f, colour, us[i], vs[i]};
	}

	fpMatrix4 MakeSpriteTransform(float x, float y, float z, float sx, float sy, float sz, float angle)
	{
		const float sine = angle == 0.0f ? 0.0f : std::sin(angle);
		const float cosine = angle == 0.0f ? 1.0f : std::cos(angle);
		// Scaling comes first, then the turn about z, then the move: with sx 2 and a quarter turn,
		// the point (1, 0) lands at (x, y + 2).
		return fpMatrix4{{{cosine * sx, sine * sx, 0.0f, 0.0f}, {-sine * sy, cosine * sy, 0.0f, 0.0f},
			{0.0f, 0.0f, sz, 0.0f}, {x, y, z, 1.0f}}};
	}

	Color32 ModulateColor(Color32 a, Color32 b)
	{
		return Color32{static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
			static_cast<uint8_t>(a.b * b.b / 255), static_cast<uint8_t>(a.a * b.a / 255)};
	}

	Color32 LerpColor(float t, Color32 from, Color32 to)
	{
		// A t of 0.5 gives d 127, which mixes 0 and 255 to 127. At d 0 and 255 the result is
		// exactly from or to, and t outside 0 to 1 stops at those ends.
		const int d = static_cast<int>(std::clamp(t * 255.0f, 0.0f, 255.0f));
		auto mix = [d](uint8_t f, uint8_t g) { return static_cast<uint8_t>((g * d + f * (255 - d)) / 255); };
		return Color32{mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
	}

	fpRect IntersectRect(const fpRect& a, const fpRect& b)
	{
		const float left = std::max(a.x, b.x);
		const float top = std::max(a.y, b.y);
		const float right = std::min(a.Right(), b.Right());
		const float bottom = std::min(a.Bottom(), b.Bottom());
		// Rectangles that merely touch count as disjoint and give the zero rectangle, position
		// included.
		if (left < right && top < bottom)
			return {left, top, right - left, bottom - top};
		return {0.0f, 0.0f, 0.0f, 0.0f};
	}

	fpVector2 SlerpDirection(const fpVector2& target, const fpVector2& start, float t)
	{
		// Both directions must have length 1 for the dot product to be a cosine. Rounding can push
		// it just past 1, where acos would give NaN, hence the clamp.
		const float angle = std::acos(std::clamp(Dot(start, target), -1.0f, 1.0f));
		const float cross = start.x * target.y - target.x * start.y;
		// The sign picks the shorter way round: from (1, 0) to (0, 1) the cross product is 1, and
		// t 0.5 turns by 45 degrees. A cross product of 0 leaves start unturned.
		const float sign = cross > 0.0f ? 1.0f : (cross < 0.0f ? -1.0f : 0.0f);
		const float turn = sign * angle * t;
		const float c = std::cos(turn);
		const float s = std::sin(turn);
		return {start.x * c - start.y * s, start.x * s + start.y * c};
	}
}
