/*
 * Finds things in the running game for the end-to-end tests and drives the player to strike one.
 * The lookups all start from the level of the game being played and come back null or empty when
 * there is none, so callers can poll them while a level is not up. They return pointers into the
 * live entity system, which is why StrikeUntil calls them inside probes and carries only positions
 * out.
 */
#include "LevelProbes.h"

#include "CaveStages.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Level/LevelState.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"

#include <cmath>
#include <optional>

namespace vek::test
{
	LevelState* Level()
	{
		Ingame* game = PlayingGame();
		return game != nullptr && game->GetGame() != nullptr ? &game->GetGame()->GetWorld().levelState : nullptr;
	}

	SimulatorCollection* Simulators()
	{
		Ingame* game = PlayingGame();
		return game != nullptr && game->GetGame() != nullptr ? &game->GetGame()->GetSimulators() : nullptr;
	}

	std::vector<Entity*> EntitiesOf(const char* definition)
	{
		std::vector<Entity*> found;
		LevelState* level = Level();
		if (level == nullptr)
			return found;
		const ComponentListHandle all = level->entitySystem.GetAll<Entity>();
		for (const ComponentList::Entry& entry : *all)
		{
			Entity& entity = entry.Get<Entity>();
			// Entities already marked for removal are passed over, so a broken object counts as
			// gone even while it is still listed.
			if (entity.definition != nullptr && entity.definition->name.Equals(definition) && entity.removalCause == 0)
				found.push_back(&entity);
		}
		return found;
	}

	Entity* FirstOf(const char* definition)
	{
		const std::vector<Entity*> all = EntitiesOf(definition);
		return all.empty() ? nullptr : all.front();
	}

	Entity* NearestOf(const char* definition, float x)
	{
		Entity* nearest = nullptr;
		// Only the horizontal distance counts, and on a tie the entity listed first stays.
		for (Entity* entity : EntitiesOf(definition))
			if (nearest == nullptr || std::fabs(entity->position.x - x) < std::fabs(nearest->position.x - x))
				nearest = entity;
		return nearest;
	}

	Entity* NamedEntity(const char* name)
	{
		LevelState* level = Level();
		if (level == nullptr)
			return nullptr;
		const ComponentListHandle editors = level->entitySystem.GetAll<EditorComponent>();
		for (const ComponentList::Entry& entry : *editors)
		{
			const EditorComponent& editor = entry.Get<EditorComponent>();
			if (editor.name == name && editor.owner != nullptr && editor.owner->removalCause == 0)
				return editor.owner;
		}
		return nullptr;
	}

	Entity* ThePlayer()
	{
		LevelState* level = Level();
		return level != nullptr ? level->entitySystem.GetComponent<Entity>(level->playerId) : nullptr;
	}

	bool StrikeUntil(ProgramDriver& d, const char* object, const std::string& stage, const std::function<bool()>& done)
	{
		int swings = 0;
		// Steps use up attempts as swings do, so the loop ends even if the player never gets
		// within reach.
		for (int attempt = 0; attempt < 80; ++attempt)
		{
			// Asked before the object is looked up, so an object that the last swing removed can
			// count as success, not as missing.
			const std::optional<bool> over = d.Probe<bool>(done);
			if (!over)
				return false;
			if (*over)
			{
				d.Mark(stage + " after " + std::to_string(swings) + " swings and " + std::to_string(attempt) + " moves");
				return true;
			}
			// The outer optional is empty when the probe fails, the inner one when the object is
			// not there. Looked up afresh each time, since it may have moved.
			const std::optional<std::optional<fpVector2>> target = d.Probe<std::optional<fpVector2>>([object] {
				const Entity* entity = FirstOf(object);
				return entity ? std::optional<fpVector2>(Middle(*entity)) : std::nullopt;
			});
			const std::optional<std::optional<fpVector2>> player = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
			if (!target || !player || !*player)
				return false;
			if (!*target)
			{
				d.Fail(stage, std::string("no ") + object + " in the level");
				return false;
			}
			const float dx = (*target)->x - (*player)->x;
			const std::string way = dx < 0.0f ? "move_left" : "move_right";
			// A swing reaches what stands a little in front, not overhead.
			if (std::fabs(dx) > 100.0f || std::fabs(dx) < 40.0f)
			{
				// Aims 70 short of the object on the player's side, inside the 40 to 100 band:
				// with the object at 500, a player at 300 walks up to 430, and one at 480 backs
				// off to it.
				if (!StepTo(d, (*target)->x - (dx < 0.0f ? -70.0f : 70.0f), stage + ": up to the " + object, 15.0f))
					return false;
				continue;
			}
			++swings;
			// The direction is pressed first so that the swing goes towards the object; the
			// updates let it land before the condition is asked again.
			if (!d.PressPad(way) || !d.PressPad("tool_pickaxe") || !d.WaitUpdates(20))
				return false;
		}
		d.Fail(stage, std::string("the ") + object + " struck 80 times without effect");
		return false;
	}
}
