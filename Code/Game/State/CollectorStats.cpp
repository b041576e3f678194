/*
 * Keeps points and a tier per collector in a map and stores that map in an archive. Register
 * creates the entries that GetRelationTier looks up; a lookup adds nothing, so asking for an
 * unknown collector does not change what is saved.
 */
#include "Game/State/CollectorStats.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	namespace
	{
		// A name, then a "CoRl" chunk: tag, version, two numbers and a flag.
		constexpr uint32_t MinCollectorBytes = 1 + 4 + 1 + 4 + 4 + 1;
	}

	int32_t CollectorStats::GetRelationTier(const mapped_const_string_ref& collector) const
	{
		const auto entry = relations.find(collector);
		if (entry == relations.end())
		{
			VEK_LOG_WARNING("CollectorStats::GetRelationTier: Collector '" << collector << "' was not found.");
			return 0;
		}
		return entry->second.relationTier;
	}

	void CollectorStats::Register(const mapped_const_string_ref& collector)
	{
		// Insert leaves an existing entry alone, so registering again does not reset the points.
		if (!collector.empty())
			relations.Insert(collector, CollectorRelation());
	}

	void CollectorStats::Write(OutputArchive& out) const
	{
		out.WriteTag("CoSt", 0);
		out.WriteVarint(relations.size());
		for (const auto& [name, relation] : relations)
		{
			out.WritePooledString(name);
			out.WriteTag("CoRl", 0);
			out.WriteRaw4(relation.relationPoints);
			out.WriteRaw4(relation.relationTier);
			out.WriteBool(relation.tierRaised);
		}
	}

	void CollectorStats::Read(InputArchive& in)
	{
		in.ExpectTag("CoSt");
		in.ReadVersion(0);
		relations.clear();
		// An entry takes at least 15 bytes, so 150 bytes left allow at most 10, which also bounds
		// the Reserve below.
		const uint32_t count = in.ReadCount(MinCollectorBytes);
		relations.Reserve(count);
		for (uint32_t i = 0; i < count; ++i)
		{
			mapped_const_string_ref name;
			in.ReadPooledString(name);
			in.ExpectTag("CoRl");
			in.ReadVersion(0);
			CollectorRelation relation;
			in.ReadRaw4(relation.relationPoints);
			in.ReadRaw4(relation.relationTier);
			relation.tierRaised = in.ReadBool();
			// Unlike in Register, a repeated name is an error here: the writer walks a map and
			// cannot produce one.
			in.Check(relations.Insert(name, relation).second, "Duplicate key in map");
		}
	}
}
