#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// The player's standing with one collector character.
	struct CollectorRelation
	{
		int32_t relationPoints = 0;
		int32_t relationTier = 0;
		// The tier has just risen.
		bool tierRaised = false;
	};

	// The relation with each collector character met so far, by its name.
	class CollectorStats
	{
	public:
		HashMapRH<mapped_const_string_ref, CollectorRelation> relations;

		// The collector's relation tier; WARNING "CollectorStats::GetRelationTier:
		// Collector '<name>' was not found." and 0 for one not registered.
		int32_t GetRelationTier(const mapped_const_string_ref& collector) const;
		// Adds the collector with no points at tier 0, unless the name is empty
		// or already registered (which keeps its relation).
		void Register(const mapped_const_string_ref& collector);

		// The "CoSt" chunk: version 0, the collector count, then per collector
		// its name and a "CoRl" chunk (version 0: points, tier, raised flag).
		// Read throws InputArchive::CorruptData ("Invalid tag", "Invalid
		// version", "Invalid bool value", "Duplicate key in map", "Unexpected
		// end of stream", the count checked before the map grows).
		void Write(OutputArchive& out) const;
		void Read(InputArchive& in);
	};
}
