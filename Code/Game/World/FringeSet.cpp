/*
 * Turns a folder of numbered edge pictures into quads grouped by the side or corner of a tile.
 * Load fetches the pictures from the texture cache and BuildPieces fills the groups in a fixed
 * order: shared pictures, copies for the opposite side, side-specific pictures, mirroring, then
 * anchoring and padding. Each step works on whatever the groups hold at that moment, so moving one
 * changes which pieces get copied or flipped.
 */
#include "Game/World/FringeSet.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/StringTools.h"
#include "Desktop/Graphics/PhysicalTexture.h"

#include <cmath>
#include <cstdio>

namespace vek
{
	namespace
	{
		const char* const Suffixes[3] = {"_solid_", "_dug_", "_air_"};
		constexpr int32_t ListOrderStep = 10000000;

		void LoadPieces(const TextureMap& textures, const char* name, PieceGroup& group, int32_t base)
		{
			for (int k = 0; k < 3; ++k)
			{
				// The neighbour kind outweighs the piece kind: a top piece facing air gets 3000000
				// + 2 * 10000000 = 23000000.
				const int32_t order = base + ListOrderStep * k;
				for (int n = 1; n <= 99; ++n)
				{
					char number[4];
					std::snprintf(number, sizeof number, "%02d", n);
					const auto found = textures.find(std::string(name) + Suffixes[k] + number);
					// The first gap ends the list: with 01, 02 and 04 present, 04 is not loaded.
					if (found == textures.end())
						break;
					// Appends, so a second call on the same group keeps the pieces it already has.
					FringePiece& piece = group.lists[k].emplace_back();
					piece.order = order;
					piece.texture = found->second;
					piece.quad = FringeSet::BuildPieceQuad(found->second);
				}
			}
		}

		// The pictures face the other way: their left and right texture
		// columns trade places.
		void MirrorGroup(PieceGroup& group)
		{
			for (std::vector<FringePiece>& list : group.lists)
				for (FringePiece& piece : list)
				{
					// Vertices 0 and 1 are the left edge, 2 and 3 the right. Only texture
					// coordinates are swapped, so the quad stays in place while its picture flips.
					CommonBatchVertexFormat* v = piece.quad.vertices;
					std::swap(v[0].u, v[2].u);
					std::swap(v[0].v, v[2].v);
					std::swap(v[1].u, v[3].u);
					std::swap(v[1].v, v[3].v);
				}
		}

		void FinishGroup(PieceGroup& group, float ax, float ay)
		{
			for (int k = 0; k < 3; ++k)
			{
				std::vector<FringePiece>& list = group.lists[k];
				for (FringePiece& piece : list)
					for (CommonBatchVertexFormat& vertex : piece.quad.vertices)
					{
						vertex.x += ax;
						vertex.y += ay;
					}
				// A set without dug pieces shows its solid ones, one without air
				// pieces its dug ones.
				if (k > 0 && list.empty())
				{
					// The list before is already shifted and padded, so the copy needs neither.
					// Copied pieces keep the order value of the list they came from, and a group
					// with only solid pieces ends up with three equal lists.
					list = group.lists[k - 1];
					continue;
				}
				const size_t n = list.size();
				// n & (n - 1) is 0 exactly for powers of two, a single piece included; those lists
				// already suit a mask.
				if (n == 0 || (n & (n - 1)) == 0)
					continue;
				size_t size = 1;
				while (size <= n)
					size <<= 1;
				// Twice the power above: the repeats spread over more entries, so
				// the first pieces come up only a little more often.
				size <<= 1;
				list.resize(size);
				// Cycles through the originals: 3 pieces grow to 8 entries, 0 1 2 0 1 2 0 1, so
				// the first two appear three times and the last one twice.
				for (size_t i = n; i < size; ++i)
					list[i] = list[i - n];
			}
		}
	}

