#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <istream>
#include <vector>

namespace vek
{
	class EnumNameTable;

	// Where an active pointer of a running quest leads the player. It is active
	// while objective is empty or not yet complete and objectiveCompleted is
	// empty or already complete.
	struct QuestPointer
	{
		mapped_const_string_ref objective;
		mapped_const_string_ref objectiveCompleted;
		// The level pointed at (through the level graph when it is not the
		// current one), or else the entity.
		mapped_const_string_ref level;
		mapped_const_string_ref entity;
		bool mapFallbackToLevel = false;
		// The pointer definition whose arrow is used.
		mapped_const_string_ref definition;
	};

	// A quest: how it unlocks and ends, its objectives, its pointers and its
	// rewards. Reading one never fails; what is wrong is logged as WARNING and the
	// entry stays. The quest simulator and the quest state run quests from it.
	class QuestDefinition : public DefinitionBase_AutoDecl<QuestDefinition>
	{
	public:
		struct Objective
		{
			// What progress of an objective counts, by the names in quest files.
			enum class ObjectiveType : int32_t
			{
				Script = 0,
				NetWorth = 1,
				MinMoney = 2,
				UpgradeTier = 3,
				UpgradeSlots = 4,
				FindTeleporter = 5,
				UseTeleporter = 6,
				UnblockEntity = 7,
				Quest = 8,
			};

			mapped_const_string_ref name;
			mapped_const_string_ref description;
			// What progress reports of the objective's type must name exactly.
			mapped_const_string_ref target;
			mapped_const_string_ref screenTutorial;
			ObjectiveType type = ObjectiveType::Script;
			// Progress needed; 0 is complete from the start.
			int32_t count = 0;
			// Completing this objective makes the quest ready on its own.
			bool completeQuest = false;
		};

		// Objectives and pointers of a template come first, the element's own
		// are appended after them.
		void Parse(pugi::xml_node element) override;

		// The first objective of that name. When there is none: ERROR "No
		// objective with name=<name>" and one shared objective of empty names,
		// type "script" and count 0, which stays as it is since it is const.
		const Objective& FindObjective(const char* objectiveName) const;

		// The quest whose completion unlocks this one; empty unlocks at once.
		mapped_const_string_ref unlockedBy;
		// Shown in a notice on completion when not empty.
		mapped_const_string_ref description;
		bool objectivesChecklist = false;
		bool autoStart = false;
		bool autoComplete = false;
		// Progress counts before the quest has begun.
		bool allowSkipAhead = false;
		bool isMainQuest = false;
		bool updateQuestThroughMenu = false;
		bool alwaysDisplayObjectives = false;
		bool popupMap = false;
		std::vector<Objective> objectives;
		std::vector<QuestPointer> pointers;
		int32_t experienceReward = 0;
		mapped_const_string_ref achievement;
		mapped_const_string_ref blockedByCompleted;
	};

	// "script", "net_worth", "min_money", "upgrade_tier", "upgrade_slots",
	// "find_teleporter", "use_teleporter", "unblock_entity", "quest".
	const EnumNameTable& GetEnumNameTable(QuestDefinition::Objective::ObjectiveType);
	std::istream& operator>>(std::istream& in, QuestDefinition::Objective::ObjectiveType& value);

	// "Definitions/quests.xml", load group 3.
	template<>
	DefinitionTable<QuestDefinition>& DefinitionTable<QuestDefinition>::Instance();
}
