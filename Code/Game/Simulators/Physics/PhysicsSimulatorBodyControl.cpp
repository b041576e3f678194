/*
 * Lets other simulators change one body at a time. Most setters only store values on the
 * component, its motion or its physical object, and the next physics step acts on them. Others act
 * at once: switching on crushing or solidity runs the crush handling, which queries the victims,
 * tests their ways out and moves or attacks them through other simulators, and new bounds rebuild
 * the body's shape. The services that jump an entity to a new place also give its picture the
 * opposite offset. The component's physical object must exist for nearly all of this, and several
 * services also need its owner.
 */
#include "Game/Simulators/Physics/PhysicsSimulator.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/Physics/Shapes.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <array>

namespace vek
{
	namespace
	{
		// One unit is added on each side, so {10, 10, 16, 16} becomes {9, 9, 18, 18} and takes in
		// neighbours that touch the rectangle without overlapping it.
		fpRect Grown(const fpRect& r)
		{
			return {r.x - 1.0f, r.y - 1.0f, r.width + 2.0f, r.height + 2.0f};
		}

		fpVector2 Centre(const fpRect& r)
		{
			return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
		}
	}

	void PhysicsSimulator::SetPosition(PhysicsComponent& component, const fpVector2& position)
	{
		component.physicalObject->SetPosition(position);
	}

	void PhysicsSimulator::SetVelocity(const fpVector2& velocity, PhysicsComponent& component)
	{
		component.motion.velocity = velocity;
	}

	void PhysicsSimulator::SetAcceleration(const fpVector2& acceleration, PhysicsComponent& component)
	{
		component.motion.acceleration = acceleration;
	}

	void PhysicsSimulator::AddImpulse(const fpVector2& impulse, PhysicsComponent& component)
	{
		// Impulses add up, so several calls before the next step all count, whereas SetVelocity
		// replaces what was there.
		component.motion.pendingVelocity += impulse;
	}

	void PhysicsSimulator::SetGravityMultiplier(PhysicsComponent& component, float multiplier)
	{
		// The multiplier and the gravity vector derived from it are stored side by side and must
		// change together.
		component.gravityMultiplier = multiplier;
		component.motion.gravity = Gravity(multiplier);
	}

	void PhysicsSimulator::SetCollides(PhysicsComponent& component, bool collides)
	{
		PhysicalObject& object = *component.physicalObject;
		// Setting the same value again returns here, so it wakes nobody.
		if (object.collides == collides)
			return;
		object.collides = collides;
		if (object.wakeMask != 0)
			level_.physicsSystem->WakeArea(Grown(object.GetBounds()), object.wakeMask);
	}

	void PhysicsSimulator::SetCrushing(PhysicsComponent& component, bool crushing)
	{
		// The old value has to be read before it is overwritten. Only the change from off to on
		// crushes; repeating true does not push the victims again.
		const bool switchedOn = crushing && !component.crushing;
		component.crushing = crushing;
		if (switchedOn && component.owner)
			HandleCrush(component.owner->id, WorldBounds(*component.owner));
	}

	void PhysicsSimulator::SetSolid(PhysicsComponent& component, bool solid)
	{
		// Works on the same off-to-on change as SetCrushing, and the flag is already stored when
		// the crush handling starts.
		const bool switchedOn = solid && !component.solid;
		component.solid = solid;
		if (switchedOn && component.owner)
			HandleCrush(component.owner->id, WorldBounds(*component.owner));
	}

	void PhysicsSimulator::SetAttachedTile(PhysicsComponent& component, const iVector2& tile)
	{
		// Compared before attachedCell is overwritten at the end. Attaching to the same tile again
		// is silent, and so is detaching with (-1, -1), though the cell is stored in every case.
		const bool changed = tile.x != component.attachedCell.x || tile.y != component.attachedCell.y;
		if (tile.x >= 0 && tile.y >= 0 && changed && component.definition && !component.definition->attachSound.empty() &&
			component.owner)
		{
			LevelState::AudioRequest request;
			request.cue = component.definition->attachSound;
			// The sound comes from the middle of the entity's box, not from the tile.
			request.position = Centre(WorldBounds(*component.owner));
			level_.audioRequests.push_back(request);
		}
		component.attachedCell = tile;
	}

