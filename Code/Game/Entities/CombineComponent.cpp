#include "Game/Entities/CombineComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void CombineComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		region.Write(out);
		out.WriteRaw1(static_cast<uint8_t>(boundsShape ? 1 : 0));
		out.WriteRaw1(static_cast<uint8_t>(overridesTileFlags ? 1 : 0));
	}

	void CombineComponent::LoadData(InputArchive& in, uint32_t dataVersion, uint8_t)
	{
		// The version and the bounds come first, then the tile list.
		in.ReadVersion(0);
		in.ReadRaw8(region.min);
		in.ReadRaw8(region.max);
		region.ReadTiles(in);
		region.outline.clear();
		region.members.clear();
		for (int32_t kind = 0; kind < 3; ++kind)
		{
			region.rects[kind].clear();
			region.computed[kind] = false;
		}
		if (dataVersion >= 1)
		{
			uint8_t first = 0;
			uint8_t second = 0;
			in.ReadRaw1(first);
			in.ReadRaw1(second);
			boundsShape = first != 0;
			overridesTileFlags = second != 0;
		}
	}
}
