/*
 * Carries bodies on conveyor belts, pushes them with force fields and drops bodies onto their
 * support when a level or entity starts. The two update passes gather the bodies in an area
 * through QueryArea into the shared scratchComponents_ list and change their motion, not their
 * position: belts set transientVelocity, fields add to velocity. Belts also keep two sets of
 * thrown bodies that link one frame to the next, so UpdateConveyors has to run once per frame.
 * Settling is different: it sweeps the body at once, places it and may remove its entity.
 */
#include "Game/Simulators/Physics/PhysicsSimulator.h"

#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vek
{
	namespace
	{
		// Null while the level has no player entity or the player lacks the component; both update
		// passes test for that before they ask about the hook.
		PlayerMovementComponent* PlayerMovement(LevelState& level)
		{
			Entity* player = level.entitySystem.GetComponent<Entity>(level.playerId);
			return player ? player->GetComponentIfPresent<PlayerMovementComponent>() : nullptr;
		}

		// Keeps the sign, limits the size; 0 means no limit.
		float ClampMagnitude(float value, float limit)
		{
			if (limit == 0.0f || std::fabs(value) <= limit)
				return value;
			return value < 0.0f ? -limit : limit;
		}

		constexpr Color32 ForceColour{0x40, 0x10, 0x40, 0x40};
	}

	void PhysicsSimulator::UpdateConveyors(float dt)
	{
		// After the swap at the end of the previous call this set still holds ids from two frames
		// ago, so it must be emptied before bodies are inserted.
		thrownThisFrame_.clear();
		PlayerMovementComponent* playerMovement = PlayerMovement(level_);
		bool hookedPlayer = false;

		if (level_.updateList)
		{
			ComponentListHandle conveyors = ComponentList::Filter<ConveyorComponent>(level_.updateList);
			for (const ComponentList::Entry& entry : *conveyors)
			{
				ConveyorComponent& conveyor = entry.Get<ConveyorComponent>();
				const Entity* belt = conveyor.owner;
				if (!belt || !conveyor.definition)
					continue;
				const ConveyorComponentDefinition& definition = *conveyor.definition;
				// A startStopTime of 0 is replaced by 1, which avoids a division by zero. With a
				// time of 0.5 and a dt of 0.1 the ramp moves by 0.2 a call, so the belt needs five
				// calls to reach full strength.
				const float rampTime = definition.startStopTime != 0.0f ? definition.startStopTime : 1.0f;
				conveyor.strengthRamp = conveyor.on ? std::min(conveyor.strengthRamp + dt / rampTime, 1.0f)
													: std::max(conveyor.strengthRamp - dt / rampTime, 0.0f);
				// The ramp is tested instead of the switch, so a belt that was just turned off
				// goes on carrying, ever more slowly, until the ramp reaches 0.
				if (conveyor.strengthRamp <= 0.0f)
					continue;

				const fpRect area = WorldBounds(*belt);
				// QueryArea appends, so without this the bodies of the previous belt would be
				// carried by this one too.
				scratchComponents_.clear();
				QueryArea(definition.conveyedObjectsMask, area, scratchComponents_);
				for (PhysicsComponent* carried : scratchComponents_)
				{
					PhysicalObject& object = *carried->physicalObject;
					Entity& entity = *carried->owner;
					if (object.supportObject)
						continue;
					const ProjectileComponent* projectile = entity.GetComponentIfPresent<ProjectileComponent>();
					// A body that holds a valid grid cell stays put, unless it is a projectile.
					// The hook test below is reached only by bodies without such a cell.
					if (IsGridCellValid(*carried))
					{
						if (!projectile)
							continue;
					}
					else if (entity.id == level_.playerId && playerMovement &&
						collection.GetMovementSimulator().IsHookAttached(*playerMovement, 0))
					{
						// A player hanging on the hook is not moved by the belt directly; he is
						// given the hook's belt speed after the loop.
						hookedPlayer = true;
						continue;
					}

					bool thrown = definition.throwObjects || carried->definition->alwaysThrownFromConveyors;
					// Sticky and hook projectiles are not thrown, even by a throwing belt or with
					// alwaysThrownFromConveyors set. They take the barrier branch below instead.
					if (projectile && projectile->definition &&
						(projectile->definition->isSticky || projectile->definition->isHook))
						thrown = false;

					// Waking the body and restarting its rest timer on every carried frame keeps
					// it from falling asleep on a moving belt.
					object.restTimer = 0.0f;
					object.awake = true;
					object.woken = true;
					object.onConveyor = true;
					const fpVector2 velocity = belt->direction * (definition.speed * conveyor.strengthRamp);
					// Assigned, not added: where two belts overlap, the later one in the list
					// decides the speed. A belt of speed 200 at half ramp pointing right gives
					// (100, 0).
					carried->motion.transientVelocity = velocity;
					if (thrown)
					{
						// Kept apart from transientVelocity because it is needed in the frame
						// after the body has left the belt.
						carried->conveyorVelocity = velocity;
						thrownThisFrame_.Insert(entity.id);
					}
					else if (std::fabs(velocity.x) > std::fabs(velocity.y))
					{
						// The belt's end stops what it carries; from there it may fall.
						const fpRect& bounds = carried->definition->bounds;
						// The barrier is a position of the entity, so the offset of its bounds is
						// taken out. For a belt from x 0 to 240 and bounds from -20 to 20, moving
						// right gives 260, where the body's left edge is just at the belt's end;
						// moving left gives -20.
						if (velocity.x > 0.0f)
							SetMoveBarrierKind(*carried, PhysicalObject::BarrierMaxX, area.x + area.width - bounds.x);
						else
							SetMoveBarrierKind(*carried, PhysicalObject::BarrierMinX, area.x - (bounds.x + bounds.width));
					}
				}
			}
			ComponentList::Release(conveyors);
		}

		// Done after the loop because the hook may be carried by a belt that comes later in the
		// list than the one on which the player was found.
		if (hookedPlayer && playerMovement)
			if (PhysicsComponent* hook = level_.entitySystem.GetComponent<PhysicsComponent>(playerMovement->hook))
				if (PhysicsComponent* player = level_.entitySystem.GetComponent<PhysicsComponent>(level_.playerId))
					player->motion.transientVelocity = hook->motion.transientVelocity;

		// What a throwing conveyor moved last frame and not in this one has
		// just left it: it keeps the belt's speed as its own.
		if (!thrownLastFrame_.empty())
		{
			// What remains after this are the bodies that left. With 7 and 9 thrown last frame and
			// only 9 in this one, 7 is released.
			for (const EntityId id : thrownThisFrame_)
				thrownLastFrame_.erase(id);
			for (const EntityId id : thrownLastFrame_)
				if (PhysicsComponent* left = level_.entitySystem.GetComponent<PhysicsComponent>(id))
				{
					// The belt's speed moves from the transient part to the lasting one; clearing
					// the other two fields keeps it from being counted twice.
					left->motion.velocity += left->conveyorVelocity;
					left->motion.transientVelocity = {0.0f, 0.0f};
					left->conveyorVelocity = {0.0f, 0.0f};
				}
		}
		thrownLastFrame_.swap(thrownThisFrame_);
	}

	// Adds force times dt to the velocity of each body in reach, so overlapping fields add up. It
	// walks the whole component table and not the update list, which means generators outside that
	// list work as well.
	void PhysicsSimulator::UpdateForceGenerators(float dt)
	{
		const PlayerMovementComponent* playerMovement = PlayerMovement(level_);
		auto& generators = level_.entitySystem.GetTable<ForceGeneratorComponent>().GetComponents();
		for (auto& [id, generator] : generators)
		{
			if (level_.entitySystem.IsQueuedForRemoval(id) || !generator.definition)
				continue;
			if (!generator.on)
			{
				// The flag is cleared before the call, so one switch-off is passed on once,
				// however many frames the generator then stays off.
				if (generator.announceOffPending)
				{
					generator.announceOffPending = false;
					collection.GetInteractableSimulator().SwitchOffForceGenerator(generator);
				}
				continue;
			}

			const ForceGeneratorComponentDefinition& definition = *generator.definition;
			const fpRect field = generator.GetBounds(generator.falloffEnd);
			scratchComponents_.clear();
			QueryArea(definition.affectedMask, field, scratchComponents_);
			for (PhysicsComponent* pushed : scratchComponents_)
			{
				Entity& entity = *pushed->owner;
				if (pushed->forceGeneratorCountdown > 0.0f || pushed->definition->canAttach ||
					pushed->definition->ignoreForceGenerators || entity.id == level_.buddyId)
					continue;
				const MovementComponent* movement = entity.GetComponentIfPresent<MovementComponent>();
				// Hook, hook jump and steampack steer the player themselves, so fields leave him
				// alone while one of them is active.
				if (entity.id == level_.playerId && playerMovement &&
					(collection.GetMovementSimulator().IsHookAttached(*playerMovement, 0) ||
						playerMovement->hookJumpTime > 0.0f || playerMovement->steampackActive))
					continue;
				// A body flung by the hook keeps its momentum; a field would bend
				// the swing it was given.
				if (movement && (movement->keepAirSpeed || movement->inputLockTime > 0.0f))
					continue;

				const fpRect box = pushed->physicalObject->GetBounds();
				// The force is measured at the point of the body's box nearest to the entity's
				// position, which may lie outside the box. With a box from y 100 to 150 and a
				// position at 170, the sample is taken at 150.
				const fpVector2 sample{std::clamp(entity.position.x, box.x, box.x + box.width),
					std::clamp(entity.position.y, box.y, box.y + box.height)};
				const fpVector2 force = generator.GetForce(sample);
				fpVector2& velocity = pushed->motion.velocity;
				velocity += force * dt;
				pushed->inForceField = !force.IsZero();
				pushed->force = force;
				// The limit applies only while the body moves broadly along the force; one moving
				// against it is slowed by the force alone. The zero tests keep Normalized from
				// being called on a zero vector. With velocityMax (0, 600), a velocity of (50,
				// -900) in an upward field becomes (50, -600).
				if (!force.IsZero() && !velocity.IsZero() && Dot(force.Normalized(), velocity.Normalized()) > 0.0f)
				{
					velocity.x = ClampMagnitude(velocity.x, definition.velocityMax.x);
					velocity.y = ClampMagnitude(velocity.y, definition.velocityMax.y);
				}
				// Y grows downwards, so a negative force lifts. Fall distance gathered before or
				// inside such a field is forgotten.
				if (force.y < 0.0f)
					pushed->fallDistance = 0.0f;
				if (switches.showForceGeneration)
					GetDebugDraw().AddFill(box, 0.0f, ForceColour);
			}
			if (switches.showForceGeneration)
				GetDebugDraw().AddFill(field, 0.0f, ForceColour);
		}
	}

	// Drops the body along its fall direction, then ties it to the tile it rests on if its
	// definition allows that. It needs a body already attached to the physics system.
	void PhysicsSimulator::Settle(PhysicsComponent& component)
	{
		Entity* entity = component.owner;
		PhysicalObject* object = component.physicalObject.get();
		if (!entity || !object || !component.definition)
			return;
		const PhysicsComponentDefinition& definition = *component.definition;
		EntitySimulator& entities = collection.GetEntitySimulator();
		const fpVector2 down = GetFallDirection(component);

		if (!down.IsZero())
		{
			if (definition.centerSettlePosition)
			{
				const fpVector2 p = entity->position;
				// Centres the body in its 120-unit tile, but only across the fall direction. For a
				// fall straight down from (250, 130) the tile centre is (300, 180) and the result
				// is (300, 130). Using floor keeps this right for negative coordinates.
				const fpVector2 centre{120.0f * std::floor(p.x / 120.0f) + 60.0f, 120.0f * std::floor(p.y / 120.0f) + 60.0f};
				const fpVector2 snapped = std::fabs(down.x) > std::fabs(down.y)
					? fpVector2{MathTools::Round(p.x), MathTools::Round(centre.y)}
					: fpVector2{MathTools::Round(centre.x), MathTools::Round(p.y)};
				entities.SetPosition(*entity, snapped);
			}
			fpVector2 found;
			fpVector2 normal;
			uint8_t flags[2] = {0, 0};
			int32_t counters[2] = {0, 0};
			level_.physicsSystem->Move(*object, entity->position + down * 1000.0f, found, normal, nullptr, -1, flags,
				counters);
			object->SetPosition(found);
			// The body was built with a pointer to entity->position, so it has to be moved to the
			// landing point before that position is rounded.
			entities.SetPosition(*entity, {MathTools::Round(entity->position.x), MathTools::Round(entity->position.y)});
			component.motion.velocity = {0.0f, 0.0f};
		}

		if (!definition.canAttach)
			return;
		const fpRect bounds = WorldBounds(*entity);
		const float reach = std::max(bounds.width, bounds.height);
		// Goes from the centre of the bounds towards the fall direction, is held at the edge and
		// then steps one unit beyond. Bounds from y 40 to 120 and a fall straight down give y 121,
		// which is tile row 1. Without a fall direction it stays at the centre.
		fpVector2 probe{bounds.x + bounds.width * 0.5f + reach * down.x, bounds.y + bounds.height * 0.5f + reach * down.y};
		probe.x = std::clamp(probe.x, bounds.x, bounds.x + bounds.width) + down.x;
		probe.y = std::clamp(probe.y, bounds.y, bounds.y + bounds.height) + down.y;
		const iVector2 tile{static_cast<int32_t>(std::floor(probe.x / 120.0f)),
			static_cast<int32_t>(std::floor(probe.y / 120.0f))};
		if (level_.IsSolidTile(tile.x, tile.y))
			SetAttachedTile(component, tile);
		if (definition.requireAttach)
		{
			const uint32_t mask = definition.collisionType | definition.collideWith;
			// A body that must be attached is removed when it found no tile or when another
			// component's body overlaps it. Removal cause 1 keeps OnPhysicsComponentRemoved from
			// spawning a death entity or effect.
			if (!IsGridCellValid(component) || QueryCells(mask, bounds, &component))
			{
				entity->removalCause = 1;
				level_.entitySystem.RemoveEntity(entity->id);
			}
		}
	}

	// Settle can call RemoveEntity while this loop walks the table, so the loop depends on
	// removals being queued and not carried out at once.
	void PhysicsSimulator::SettleAll()
	{
		auto& components = level_.entitySystem.GetTable<PhysicsComponent>().GetComponents();
		for (auto& [id, component] : components)
			if (!level_.entitySystem.IsQueuedForRemoval(id) && component.definition &&
				component.definition->settlePosition)
				Settle(component);
	}
}
