#pragma once

#include "Game/State/Quest/QuestCompletionStatus.h"

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	class OutputArchive;
	class OutsetDefinition;
	class QuestDefinition;

	template<>
	struct ArchiveEnumCount<QuestCompletionStatus> : std::integral_constant<int32_t, 4>
	{
	};

	// The progress of one quest the player has met.
	struct QuestRecord
	{
		QuestCompletionStatus status = QuestCompletionStatus::Locked;
		// Objective name to progress; kept only while the quest is in progress.
		HashMapRH<mapped_const_string_ref, int32_t> objectives;
		// The quest definition's name, set by an outset; neither saved nor read.
		mapped_const_string_ref definitionName;
	};

	// The progress of every quest the player has met: its status and, while it
	// is in progress, the count of each objective. Quests are the
	// QuestDefinition records; a defined quest without an entry is locked.
	// Queries never create entries: on quests or objectives that do not exist
	// they log a WARNING and answer 0 or false. The quest simulation owns the
	// moves between statuses.
	class QuestState
	{
	public:
		using QuestCompletionStatus = vek::QuestCompletionStatus;
		using enum vek::QuestCompletionStatus;

		HashMapRH<mapped_const_string_ref, QuestRecord> quests;

		// Empty. A game without any quest definition cannot run its quests:
		// FATAL "No quest definitions." (throws FatalError).
		QuestState();

		// The stored status; for a quest without an entry Locked, with WARNING
		// "Quest status was checked for nonexistent quest: <name>" when it has no
		// definition either.
		QuestCompletionStatus GetQuestStatus(const mapped_const_string_ref& quest) const;
		// The objective's count while the quest is in progress, else 0; an
		// objective without a count logs WARNING "Quest=<quest> has no
		// objective=<objective>" and gives 0.
		int32_t GetObjectiveStatus(const mapped_const_string_ref& quest, const mapped_const_string_ref& objective) const;
		// The objective's count has reached its "Count"; false when the quest or
		// the objective has no definition (the definition logs the latter).
		bool IsObjectiveComplete(const mapped_const_string_ref& quest, const mapped_const_string_ref& objective) const;
		// The defined objectives whose stored count reached their "Count";
		// WARNING "No quest with id=<name>" and 0 for a quest without an entry.
		int32_t CountCompletedObjectives(const mapped_const_string_ref& quest) const;
		// Every objective met, or one met that completes the quest on its own;
		// WARNING "No quest with id=<name>" and false for a quest without an
		// entry.
		bool IsQuestReady(const mapped_const_string_ref& quest) const;
		// The first quest in map order that is in progress and is a main quest;
		// empty when none.
		mapped_const_string_ref GetActiveMainQuest() const;
		// Gives the record a count of 0 for every objective of the definition it
		// lacks; counts it has stay.
		static void InitObjectives(const QuestDefinition& definition, QuestRecord& record);

		// Sets the outset's quests, and completes the chain of quests that
		// unlock each one that is not locked. An outset quest without a
		// definition logs WARNING "Outset contained invalid quest: <name>".
		void ApplyOutset(const OutsetDefinition& outset);

		// The "QuSt" chunk: version 0, the quest count, then per quest its name
		// and a "QuPr" chunk (version 0, the status as a signed varint, and
		// unless completed the objectives, each a name and a "QuOb" chunk with
		// version 0 and the count). Read throws InputArchive::CorruptData:
		// "Invalid tag", "Invalid version", "Invalid enum value." (a status
		// outside 0 to 3), "Duplicate key in map", "Unexpected end of stream".
		void Write(OutputArchive& out) const;
		void Read(InputArchive& in);
	};
}
