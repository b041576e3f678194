#include "Game/State/CollectiblesInventory.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	namespace
	{
		// A "CoSl" chunk: tag, version, two names and the flags, 4 + 1 + 1 + 1 + 1.
		constexpr uint32_t MinEntryBytes = 8;
	}

	void CollectiblesInventory::Write(OutputArchive& out) const
	{
		out.WriteTag("Coll", 0);
		out.WriteVarint(static_cast<uint32_t>(entries.size()));
		for (const CollectibleEntry& entry : entries)
		{
			out.WriteTag("CoSl", 0);
			out.WritePooledString(entry.name);
			out.WritePooledString(entry.giftedTo);
			out.WriteRaw1(entry.flags);
		}
		out.WriteRaw4(rewardedCount);
		out.WritePooledString(lastGifted);
	}

	void CollectiblesInventory::Read(InputArchive& in)
	{
		in.ExpectTag("Coll");
		in.ReadVersion(0);
		entries.resize(in.ReadCount(MinEntryBytes));
		for (CollectibleEntry& entry : entries)
		{
			in.ExpectTag("CoSl");
			in.ReadVersion(0);
			in.ReadPooledString(entry.name);
			in.ReadPooledString(entry.giftedTo);
			in.ReadRaw1(entry.flags);
		}
		in.ReadRaw4(rewardedCount);
		in.ReadPooledString(lastGifted);
	}
}
