/*
 * Turns total experience into levels using a table of totals indexed by level. GetLevel is the
 * base: the two distance methods first ask it for the level, then measure to the next entry or
 * from the current one. The table has to rise from entry 2 on, because the search stops at the
 * first entry not reached.
 */
#include "Game/Definitions/ExperienceDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

#include <algorithm>
#include <limits>

namespace vek
{
	void ExperienceDefinition::Parse(pugi::xml_node element)
	{
		bonusMoneyPerLevel = Xml::GetChildFloat(element, "BonusMoneyPerLevel", bonusMoneyPerLevel);
		// The file's numbers go behind the two leading zeros, which puts its first number at index
		// 2.
		AppendChildIntList(element, "ExperienceLevels", experienceLevels);
		// Effects are added to those already in the list, so a template's effects remain.
		for (pugi::xml_node effect = element.child("LevelupEffect"); effect; effect = effect.next_sibling("LevelupEffect"))
			levelupEffects.push_back(InternString(effect.child_value()));
	}

	int32_t ExperienceDefinition::GetLevel(int32_t total) const
	{
		const int32_t count = static_cast<int32_t>(experienceLevels.size());
		// With {0, 0, 100, 250}, total 150 passes 100 but not 250, so i = 3 returns 2; total 250
		// passes both and gets the top level 3. An empty table gives max(-1, 0) = 0.
		for (int32_t i = 2; i < count; ++i)
			if (total < experienceLevels[static_cast<std::size_t>(i)])
				return i - 1;
		return std::max(count - 1, 0);
	}

	int32_t ExperienceDefinition::GetExperienceToNextLevel(int32_t total) const
	{
		const std::size_t next = static_cast<std::size_t>(GetLevel(total)) + 1;
		// Computed in 64 bits because a negative total taken from the largest int would overflow;
		// the clamp brings it back into range. In the table above, total 150 lacks 250 - 150 =
		// 100.
		const int64_t target =
			next < experienceLevels.size() ? experienceLevels[next] : std::numeric_limits<int32_t>::max();
		return static_cast<int32_t>(std::clamp<int64_t>(target - total, std::numeric_limits<int32_t>::min(),
			std::numeric_limits<int32_t>::max()));
	}

	int32_t ExperienceDefinition::GetExperienceIntoLevel(int32_t total) const
	{
		// Total 150 is at level 2, which starts at 100, so the result is 50.
		const std::size_t level = static_cast<std::size_t>(GetLevel(total));
		const int64_t start = level < experienceLevels.size() ? experienceLevels[level] : 0;
		return static_cast<int32_t>(std::clamp<int64_t>(total - start, std::numeric_limits<int32_t>::min(),
			std::numeric_limits<int32_t>::max()));
	}

	bool ExperienceDefinition::IsTopLevel(int32_t total) const
	{
		return total >= (experienceLevels.empty() ? 0 : experienceLevels.back());
	}

	int32_t ExperienceDefinition::AddExperience(int32_t total, int32_t gain) const
	{
		// The last entry blocks further gains but does not cap the sum: with a last entry of 250,
		// 240 plus 50 gives 290, and from then on the total stays at 290.
		if (gain <= 0 || experienceLevels.empty() || total >= experienceLevels.back())
			return total;
		// The sum of two ints may not fit one: it stops at the largest.
		return static_cast<int32_t>(
			std::min<int64_t>(int64_t{total} + gain, std::numeric_limits<int32_t>::max()));
	}

	template<>
	DefinitionTable<ExperienceDefinition>& DefinitionTable<ExperienceDefinition>::Instance()
	{
		static DefinitionTable<ExperienceDefinition> table(
			"ExperienceDefinitions", "ExperienceDefinition", "@Name", "Definitions/experience.xml", 3);
		return table;
	}
}
