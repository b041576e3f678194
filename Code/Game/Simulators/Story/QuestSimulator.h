#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/UI/ObjectiveList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek
{
	class DebugSwitchRegistration;
	class Entity;
	class GameWorld;
	class SimulatorCollection;
	struct QuestRecord;
	struct UpdateContext;

	// Runs the life of quests during play: unlocks a quest once the quest it
	// depends on is completed, starts it, counts its objectives' progress from
	// game events, completes it (by itself or on request) with its rewards,
	// presents new quests, finished objectives and completed quests on the
	// HUD's objective list, and keeps the pointers to the main quest's
	// targets. Built with the collection and the world, which it keeps; main
	// thread only. The calls the collection, the scripts and the menus make are
	// virtual, so that tests can put recording stand-ins in its place.
	class QuestSimulator
	{
	public:
		using ObjectiveType = QuestDefinition::Objective::ObjectiveType;

		// One pointer of the main quest to show.
		struct QuestPointerRequest
		{
			Entity* target = nullptr;
			// 0 a target of the current level, or a door straight to its level
			// for a pointer without entity; 1 such a door for a pointer with one;
			// 2 the first door of a longer way.
			int32_t mode = 2;
			mapped_const_string_ref worldMapLevel;
			mapped_const_string_ref worldMapEntity;
			mapped_const_string_ref definition;
			mapped_const_string_ref objective;
			bool mapFallbackToLevel = false;
		};
		// What a quest pointer's search found; an id of 0 found nothing.
		struct PointerCacheEntry
		{
			mapped_const_string_ref objective;
			EntityId target = 0;
			mapped_const_string_ref worldMapLevel;
			mapped_const_string_ref worldMapEntity;
			int32_t mode = 2;
		};

		// Follows the upgrades and the language, brings the quest state in line
		// with the definitions (pruning records without one), unlocks what is
		// due without presentation, and builds the objective type index when no
		// simulator built it before.
		QuestSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~QuestSimulator();
		QuestSimulator(const QuestSimulator&) = delete;
		QuestSimulator& operator=(const QuestSimulator&) = delete;

		// The presentation queue, the main quest's objective lists and
		// pointers, the net-worth objectives, then the deferred unlock pass.
		virtual void Update(const UpdateContext& time);

		// Set when a level is entered in which quest progress counts.
		bool levelFlag = false;
		// Fires when a quest's state has changed. Process-wide, like the game
		// events: the simulators that listen are built before this one.
		inline static Event<> ChangedEvent;

		// The money objectives of the active quests follow the player's money.
		virtual void RefreshMinMoneyObjectives(int32_t money);
		// The tier objectives follow the upgrades.
		void RefreshUpgradeTierObjectives();
		// The worth objectives: money plus the value of the carried resources.
		void RefreshNetWorthObjectives();
		// Set while the presentation queue is not empty.
		bool presenting = false;

		// The moves the game's scripts, conversations and the testers' menu
		// ask for. Present is false from the testers' menu: no notices.
		virtual void UnlockQuest(const mapped_const_string_ref& quest);
		virtual void BeginQuest(const mapped_const_string_ref& quest, bool present);
		// Completes the quest, and the open quests of its unlock chain before
		// it; objective names the one whose completion caused it, empty
		// otherwise.
		virtual void AdvanceQuest(const mapped_const_string_ref& quest, bool present,
			const mapped_const_string_ref& objective);
		// Clamped to 0 .. the objective's "Count".
		virtual void SetObjectiveProgress(const mapped_const_string_ref& quest,
			const mapped_const_string_ref& objective, int32_t value);
		// The current progress (0 unless in progress) plus the amount.
		virtual void AddObjectiveProgress(const mapped_const_string_ref& quest,
			const mapped_const_string_ref& objective, int32_t amount);
		// Adds the amount to every objective of the type naming the target, of
		// the quests in progress, then of the ones that count ahead.
		virtual void ProgressObjectives(ObjectiveType type, const mapped_const_string_ref& target, int32_t amount);
		// A quest in progress has an objective of the type naming the target
		// that is not met yet.
		virtual bool IsObjectiveTarget(ObjectiveType type, const mapped_const_string_ref& name) const;
		bool IsUnblockTarget(const mapped_const_string_ref& name) const
		{
			return IsObjectiveTarget(ObjectiveType::UnblockEntity, name);
		}

		// Nothing is presented while the player's input is blocked, a game menu
		// or a popup is open, or an unlock pass waits.
		bool CanPresent() const;

		// The main quest's pointers, handed to the pointer handler.
		void UpdatePointers();
		// The pointers of the quest that are live, with their targets found or
		// taken from the cache.
		void FindQuestPointers(const QuestDefinition& quest, std::vector<QuestPointerRequest>& requests);
		// The door of the current level towards the target level, or the
		// entity of the path's last step; null when none.
		Entity* FindPathTarget(mapped_const_string_ref level, mapped_const_string_ref entity, int32_t& mode);
		// A cave level points the world map at the nearest level that is no
		// cave and its door there.
		void GetWorldMapTarget(mapped_const_string_ref level, mapped_const_string_ref& worldMapLevel,
			mapped_const_string_ref& worldMapEntity);

		// By quest name; emptied whenever a quest is completed.
		std::unordered_map<mapped_const_string_ref, std::vector<PointerCacheEntry>, MappedStringHash> pointerCache;
		bool unlockPassPending = false;
		bool unlockThroughMenu = false;
		bool refreshObjectiveList = false;

		// The quests with an objective of each type (1 to 8), in table order;
		// built by the first simulator of the process.
		static const std::vector<mapped_const_string_ref>& IndexedQuests(ObjectiveType type);
		// For tests over other quest tables: the next simulator builds the
		// index again. The program never calls it.
		static void ResetObjectiveTypeIndex();

		// The one-shot "quests" of "game cheats": the testers' quest board in
		// the game's debug-menu slot.
		void ProcessDebugSwitches();
		struct DebugSwitches
		{
			uint8_t quests = 0;
		} debugSwitches;

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void SyncQuestStates();
		void RunUnlockPass(bool present);
		void MarkUnlocked(const QuestDefinition& quest, QuestRecord& record, bool present);
		void StartQuest(const QuestDefinition& quest, QuestRecord& record, bool present);
		void UpdatePresentation(float dt);
		void ShowQuestInObjectiveList(ObjectiveList& list, const QuestDefinition& quest, bool completed);
		// The checklist's rows, refilled for each list every update: kept so
		// that the refill allocates nothing.
		std::vector<ObjectiveList::Objective> checklistRows;
		void ShowObjectiveListIntro(ObjectiveList& list, bool replay);
		void ClearObjectiveLists();
		void OnLanguageChanged();
		// Sets every objective of the type of the quests that count (in progress
		// or counting ahead) to the value the function gives for it.
		template<class Value>
		void RefreshAbsoluteObjectives(ObjectiveType type, Value value);
		QuestRecord* FindRecord(const mapped_const_string_ref& quest);
		ObjectiveList* HudObjectiveList() const;
		ObjectiveList* MenuObjectiveList() const;
		bool GameMenuOpen() const;

		std::vector<EventConnection> connections_;
		// "quests" under its key while this simulator lives (debug tools only).
		std::shared_ptr<DebugSwitchRegistration> questsRegistration_;
		// Reused from update to update.
		std::vector<QuestPointerRequest> requests_;
	};
}
