/*
 * Makes actors wander around a fixed origin. Adding the component sets origin, first pause and
 * facing; each update then counts the pause down and, when it runs out, picks a target on one side
 * of the actor. The way there must be free of obstacles and of other interactable actors, or a new
 * target is drawn in the next update. The walk itself is only handed over here, by filling in the
 * target fields of the movement component.
 */
#include "Game/Simulators/Movement/MovementSimulator.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/RoamingComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// Without the system's generator (a tool, a test) every draw takes
		// the middle of its range: roamers still pause and walk, the same
		// way each run.
		float DrawRange(float low, float high)
		{
			Random* random = GetGlobalRandom();
			return random ? random->NextRange(low, high) : low + (high - low) * 0.5f;
		}

		float DrawInterval(const RoamingComponentDefinition& tuning)
		{
			return DrawRange(tuning.roamIntervalMin, tuning.roamIntervalMax);
		}

		// Strict on all four sides: touching edges do not count.
		bool Overlaps(const fpRect& a, const fpRect& b)
		{
			return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
		}
	}

	// An origin of exactly zero stands for not yet set. One that is already set is kept, so the
	// actor is neither shifted nor given a new pause.
	void MovementSimulator::OnRoamingComponentAdded(RoamingComponent& roaming)
	{
		if (roaming.owner == nullptr || roaming.definition == nullptr)
			return;
		Entity& entity = *roaming.owner;
		const RoamingComponentDefinition& tuning = *roaming.definition;
		EntitySimulator& entities = collection.GetEntitySimulator();
		if (roaming.roamOrigin == 0.0f)
		{
			// Taken before the random shift, so the range stays centred on the place the actor was
			// put.
			roaming.roamOrigin = entity.position.x;
			if (tuning.startAtRandomPosition)
			{
				const float r = DrawRange(-tuning.roamDistance, tuning.roamDistance);
				entities.SetPosition(entity, {roaming.roamOrigin + r, entity.position.y});
			}
			roaming.roamTimer = DrawInterval(tuning);
		}
		// Without a generator the roamer keeps the facing it came with.
		Random* random = GetGlobalRandom();
		if (roaming.enableRoaming && tuning.randomStartDirection && random)
		{
			const bool right = random->NextBool();
			entities.SetDirection(entity, {right ? 1.0f : -1.0f, 0.0f});
		}
	}

	void MovementSimulator::UpdateRoaming(float dt)
	{
		LevelState& level = world.levelState;
		const Entity* player =
			level.playerId != 0 ? level.entitySystem.GetComponent<Entity>(level.playerId) : nullptr;
		// The band in which an actor that stops near the player stands still.
		const fpRect nearPlayer = player
			? fpRect{player->position.x - 120.0f, player->position.y - 10.0f, 240.0f, 20.0f}
			: fpRect{};
		if (!level.updateList)
			return;
		ComponentListHandle roamers = ComponentList::Filter<RoamingComponent>(level.updateList);
		for (const ComponentList::Entry& entry : *roamers)
		{
			RoamingComponent& roaming = entry.Get<RoamingComponent>();
			if (!roaming.enableRoaming)
				continue;
			// Without a player the rectangle is empty, which switches off the stop near the
			// player.
			UpdateRoamer(roaming, dt, player ? nearPlayer : fpRect{});
		}
		ComponentList::Release(roamers);
	}

	void MovementSimulator::UpdateRoamer(RoamingComponent& roaming, float dt, const fpRect& nearPlayer)
	{
		if (roaming.owner == nullptr || roaming.definition == nullptr || roaming.movement == nullptr)
			return;
		Entity& entity = *roaming.owner;
		const RoamingComponentDefinition& tuning = *roaming.definition;
		MovementComponent& movement = *roaming.movement;
		const fpRect bounds{entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y,
			entity.bounds.width, entity.bounds.height};

		// Returns before the timer is touched, so the pause stands still while the player is near.
		if (tuning.stopNearPlayer && !nearPlayer.IsZero() && Overlaps(bounds, nearPlayer))
		{
			movement.movingToTarget = false;
			// Undoes the half width of the band built in UpdateRoaming to get the player's x back.
			const float playerX = nearPlayer.x + 120.0f;
			collection.GetEntitySimulator().SetDirection(
				entity, {playerX <= entity.position.x ? -1.0f : 1.0f, 0.0f});
			return;
		}

		roaming.roamTimer -= dt;
		if (roaming.roamTimer > 0.0f)
			return;
		// Drawn before the conversation check, so an actor that is talking waits a whole new
		// interval.
		roaming.roamTimer = DrawInterval(tuning);
		if (collection.GetConversationSimulator().IsActorInConversation(entity.id))
			return;

		// Nine times in ten the actor turns round: a right-facing one picks
		// from the left range unless the draw falls below 0.1.
		const float x = entity.position.x;
		const bool facingRight = entity.direction.x > 0.0f;
		const float u = DrawRange(0.0f, 1.0f);
		float low = x;
		float high = roaming.roamOrigin + tuning.roamDistance;
		// With origin 500, distance 200 and a right-facing actor at 600, a draw of 0.5 picks from
		// 300 to 600, and one of 0.05 from 600 to 700. Facing left, the same draws pick the
		// opposite ranges.
		if (facingRight == (u >= 0.1f))
		{
			low = roaming.roamOrigin - tuning.roamDistance;
			high = x;
		}
		// An actor at or beyond the end of its range has no room on that side and heads for the
		// origin.
		const float target = high <= low ? roaming.roamOrigin : DrawRange(low, high);

		// Covers only the strip the body will newly enter. With x 600, target 450 and a left edge
		// at 570, it reaches from 420 to 570, leaving out the actor's own place.
		fpRect swept = target <= x ? fpRect{bounds.x - (x - target), bounds.y, x - target, bounds.height}
								   : fpRect{bounds.x + bounds.width, bounds.y, target - x, bounds.height};
		swept.width = std::max(swept.width, 0.0f);
		swept.height = std::max(swept.height, 0.0f);

		const uint32_t mask =
			roaming.physics && roaming.physics->definition ? roaming.physics->definition->collideWith : 0;
		if (collection.GetPhysicsSimulator().TestArea(mask, swept))
		{
			// A zero timer runs out again in the next update, which tries another target.
			roaming.roamTimer = 0.0f;
			return;
		}
		CellSimulator& cells = collection.GetCellSimulator();
		// The result list belongs to the cell simulator, so cells from an earlier query must be
		// cleared first.
		cells.componentResults.clear();
		cells.QueryCellComponents(swept);
		for (const CellComponent* cell : cells.componentResults)
		{
			const Entity* other = cell->owner;
			if (other && other->id != entity.id && other->GetComponentIfPresent<InteractableComponent>())
			{
				roaming.roamTimer = 0.0f;
				return;
			}
		}

		movement.movingToTarget = true;
		movement.moveToStartX = x;
		movement.moveToTargetX = target;
		movement.moveToFacing = 0.0f;
		movement.moveToSnap = false;
		// A body that fell asleep during the pause has to be woken to walk.
		if (roaming.physics && roaming.physics->physicalObject)
			roaming.physics->physicalObject->Wake();
	}
}
