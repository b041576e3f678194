#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Game/State/Quest/QuestCompletionStatus.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class ExperienceDefinition;

	// A complete starting state of a game: where it starts, what the player
	// owns and what is already done. The constant StartOutset names the one of a
	// new game. Every field is optional; a bad upgrade entry and a negative
	// experience level are ERRORs, read as the Parse comments say.
	class OutsetDefinition : public DefinitionBase_AutoDecl<OutsetDefinition>
	{
	public:
		mapped_const_string_ref level;
		// The entrance entity of that level at which the player starts.
		mapped_const_string_ref entrance;
		// An index into the experience table, 0 or more.
		int32_t experienceLevel = 1;
		int32_t money = 0;
		int32_t cogs = 0;
		int32_t playtime = 0;
		int32_t deaths = 0;
		// Owned upgrades and their tiers.
		HashMapRH<mapped_const_string_ref, int32_t> upgrades{1.0f, 11};
		HashMapRH<mapped_const_string_ref, QuestCompletionStatus> quests{1.0f, 11};
		// Carried resources and their amounts.
		HashMapRH<mapped_const_string_ref, int32_t> resources{1.0f, 11};
		// Owned collectibles, each with the collector it was given to (empty
		// when none).
		HashMapRH<mapped_const_string_ref, mapped_const_string_ref> collectibles{1.0f, 11};
		std::vector<mapped_const_string_ref> blueprints;
		std::vector<mapped_const_string_ref> teleporters;
		// Conversations already heard.
		std::vector<mapped_const_string_ref> conversations;

		void Parse(pugi::xml_node element) override;

		// The total experience the game starts with: the table's entry at
		// experienceLevel, or the largest int past the table's end (a table
		// without entries holds the one entry 0).
		int32_t GetStartExperience(const ExperienceDefinition& experience) const;
	};

	// "Definitions/outsets.xml", load group 3.
	template<>
	DefinitionTable<OutsetDefinition>& DefinitionTable<OutsetDefinition>::Instance();
}
