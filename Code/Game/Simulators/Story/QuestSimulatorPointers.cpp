/*
 * Turns the active main quest into on-screen pointers. UpdatePointers asks FindQuestPointers for
 * requests, drops those whose goal the map already marks, and passes the rest to the HUD's pointer
 * handler. FindQuestPointers picks an entity of the current level to point at, either the goal
 * itself or a door on the way found by FindPathTarget, while GetWorldMapTarget moves the map goal
 * out of caves. Answers, including failed searches, are kept in pointerCache by quest and
 * objective.
 */
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/State/QuestState.h"
#include "Game/UI/GameUI.h"
#include "Game/UI/PointerHandler.h"
#include "Game/World/LevelGraphHandler.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// The first entity of the level whose editor name is the name, or null.
		Entity* FirstByEditorName(EntitySystem& entities, const char* name)
		{
			const ComponentListHandle editors = entities.GetAll<EditorComponent>();
			for (const ComponentList::Entry& entry : *editors)
				if (entry.Get<EditorComponent>().name == name)
					return entities.GetComponent<Entity>(entry.id);
			return nullptr;
		}
	}

	void QuestSimulator::UpdatePointers()
	{
		// Emptied before the early returns, so that no request of an earlier call outlives the
		// loss of the state or of the active quest.
		requests_.clear();
		if (!world.persistent)
			return;
		const mapped_const_string_ref main = world.persistent->questState.GetActiveMainQuest();
		const QuestDefinition* quest = main.empty() ? nullptr : DefinitionTable<QuestDefinition>::Instance().Find(main);
		if (!quest)
			return;
		FindQuestPointers(*quest, requests_);
		PointerHandler* pointers = world.hud.pointerHandler.get();
		static const mapped_const_string_ref fallback = InternString("default");
		for (const QuestPointerRequest& request : requests_)
		{
			if (!request.target)
				continue;
			const std::vector<LevelState::QuestMapMark>& marks = world.levelState.questPairs;
			// Both level and entity must match a mark that is shown; a hidden mark does not
			// suppress the pointer.
			if (std::any_of(marks.begin(), marks.end(), [&](const LevelState::QuestMapMark& mark) {
					return mark.shown && mark.level == request.worldMapLevel.c_str() &&
						mark.entity == request.worldMapEntity.c_str();
				}))
				continue;
			mapped_const_string_ref definition = request.definition;
			if (definition.empty())
			{
				VEK_LOG_WARNING("No pointer definition specified for pointer in quest '" << main << "'.");
				definition = fallback;
			}
			if (!pointers)
				continue;
			const Entity& target = *request.target;
			// Bounds are relative to the entity's position: position (100, 200) with bounds (-20,
			// -40, 40, 80) gives the area (80, 160, 40, 80).
			const fpRect area{target.position.x + target.bounds.x, target.position.y + target.bounds.y,
				target.bounds.width, target.bounds.height};
			pointers->ShowPointer(PointerHandler::Key{request.objective, static_cast<int32_t>(target.id)}, area,
				definition,
				PointerHandler::WorldMapTarget{request.worldMapLevel, request.worldMapEntity, request.mapFallbackToLevel},
				request.mode);
		}
	}

	void QuestSimulator::FindQuestPointers(const QuestDefinition& quest, std::vector<QuestPointerRequest>& requests)
	{
		requests.clear();
		if (!world.persistent)
			return;
		const QuestState& state = world.persistent->questState;
		if (state.GetQuestStatus(quest.name) == QuestCompletionStatus::Completed)
			return;
		EntitySystem& entities = world.levelState.entitySystem;
		const mapped_const_string_ref currentLevel = world.persistent->level;
		for (const QuestPointer& pointer : quest.pointers)
		{
			if (!pointer.objective.empty())
			{
				// An objective is reached once its progress is at least its count: with a count of
				// 3, progress 2 is not enough and 3 is.
				const auto reached = [&](const mapped_const_string_ref& objective) {
					return state.GetObjectiveStatus(quest.name, objective) >=
						quest.FindObjective(objective.c_str()).count;
				};
				// A pointer lives between two objectives: it ends when its own is reached and does
				// not start before objectiveCompleted, if named, is reached.
				if (reached(pointer.objective))
					continue;
				if (!pointer.objectiveCompleted.empty() && !reached(pointer.objectiveCompleted))
					continue;
			}

			mapped_const_string_ref worldMapLevel = pointer.level;
			mapped_const_string_ref worldMapEntity = pointer.entity;
			// The mode tells how near the target is to the goal: 0 is the goal itself or a door
			// into a level wanted without an entity, 1 a door straight into the goal entity's
			// level, 2 a door on a longer route.
			int32_t mode = 2;
			Entity* target = nullptr;
			bool cached = false;

			const auto cache = pointerCache.find(quest.name);
			if (cache != pointerCache.end())
			{
				const auto entry = std::find_if(cache->second.begin(), cache->second.end(),
					[&](const PointerCacheEntry& e) { return e.objective == pointer.objective; });
				if (entry != cache->second.end())
				{
					// A search that found nothing stays a miss until a completion.
					if (entry->target == 0)
						continue;
					worldMapLevel = entry->worldMapLevel;
					worldMapEntity = entry->worldMapEntity;
					mode = entry->mode;
					// The cache holds an id, not a pointer, so an entity that has gone shows up
					// here as null.
					target = entities.GetComponent<Entity>(entry->target);
					if (target)
						cached = true;
					else
					{
						// The target went: every answer of the quest is searched again.
						cache->second.clear();
						// Clearing the list ended the life of entry, so the values taken from it
						// go back to the pointer's own before the new search.
						worldMapLevel = pointer.level;
						worldMapEntity = pointer.entity;
						mode = 2;
					}
				}
			}

			if (!cached)
			{
				// Another level needs a route; in the current level the entity is looked up by
				// name. A pointer without a level finds no target.
				if (!pointer.level.empty() && pointer.level != currentLevel)
				{
					target = FindPathTarget(pointer.level, pointer.entity, mode);
					if (!target)
						VEK_LOG_INFO("Could not find path for quest '" << quest.name);
				}
				else if (!pointer.entity.empty() && !pointer.level.empty())
				{
					target = FirstByEditorName(entities, pointer.entity.c_str());
					mode = 0;
				}
				if (target)
					GetWorldMapTarget(pointer.level, worldMapLevel, worldMapEntity);
				// An entry is added after a failed search too, which spares later calls the same
				// door and path search.
				PointerCacheEntry& entry = pointerCache[quest.name].emplace_back();
				entry.objective = pointer.objective;
				if (target)
				{
					entry.target = target->id;
					entry.worldMapLevel = worldMapLevel;
					entry.worldMapEntity = worldMapEntity;
					entry.mode = mode;
				}
				if (!target)
					continue;
			}

			QuestPointerRequest& request = requests.emplace_back();
			request.target = target;
			request.mode = mode;
			request.worldMapLevel = worldMapLevel;
			request.worldMapEntity = worldMapEntity;
			request.definition = pointer.definition;
			request.objective = pointer.objective;
			request.mapFallbackToLevel = pointer.mapFallbackToLevel;
		}
	}

	Entity* QuestSimulator::FindPathTarget(mapped_const_string_ref level, mapped_const_string_ref entity, int32_t& mode)
	{
		const std::shared_ptr<const LevelGraph>& graph = world.levelState.levelGraph;
		if (!graph)
		{
			VEK_LOG_WARNING("No levelgraph to pathfind in for quest.");
			return nullptr;
		}
		// Stands for the route through the graph below; a door that leads directly to the level
		// overrides it.
		mode = 2;
		EntitySystem& entities = world.levelState.entitySystem;
		const ComponentListHandle doors = entities.GetAll<DoorComponent>();
		for (const ComponentList::Entry& entry : *doors)
		{
			const DoorComponent& door = entry.Get<DoorComponent>();
			if (door.notInGraph || door.destinationLevel != level.c_str())
				continue;
			mode = entity.empty() ? 0 : 1;
			return entities.GetComponent<Entity>(entry.id);
		}
		const mapped_const_string_ref current = world.persistent ? world.persistent->level : mapped_const_string_ref();
		LevelGraphHandler::Path path;
		// The last step's door is the one to take from here, so its name is looked up among the
		// entities of the current level.
		if (!LevelGraphHandler::FindPath(graph, current, level, path) || path.empty() || !path.back().second)
			return nullptr;
		return FirstByEditorName(entities, path.back().second->name.c_str());
	}

	// The two references are written only when the level is a cave and a non-cave level is found;
	// otherwise the caller's values stand.
	void QuestSimulator::GetWorldMapTarget(mapped_const_string_ref level, mapped_const_string_ref& worldMapLevel,
		mapped_const_string_ref& worldMapEntity)
	{
		const std::shared_ptr<const LevelGraph>& graph = world.levelState.levelGraph;
		if (!graph || !LevelGraphHandler::IsCave(level, graph))
			return;
		LevelGraphHandler::Path path;
		if (!LevelGraphHandler::FindFirstNonCave(graph, level, path) || path.empty() || !path.front().first)
			return;
		// The path runs back from the level found; the step before it holds
		// the door that arrives there.
		worldMapLevel = path.front().first->name;
		// With a path of two steps, the map goal is the level of step 0 and the targetDoorName of
		// step 1. A path of one step has no arriving door, so the entity is left empty and only
		// the level is marked.
		worldMapEntity = path.size() > 1 && path[1].second ? path[1].second->targetDoorName : mapped_const_string_ref();
	}
}
