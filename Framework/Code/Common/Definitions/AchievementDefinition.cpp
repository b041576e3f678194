/*
 * Fills achievement and counter records from XML elements and gives each kind its own table over
 * the same definitions file. Achievements name their counters by interned string only, so neither
 * Parse depends on the other kind being loaded first.
 */
#include "Common/Definitions/AchievementDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"

#include <cstring>

namespace vek
{
	AchievementCounterOp ParseAchievementCounterOp(const char* text)
	{
		if (text != nullptr)
		{
			if (std::strcmp(text, "add") == 0)
				return AchievementCounterOp::Add;
			if (std::strcmp(text, "max") == 0)
				return AchievementCounterOp::Max;
		}
		VEK_LOG_WARNING("Invalid AchievementCounter Op: " << (text != nullptr ? text : ""));
		return AchievementCounterOp::Add;
	}

	void AchievementDefinition::Parse(pugi::xml_node element)
	{
		if (const pugi::xml_node id = element.child("PsId"))
			psId = ParseInt(id.child_value());
		if (const pugi::xml_node list = element.child("Counters"))
		{
			// Clearing must come before the loop, or the record's own entries would go too. Over a
			// base with two counters, one new entry gives three, or one with Inherit="false";
			// repeated names are not merged.
			if (!Xml::GetAttributeBool(list, "Inherit", true))
				counters.clear();
			for (pugi::xml_node counter = list.child("Counter"); counter; counter = counter.next_sibling("Counter"))
				counters.push_back({InternString(counter.child_value()), Xml::GetAttributeInt(counter, "Target", 1)});
		}
		if (const pugi::xml_node flag = element.child("Hidden"))
			hidden = ParseBool(flag.child_value());
	}

	template<>
	DefinitionTable<AchievementDefinition>& DefinitionTable<AchievementDefinition>::Instance()
	{
		static DefinitionTable<AchievementDefinition> table(
			"AchievementDefinitions", "Achievement", "@Name", "Definitions/achievements.dat", 0);
		return table;
	}

	void AchievementCounterDefinition::Parse(pugi::xml_node element)
	{
		// Only a missing element keeps the inherited span or the Global default; an empty or
		// misspelt one overwrites it with Profile.
		if (const pugi::xml_node span = element.child("TrackSpan"))
			trackSpan = ParseAchievementCounterTrackSpan(span.child_value());
		if (const pugi::xml_node operation = element.child("Op"))
			op = ParseAchievementCounterOp(operation.child_value());
		if (const pugi::xml_node limit = element.child("MaxValue"))
			maxValue = ParseInt(limit.child_value());
	}

	template<>
	DefinitionTable<AchievementCounterDefinition>& DefinitionTable<AchievementCounterDefinition>::Instance()
	{
		// Built on the first call and shared by later ones; only the item name "Counter" sets its
		// arguments apart from the achievement table's.
		static DefinitionTable<AchievementCounterDefinition> table(
			"AchievementDefinitions", "Counter", "@Name", "Definitions/achievements.dat", 0);
		return table;
	}
}
