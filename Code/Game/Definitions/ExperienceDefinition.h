#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <vector>

namespace vek
{
	// The experience table that turns the player's total experience into a
	// level, and what is spawned on a level-up; the game uses the record
	// "default". Never reports anything: numbers that do not read are 0.
	class ExperienceDefinition : public DefinitionBase_AutoDecl<ExperienceDefinition>
	{
	public:
		// Read and kept; the level rules do not use it.
		float bonusMoneyPerLevel = 0.0f;
		// Entity definitions spawned at the player on every level-up.
		std::vector<mapped_const_string_ref> levelupEffects;
		// Entry L is the total needed for level L: levels 0 and 1 need nothing,
		// and the file's numbers follow, so its first number is level 2's.
		std::vector<int32_t> experienceLevels{0, 0};

		void Parse(pugi::xml_node element) override;

		// The level of a total: one below the first entry from 2 on that the
		// total has not reached, or the top level (the last entry's index).
		int32_t GetLevel(int32_t total) const;
		// What the total still lacks for the next level; from the top level,
		// what lacks to the largest int.
		int32_t GetExperienceToNextLevel(int32_t total) const;
		// How far the total is past the start of its level. A table without
		// entries counts as the one entry 0, so its level 0 starts at 0.
		int32_t GetExperienceIntoLevel(int32_t total) const;
		// The total has reached the last entry (0 for a table without entries).
		bool IsTopLevel(int32_t total) const;
		// The total after a gain: gains of 0 or less, and any gain once the
		// total has reached the last entry, change nothing.
		int32_t AddExperience(int32_t total, int32_t gain) const;
	};

	// "Definitions/experience.xml", load group 3.
	template<>
	DefinitionTable<ExperienceDefinition>& DefinitionTable<ExperienceDefinition>::Instance();
}
