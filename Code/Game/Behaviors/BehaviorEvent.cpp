#include "Game/Behaviors/BehaviorEvent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	namespace
	{
		// A one-byte id and the four bytes of bits.
		constexpr uint32_t MinEntryBytes = 5;
	}

	void WriteBehaviorEvents(OutputArchive& out, const BehaviorEventMap& events)
	{
		out.WriteTag("Beha", 0);
		out.WriteVarint(static_cast<uint32_t>(events.size()));
		for (const auto& [id, bits] : events)
		{
			out.WriteVarint(id);
			out.WriteRaw4(bits);
		}
	}

	void ReadBehaviorEvents(InputArchive& in, BehaviorEventMap& events)
	{
		in.ExpectTag("Beha");
		in.ReadVersion(0);
		events.clear();
		const uint32_t count = in.ReadCount(MinEntryBytes);
		events.Reserve(count);
		for (uint32_t i = 0; i < count; ++i)
		{
			const EntityId id = in.ReadVarint();
			uint32_t bits = 0;
			in.ReadRaw4(bits);
			in.Check(events.Insert(id, bits).second, "Duplicate key in map");
		}
	}
}
