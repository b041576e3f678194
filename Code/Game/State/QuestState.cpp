/*
 * Keeps one record per quest the player has met and answers queries by pairing its stored counts
 * with the quest definitions, which supply the required amounts. ApplyOutset fills the records
 * from a starting setup, using InitObjectives for quests in progress. The queries read the same
 * map without adding to it, and a quest with no entry counts as locked. Write and Read must agree
 * field by field, since the stream holds no lengths that would let a reader skip ahead.
 */
#include "Game/State/QuestState.h"

#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Definitions/OutsetDefinition.h"
#include "Game/Definitions/QuestDefinition.h"

#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		// A name, then a "QuPr" chunk: tag, version and status.
		constexpr uint32_t MinQuestBytes = 1 + 4 + 1 + 1;
		// A name, then a "QuOb" chunk: tag, version and count.
		constexpr uint32_t MinObjectiveBytes = 1 + 4 + 1 + 4;

		const DefinitionTable<QuestDefinition>& Quests()
		{
			return DefinitionTable<QuestDefinition>::Instance();
		}

		// The stored count has reached the objective's "Count"; an objective
		// without a stored count is not met.
		bool IsMet(const QuestRecord& record, const QuestDefinition::Objective& objective)
		{
			const auto count = record.objectives.find(objective.name);
			return count != record.objectives.end() && count->second >= objective.count;
		}
	}

	QuestState::QuestState()
	{
		if (Quests().Size() == 0)
			VEK_LOG_FATAL("No quest definitions.");
	}

	QuestCompletionStatus QuestState::GetQuestStatus(const mapped_const_string_ref& quest) const
	{
		const auto record = quests.find(quest);
		// A stored entry answers on its own, so a quest whose definition is gone still gives its
		// status, without a warning.
		if (record != quests.end())
			return record->second.status;
		if (Quests().Find(quest) == nullptr)
			VEK_LOG_WARNING("Quest status was checked for nonexistent quest: " << quest);
		return Locked;
	}

	int32_t QuestState::GetObjectiveStatus(
		const mapped_const_string_ref& quest, const mapped_const_string_ref& objective) const
	{
		const auto record = quests.find(quest);
		// Any status other than InProgress gives 0 without a warning, even when the record still
		// holds counts.
		if (record == quests.end() || record->second.status != InProgress)
			return 0;
		const auto count = record->second.objectives.find(objective);
		if (count != record->second.objectives.end())
			return count->second;
		VEK_LOG_WARNING("Quest=" << quest << " has no objective=" << objective);
		return 0;
	}

	bool QuestState::IsObjectiveComplete(
		const mapped_const_string_ref& quest, const mapped_const_string_ref& objective) const
	{
		const QuestDefinition* definition = Quests().Find(quest);
		if (definition == nullptr)
			return false;
		const QuestDefinition::Objective& wanted = definition->FindObjective(objective.c_str());
		// FindObjective answers a missing name with a shared stand-in of its own.
		const auto& objectives = definition->objectives;
		if (objectives.empty() || &wanted < objectives.data() || &wanted >= objectives.data() + objectives.size())
			return false;
		// Goes through GetObjectiveStatus, so the quest must be in progress for its count to be
		// seen. With a wanted count of 5 and 5 stored, this is true in progress but false once the
		// quest is Completed, where the count reads as 0.
		return GetObjectiveStatus(quest, objective) >= wanted.count;
	}

	int32_t QuestState::CountCompletedObjectives(const mapped_const_string_ref& quest) const
	{
		const auto record = quests.find(quest);
		if (record == quests.end())
		{
			VEK_LOG_WARNING("No quest with id=" << quest);
			return 0;
		}
		int32_t completed = 0;
		// Status is not looked at here, unlike in GetObjectiveStatus. A quest that ApplyOutset set
		// to Completed had its counts cleared, so it gives 0.
		for (const QuestDefinition::Objective& objective : Quests().Get(quest).objectives)
			if (IsMet(record->second, objective))
				++completed;
		return completed;
	}

	bool QuestState::IsQuestReady(const mapped_const_string_ref& quest) const
	{
		const auto record = quests.find(quest);
		if (record == quests.end())
		{
			VEK_LOG_WARNING("No quest with id=" << quest);
			return false;
		}
		// An unmet objective does not end the loop, because a later one may complete the quest
		// alone: with the first unmet and the second met and marked completeQuest, the answer is
		// still true. A definition with no objectives is ready at once.
		bool ready = true;
		for (const QuestDefinition::Objective& objective : Quests().Get(quest).objectives)
		{
			const bool met = IsMet(record->second, objective);
			if (met && objective.completeQuest)
				return true;
			if (!met)
				ready = false;
		}
		return ready;
	}

	mapped_const_string_ref QuestState::GetActiveMainQuest() const
	{
		for (const auto& [name, record] : quests)
		{
			if (record.status != InProgress)
				continue;
			// Read accepts names without checking them against the definitions, so an entry may
			// have none.
			const QuestDefinition* definition = Quests().Find(name);
			if (definition != nullptr && definition->isMainQuest)
				return name;
		}
		return mapped_const_string_ref();
	}

	void QuestState::InitObjectives(const QuestDefinition& definition, QuestRecord& record)
	{
		for (const QuestDefinition::Objective& objective : definition.objectives)
			record.objectives.TryEmplace(objective.name.GetHash(), objective.name, 0);
	}

	void QuestState::ApplyOutset(const OutsetDefinition& outset)
	{
		// Worked by index: completing a quest's unlocker appends to the list.
		std::vector<std::pair<mapped_const_string_ref, QuestCompletionStatus>> work;
		// The listed quests come first and the appended unlockers after them, so a completion
		// added by the chain replaces a status the outset gave the same quest.
		for (const auto& [name, status] : outset.quests)
			work.emplace_back(name, status);
		for (std::size_t i = 0; i < work.size(); ++i)
		{
			// Copied, not bound by reference: the emplace_back below may move the list's storage
			// while name is still in use.
			const auto [name, status] = work[i];
			const QuestDefinition* definition = Quests().Find(name);
			if (definition == nullptr)
			{
				VEK_LOG_WARNING("Outset contained invalid quest: " << name);
				continue;
			}
			// Creates the entry or takes over an existing one. For InProgress, counts already in
			// it stay and only missing ones start at 0.
			QuestRecord& record = quests[name];
			record.definitionName = definition->name;
			record.status = status;
			if (status == InProgress)
				InitObjectives(*definition, record);
			else
				record.objectives.clear();
			if (status == Locked)
				continue;
			// If C is unlocked by B and B by A, an outset with only C Unlocked appends B, then A,
			// both as Completed. An unlocker that is already Completed is not appended, which also
			// ends the loop when quests unlock each other in a circle. An unlocker without a
			// definition reads as Locked, is appended, and is then skipped above with the warning.
			if (!definition->unlockedBy.empty() && GetQuestStatus(definition->unlockedBy) != Completed)
				work.emplace_back(definition->unlockedBy, Completed);
		}
	}

	void QuestState::Write(OutputArchive& out) const
	{
		out.WriteTag("QuSt", 0);
		out.WriteVarint(quests.size());
		for (const auto& [name, record] : quests)
		{
			out.WritePooledString(name);
			out.WriteTag("QuPr", 0);
			out.WriteSignedVarint(static_cast<int32_t>(record.status));
			// A completed quest writes no objective count at all, not even 0. Read skips the count
			// under the same condition; changing one side alone would shift everything after it.
			if (record.status == Completed)
				continue;
			out.WriteVarint(record.objectives.size());
			for (const auto& [objective, count] : record.objectives)
			{
				out.WritePooledString(objective);
				out.WriteTag("QuOb", 0);
				out.WriteRaw4(count);
			}
		}
	}

	void QuestState::Read(InputArchive& in)
	{
		in.ExpectTag("QuSt");
		in.ReadVersion(0);
		quests.clear();
		// The least size per quest lets an impossible count fail before memory is reserved for it:
		// 10 quests need at least 70 bytes.
		const uint32_t count = in.ReadCount(MinQuestBytes);
		quests.Reserve(count);
		for (uint32_t i = 0; i < count; ++i)
		{
			mapped_const_string_ref name;
			in.ReadPooledString(name);
			in.ExpectTag("QuPr");
			in.ReadVersion(0);
			QuestRecord record;
			record.status = in.ReadEnum<QuestCompletionStatus>();
			if (record.status != Completed)
			{
				const uint32_t objectives = in.ReadCount(MinObjectiveBytes);
				record.objectives.Reserve(objectives);
				for (uint32_t j = 0; j < objectives; ++j)
				{
					mapped_const_string_ref objective;
					in.ReadPooledString(objective);
					in.ExpectTag("QuOb");
					in.ReadVersion(0);
					int32_t progress = 0;
					in.ReadRaw4(progress);
					in.Check(record.objectives.Insert(objective, progress).second, "Duplicate key in map");
				}
			}
			in.Check(quests.Insert(name, std::move(record)).second, "Duplicate key in map");
		}
	}
}
