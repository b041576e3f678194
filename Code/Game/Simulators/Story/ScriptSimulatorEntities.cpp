/*
 * Carries out the script nodes that act on entities and on level tiles. Each handler tests by cast
 * whether the node is its own kind and returns false if not; true means the node is finished, and
 * a missing entity counts as finished too. The handlers hold little logic of their own: they look
 * up a component by id and pass the change to the simulator that owns it. Walking is the
 * exception, since it spans many passes: it returns false while under way, keeps its start in the
 * node, and borrows the player's input freeze until EndMoveTo gives it back.
 */
#include "Game/Simulators/Story/ScriptSimulator.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Script/ScriptNodesGame.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Level/TileDamageRequest.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/World/Tileset.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vek
{
	namespace
	{
		// World units along one side of a tile. TileOf divides by it and HandleDamageTile
		// multiplies by it to get back to world positions, so both directions must share this one
		// value.
		constexpr float TileSize = 120.0f;

		// The exact comparison is intended for vectors that were left unset: callers read a zero
		// direction as "keep the present facing".
		bool IsZero(const fpVector2& v)
		{
			return v.x == 0.0f && v.y == 0.0f;
		}

		// Id 0 means no entity and gives null without a lookup. Callers treat null as nothing to
		// do, so they need no separate check of the id.
		template<class T>
		T* Find(LevelState& level, EntityId entity)
		{
			return entity != 0 ? level.entitySystem.GetComponent<T>(entity) : nullptr;
		}

		// Rounds down instead of cutting toward zero, which matters left of and above the origin:
		// -30 / 120 is -0.25 and gives tile -1, where a plain cast would give 0 and merge two
		// tiles into one.
		int32_t TileOf(float coordinate)
		{
			return static_cast<int32_t>(std::floor(coordinate / TileSize));
		}
	}

	bool ScriptSimulator::HandleInteract(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeInteract*>(&node);
		if (!action)
			return false;
		collection.GetInteractableSimulator().ActivateById(action->entity);
		return true;
	}

	bool ScriptSimulator::HandleToggleEntity(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeToggleEntity*>(&node);
		if (!action)
			return false;
		collection.GetInteractableSimulator().ToggleById(action->entity);
		return true;
	}

	bool ScriptSimulator::HandleEnableEntity(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeEnableEntity*>(&node);
		if (!action)
			return false;
		collection.GetInteractableSimulator().SetEnabledById(action->entity, action->enable);
		return true;
	}

	bool ScriptSimulator::HandleDestroyEntity(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeDestroyEntity*>(&node);
		if (!action)
			return false;
		if (Entity* entity = Find<Entity>(world.levelState, action->entity))
		{
			// 2 is what a kill leaves, so the removal plays as a death.
			entity->removalCause = action->removeSilently ? 1 : 2;
			// The cause has to be written before this call, because the way the removal plays
			// depends on it.
			world.levelState.entitySystem.RemoveEntity(action->entity);
		}
		return true;
	}

	bool ScriptSimulator::HandleForceUpdate(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeForceUpdate*>(&node);
		if (!action)
			return false;
		LevelState& level = world.levelState;
		Entity* entity = Find<Entity>(level, action->entity);
		// With nothing to update the node still reports true; false would read as a node that is
		// not finished.
		if (!entity)
			return true;
		EntitySimulator& entities = collection.GetEntitySimulator();
		entities.SetAlwaysUpdate(*entity, action->forceUpdate);
		// What the entity possesses acts for it and must keep up with it.
		if (const PossessComponent* possess = Find<PossessComponent>(level, action->entity))
			if (Entity* possessed = Find<Entity>(level, possess->ghost))
				entities.SetAlwaysUpdate(*possessed, action->forceUpdate);
		return true;
	}

	bool ScriptSimulator::HandleSetVelocity(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeSetVelocity*>(&node);
		if (!action)
			return false;
		if (PhysicsComponent* physics = Find<PhysicsComponent>(world.levelState, action->entity))
		{
			PhysicsSimulator& simulator = collection.GetPhysicsSimulator();
			simulator.SetVelocity(action->velocity, *physics);
			// Any acceleration left from before would bend the new velocity on later physics
			// steps, so it is cleared together with it.
			simulator.SetAcceleration(fpVector2{0.0f, 0.0f}, *physics);
		}
		return true;
	}

	bool ScriptSimulator::HandleSetPosition(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeSetPosition*>(&node);
		if (!action)
			return false;
		Entity* entity = Find<Entity>(world.levelState, action->entity);
		if (!entity)
			return true;
		EntitySimulator& entities = collection.GetEntitySimulator();
		// The visual offset is taken from the old position, so it must be computed before the
		// entity is moved. Going from x 100 to x 340 gives an offset of -240, and 340 - 240 puts
		// the picture back at 100, from where it springs over. Without hasTarget the node only
		// turns the entity.
		if (action->hasTarget)
		{
			// The picture stays where it was drawn and springs to the new place.
			if (action->useVisualOffset)
				collection.GetVisualEffectSimulator().SetPosition(entity->position - action->target, action->entity);
			entities.SetPosition(*entity, action->target);
		}
		if (!IsZero(action->direction))
			entities.SetDirection(*entity, action->direction);
		return true;
	}

	// Walks an entity horizontally to a target over repeated passes. Each pass writes the movement
	// input afresh and returns false until the target is reached or the time budget is used up;
	// then EndMoveTo restores what the walk changed.
	bool ScriptSimulator::HandleMoveTo(ScriptNode_WithCallback& node)
	{
		auto* action = dynamic_cast<ScriptNodeMoveTo*>(&node);
		if (!action)
			return false;
		LevelState& level = world.levelState;
		MovementComponent* movement = Find<MovementComponent>(level, action->entity);
		Entity* entity = Find<Entity>(level, action->entity);
		if (!movement || !entity)
		{
			VEK_LOG_WARNING("Tried to use MoveTo script on entity without a MovementComponent.");
			return true;
		}
		if (!action->moving)
		{
			// Start is stored once because the walking direction is derived from it for the whole
			// walk. Taking the current position on each pass instead would turn the entity round
			// after an overshoot. The body is woken so that a resting one responds to the input.
			action->start = entity->position;
			collection.GetPhysicsSimulator().WakeUp(action->entity);
			if (action->entity == level.playerId)
			{
				// Saved before it is overwritten. If a freeze node had already locked the input,
				// the end of the walk must leave it locked.
				action->savedPlayerFlag = playerInputFrozen;
				playerInputFrozen = true;
			}
		}
		// The sign comes from the start and the remaining way from the current position. From 100
		// to 400 the direction is 1: at 390 the rest is 10 and the walk goes on, at 410 it is -10
		// and the walk is over. From 400 to 100 the direction is -1, and at 130 the rest is -30 *
		// -1 = 30. Equal start and target give 0 and end at once.
		const float distance = action->target.x - action->start.x;
		const int32_t direction = distance > 0.0f ? 1 : (distance < 0.0f ? -1 : 0);
		const bool stillShort = direction != 0 && (action->target.x - entity->position.x) * float(direction) > 0.0f;
		// A budget of zero or less ends the walk even short of the target, so a blocked entity
		// does not hold the script for good.
		if (stillShort && action->timeBudget > 0.0f)
		{
			movement->moveInput = iVector2{direction, 0};
			if (action->walkMultiplier != 1.0f)
				movement->speedFactor = action->walkMultiplier;
			return false;
		}
		EndMoveTo(*action);
		return true;
	}

	// Looks the entity and its movement up again and treats each on its own, so one missing part
	// does not stop the others from being restored. The facing is set only if the node names one.
	void ScriptSimulator::EndMoveTo(ScriptNodeMoveTo& node)
	{
		LevelState& level = world.levelState;
		if (Entity* entity = Find<Entity>(level, node.entity); entity && !IsZero(node.direction))
			collection.GetEntitySimulator().SetDirection(*entity, node.direction);
		// The factor goes back to 1, not to an earlier value, and only if this node had a
		// multiplier of its own to apply.
		if (MovementComponent* movement = Find<MovementComponent>(level, node.entity);
			movement && node.walkMultiplier != 1.0f)
			movement->speedFactor = 1.0f;
		// The test for 0 keeps a node without an entity from matching a level whose playerId is 0.
		if (node.entity != 0 && node.entity == level.playerId)
			playerInputFrozen = node.savedPlayerFlag;
	}

	bool ScriptSimulator::HandleAnimation(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeAnimation*>(&node);
		if (!action)
			return false;
		AnimationComponent* animation = Find<AnimationComponent>(world.levelState, action->entity);
		if (!animation)
			return true;
		AnimationSimulator& simulator = collection.GetAnimationSimulator();
		// A trigger cannot be held false: false sends nothing.
		if (simulator.IsTriggerInput(*animation, action->input))
		{
			if (action->value)
				simulator.TriggerInput(*animation, action->input);
		}
		else
			simulator.SetInput(action->input, action->value, *animation);
		return true;
	}

	// Damages a random share of the breakable tiles under the area. The list is rebuilt on each
	// activation because earlier hits may have removed tiles, while the number of hits is kept
	// from the activation that found the list empty.
	bool ScriptSimulator::HandleDamageTile(ScriptNode_WithCallback& node)
	{
		auto* action = dynamic_cast<ScriptNodeDamageTile*>(&node);
		if (!action)
			return false;
		LevelState& level = world.levelState;
		LevelSimulator& tiles = collection.GetLevelSimulator();
		// Must be read before the clear below: an empty list means there is no earlier activation
		// whose hit count should be kept.
		const bool fresh = action->tiles.empty();
		action->tiles.clear();
		const fpRect& area = action->shapeArea;
		// Both ends are included: an area from x 60 to 200 covers columns 0 and 1. An edge exactly
		// on a boundary takes in the next tile, so 240 gives column 2.
		const int32_t right = TileOf(area.x + area.width);
		const int32_t bottom = TileOf(area.y + area.height);
		for (int32_t column = TileOf(area.x); column <= right; ++column)
			for (int32_t row = TileOf(area.y); row <= bottom; ++row)
			{
				const TilesetTile* kind = tiles.FindTileKind(iVector2{column, row});
				// Only solid tiles of a named kind that is no harder than the node's limit are
				// candidates, so the share below counts breakable tiles and not the whole area.
				if (kind && !kind->name.empty() && kind->hardness <= action->tileHardness &&
					level.IsSolidTile(column, row))
					action->tiles.push_back(iVector2{column, row});
			}
		const int32_t count = static_cast<int32_t>(action->tiles.size());
		// Seven tiles at a coverage of 0.5 give 3.5, cut to 3 hits; a tiny coverage still gives 1.
		// Later activations keep the 3, so the damage per activation does not shrink as tiles
		// disappear.
		if (fresh)
			action->hitsPerActivation =
				std::max(1, static_cast<int32_t>(action->damageCoverage * static_cast<float>(count)));
		if (count == 0)
			return true;
		// Shuffles in place: slot i swaps with a slot from i to the end, so each tile stays in the
		// list exactly once and the first hits entries are distinct tiles. This relies on
		// NextInt(n) staying below n. Without a generator the tiles are hit column by column.
		if (Random* random = GetGlobalRandom())
			for (int32_t i = 0; i < count; ++i)
				std::swap(action->tiles[std::size_t(i)], action->tiles[std::size_t(i + random->NextInt(count - i))]);
		// Fewer tiles may be left than the stored number of hits, so the loop is bounded by both.
		const int32_t hits = std::min(action->hitsPerActivation, count);
		for (int32_t i = 0; i < hits; ++i)
		{
			const iVector2& cell = action->tiles[std::size_t(i)];
			TileDamageRequest request;
			request.damage.totalHits = action->totalHits;
			request.damage.tileHardness = action->tileHardness;
			// The hit lands in the middle of the tile: column 3 gives 3 * 120 + 60 = 420.
			request.hitPosition = fpVector2{float(cell.x) * TileSize + TileSize * 0.5f,
				float(cell.y) * TileSize + TileSize * 0.5f};
			tiles.DamageTile(cell, request, action->silent, action->silent);
		}
		return true;
	}

	bool ScriptSimulator::HandleSpawn(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeSpawn*>(&node);
		if (!action)
			return false;
		BirthSimulator& birth = collection.GetBirthSimulator();
		Entity* entity = birth.CreateEntity(action->definitionName, action->position, action->direction);
		if (!entity)
		{
			VEK_LOG_WARNING("Script tried to spawn \"" << action->definitionName << "\" but failed.");
			return true;
		}
		// Creation and completion are separate steps, and the second needs the entity from the
		// first, hence the early return on null.
		birth.FinishSpawn(*entity);
		return true;
	}

	bool ScriptSimulator::HandleEnableBehavior(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeEnableBehavior*>(&node);
		if (!action)
			return false;
		collection.GetBehaviorSimulator().EnableBehavior(action->entity, action->enable);
		return true;
	}

	bool ScriptSimulator::HandleSetArmor(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeSetArmor*>(&node);
		if (!action)
			return false;
		HealthSimulator& health = collection.GetHealthSimulator();
		// An empty armour name is the request to go back to the entity's default.
		if (action->armor.empty())
			health.ResetDefaultArmor(action->entity);
		else
			health.SetArmor(action->entity, action->armor.c_str());
		return true;
	}

	bool ScriptSimulator::HandleSetGravity(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeSetGravity*>(&node);
		if (!action)
			return false;
		if (PhysicsComponent* physics = Find<PhysicsComponent>(world.levelState, action->entity))
			collection.GetPhysicsSimulator().SetGravityMultiplier(*physics, action->gravity);
		return true;
	}

	bool ScriptSimulator::HandleFade(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeFade*>(&node);
		if (!action)
			return false;
		if (VisualEffectComponent* effect = Find<VisualEffectComponent>(world.levelState, action->entity))
		{
			// This is the state to reach; invisibility is the present amount, 1 for hidden and 0
			// for shown. An instant fade writes both, so no way is left between them, while
			// otherwise only the goal changes.
			effect->invisible = action->fadeOut;
			if (action->instant)
				effect->invisibility = action->fadeOut ? 1.0f : 0.0f;
			effect->invisibilityFadeTime = action->timeOverride;
		}
		return true;
	}

	bool ScriptSimulator::HandleSetCutsceneFreeze(ScriptNode_WithCallback& node)
	{
		const auto* action = dynamic_cast<ScriptNodeSetCutsceneFreeze*>(&node);
		if (!action)
			return false;
		Entity* entity = Find<Entity>(world.levelState, action->entity);
		if (!entity)
		{
			VEK_LOG_WARNING("Entity=" << action->entity << " missing");
			return true;
		}
		entity->scriptFlag = action->frozen;
		return true;
	}
}