	CommonBatchQuad FringeSet::BuildPieceQuad(const Texture& texture)
	{
		const float w = texture.region.width;
		const float h = texture.region.height;
		float x0 = -w / 2.0f;
		float y0 = -h / 2.0f;
		// Only this corner is snapped; the far edges add the full width and height to it, so
		// snapping does not resize the quad.
		x0 = SnapValueToPixel(x0);
		y0 = SnapValueToPixel(y0);
		float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
		// Without a physical texture of positive size all texture coordinates stay 0, which also
		// keeps the divisions below from dividing by 0.
		if (const PhysicalTexture* physical = texture.physical.get();
			physical && physical->size.x > 0.0f && physical->size.y > 0.0f)
		{
			u0 = texture.region.x / physical->size.x;
			v0 = texture.region.y / physical->size.y;
			u1 = (texture.region.x + w) / physical->size.x;
			v1 = (texture.region.y + h) / physical->size.y;
		}
		const Color32 white{255, 255, 255, 255};
		CommonBatchQuad quad;
		// Top left, bottom left, top right, bottom right: MirrorGroup relies on this order.
		quad.vertices[0] = {x0, y0, 0.0f, white, u0, v0};
		quad.vertices[1] = {x0, y0 + h, 0.0f, white, u0, v1};
		quad.vertices[2] = {x0 + w, y0, 0.0f, white, u1, v0};
		quad.vertices[3] = {x0 + w, y0 + h, 0.0f, white, u1, v1};
		return quad;
	}

	void FringeSet::Load(AssetHandler& handler)
	{
		SetLoadState(StateLoading);
		// Without a texture cache there is nothing to load pictures with: a
		// set without pieces.
		if (TextureHandler* textures = dynamic_cast<TextureHandler*>(handler.GetTextureCache()))
			BuildPieces(textures->LoadFolder(GetName().ToStdString(), 0));
		SetLoadState(StateLoaded);
	}

	void FringeSet::BuildPieces(const TextureMap& textures)
	{
		LoadPieces(textures, "top", top, TopOrder);
		LoadPieces(textures, "side", right, SideOrder);
		LoadPieces(textures, "bottom", bottom, BottomOrder);
		LoadPieces(textures, "top_corner", topLeft, CornerOrder);
		LoadPieces(textures, "bottom_corner", bottomLeft, CornerOrder);
		// The shared pictures serve both sides; the named ones add to them.
		left = right;
		topRight = topLeft;
		bottomRight = bottomLeft;
		LoadPieces(textures, "right", right, SideOrder);
		LoadPieces(textures, "left", left, SideOrder);
		LoadPieces(textures, "top_right", topLeft, CornerOrder);
		LoadPieces(textures, "top_left", topRight, CornerOrder);
		LoadPieces(textures, "bottom_right", bottomLeft, CornerOrder);
		LoadPieces(textures, "bottom_left", bottomRight, CornerOrder);
		// Mirroring waits until the named pictures are in, so those flip together with the copied
		// ones.
		MirrorGroup(left);
		MirrorGroup(topRight);
		MirrorGroup(bottomRight);
		// The quads are centred on (0, 0), so these offsets put them at the middle of a side or on
		// a corner of a 120 unit tile.
		FinishGroup(top, 60.0f, 0.0f);
		FinishGroup(right, 120.0f, 60.0f);
		FinishGroup(bottom, 60.0f, 120.0f);
		FinishGroup(left, 0.0f, 60.0f);
		FinishGroup(topLeft, 0.0f, 0.0f);
		FinishGroup(topRight, 120.0f, 0.0f);
		FinishGroup(bottomLeft, 0.0f, 120.0f);
		FinishGroup(bottomRight, 120.0f, 120.0f);
		// Tested after FinishGroup, so an air list filled from its solid or dug neighbour counts
		// too.
		hasCorners = !topLeft.lists[2].empty() || !topRight.lists[2].empty() || !bottomLeft.lists[2].empty() ||
			!bottomRight.lists[2].empty();
	}

	void FringeSet::Clear()
	{
		for (PieceGroup* group : {&top, &right, &bottom, &left, &topLeft, &topRight, &bottomLeft, &bottomRight})
			for (std::vector<FringePiece>& list : group->lists)
				list.clear();
		hasCorners = false;
	}

	void FringeSet::Reload(AssetHandler& handler, const ChangedFileSet& changes)
	{
		if (!ContainsExtension(changes, "png"))
			return;
		SetLoadState(StateReset);
		++generation_;
		// Loading appends, so without this the old pieces would stay beside the new ones.
		Clear();
		Load(handler);
	}
}
