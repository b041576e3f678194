/*
 * Reads a starting state of the game from XML and turns its experience level into an amount of
 * experience. Repeated elements fill the maps and lists, and a later map entry replaces an earlier
 * one of the same name. GetStartExperience is separate from the reading because it needs the
 * experience table, which its caller passes in.
 */
#include "Game/Definitions/OutsetDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/ExperienceDefinition.h"

#include <algorithm>
#include <limits>

namespace vek
{
	void OutsetDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Level", level);
		ReadChildName(element, "Entrance", entrance);
		ReadChildInt(element, "Money", money);
		ReadChildInt(element, "Cogs", cogs);
		ReadChildInt(element, "Playtime", playtime);
		ReadChildInt(element, "Deaths", deaths);
		ReadChildInt(element, "ExperienceLevel", experienceLevel);
		// An index into the experience table: below 0 it would read before it.
		if (experienceLevel < 0)
		{
			VEK_LOG_ERROR("Bad ExperienceLevel " << experienceLevel << " in outset " << name << "; using 0");
			experienceLevel = 0;
		}

		// Amount may be left out: a Resource with just a Name counts as 1.
		for (pugi::xml_node item = element.child("Resource"); item; item = item.next_sibling("Resource"))
			resources[Xml::GetAttributeInterned(item, "Name", mapped_const_string_ref())] =
				Xml::GetAttributeInt(item, "Amount", 1);

		for (pugi::xml_node item = element.child("Upgrade"); item; item = item.next_sibling("Upgrade"))
		{
			const mapped_const_string_ref upgrade = Xml::GetAttributeInterned(item, "Name", mapped_const_string_ref());
			const int32_t tier = Xml::GetAttributeInt(item, "Tier", 1);
			// Tier 0 is accepted and a missing Tier means 1; a tier of -1 or an empty name leaves
			// the map untouched.
			if (!upgrade.empty() && tier >= 0)
				upgrades[upgrade] = tier;
			else
				VEK_LOG_ERROR("Bad upgrade definition " << upgrade << "=" << tier);
		}

		for (pugi::xml_node item = element.child("Quest"); item; item = item.next_sibling("Quest"))
		{
			// A Quest without State counts as completed; one whose State text does not parse
			// becomes Locked.
			const pugi::xml_attribute state = item.attribute("State");
			quests[InternString(item.child_value())] = state
				? ParseSafe::ParseOr(QuestCompletionStatus::Locked, const_string_range(state.value()))
				: QuestCompletionStatus::Completed;
		}

		for (pugi::xml_node item = element.child("Collectible"); item; item = item.next_sibling("Collectible"))
			collectibles[InternString(item.child_value())] =
				Xml::GetAttributeInterned(item, "GiftedTo", mapped_const_string_ref());

		Xml::ReadNameList(element, "Blueprints", "Blueprint", blueprints);
		for (pugi::xml_node item = element.child("Teleporter"); item; item = item.next_sibling("Teleporter"))
			teleporters.push_back(InternString(item.child_value()));
		Xml::ReadNameList(element, "Conversations", "Conversation", conversations);
	}

	int32_t OutsetDefinition::GetStartExperience(const ExperienceDefinition& experience) const
	{
		// A table without entries counts as the one entry 0, as the level rules
		// read it; a level below 0 (reported when read) starts at the first.
		const std::vector<int32_t>& table = experience.experienceLevels;
		// experienceLevel is public and may change after Parse, so it is clamped again before the
		// cast, which would turn -1 into a huge index.
		const std::size_t index = static_cast<std::size_t>(std::max(experienceLevel, 0));
		// With the table 0, 100, 250, level 2 gives 250 and level 3 the largest int. With an empty
		// table level 0 gives 0 and level 1 already the largest int.
		if (index >= std::max<std::size_t>(table.size(), 1))
			return std::numeric_limits<int32_t>::max();
		return table.empty() ? 0 : table[index];
	}

	template<>
	DefinitionTable<OutsetDefinition>& DefinitionTable<OutsetDefinition>::Instance()
	{
		static DefinitionTable<OutsetDefinition> table(
			"OutsetDefinitions", "Outset", "@Name", "Definitions/outsets.xml", 3);
		return table;
	}
}
