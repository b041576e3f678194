#include "Game/Entities/CombineComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void CombineComponent::SaveData(OutputArchive& out, uint8_t saveKind) const
	{
		region.Write(out);
		out.WriteBool(boundsShape);
		if (saveKind == 2)
			out.WriteRaw8(textureOffset);
		out.WriteBool(overridesTileFlags);
	}

	void CombineComponent::LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind)
	{
		// The version and the bounds come first, then the tile list.
		in.ReadVersion(0);
		in.ReadRaw8(region.min);
		in.ReadRaw8(region.max);
		region.ReadTiles(in);
		// Not stored: the drawing, the minimap and the liquid's surface place
		// the tiles from it, and a region read back without it is drawn far
		// off its level.
		originTile = region.min;
		region.outline.clear();
		region.members.clear();
		for (int32_t kind = 0; kind < 3; ++kind)
		{
			region.rects[kind].clear();
			region.computed[kind] = false;
		}
		boundsShape = in.ReadBool();
		if (saveKind == 2)
			in.ReadRaw8(textureOffset);
		if (dataVersion >= 1)
			overridesTileFlags = in.ReadBool();
	}
}
