/*
 * Drives quest records from locked to completed and turns the changes into a queue of notices for
 * the objective list. Progress arrives as added amounts or as absolute values such as money or
 * upgrade tiers, and both end in SetObjectiveProgress, which clamps, stores and, for
 * auto-completing quests, calls AdvanceQuest. AdvanceQuest does not unlock followers itself: it
 * leaves a pending flag that Update acts on once menus and talk panels allow it. The persistent
 * quest state, the notice queue in the level state and a process-wide index from objective type to
 * quests are shared by these steps. Without a persistent state, almost everything here returns
 * early.
 */
#include "Game/Simulators/Story/QuestSimulator.h"

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Popup.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/State/QuestState.h"
#include "Game/UI/GameUI.h"
#include "Game/UI/ObjectiveList.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <optional>

namespace vek
{
	namespace
	{
		using Status = QuestCompletionStatus;
		using Notice = LevelState::QuestNotice;

		// Per objective type, the quests that have an objective of it.
		std::optional<std::array<std::vector<mapped_const_string_ref>, 9>>& TypeIndex()
		{
			// Empty until the first build. An index that was built but lists no quests still
			// counts as present, so the table is not walked again for each simulator.
			static std::optional<std::array<std::vector<mapped_const_string_ref>, 9>> index;
			return index;
		}

		// Walks the definition table once, so that an event of one type later visits just the
		// quests that can react to it. Quests keep table order within a type, which
		// ProgressObjectives relies on.
		void BuildTypeIndex()
		{
			auto& index = TypeIndex().emplace();
			for (const QuestDefinition& quest : DefinitionTable<QuestDefinition>::Instance())
				for (const QuestDefinition::Objective& objective : quest.objectives)
				{
					const auto type = static_cast<std::size_t>(objective.type);
					// Slot 0 stays empty and types past the last slot are left out, so quests are
					// found under types 1 to 8 alone.
					if (type == 0 || type >= index.size())
						continue;
					std::vector<mapped_const_string_ref>& names = index[type];
					// A quest with two objectives of one type is listed once. Listed twice,
					// ProgressObjectives would walk it twice and an amount of 1 would count as 2
					// on each matching objective.
					if (std::find(names.begin(), names.end(), quest.name) == names.end())
						names.push_back(quest.name);
				}
		}

		const QuestDefinition* FindQuest(const mapped_const_string_ref& name)
		{
			return DefinitionTable<QuestDefinition>::Instance().Find(name);
		}

		// Compares the characters, so two references with equal text match wherever their text is
		// stored.
		bool SameText(const mapped_const_string_ref& a, const mapped_const_string_ref& b)
		{
			return std::strcmp(a.c_str(), b.c_str()) == 0;
		}

		Constants::QuestPresentation PresentationConstants()
		{
			return Constants::Current ? Constants::Current->questPresentation : Constants::QuestPresentation{};
		}
		// Falls back to 0 while no constants are loaded, and a list with a display time of 0 is
		// treated as hidden by the code below.
		float DisplayTime() { return Constants::Current ? Constants::Current->questObjective.displayTime : 0.0f; }
	}

