#include "Game/Definitions/QuestDefinition.h"

#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/Xml.h"

#include <cctype>
#include <cstring>

namespace vek
{
	namespace
	{
		using ObjectiveType = QuestDefinition::Objective::ObjectiveType;

		mapped_const_string_ref ReadName(const pugi::xml_node& element, const char* attribute)
		{
			return Xml::GetAttributeInterned(element, attribute, mapped_const_string_ref());
		}

		// One type name with white space around it allowed. The whole-text reader
		// refuses anything after the value, blanks included, so trailing blanks are
		// cut first; a second word still gives script, silently.
		ObjectiveType ReadObjectiveType(const char* text)
		{
			std::size_t size = std::strlen(text);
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
		const auto readName = [&](const char* child, mapped_const_string_ref& field) {
			if (const pugi::xml_node node = element.child(child))
				field = InternString(node.child_value());
		};
		const auto readBool = [&](const char* child, bool& field) {
			if (const pugi::xml_node node = element.child(child))
				field = ParseBool(node.child_value());
		};

		readName("UnlockedBy", unlockedBy);
		readName("Description", description);
		readBool("ObjectivesChecklist", objectivesChecklist);
		readBool("AutoStart", autoStart);
		readBool("AutoComplete", autoComplete);
		readBool("AlwaysDisplayObjectives", alwaysDisplayObjectives);
		readBool("PopupMap", popupMap);
		readBool("AllowSkipAhead", allowSkipAhead);
		readBool("IsMainQuest", isMainQuest);
		readBool("UpdateQuestThroughMenu", updateQuestThroughMenu);
		if (const pugi::xml_node reward = element.child("ExperienceReward"))
			experienceReward = ParseInt(reward.child_value());
		if (const pugi::xml_node award = element.child("Achievement"))
		{
			achievement = InternString(award.child_value());
			if (const pugi::xml_attribute blocker = award.attribute("BlockedByCompleted"))
				blockedByCompleted = InternString(blocker.value());
		}

		for (pugi::xml_node item = element.child("Objective"); item; item = item.next_sibling("Objective"))
		{
			Objective& objective = objectives.emplace_back();
			objective.name = ReadName(item, "Name");
			objective.description = ReadName(item, "Description");
			objective.target = ReadName(item, "Target");
			objective.screenTutorial = ReadName(item, "ScreenTutorial");
			if (const pugi::xml_attribute type = item.attribute("Type"))
				objective.type = ReadObjectiveType(type.value());
			objective.count = Xml::GetAttributeInt(item, "Count", 1);
			objective.completeQuest = Xml::GetAttributeBool(item, "CompleteQuest", false);
			if (objective.name.empty())
				VEK_LOG_WARNING("Quest " << name << " has objective with no name.");
		}

		for (pugi::xml_node item = element.child("Pointer"); item; item = item.next_sibling("Pointer"))
		{
			QuestPointer& pointer = pointers.emplace_back();
			pointer.objective = ReadName(item, "Objective");
			pointer.objectiveCompleted = ReadName(item, "ObjectiveCompleted");
			for (const mapped_const_string_ref& bound : {pointer.objective, pointer.objectiveCompleted})
				if (!bound.empty() && !HasObjective(objectives, bound))
					VEK_LOG_WARNING("Quest pointer bound to non-existent objective '" << bound << "'. In quest: '"
																					 << name << "'.");
			if (!pointer.objective.empty() && pointer.objective == pointer.objectiveCompleted)
				VEK_LOG_WARNING("Quest pointer has same objective set as Objective and ObjectiveCompleted '"
					<< pointer.objective << "'. In quest: " << name);
			pointer.level = ReadName(item, "Level");
			pointer.entity = ReadName(item, "Entity");
			pointer.mapFallbackToLevel = Xml::GetAttributeBool(item, "MapFallbackToLevel", false);
			pointer.definition = ReadName(item, "Definition");
		}
	}

	const QuestDefinition::Objective& QuestDefinition::FindObjective(const char* objectiveName) const
	{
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
