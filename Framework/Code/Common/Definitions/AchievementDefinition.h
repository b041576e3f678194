#pragma once

#include "Common/Definitions/AchievementCounterTrackSpanHelper.h"
#include "Common/Shared/Data/DefinitionTable.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace vek
{
	// How a reported value changes a counter.
	enum class AchievementCounterOp : int32_t
	{
		Add = 0,  // the report is added (negative reports too)
		Max = 1,  // the counter keeps the larger of its value and the report
	};

	// "add" or "max", compared exactly. Anything else (a null pointer included)
	// logs WARNING "Invalid AchievementCounter Op: " with the text and gives Add.
	AchievementCounterOp ParseAchievementCounterOp(const char* text);

	// An achievement: reached when every listed counter has reached its target.
	// Element "Achievement" of "Definitions/achievements.dat"; its children, each
	// optional: "PsId" (text), "Counters" with "Counter" children (text: the
	// counter's name; attribute "Target", 1 when missing), "Hidden" (text). A
	// record read over a base keeps the base's requirements and appends its own,
	// unless its "Counters" element says Inherit="false".
	class AchievementDefinition : public DefinitionBase_AutoDecl<AchievementDefinition>
	{
	public:
		struct CounterTarget
		{
			mapped_const_string_ref counter;
			int32_t target = 1;
		};

		// An identifier kept for outside achievement services; the unlocking
		// logic does not read it.
		int32_t psId = -1;
		// The requirements, in file order. A counter without a record is accepted
		// here; the achievement system reports it when it links the two.
		std::vector<CounterTarget> counters;
		// Kept for the users of the record; the unlocking logic does not read it.
		bool hidden = false;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/achievements.dat", load group 0, items "Achievement".
	template<>
	DefinitionTable<AchievementDefinition>& DefinitionTable<AchievementDefinition>::Instance();

	// A named quantity that the game advances. Element "Counter" of
	// "Definitions/achievements.dat"; its children, each optional and read from
	// their text: "TrackSpan", "Op", "MaxValue". A missing child leaves the field
	// as the default or the base record gave it.
	class AchievementCounterDefinition : public DefinitionBase_AutoDecl<AchievementCounterDefinition>
	{
	public:
		AchievementCounterTrackSpan trackSpan = AchievementCounterTrackSpan::Global;
		AchievementCounterOp op = AchievementCounterOp::Add;
		// The counter never rises above it.
		int32_t maxValue = std::numeric_limits<int32_t>::max();

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/achievements.dat", load group 0, items "Counter".
	template<>
	DefinitionTable<AchievementCounterDefinition>& DefinitionTable<AchievementCounterDefinition>::Instance();
}
