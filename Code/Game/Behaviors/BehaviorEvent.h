#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/EntitySystem/IEntityComponent.h"

#include <cstdint>

namespace vek
{
	class InputArchive;
	class OutputArchive;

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
