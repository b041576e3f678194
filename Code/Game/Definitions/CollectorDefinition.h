#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <vector>

namespace vek
{
	// A reward a collector hands out once its count reaches the threshold.
	struct CollectorReward
	{
		int32_t threshold = 0;
		int32_t cogs = 0;
		// An upgrade name; empty for none.
		mapped_const_string_ref blueprint;
	};

	// A collector character: the rewards it gives as its count rises and the
	// pointer shown over it. The same record is the definition of the
	// CollectorComponent, read from the entity's "Collector" element or shared
	// with this table through its "Definition" attribute. Never reports
	// anything.
	class CollectorDefinition : public DefinitionBase_AutoDecl<CollectorDefinition>
	{
	public:
		// Ascending by threshold, a template's rewards sorted in with the own.
		std::vector<CollectorReward> rewards;
		mapped_const_string_ref pointer;

		void Parse(pugi::xml_node element) override;

		// The first reward whose threshold is above the count; null when the
		// collector is maxed.
		const CollectorReward* FindNextReward(int32_t count) const;
		// The first reward above the last claimed threshold that the count has
		// reached, or null.
		const CollectorReward* FindNewReward(int32_t lastClaimedThreshold, int32_t count) const;
	};

	// "Definitions/collectors.xml", load group 2, before the entity definitions
	// that name its records.
	template<>
	DefinitionTable<CollectorDefinition>& DefinitionTable<CollectorDefinition>::Instance();
}