	void PhysicsSimulator::SetBounds(const fpRect& bounds, PhysicsComponent& component)
	{
		Entity& entity = *component.owner;
		entity.bounds = bounds;
		entity.explicitBounds = true;
		PhysicalObject& object = *component.physicalObject;
		// An object without bodies has no shape to replace, but the entity keeps the new bounds
		// and counts as having explicit ones.
		if (object.bodies.empty())
			return;
		// The shape is swapped only while the object is out of the physics system. Only the first
		// body gets the new rectangle; further bodies keep their shapes.
		level_.physicsSystem->RemoveObject(object);
		const bool sweepTest = component.definition && component.definition->sweepTest;
		object.bodies.front().shape = ShapeRef(new RectShape(bounds, sweepTest));
		level_.physicsSystem->AttachObject(object);
	}

	void PhysicsSimulator::UpdateBounds(PhysicsComponent& component)
	{
		Entity& entity = *component.owner;
		if (entity.explicitBounds)
		{
			VEK_LOG_ERROR("Entity has custom bounds, can't update them this way");
			return;
		}
		if (!entity.definition)
			return;
		const fpRect bounds =
			collection.GetBirthSimulator().ComputeBounds(*entity.definition, entity.position, entity.direction);
		SetBounds(bounds, component);
		// SetBounds has just marked the bounds as explicit. Without this reset the next call would
		// end in the error above.
		entity.explicitBounds = false;
	}

	void PhysicsSimulator::SetMoveBarrierKind(PhysicsComponent& component, int32_t kind, float value)
	{
		// There is room for one barrier per object, so a second call before the step replaces the
		// first.
		component.physicalObject->barrierKind = kind;
		component.physicalObject->barrierValue = value;
	}

	void PhysicsSimulator::SetMoveBarrier(PhysicsComponent& component, float value, const fpVector2& direction)
	{
		int32_t kind = PhysicalObject::BarrierNone;
		// A negative direction sets a lower limit and a positive one an upper limit. Since x is
		// tested first, (-1, 1) gives BarrierMinX and its y part is ignored.
		if (direction.x < 0.0f)
			kind = PhysicalObject::BarrierMinX;
		else if (direction.x > 0.0f)
			kind = PhysicalObject::BarrierMaxX;
		else if (direction.y < 0.0f)
			kind = PhysicalObject::BarrierMinY;
		else if (direction.y > 0.0f)
			kind = PhysicalObject::BarrierMaxY;
		else
		{
			const Entity* entity = component.owner;
			VEK_LOG_WARNING("Invalid direction set for Move Barrier, for entity: "
				<< (entity && entity->definition ? entity->definition->name.c_str() : ""));
			return;
		}
		SetMoveBarrierKind(component, kind, value);
	}

	int32_t PhysicsSimulator::SetCollideWith(PhysicsComponent& component, uint32_t mask)
	{
		// Unlike SetCollides, this wakes no sleepers around the body.
		for (PhysicalBody& body : component.physicalObject->bodies)
			body.collideWith = mask;
		return static_cast<int32_t>(component.physicalObject->bodies.size());
	}

	void PhysicsSimulator::SetHookable(PhysicsComponent& component, bool hookable)
	{
		// Matters only when the flag goes from true to false while a player with a movement
		// component exists. A hook that holds on another entity is left alone.
		if (component.canBeHooked && !hookable && component.owner)
			if (Entity* player = level_.entitySystem.GetComponent<Entity>(level_.playerId))
				if (PlayerMovementComponent* movement = player->GetComponentIfPresent<PlayerMovementComponent>())
				{
					MovementSimulator& simulator = collection.GetMovementSimulator();
					if (simulator.IsHookAttached(*movement, component.owner->id))
						simulator.ReleaseHook(*movement);
				}
		component.canBeHooked = hookable;
	}

