#pragma once

#include "Common/Containers/HashSetRH.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// Boost's combination of x, then y, from seed 0.
	struct TileHash
	{
		uint32_t operator()(const iVector2& tile) const;
	};

	// The tiles of one combined entity (entities of a group placed side by side
	// that act and look as one piece) with what is drawn and simulated from
	// them: the outline, the holes and the rectangles that cover the region.
	// Outline points are tile corners, corner (x, y) being the top-left corner
	// of tile (x, y); x grows to the right, y downward. The outline and the
	// rectangles are filled on first use and never refreshed: the tiles do not
	// change once the region is built or read. FindHoles and BuildRects work
	// in storage shared by all regions: main thread only.
	class TileRegion
	{
	public:
		using TileSet = HashSetRH<iVector2, TileHash>;

		// The patch entity a tile came from: the patch's Id and the entity's
		// local id there.
		struct MemberKey
		{
			mapped_const_string_ref patch;
			int32_t id = 0;
		};

		// The smallest and largest tile coordinates, both included.
		iVector2 min{0, 0};
		iVector2 max{0, 0};
		TileSet tiles{0.9f};
		// One per tile taken in.
		std::vector<MemberKey> members;
		// Relative to min, clockwise, the first point repeated at the end.
		std::vector<iVector2> outline;
		// Per kind (0 every tile, 1 joining tile centres, 2 below the top row),
		// in world units relative to the min corner.
		std::vector<fpRect> rects[3];
		bool computed[3] = {false, false, false};

		bool Contains(const iVector2& tile) const { return tiles.contains(tile); }

		// The outer boundary of the region holding the first tile of row
		// min.y, relative to min. Stops after 1000 walks even when the trace
		// has not closed, so a set that is not one piece cannot hang it.
		static void TraceOutline(const iVector2& max, const iVector2& min, const TileSet& tiles,
			std::vector<iVector2>& outline);
		// Traces the outline when it is still empty and the region has tiles,
		// then appends each point × 120.
		static void GetWorldOutline(TileRegion& region, std::vector<fpVector2>& out);
		// The outlines of the empty tiles enclosed by the outline, each running
		// counter-clockwise, relative to the region's min. The list is shared
		// storage and holds the latest call's result.
		static const std::vector<std::vector<iVector2>>& FindHoles(TileRegion& region);
		// The empty tiles along one corner outline (the region's own,
		// clockwise, or a hole's, counter-clockwise): the tiles on the empty
		// side of each unit edge, with the diagonal tile at every turn away
		// from the empty side, each once in a row, closed (the last equals the
		// first). Relative to the same corner as the outline; the outer ring
		// runs clockwise outside the region, a hole's ring counter-clockwise
		// inside the hole. The ring starts at the diagonal of the first such
		// turn, so that the lights built from it do not begin and end on one
		// point. An outline of fewer than two points gives an empty list.
		static void TraceBoundaryTiles(const std::vector<iVector2>& outline, std::vector<iVector2>& tiles);
		// Appends the covering rectangles of the kind to out.
		static void BuildRects(const TileRegion& region, std::vector<fpRect>& out, int32_t kind);

		// Version 0, min and max as four int32, the tile count, each tile as
		// two int32, in the set's order. Members, outline and rectangles are
		// rebuilt when needed, not saved.
		void Write(OutputArchive& out) const;
		// The whole record Write made. Throws InputArchive::CorruptData: a
		// newer version, or data ending early.
		void Read(InputArchive& in);
		// The tile count and the tiles, after the version and the bounds that
		// the component's reader took. The count is checked against the bytes
		// left (8 per tile) before the set grows, so damaged data throws
		// "Unexpected end of stream" rather than asking for a huge set.
		void ReadTiles(InputArchive& in);
	};
}