	QuestSimulator::QuestSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(GameEvents::UpgradesChangedEvent.Connect([this] { RefreshUpgradeTierObjectives(); }));
		if (LocalizationHandler* localization = LocalizationHandler::Instance())
			connections_.push_back(localization->languageChanged.Connect([this] { OnLanguageChanged(); }));
		if (world.persistent)
		{
			// Must come before the unlock pass, which skips any quest that has no record yet.
			SyncQuestStates();
			RunUnlockPass(false);
		}
		if (!TypeIndex())
			BuildTypeIndex();
	}

	QuestSimulator::~QuestSimulator() = default;

	const std::vector<mapped_const_string_ref>& QuestSimulator::IndexedQuests(ObjectiveType type)
	{
		// Static because the function returns a reference, which must outlive the call.
		static const std::vector<mapped_const_string_ref> none;
		const auto slot = static_cast<std::size_t>(type);
		if (!TypeIndex() || slot >= TypeIndex()->size())
			return none;
		return (*TypeIndex())[slot];
	}

	void QuestSimulator::ResetObjectiveTypeIndex() { TypeIndex().reset(); }

	// Null both without a persistent state and for a quest without a record, so callers handle the
	// two cases with one check. The pointer leads into the state's own map, so writes through it
	// change the saved state directly.
	QuestRecord* QuestSimulator::FindRecord(const mapped_const_string_ref& quest)
	{
		if (!world.persistent)
			return nullptr;
		auto found = world.persistent->questState.quests.find(quest);
		return found == world.persistent->questState.quests.end() ? nullptr : &found->second;
	}

	void QuestSimulator::SyncQuestStates()
	{
		QuestState& state = world.persistent->questState;
		// The subscript creates a record for a quest new to the state, and existing records get
		// their objectives brought in line too.
		for (const QuestDefinition& quest : DefinitionTable<QuestDefinition>::Instance())
			QuestState::InitObjectives(quest, state.quests[quest.name]);
		// Names are gathered first and erased afterwards, since erasing inside the loop would
		// invalidate the iterator that it stands on.
		std::vector<mapped_const_string_ref> orphans;
		for (const auto& [name, record] : state.quests)
			if (!FindQuest(name))
				orphans.push_back(name);
		for (const mapped_const_string_ref& name : orphans)
		{
			VEK_LOG_WARNING("Pruning quest state with id=" << name << " since its definition is missing");
			state.quests.erase(name);
		}
	}

	// Unlocks the locked quests that depend on nothing or whose predecessor is completed.
	// Unlocking or autostarting a quest does not complete it, so with A completed, B after A and C
	// after B, the pass opens B and leaves C locked until B is completed in turn.
	void QuestSimulator::RunUnlockPass(bool present)
	{
		if (!world.persistent)
			return;
		for (const QuestDefinition& quest : DefinitionTable<QuestDefinition>::Instance())
		{
			QuestRecord* record = FindRecord(quest.name);
			if (!record || record->status != Status::Locked)
				continue;
			// By the record: an UnlockedBy naming no quest stays locked without
			// a warning at every pass.
			const QuestRecord* before = quest.unlockedBy.empty() ? nullptr : FindRecord(quest.unlockedBy);
			if (quest.unlockedBy.empty() || (before && before->status == Status::Completed))
				MarkUnlocked(quest, *record, present);
		}
	}

	// Announces the change once on either path: here for a quest that waits to be begun, or inside
	// StartQuest for one that starts by itself.
	void QuestSimulator::MarkUnlocked(const QuestDefinition& quest, QuestRecord& record, bool present)
	{
		record.status = Status::Unlocked;
		if (!quest.autoStart)
		{
			ChangedEvent.Fire();
			return;
		}
		VEK_LOG_INFO("Autostarting quest=" << quest.name);
		StartQuest(quest, record, present);
	}

	void QuestSimulator::UnlockQuest(const mapped_const_string_ref& quest)
	{
		const QuestDefinition* definition = FindQuest(quest);
		QuestRecord* record = FindRecord(quest);
		if (!definition || !record)
			return;
		// The warning does not stop the call: the status is set to Unlocked whatever it was
		// before.
		if (record->status != Status::Locked)
			VEK_LOG_WARNING("Unlocking quest=" << quest << " that wasn't locked to begin with");
		MarkUnlocked(*definition, *record, false);
	}

	void QuestSimulator::BeginQuest(const mapped_const_string_ref& quest, bool present)
	{
		const QuestDefinition* definition = FindQuest(quest);
		QuestRecord* record = FindRecord(quest);
		if (!definition || !record)
		{
			VEK_LOG_ERROR("No such quest=" << quest);
			return;
		}
		if (record->status != Status::Unlocked)
			VEK_LOG_INFO("Quest=" << quest << " is not unlocked; forcing begin anyway");
		StartQuest(*definition, *record, present);
	}

	// Puts the quest in progress from any status, since BeginQuest also forces quests that are not
	// unlocked. The status is set before the event fires, so listeners already see the quest in
	// progress.
	void QuestSimulator::StartQuest(const QuestDefinition& quest, QuestRecord& record, bool present)
	{
		record.status = Status::InProgress;
		// Needed again although the constructor did it, because AdvanceQuest empties the
		// objectives of a completed quest and such a quest can be begun anew.
		QuestState::InitObjectives(quest, record);
		if (present && !quest.description.empty())
		{
			// Both flags stay unset, which is how UpdatePresentation recognises a new quest. A
			// quest without a description gets no notice, as the list would have no title to show.
			Notice notice;
			notice.quest = quest.name;
			world.levelState.questList.push_back(notice);
			presenting = true;
		}
		ChangedEvent.Fire();
		static const mapped_const_string_ref questPointer = InternString("minimap.quest_pointer");
		// The map opens by itself only for a presented start, for quests that ask for it, and once
		// the player owns the pointer upgrade.
		if (present && quest.popupMap && world.persistent && world.persistent->upgrades.HasUpgrade(questPointer))
		{
			std::vector<LevelState::QuestMapMark>& marks = world.levelState.questPairs;
			// Marks of an earlier quest must go first, or the map would show them together with
			// the new ones.
			marks.clear();
			std::vector<QuestPointerRequest> requests;
			FindQuestPointers(quest, requests);
			for (const QuestPointerRequest& request : requests)
			{
				LevelState::QuestMapMark& mark = marks.emplace_back();
				mark.level = request.worldMapLevel.ToStdString();
				mark.entity = request.worldMapEntity.ToStdString();
			}
			// With no pointer found there is nothing to mark, so the menu stays closed.
			if (!marks.empty())
				world.menus.OpenGameMenus(4);
		}
	}

	// The one place where progress is written, whether it was added or set. A change can complete
	// the quest before the call returns, so callers that loop over objectives must expect the
	// status to differ afterwards.
	void QuestSimulator::SetObjectiveProgress(const mapped_const_string_ref& quest,
		const mapped_const_string_ref& objective, int32_t value)
	{
		const QuestDefinition* definition = FindQuest(quest);
		QuestRecord* record = FindRecord(quest);
		if (!definition || !record)
		{
			// A name without a record (undefined, or pruned): nothing to count on.
			VEK_LOG_ERROR("No such quest=" << quest);
			return;
		}
		QuestState::InitObjectives(*definition, *record);
		const auto stored = record->objectives.find(objective);
		if (stored == record->objectives.end())
		{
			VEK_LOG_WARNING("Quest=" << quest << " has no objective=" << objective);
			return;
		}
		const QuestDefinition::Objective& target = definition->FindObjective(objective.c_str());
		// With a count of 5, a value of 7 is stored as 5 and -2 as 0. The inner max keeps the
		// upper bound from falling below 0, because clamp is undefined when its bounds are
		// reversed.
		const int32_t clamped = std::clamp(value, 0, std::max(target.count, 0));
		// An unchanged value ends here, so a met objective that is hit again raises no second
		// notice. It also keeps the net-worth refresh cheap, which comes through here at every
		// update.
		if (stored->second == clamped)
			return;
		stored->second = clamped;

		const QuestState& state = world.persistent->questState;
		// Asked only after the new value is stored, since readiness is read from the same state.
		const bool completing = definition->autoComplete && state.IsQuestReady(quest);
		if (definition->isMainQuest)
		{
			refreshObjectiveList = true;
			// No objective notice when the quest completes with this step: AdvanceQuest receives
			// the same objective as its cause and presents both in a single notice.
			if (definition->objectivesChecklist && clamped >= target.count && !completing &&
				record->status == Status::InProgress)
			{
				Notice notice;
				notice.quest = quest;
				notice.secondName = objective;
				notice.flags[1] = true;
				world.levelState.questList.push_back(notice);
				presenting = true;
			}
		}
		if (completing)
		{
			VEK_LOG_INFO("Automatically completing quest=" << quest);
			AdvanceQuest(quest, true, objective);
		}
	}

	void QuestSimulator::AddObjectiveProgress(const mapped_const_string_ref& quest,
		const mapped_const_string_ref& objective, int32_t amount)
	{
		if (!world.persistent)
			return;
		const int32_t current = world.persistent->questState.GetObjectiveStatus(quest, objective);
		// The sum may pass the count or fall below 0, as SetObjectiveProgress clamps it: 4 plus 3
		// with a count of 5 ends at 5.
		SetObjectiveProgress(quest, objective, current + amount);
	}

	// Settles the list of quests before counting anything, because counting can complete quests
	// and so change the statuses that the selection reads.
	void QuestSimulator::ProgressObjectives(ObjectiveType type, const mapped_const_string_ref& target, int32_t amount)
	{
		if (!world.persistent)
			return;
		const QuestState& state = world.persistent->questState;
		const std::vector<mapped_const_string_ref>& quests = IndexedQuests(type);
		std::deque<const QuestDefinition*> work;
		// Walking backwards and pushing to the front restores table order for the quests in
		// progress, while those that allow skipping ahead line up behind them in reverse. With A,
		// B, C, D indexed, all in progress, and B and D allowing it, the deque ends as A, C, D, B.
		for (auto name = quests.rbegin(); name != quests.rend(); ++name)
		{
			const QuestDefinition* quest = FindQuest(*name);
			const Status status = state.GetQuestStatus(*name);
			if (!quest || status == Status::Completed)
				continue;
			if (quest->allowSkipAhead)
				work.push_back(quest);
			else if (status == Status::InProgress)
				work.push_front(quest);
		}
		for (const QuestDefinition* quest : work)
			for (const QuestDefinition::Objective& objective : quest->objectives)
			{
				if (objective.type != type || !SameText(objective.target, target))
					continue;
				// An earlier objective of the walk may have completed the quest;
				// counting on would only reopen its emptied progress.
				if (state.GetQuestStatus(quest->name) == Status::Completed)
					break;
				AddObjectiveProgress(quest->name, objective.name, amount);
			}
	}

	// Stricter than ProgressObjectives: a quest that may count ahead but is not in progress does
	// not make its targets wanted. An objective at 3 of 3 no longer counts, while one at 2 of 3
	// does.
	bool QuestSimulator::IsObjectiveTarget(ObjectiveType type, const mapped_const_string_ref& name) const
	{
		if (!world.persistent)
			return false;
		const QuestState& state = world.persistent->questState;
		for (const mapped_const_string_ref& questName : IndexedQuests(type))
		{
			const QuestDefinition* quest = FindQuest(questName);
			if (!quest || state.GetQuestStatus(questName) != Status::InProgress)
				continue;
			// A met objective wants nothing more of its target: counting it
			// would put a cleared blocker back on every visit.
			for (const QuestDefinition::Objective& objective : quest->objectives)
				if (objective.type == type && SameText(objective.target, name) &&
					state.GetObjectiveStatus(questName, objective.name) < objective.count)
					return true;
		}
		return false;
	}

	// Sets the value instead of adding to it, so progress can fall again: for a count of 100,
	// money of 120 stores 100, and after spending down to 80 it stores 80. The function is asked
	// for each objective because the value may depend on its target, as with upgrade tiers.
	template<class Value>
	void QuestSimulator::RefreshAbsoluteObjectives(ObjectiveType type, Value value)
	{
		if (!world.persistent)
			return;
		const QuestState& state = world.persistent->questState;
		for (const mapped_const_string_ref& name : IndexedQuests(type))
		{
			const QuestDefinition* quest = FindQuest(name);
			const Status status = state.GetQuestStatus(name);
			if (!quest || status == Status::Completed || (!quest->allowSkipAhead && status != Status::InProgress))
				continue;
			for (const QuestDefinition::Objective& objective : quest->objectives)
				if (objective.type == type)
					SetObjectiveProgress(name, objective.name, value(objective));
		}
	}

	void QuestSimulator::RefreshUpgradeTierObjectives()
	{
		if (!world.persistent)
			return;
		const PlayerUpgrades& upgrades = world.persistent->upgrades;
		RefreshAbsoluteObjectives(ObjectiveType::UpgradeTier,
			[&](const QuestDefinition::Objective& objective) { return upgrades.GetTierByName(objective.target); });
	}

	void QuestSimulator::RefreshNetWorthObjectives()
	{
		if (!world.persistent)
			return;
		// Money of 300 and resources worth 150 give 450, which an objective with a count of 400
		// stores as 400.
		const int32_t worth = world.persistent->money + world.persistent->resourceInventory.GetTotalValue();
		RefreshAbsoluteObjectives(ObjectiveType::NetWorth, [worth](const QuestDefinition::Objective&) { return worth; });
	}

	void QuestSimulator::RefreshMinMoneyObjectives(int32_t money)
	{
		RefreshAbsoluteObjectives(ObjectiveType::MinMoney, [money](const QuestDefinition::Objective&) { return money; });
	}

	// Completes the named quest, then walks backwards through unlockedBy until it meets a
	// completed quest or the start of the chain. If C follows B, B follows A and A is completed,
	// advancing C completes C and then B and stops there. The event fires when the walk ends, not
	// after each quest.
	void QuestSimulator::AdvanceQuest(const mapped_const_string_ref& quest, bool present,
		const mapped_const_string_ref& objective)
	{
		// Cached targets may belong to objectives that are about to disappear, so the search has
		// to start afresh.
		pointerCache.clear();
		if (!world.persistent)
			return;
		QuestState& state = world.persistent->questState;
		mapped_const_string_ref name = quest;
		mapped_const_string_ref cause = objective;
		bool changed = false;
		while (!name.empty())
		{
			const QuestDefinition* definition = FindQuest(name);
			QuestRecord* record = FindRecord(name);
			if (!definition || !record)
			{
				// An UnlockedBy naming a quest without a definition or record ends
				// the chain; what the loop completed so far is still announced.
				VEK_LOG_ERROR("No such quest=" << name);
				if (changed)
					ChangedEvent.Fire();
				return;
			}
			if (record->status == Status::Completed)
			{
				VEK_LOG_WARNING("Attempted to complete quest=" << name << " which was already completed");
				return;
			}
			if (!state.IsQuestReady(name))
				VEK_LOG_INFO("Quest=" << name << " is not ready to be completed; forcing completion anyway");
			if (!definition->achievement.empty() && !definition->blockedByCompleted.empty() &&
				state.GetQuestStatus(definition->blockedByCompleted) != Status::Completed)
				AchievementSystem::Unlock(definition->achievement.c_str());
			// Set before the progress call further down, which can lead back into this method for
			// other quests. The walk there skips completed quests, so this one cannot be counted
			// or completed a second time by it.
			record->status = Status::Completed;
			// A completed quest keeps no progress, which is why the list code takes the counts
			// from the definition when it shows one.
			record->objectives.clear();
			changed = true;
			if (present && !definition->description.empty())
			{
				Notice notice;
				notice.quest = name;
				notice.secondName = cause;
				// The cause lets the presentation tick off the objective that finished the quest.
				// The first flag marks a completed quest, the second a notice that names an
				// objective.
				notice.flags[0] = true;
				notice.flags[1] = !cause.empty();
				world.levelState.questList.push_back(notice);
				presenting = true;
				ClearObjectiveLists();
			}
			// Followers are not unlocked here, as their notices or map could break into an open
			// conversation or menu. Update runs the pass later, and until then CanPresent holds
			// back this notice too.
			unlockPassPending = true;
			// When set, the pass may run while a game menu or talk panel is still open.
			unlockThroughMenu = definition->updateQuestThroughMenu;
			if (definition->experienceReward > 0)
				collection.GetPlayerSimulator().AddExperience(definition->experienceReward, false);
			// Other quests can have the completion of this one as their objective, and may
			// complete in turn within this call.
			ProgressObjectives(ObjectiveType::Quest, name, 1);
			const mapped_const_string_ref next = definition->unlockedBy;
			if (next.empty() || state.GetQuestStatus(next) == Status::Completed)
			{
				ChangedEvent.Fire();
				return;
			}
			name = next;
			// Predecessors are completed silently, so the player sees one notice for the quest
			// that was asked for. The cause belongs to that quest as well and is dropped with it.
			present = false;
			cause = mapped_const_string_ref();
		}
	}

	bool QuestSimulator::GameMenuOpen() const { return world.menus.activeMenu != nullptr; }

	bool QuestSimulator::CanPresent() const
	{
		if (collection.GetPlayerSimulator().IsInputBlocked() || GameMenuOpen() || unlockPassPending)
			return false;
		return GetPopups().empty();
	}

	ObjectiveList* QuestSimulator::HudObjectiveList() const { return world.hud.objectiveList.get(); }

	ObjectiveList* QuestSimulator::MenuObjectiveList() const
	{
		return world.menus.gameMenus ? world.menus.gameMenus->GetObjectiveList() : nullptr;
	}

	// Either list can be missing, hence the check. Empty keys and zero counts blank the list, so
	// the finished quest's text does not linger until its notice is presented.
	void QuestSimulator::ClearObjectiveLists()
	{
		for (ObjectiveList* list : {HudObjectiveList(), MenuObjectiveList()})
			if (list)
				list->ShowObjective(mapped_const_string_ref(), mapped_const_string_ref(), 0, 0);
	}

	// Fills the list in one of two forms: all described objectives as rows for a checklist quest,
	// or a single objective otherwise. It only sets content, and the callers decide about
	// animation and display time.
	void QuestSimulator::ShowQuestInObjectiveList(ObjectiveList& list, const QuestDefinition& quest, bool completed)
	{
		const QuestState& state = world.persistent->questState;
		if (quest.objectivesChecklist)
		{
			std::vector<ObjectiveList::Objective>& rows = checklistRows;
			rows.clear();
			for (const QuestDefinition::Objective& objective : quest.objectives)
			{
				// An objective without a description still counts towards the quest but gets no
				// row.
				if (objective.description.empty())
					continue;
				ObjectiveList::Objective& row = rows.emplace_back();
				row.key = objective.name;
				row.textKey = objective.description;
				// For a completed quest the stored progress is already gone, so the full count
				// stands in for it. Reading the state would show a finished objective as 0.
				row.current = completed ? objective.count : state.GetObjectiveStatus(quest.name, objective.name);
				row.required = objective.count;
				row.completed = completed || row.current >= objective.count;
			}
			list.ShowChecklist(quest.description, rows);
			return;
		}
		if (completed && !quest.objectives.empty())
		{
			const QuestDefinition::Objective& first = quest.objectives.front();
			list.ShowObjective(quest.description, first.description, first.count, first.count);
			return;
		}
		for (const QuestDefinition::Objective& objective : quest.objectives)
		{
			const int32_t progress = state.GetObjectiveStatus(quest.name, objective.name);
			if (progress <= objective.count)
			{
				list.ShowObjective(quest.description, objective.description, progress, objective.count);
				return;
			}
		}
		// Reached for instance by a quest without objectives, which shows its title alone.
		list.ShowObjective(quest.description, mapped_const_string_ref(), 0, 0);
	}

	void QuestSimulator::ShowObjectiveListIntro(ObjectiveList& list, bool replay)
	{
		// The intro plays only for a list that was hidden. Repeating it on a visible list would
		// restart the animation while the player reads.
		if (replay && list.displayTime <= 0.0f)
			list.PlayAnimation("intro", false);
		// Renewed at every call, so a quest that always displays its objectives keeps the list
		// from running out.
		list.displayTime = DisplayTime();
		list.shown = 1.0f;
	}

	void QuestSimulator::OnLanguageChanged()
	{
		// A hidden list is left alone, since a refresh would bring it up just because the language
		// changed.
		if (const ObjectiveList* list = HudObjectiveList(); list && list->displayTime > 0.0f)
			refreshObjectiveList = true;
	}

	// Takes the front notice through three stages: show the quest, play the effect and sound, then
	// remove the notice. One notice is finished before the next begins.
	void QuestSimulator::UpdatePresentation(float dt)
	{
		std::vector<Notice>& queue = world.levelState.questList;
		// Checked before the timer runs, so a popup or menu opened midway pauses the notice
		// instead of using up its time.
		if (queue.empty() || !CanPresent())
			return;
		Notice& notice = queue.front();
		// The update that uses up the timer still returns. With 0.05 left and steps of 0.02 it
		// goes to 0.03, 0.01 and -0.01, and the next stage runs on the fourth update.
		if (notice.timer > 0.0f)
		{
			notice.timer -= dt;
			return;
		}
		const Constants::QuestPresentation settings = PresentationConstants();
		ObjectiveList* list = HudObjectiveList();
		const bool completed = notice.flags[0];
		switch (notice.stage)
		{
		case 0:
			// Without a list the stages still advance, so the sounds play and the queue empties.
			if (list)
			{
				if (const QuestDefinition* quest = FindQuest(notice.quest))
					ShowQuestInObjectiveList(*list, *quest, completed);
				if (list->displayTime <= 0.0f)
					list->PlayAnimation("intro", false);
				list->displayTime = DisplayTime();
				list->shown = 1.0f;
			}
			// The list has just been filled, so a refresh requested earlier is already served.
			refreshObjectiveList = false;
			notice.timer = settings.waitShowOld;
			notice.stage = 1;
			break;
		case 1:
			if (completed || notice.flags[1])
			{
				if (list)
					list->MarkObjectiveDone(notice.secondName);
				world.levelState.QueueFlatSound(settings.completionSound);
				notice.timer = settings.waitPlayEffect;
			}
			else
			{
				world.levelState.QueueFlatSound(settings.newQuestSound);
				notice.timer = settings.waitHideNew;
			}
			notice.stage = 2;
			break;
		default:
			// Only a completed quest hides the list. After a new quest or a finished objective it
			// stays up for the rest of its display time.
			if (completed && list)
			{
				list->displayTime = 0.0f;
				list->PlayAnimation("outro", false);
			}
			// Must be the last use of the notice, which is a reference to the element erased here.
			queue.erase(queue.begin());
			break;
		}
	}

	void QuestSimulator::Update(const UpdateContext& time)
	{
		ProcessDebugSwitches();
		if (!world.persistent)
			return;
		UpdatePresentation(time.timeStep);

		const mapped_const_string_ref main = world.persistent->questState.GetActiveMainQuest();
		if (const QuestDefinition* quest = main.empty() ? nullptr : FindQuest(main))
		{
			// Notices go first: the main quest returns to the list only when the queue is empty,
			// or it would overwrite the quest being presented.
			if (world.levelState.questList.empty() && CanPresent() &&
				(refreshObjectiveList || quest->alwaysDisplayObjectives))
			{
				ObjectiveList* list = HudObjectiveList();
				if (list && !quest->description.empty())
				{
					ShowQuestInObjectiveList(*list, *quest, false);
					ShowObjectiveListIntro(*list, refreshObjectiveList);
				}
				// Cleared after the intro call, which reads it to decide on the replay. It is
				// cleared even when there was nothing to show, so the request does not linger.
				refreshObjectiveList = false;
			}
			// Refilled at every update regardless of CanPresent, because this list is seen while a
			// menu is open, which is just when the HUD's list has to wait.
			if (ObjectiveList* list = MenuObjectiveList())
				ShowQuestInObjectiveList(*list, *quest, false);
			UpdatePointers();
		}

		// Polled at every update, so changes in money or carried resources need no event of their
		// own to reach these objectives.
		RefreshNetWorthObjectives();

		if (unlockPassPending && (unlockThroughMenu || (!GameMenuOpen() && !world.hud.talkUI.HasVisiblePanel())))
		{
			// Cleared first: a completion the pass itself causes asks again.
			unlockPassPending = false;
			unlockThroughMenu = false;
			RunUnlockPass(true);
		}
		// Taken from the queue last, after the presentation may have removed a notice and the
		// unlock pass may have added some.
		presenting = !world.levelState.questList.empty();
	}
}