	void PhysicsSimulator::WakeUp(EntityId entity)
	{
		PhysicsComponent* component = level_.entitySystem.GetComponent<PhysicsComponent>(entity);
		if (!component || !component->physicalObject)
			return;
		PhysicalObject& object = *component->physicalObject;
		object.awake = true;
		object.woken = true;
		// The rest time counted so far is dropped, so it does not carry over into the body's next
		// rest.
		object.restTimer = 0.0f;
	}

	void PhysicsSimulator::SetIgnoredObject(PhysicsComponent& component, EntityId ignored)
	{
		if (component.ignoredEntity != 0 && component.ignoredEntity != ignored)
			VEK_LOG_WARNING("Physics object was already ignoring collisions with something; max one thing can be "
							"ignored, overwriting previous");
		// The component and its physical object each hold the id, so both are written together.
		component.ignoredEntity = ignored;
		component.physicalObject->ignoredId = static_cast<int32_t>(ignored);
	}

	void PhysicsSimulator::HandleCrush(EntityId crusher, const fpRect& k)
	{
		// Queries append, so the list is emptied first. The victims need a list of their own
		// because TestArea runs another query while they are being walked.
		crushList_.clear();
		if (!QueryArea(CollisionType::Actor | CollisionType::Golem, k, crushList_))
			return;
		Entity* crusherEntity = level_.entitySystem.GetComponent<Entity>(crusher);

		for (PhysicsComponent* victim : crushList_)
		{
			Entity* entity = victim->owner;
			// The crusher can be an actor or golem itself and then turns up in its own query.
			if (!entity || entity->id == crusher)
				continue;
			// Each escape puts the victim flush against one side of the crusher. With k {0, 0, 32,
			// 32} and r {24, 10, 16, 16} the distances are 40 left, 8 right, 26 up and 22 down, so
			// if the right side is free the victim moves by (8, 0).
			const fpRect r = WorldBounds(*entity);
			// Left, right, up, down: the order that settles equal distances.
			const std::array<fpRect, 4> escapes{{
				{k.x - r.width, r.y, r.width, r.height},
				{k.x + k.width, r.y, r.width, r.height},
				{r.x, k.y - r.height, r.width, r.height},
				{r.x, k.y + k.height, r.width, r.height},
			}};
			bool found = false;
			fpVector2 best;
			float bestDistance = 0.0f;
			for (const fpRect& escape : escapes)
			{
				if (TestArea(CollisionType::Hard, escape))
					continue;
				const fpVector2 d{escape.x - r.x, escape.y - r.y};
				const float distance = d.Length();
				// The strict comparison lets the earlier escape win a tie.
				if (!found || distance < bestDistance)
				{
					found = true;
					best = d;
					bestDistance = distance;
				}
			}
			if (!found)
			{
				// A walled-in victim is not moved. If the crusher's entity is gone or has no
				// attack component, nothing happens to it.
				if (AttackComponent* attack = crusherEntity ? crusherEntity->GetComponentIfPresent<AttackComponent>()
															: nullptr)
					collection.GetAttackSimulator().StartAttack(*attack, InternString("crush"), entity->id);
				continue;
			}
			// The picture is offset by the reverse of the jump, so a victim moved by (8, 0) is
			// first drawn 8 units back, where it stood.
			collection.GetVisualEffectSimulator().SetPosition(-best, entity->id);
			collection.GetEntitySimulator().SetPosition(*entity, entity->position + best);
		}
	}

