/*
 * Answers, for each kind of script trigger, whether its condition holds when the node is asked.
 * Each handler casts the generic node to its own kind and returns false on a mismatch, then tests
 * level state: interactable flags, health, tiles, the player's box, signals or the entry reason.
 * Triggers that must remember something keep it in the node itself (found, fired, inside,
 * hitsSeen), so asking is not free of side effects: a true answer can use the trigger up.
 * HandleSignalOut is the exception, an action that fires an event and returns true.
 */
#include "Game/Simulators/Story/ScriptSimulator.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Script/ScriptNodesGame.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// What the interactable's on flags say about this update.
		enum class Edge
		{
			On,
			SwitchedOn,
			SwitchedOff
		};

		// Entity 0 or one without the component gives false for every edge, SwitchedOff included,
		// so an interactable that vanishes does not count as switched off. With on true and wasOn
		// false, On and SwitchedOn hold and SwitchedOff does not.
		bool InteractableEdge(LevelState& level, EntityId entity, Edge edge)
		{
			const InteractableComponent* interactable =
				entity != 0 ? level.entitySystem.GetComponent<InteractableComponent>(entity) : nullptr;
			if (!interactable)
				return false;
			switch (edge)
			{
			case Edge::On:
				return interactable->on;
			case Edge::SwitchedOn:
				return interactable->on && !interactable->wasOn;
			case Edge::SwitchedOff:
				return !interactable->on && interactable->wasOn;
			}
			// Reached only by a value outside the three enumerators.
			return false;
		}

		// Strict on both axes: boxes that only touch do not overlap.
		bool PlayerOverlaps(LevelState& level, const fpRect& area)
		{
			const Entity* player =
				level.playerId != 0 ? level.entitySystem.GetComponent<Entity>(level.playerId) : nullptr;
			if (!player)
				return false;
			// The bounds are an offset from the entity's position, so both are summed to get the
			// box in the area's coordinates.
			const float px = player->position.x + player->bounds.x;
			const float py = player->position.y + player->bounds.y;
			// The overlap's end must lie past its start. An area from x 10 to 30 and a player from
			// 30 to 46 give 30 > 30, no overlap; a player from 29 gives 30 > 29. An area of zero
			// width or height can never be overlapped.
			return std::min(area.x + area.width, px + player->bounds.width) > std::max(px, area.x) &&
				std::min(area.y + area.height, py + player->bounds.height) > std::max(py, area.y);
		}
	}

	bool ScriptSimulator::HandleWhileActive(ScriptNode_WithCallback& node)
	{
		const auto* trigger = dynamic_cast<ScriptNodeWhileActive*>(&node);
		return trigger && InteractableEdge(world.levelState, trigger->entity, Edge::On);
	}

	// Nothing is latched in the node: the answer stays true for as long as the two flags differ
	// this way, however often it is asked.
	bool ScriptSimulator::HandleOnActivated(ScriptNode_WithCallback& node)
	{
		const auto* trigger = dynamic_cast<ScriptNodeOnActivated*>(&node);
		return trigger && InteractableEdge(world.levelState, trigger->entity, Edge::SwitchedOn);
	}

	bool ScriptSimulator::HandleOnDeactivated(ScriptNode_WithCallback& node)
	{
		const auto* trigger = dynamic_cast<ScriptNodeOnDeactivated*>(&node);
		return trigger && InteractableEdge(world.levelState, trigger->entity, Edge::SwitchedOff);
	}

	bool ScriptSimulator::HandleOnNamedActivated(ScriptNode_WithCallback& node)
	{
		auto* trigger = dynamic_cast<ScriptNodeOnNamedActivated*>(&node);
		if (!trigger)
			return false;
		// Looked up once: an entity named so later does not count.
		if (!trigger->found)
		{
			trigger->entity = FindEntityByEditorName<EditorComponent>(
				world.levelState.entitySystem, trigger->entityName.ToStdString());
			trigger->found = true;
		}
		return InteractableEdge(world.levelState, trigger->entity, Edge::SwitchedOn);
	}

	// Gone means the id no longer yields an Entity component; id 0 counts as gone too. The fired
	// flag limits the node to one true answer.
	bool ScriptSimulator::HandleOnDestroyed(ScriptNode_WithCallback& node)
	{
		auto* trigger = dynamic_cast<ScriptNodeOnDestroyed*>(&node);
		if (!trigger || trigger->fired)
			return false;
		if (trigger->entity != 0 && world.levelState.entitySystem.GetComponent<Entity>(trigger->entity))
			return false;
		trigger->fired = true;
		return true;
	}

	bool ScriptSimulator::HandleOnHurt(ScriptNode_WithCallback& node)
	{
		auto* trigger = dynamic_cast<ScriptNodeOnHurt*>(&node);
		if (!trigger)
			return false;
		const HealthComponent* health =
			trigger->entity != 0 ? world.levelState.entitySystem.GetComponent<HealthComponent>(trigger->entity)
								 : nullptr;
		// Nothing left to count hits on: every wave reports it.
		if (!health)
			return true;
		// Compares totals, so several hits between two calls give one answer: with hitsSeen 2 and
		// hitCount 5 it returns true once and stores 5.
		if (health->hitCount <= trigger->hitsSeen)
			return false;
		trigger->hitsSeen = health->hitCount;
		return true;
	}

	bool ScriptSimulator::HandleOnTileDestroyed(ScriptNode_WithCallback& node)
	{
		auto* trigger = dynamic_cast<ScriptNodeOnTileDestroyed*>(&node);
		if (!trigger || trigger->fired)
			return false;
		if (world.levelState.IsSolidTile(trigger->tileColumn, trigger->tileRow))
			return false;
		trigger->fired = true;
		return true;
	}

	// With triggerOnlyOnce the node answers once per visit, not once ever, since stepping out
	// clears inside. Without it the answer is true on each call while the player overlaps.
	bool ScriptSimulator::HandleOnEnter(ScriptNode_WithCallback& node)
	{
		auto* trigger = dynamic_cast<ScriptNodeOnEnter*>(&node);
		if (!trigger)
			return false;
		if (!PlayerOverlaps(world.levelState, trigger->shapeArea))
		{
			trigger->inside = false;
			return false;
		}
		if (trigger->triggerOnlyOnce && trigger->inside)
			return false;
		trigger->inside = true;
		return true;
	}

	bool ScriptSimulator::HandleOnLeave(ScriptNode_WithCallback& node)
	{
		auto* trigger = dynamic_cast<ScriptNodeOnLeave*>(&node);
		if (!trigger)
			return false;
		if (PlayerOverlaps(world.levelState, trigger->shapeArea))
		{
			trigger->inside = true;
			return false;
		}
		// Read before the reset below, which makes leaving count once. A player who was never seen
		// inside gives false.
		const bool left = trigger->inside;
		trigger->inside = false;
		return left;
	}

	bool ScriptSimulator::HandleSignalIn(ScriptNode_WithCallback& node)
	{
		const auto* trigger = dynamic_cast<ScriptNodeSignalIn*>(&node);
		// The signal is left in place, so several nodes can answer to the same one.
		return trigger && signals.count(trigger->signal) != 0;
	}

	bool ScriptSimulator::HandleSignalOut(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeSignalOut*>(&node);
		if (!action)
			return false;
		// Out of the graph only: SignalIn listens to Trigger, not to this.
		signalEvent.Fire(action->signal);
		return true;
	}

	bool ScriptSimulator::HandleOnEnterLevel(ScriptNode_WithCallback& node)
	{
		const auto* trigger = dynamic_cast<ScriptNodeOnEnterLevel*>(&node);
		if (!trigger || !enteringLevel)
			return false;
		using Reason = LevelEntryReason;
		// Each reason is gated by its own flag on the node; Door and Debug share
		// ifEnteredNormally. A stored kind with no case here falls to default and does not
		// trigger.
		switch (static_cast<Reason>(world.levelState.entryKind))
		{
		case Reason::Door:
		case Reason::Debug:
			return trigger->ifEnteredNormally;
		case Reason::FastTravel:
			return trigger->ifFastTraveled;
		case Reason::DeathRevive:
			return trigger->ifRevived;
		case Reason::LoadSavegame:
			return trigger->ifLoadedGame;
		case Reason::LoadCheckpoint:
			return trigger->ifLoadedCheckpoint;
		default:
			return false;
		}
	}
}
