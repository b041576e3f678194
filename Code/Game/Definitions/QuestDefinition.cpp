/*
 * Reads quests from XML, with their objectives and pointers, and finds an objective by name. Parse
 * takes the plain settings first, then the objectives, then the pointers, whose bindings are
 * checked by name against the objectives collected by then. Missing names and unknown bindings are
 * logged, but the entries stay in the lists. Searches run over the objectives in order, so
 * FindObjective returns the first of two equal names.
 */
#include "Game/Definitions/QuestDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

#include <cctype>
#include <cstring>

namespace vek
{
	namespace
	{
		using ObjectiveType = QuestDefinition::Objective::ObjectiveType;

		// One type name with white space around it allowed. The whole-text reader
		// refuses anything after the value, blanks included, so trailing blanks are
		// cut first; a second word still gives script, silently.
		ObjectiveType ReadObjectiveType(const char* text)
		{
			// For "quest" followed by two blanks the size goes from 7 to 5, and only the word is
			// handed on. Text of blanks alone shrinks to 0 and gives Script.
			std::size_t size = std::strlen(text);
			// The cast matters: std::isspace has undefined behaviour for most negative values, and
			// a plain char above 127 can be negative.
			while (size > 0 && std::isspace(static_cast<unsigned char>(text[size - 1])))
				--size;
			return ParseSafe::ParseOr(ObjectiveType::Script, const_string_range(text, static_cast<uint32_t>(size)));
		}

		bool HasObjective(const std::vector<QuestDefinition::Objective>& objectives, const mapped_const_string_ref& name)
		{
			for (const QuestDefinition::Objective& objective : objectives)
				if (objective.name == name)
					return true;
			return false;
		}
	}

	const EnumNameTable& GetEnumNameTable(ObjectiveType)
	{
		// The number beside each word is the value it reads as, so a new objective type needs its
		// entry here.
		static const EnumNameTable table{
			{0, "script"},
			{1, "net_worth"},
			{2, "min_money"},
			{3, "upgrade_tier"},
			{4, "upgrade_slots"},
			{5, "find_teleporter"},
			{6, "use_teleporter"},
			{7, "unblock_entity"},
			{8, "quest"},
		};
		return table;
	}

	std::istream& operator>>(std::istream& in, ObjectiveType& value)
	{
		return EnumTools::ReadEnum(in, value);
	}

	void QuestDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "UnlockedBy", unlockedBy);
		ReadChildName(element, "Description", description);
		ReadChildBool(element, "ObjectivesChecklist", objectivesChecklist);
		ReadChildBool(element, "AutoStart", autoStart);
		ReadChildBool(element, "AutoComplete", autoComplete);
		ReadChildBool(element, "AlwaysDisplayObjectives", alwaysDisplayObjectives);
		ReadChildBool(element, "PopupMap", popupMap);
		ReadChildBool(element, "AllowSkipAhead", allowSkipAhead);
		ReadChildBool(element, "IsMainQuest", isMainQuest);
		ReadChildBool(element, "UpdateQuestThroughMenu", updateQuestThroughMenu);
		ReadChildInt(element, "ExperienceReward", experienceReward);
		// BlockedByCompleted is looked at only inside an Achievement element and is replaced on
		// its own: a new Achievement without it keeps the blocker already set.
		if (const pugi::xml_node award = element.child("Achievement"))
		{
			achievement = InternString(award.child_value());
			if (const pugi::xml_attribute blocker = award.attribute("BlockedByCompleted"))
				blockedByCompleted = InternString(blocker.value());
		}

		// Objectives are added behind those already in the list, not put in their place.
		for (pugi::xml_node item = element.child("Objective"); item; item = item.next_sibling("Objective"))
		{
			Objective& objective = objectives.emplace_back();
			objective.name = Xml::GetAttributeInterned(item, "Name", {});
			objective.description = Xml::GetAttributeInterned(item, "Description", {});
			objective.target = Xml::GetAttributeInterned(item, "Target", {});
			objective.screenTutorial = Xml::GetAttributeInterned(item, "ScreenTutorial", {});
			// With no Type the objective keeps the default its struct gives.
			if (const pugi::xml_attribute type = item.attribute("Type"))
				objective.type = ReadObjectiveType(type.value());
			objective.count = Xml::GetAttributeInt(item, "Count", 1);
			objective.completeQuest = Xml::GetAttributeBool(item, "CompleteQuest", false);
			if (objective.name.empty())
				VEK_LOG_WARNING("Quest " << name << " has objective with no name.");
		}

		// The checks below need the full list of objectives. As that was read in a loop of its
		// own, a Pointer may stand before its Objective in the XML.
		for (pugi::xml_node item = element.child("Pointer"); item; item = item.next_sibling("Pointer"))
		{
			QuestPointer& pointer = pointers.emplace_back();
			pointer.objective = Xml::GetAttributeInterned(item, "Objective", {});
			pointer.objectiveCompleted = Xml::GetAttributeInterned(item, "ObjectiveCompleted", {});
			// An empty binding is allowed and passes unchecked; a name that matches nothing is
			// only reported.
			for (const mapped_const_string_ref& bound : {pointer.objective, pointer.objectiveCompleted})
				if (!bound.empty() && !HasObjective(objectives, bound))
					VEK_LOG_WARNING("Quest pointer bound to non-existent objective '" << bound << "'. In quest: '"
																					 << name << "'.");
			if (!pointer.objective.empty() && pointer.objective == pointer.objectiveCompleted)
				VEK_LOG_WARNING("Quest pointer has same objective set as Objective and ObjectiveCompleted '"
					<< pointer.objective << "'. In quest: " << name);
			pointer.level = Xml::GetAttributeInterned(item, "Level", {});
			pointer.entity = Xml::GetAttributeInterned(item, "Entity", {});
			pointer.mapFallbackToLevel = Xml::GetAttributeBool(item, "MapFallbackToLevel", false);
			pointer.definition = Xml::GetAttributeInterned(item, "Definition", {});
		}
	}

	// Returns a reference into objectives, valid until that vector changes, or after logging an
	// error a shared blank objective, so the caller gets something to read either way.
	const QuestDefinition::Objective& QuestDefinition::FindObjective(const char* objectiveName) const
	{
		// Null is searched as an empty name, which can match an objective loaded without one.
		const char* wanted = objectiveName ? objectiveName : "";
		for (const Objective& objective : objectives)
			if (objective.name.Equals(wanted))
				return objective;
		VEK_LOG_ERROR("No objective with name=" << wanted);
		static const Objective none;
		return none;
	}

	template<>
	DefinitionTable<QuestDefinition>& DefinitionTable<QuestDefinition>::Instance()
	{
		static DefinitionTable<QuestDefinition> table(
			"QuestDefinitions", "Quest", "@Name", "Definitions/quests.xml", 3);
		return table;
	}
}