	void PhysicsSimulator::Declumpify(PhysicsComponent& component)
	{
		const PhysicsComponentDefinition* definition = component.definition;
		Entity* entity = component.owner;
		// Entities attached to a grid cell are left out, as are those whose pause is still
		// running.
		if (!definition || !entity || IsGridCellValid(component) || !definition->canBeDeclumpified ||
			definition->declumpifyTimer <= 0.0f || component.declumpTimer > 0.0f)
			return;
		// Without the system's generator (a tool, a test) the next look waits
		// half the longest pause.
		Random* random = GetGlobalRandom();
		// The pause restarts before the search, so it also applies when no neighbour is found.
		// Adding instead of assigning keeps whatever is left below zero from the last pause.
		component.declumpTimer +=
			random ? random->NextFloat(definition->declumpifyTimer) : definition->declumpifyTimer * 0.5f;

		// The probe is half as wide as the entity and shifts toward its facing. With left 100 and
		// width 16 it starts at 108 for direction.x 1, at 100 for -1 and at 104 for 0.
		const fpRect& b = entity->bounds;
		const float left = entity->position.x + b.x;
		const float w = b.width;
		const fpRect probe{left + w / 4.0f + entity->direction.x * w / 4.0f, entity->position.y + b.y, w / 2.0f,
			b.height};
		declumpList_.clear();
		QueryArea(CollisionType::Actor, probe, declumpList_);

		PhysicsComponent* neighbour = nullptr;
		for (PhysicsComponent* candidate : declumpList_)
		{
			const Entity* other = candidate->owner;
			// Compares definition pointers and takes the first match in query order, which need
			// not be the nearest.
			if (other && other != entity && other->definition == entity->definition)
			{
				neighbour = candidate;
				break;
			}
		}
		if (!neighbour)
			return;

		fpVector2 direction =
			(Centre(WorldBounds(*neighbour->owner)) - Centre(WorldBounds(*entity))).Normalized();
		// Coinciding centres give no direction, so +x is used: the neighbour is pushed right and
		// this entity left.
		if (direction.IsZero())
			direction = {1.0f, 0.0f};
		const fpVector2 push = direction * definition->declumpVelocity;
		// A neighbour attached to a grid cell stays put, and only this entity gets its half of the
		// push.
		if (!IsGridCellValid(*neighbour))
			neighbour->motion.velocity += push;
		component.motion.velocity -= push;
		collection.GetBehaviorSimulator().RaiseEvents(entity->id, 1);
	}

	bool PhysicsSimulator::MoveSwept(PhysicsComponent& component, const fpVector2& target)
	{
		Entity& entity = *component.owner;
		PhysicalObject& object = *component.physicalObject;
		// Taken by value, because the old position is still needed for the picture's offset after
		// the body has moved.
		const fpVector2 old = entity.position;
		fpVector2 position;
		fpVector2 normal;
		uint8_t flags[2] = {0, 0};
		int32_t counters[2] = {0, 0};
		// Only the position is used afterwards; the normal, flags and counters are there to
		// satisfy the call.
		level_.physicsSystem->Move(object, target, position, normal, nullptr, 1, flags, counters);
		// A move that gets nowhere changes nothing, not even the picture.
		if (position == old)
			return false;
		object.SetPosition(position);
		// Moving from x 10 to 14 gives an offset of -4, so the picture starts from where it was.
		collection.GetVisualEffectSimulator().SetPosition(old - position, entity.id);
		if (InterpolatedEntityComponent* interpolated = entity.GetComponentIfPresent<InterpolatedEntityComponent>())
			interpolated->lastStep = InterpolatedEntityComponent::NoHistory;
		return true;
	}

	void PhysicsSimulator::SpawnLiquidEffect(Entity& entity, LiquidComponent& liquid, mapped_const_string_ref effect)
	{
		const Entity* liquidEntity = liquid.owner;
		if (effect.empty() || !liquidEntity)
			return;
		// Takes the entity's horizontal middle and the top edge of the liquid's bounds, since y
		// grows downward.
		const fpVector2 p{entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
			liquidEntity->position.y + liquidEntity->bounds.y};
		const fpRect& view = level_.camera.visibleWorldRect;
		// The margin widens the view on all four sides. A view from 0 to 320 with a margin of 16
		// accepts x from -16 up to, but not including, 336. Without loaded constants the margin is
		// 0.
		const float u = Constants::Current ? Constants::Current->updateExtentOutsideScreen : 0.0f;
		if (p.x < view.x - u || p.x >= view.x + view.width + u || p.y < view.y - u || p.y >= view.y + view.height + u)
			return;
		BirthSimulator& birth = collection.GetBirthSimulator();
		// Creation can yield null, and only an entity that was really made is finished.
		if (Entity* spawned = birth.CreateEntity(effect, p, {1.0f, 0.0f}))
			birth.FinishSpawn(*spawned);
	}
}
