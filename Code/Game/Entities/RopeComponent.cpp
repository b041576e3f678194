/*
 * Stores a rope's points as a counted list and rebuilds the list on load.
 */
#include "Game/Entities/RopeComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void RopeComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteVarint(static_cast<uint32_t>(points.size()));
		for (const fpVector2& point : points)
			out.WriteRaw8(point);
	}

	void RopeComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		// 8 is the size of one saved point, so a count of 3 needs 24 bytes.
		const uint32_t count = in.ReadCount(8);
		points.resize(count);
		for (fpVector2& point : points)
			in.ReadRaw8(point);
	}
}
