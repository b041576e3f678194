#include "Game/Behaviors/BehaviorEvent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		// A one-byte id and the four bytes of bits.
		constexpr uint32_t MinEntryBytes = 5;

		// In bit order: name i is bit 1 << i.
		constexpr std::string_view EventNames[] = {"collide_wall", "collide_any", "hurt", "fall", "at_edge", "land",
			"end_timer", "alarm_changed", "out_of_bounds", "noise", "possess_changed", "spawn", "collide_floor",
			"collide_ceiling"};
	}

	uint32_t ParseBehaviorEvent(std::string_view name)
	{
		for (uint32_t i = 0; i < std::size(EventNames); ++i)
			if (EventNames[i] == name)
				return 1u << i;
		VEK_LOG_ERROR("Unknown behavior event type: " << name);
		return 0;
	}

	void WriteBehaviorEvents(OutputArchive& out, const BehaviorEventMap& events)
	{
		// The table's order depends on how it was filled, so the entries go out
		// by id: the same events always make the same bytes.
		std::vector<std::pair<EntityId, uint32_t>> sorted(events.begin(), events.end());
		std::sort(sorted.begin(), sorted.end());
		out.WriteTag("Beha", 0);
		out.WriteVarint(static_cast<uint32_t>(sorted.size()));
		for (const auto& [id, bits] : sorted)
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
