#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/EntitySystem/IEntityComponent.h"

#include <cstdint>
#include <string_view>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// The bit of an event name that Event nodes name and other simulations
	// raise ("collide_wall" 1, "collide_any" 2, "hurt" 4, "fall" 8, "at_edge"
	// 16, "land" 32, "end_timer" 64, "alarm_changed" 128, "out_of_bounds" 256,
	// "noise" 512, "possess_changed" 1024, "spawn" 2048, "collide_floor" 4096,
	// "collide_ceiling" 8192). Any other name logs ERROR "Unknown behavior
	// event type: <name>" and gives 0.
	uint32_t ParseBehaviorEvent(std::string_view name);

	// The behaviour event bits raised for each entity and not yet handed to
	// its programs.
	using BehaviorEventMap = HashMapRH<EntityId, uint32_t>;

	// The "Beha" chunk: the tag, version 0, the entry count, then per entry, in
	// rising id order, the entity id as a varint and the bits raw.
	void WriteBehaviorEvents(OutputArchive& out, const BehaviorEventMap& events);
	// Empties the map and reads the chunk back. Throws
	// InputArchive::CorruptData: "Invalid tag", "Invalid version",
	// "Unexpected end of stream" (a count the bytes left cannot hold is caught
	// before anything is reserved), "Duplicate key in map" for an id stored
	// twice.
	void ReadBehaviorEvents(InputArchive& in, BehaviorEventMap& events);
}
