#include "Game/Entities/EmbeddedComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void EmbeddedComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		// A half-set origin can't be put back, so it is saved as none.
		const bool present = tilePosition.x >= 0 && tilePosition.y >= 0;
		out.WriteBool(present);
		if (present)
		{
			out.WriteRaw4(tilePosition.x);
			out.WriteRaw4(tilePosition.y);
		}
	}

	void EmbeddedComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		if (!in.ReadBool())
			return;
		in.ReadRaw4(tilePosition.x);
		in.ReadRaw4(tilePosition.y);
	}
}
