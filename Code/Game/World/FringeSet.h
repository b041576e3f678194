#pragma once

#include "Common/Engine/Asset.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>
#include <vector>

namespace vek
{
	// One fringe picture: its order among the fringe quads, its texture and
	// its quad, placed on its group's anchor in a tile's own units (0, 0 the
	// tile's top-left corner), white, at depth 0.
	struct FringePiece
	{
		int32_t order = 0;
		Texture texture;
		CommonBatchQuad quad{};
	};

	// The pieces of one side or corner, by the kind of neighbour they face:
	// 0 solid, 1 dug, 2 air. After loading every list is empty or holds a
	// power of two pieces, so a variant is picked with a mask.
	struct PieceGroup
	{
		std::vector<FringePiece> lists[3];
	};

	// The decorative pieces drawn along the edges of a tileset's solid tiles, an
	// asset named "Tiles/" + the folder of the pieces. Tilesets hold one per
	// Fringe element. The folder's pictures are named by side or corner and
	// neighbour kind, numbered from 01: "top_solid_01", "side_dug_02",
	// "bottom_corner_air_01"; "right", "left", "top_right" and the like add to
	// what "side" and the corners gave, and the left-hand groups show their
	// pictures mirrored. Missing numbers end a list; an empty folder gives a
	// set without pieces.
	class FringeSet : public Asset
	{
	public:
		// Order bases of the piece kinds; a neighbour list adds 10000000 each.
		static constexpr int32_t BottomOrder = 1000000;
		static constexpr int32_t SideOrder = 2000000;
		static constexpr int32_t TopOrder = 3000000;
		static constexpr int32_t CornerOrder = 4000000;

		// Any corner group holds a piece facing air.
		bool hasCorners = false;
		PieceGroup top;
		PieceGroup right;
		PieceGroup bottom;
		PieceGroup left;
		PieceGroup topLeft;
		PieceGroup topRight;
		PieceGroup bottomLeft;
		PieceGroup bottomRight;

		// Every piece of the folder, through the handler's texture cache.
		void Load(AssetHandler& handler) override;
		// Loads anew when a ".png" file changed; anything else is ignored.
		void Reload(AssetHandler& handler, const ChangedFileSet& changes) override;
		// Grows with every reload: whoever keeps pointers to the pieces'
		// textures drops them when it changes.
		uint32_t GetGeneration() const { return generation_; }

		// The pieces from a folder's pictures, keyed by their names without
		// the folder and the ending, replacing nothing: a set built once.
		void BuildPieces(const TextureMap& textures);

		// A texture's quad centred on (0, 0), its size in texels taken as
		// world units, snapped to the text pixel grid when that is on.
		static CommonBatchQuad BuildPieceQuad(const Texture& texture);

	private:
		void Clear();
		uint32_t generation_ = 0;
	};
}
