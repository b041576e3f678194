/*
 * Flies wisps to a target point and takes them through being gone, appearing, idle and
 * disappearing. The calls for other code change a wisp's state, target or facing, and the update
 * for each step acts on what they left in the component. While appearing or idle a wisp is steered
 * through the velocity of its physical object; while gone or disappearing its position is set
 * directly. Visibility, light, body and facing are brought in line at the end of each wisp's
 * update.
 */
#include "Game/Simulators/Movement/MovementNames.h"
#include "Game/Simulators/Movement/MovementSimulator.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/WispMovementComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/World/Level/EntityPlacement.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// A direct approach that has not arrived after this long is put on
		// its target: a wisp stuck behind a wall must not leave the player
		// waiting.
		constexpr float SnapTime = 6.0f;

		// The vector shortened to the length when it is longer.
		fpVector2 Limit(const fpVector2& v, float length)
		{
			const float current = v.Length();
			if (current > length && current > 0.0f)
				return v * (length / current);
			return v;
		}

		void LogMissingWisp(EntityId wisp)
		{
			VEK_LOG_ERROR("Entity=" << wisp << " missing or has no WispMovementComponent");
		}
	}

	WispMovementComponent* MovementSimulator::WispDisappear(EntityId wisp)
	{
		WispMovementComponent* component = world.levelState.entitySystem.GetComponent<WispMovementComponent>(wisp);
		if (component == nullptr)
		{
			LogMissingWisp(wisp);
			return nullptr;
		}
		// A wisp already on its way out is left alone: resetting the state time on a repeated call
		// would slow its flight down again, since the step length grows with that time.
		if (component->state != WispState::Disappearing && component->state != WispState::Gone)
		{
			component->lookAtEntity = 0;
			component->state = WispState::Disappearing;
			component->stateTime = 0.0f;
		}
		return component;
	}

	WispMovementComponent* MovementSimulator::SetWispTarget(EntityId wisp, EntityId target)
	{
		WispMovementComponent* component = world.levelState.entitySystem.GetComponent<WispMovementComponent>(wisp);
		if (component == nullptr)
		{
			LogMissingWisp(wisp);
			return nullptr;
		}
		component->targetEntity = target;
		// A non-zero mode makes the approach direct: no circling distance, no drift, and the snap
		// to the target once the seek time runs out.
		component->approachMode = 1;
		return component;
	}

	// Only a gone wisp gets the appear effect. One that is still disappearing turns back to idle
	// at once, and one that is appearing or idle stays as it is.
	void MovementSimulator::WispAppear(WispMovementComponent& wisp)
	{
		if (wisp.state == WispState::Gone)
		{
			wisp.state = WispState::Appearing;
			wisp.stateTime = 0.0f;
			if (wisp.definition && !wisp.definition->appearEffect.empty() && wisp.owner)
				collection.GetBirthSimulator().SpawnEntity(
					wisp.definition->appearEffect, wisp.owner->position, {1.0f, 0.0f});
		}
		else if (wisp.state == WispState::Disappearing)
			wisp.state = WispState::Idle;
	}

	void MovementSimulator::WispAppearAt(WispMovementComponent& wisp, const fpVector2& point)
	{
		// The move must come before the appearance, which spawns its effect at the owner's
		// position. A wisp that is still visible is not moved, so it does not jump.
		if (wisp.state == WispState::Gone && wisp.owner)
			collection.GetEntitySimulator().SetPosition(*wisp.owner, point);
		WispAppear(wisp);
	}

	bool MovementSimulator::IsWispAtTarget(const WispMovementComponent& wisp) const
	{
		if (wisp.owner == nullptr)
			return false;
		// Squares are compared to spare the root: the wisp has arrived when closer than 6 units.
		// An offset of (3, 4) gives 25 and counts, (6, 0) gives 36 and does not.
		return (wisp.owner->position - wisp.targetPoint).LengthSquared() < 36.0f;
	}

	void MovementSimulator::SetWispLookAt(EntityId wisp, EntityId other)
	{
		if (WispMovementComponent* component = world.levelState.entitySystem.GetComponent<WispMovementComponent>(wisp))
			component->lookAtEntity = other;
	}

	void MovementSimulator::UpdateWisps(float dt)
	{
		// The drift clock runs on even when there is no update list.
		elapsedTime_ += dt;
		LevelState& level = world.levelState;
		if (!level.updateList)
			return;
		ComponentListHandle wisps = ComponentList::Filter<WispMovementComponent>(level.updateList);
		for (const ComponentList::Entry& entry : *wisps)
			UpdateWisp(entry.Get<WispMovementComponent>(), dt);
		ComponentList::Release(wisps);
	}

	void MovementSimulator::UpdateWisp(WispMovementComponent& wisp, float dt)
	{
		if (wisp.owner == nullptr || wisp.definition == nullptr)
			return;
		Entity& entity = *wisp.owner;
		const WispMovementComponentDefinition& tuning = *wisp.definition;
		LevelState& level = world.levelState;
		EntitySimulator& entities = collection.GetEntitySimulator();
		PhysicsComponent* physics = wisp.physics;

		// The target: the followed entity's centre while it lives; once it is
		// gone the wisp stays where it is.
		if (wisp.targetEntity != 0)
		{
			if (const Entity* target = level.entitySystem.GetComponent<Entity>(wisp.targetEntity))
				wisp.targetPoint = BoundsCentreOf(*target);
			else
			{
				wisp.targetEntity = 0;
				wisp.targetPoint = entity.position;
			}
		}
		const fpVector2 p = entity.position;
		fpVector2 u = physics ? physics->motion.velocity : fpVector2{};
		const fpVector2 t = wisp.targetPoint;
		const bool direct = wisp.approachMode != 0;

		// The wisp steers for q, the point at the keep distance from the target on its own side.
		// With the target at (0, 0) and a distance of 40, a wisp at (100, 0) gets the error (-60,
		// 0) and is pulled in, while one at (10, 0) gets (30, 0) and is pushed out.
		const float keep =
			(wisp.state == WispState::Disappearing || direct) ? 0.0f : tuning.circlingKeepDistance;
		const fpVector2 away = p - t;
		const float distance = away.Length();
		// A wisp exactly on the target has no direction away from it; the zero vector avoids the
		// division and makes q the target itself.
		const fpVector2 n = distance > 0.0f ? away / distance : fpVector2{};
		const fpVector2 q = t + n * keep;
		const fpVector2 e = q - p;

		const bool atTarget = IsWispAtTarget(wisp);
		if (!atTarget)
			wisp.errorIntegral += e * dt;
		else
		{
			// The summed error is dropped on arrival, or it would go on pushing the wisp past the
			// target.
			wisp.errorIntegral = {};
			if (wisp.state == WispState::Appearing)
				wisp.state = WispState::Idle;
		}

		switch (wisp.state)
		{
		case WispState::Gone:
			// A gone wisp is carried along with its target, so that it is already near when it
			// appears.
			entities.SetPosition(entity, q);
			wisp.errorIntegral = {};
			break;
		case WispState::Appearing:
		case WispState::Idle:
		{
			// The error pulls, its sum over time overcomes a lasting offset, and the velocity term
			// brakes.
			fpVector2 a = tuning.pFactor * e + tuning.iFactor * wisp.errorIntegral - tuning.dFactor * u;
			if (!direct)
			{
				const float time = static_cast<float>(elapsedTime_);
				const float strength =
					(1.0f - tuning.driftSpeedTimeModulation * std::sin(tuning.driftSpeedTimeFrequency * time)) *
					tuning.driftSpeed;
				// The sine makes the turning uneven but never reverses it, because time plus its
				// sine does not decrease.
				const float angle = (std::sin(time) + time) * tuning.driftAngularSpeed;
				a.x += std::cos(angle) * strength;
				// Up is negative: the drift lifts the wisp, never pulls it down.
				a.y -= std::fabs(std::sin(angle) * strength);
			}
			else if (!atTarget)
			{
				wisp.seekTime += dt;
				if (wisp.seekTime >= SnapTime)
				{
					VEK_LOG_WARNING("Wisp failed to reach its target in " << SnapTime << " seconds, snapping to target");
					wisp.seekTime = 0.0f;
					// Acceleration and velocity are both cleared so that the wisp stops at the
					// target instead of flying on with its old speed.
					a = {};
					u = {};
					entities.SetPosition(entity, q);
				}
			}
			else
				wisp.seekTime = 0.0f;
			a = Limit(a, tuning.maxAcceleration);
			const fpVector2 v = Limit(u + a * dt, tuning.maxVelocity);
			if (physics && physics->physicalObject)
				collection.GetPhysicsSimulator().SetVelocity(v, *physics);
			break;
		}
		case WispState::Disappearing:
		{
			wisp.seekTime = 0.0f;
			wisp.errorIntegral = {};
			// The state time starts at 0, so the first step has no length and the flight then
			// speeds up. With a maximum velocity of 300, a dt of 0.02 and a state time of 0.5 the
			// step is 3 units. A shorter error is used whole, so the wisp does not overshoot.
			const float step = tuning.maxVelocity * dt * wisp.stateTime;
			const fpVector2 moved = p + Limit(e, step);
			wisp.stateTime += dt;
			entities.SetPosition(entity, moved);
			// The check reads the owner's position, so it has to follow the move.
			if (IsWispAtTarget(wisp))
			{
				wisp.state = WispState::Gone;
				if (physics && physics->physicalObject)
					collection.GetPhysicsSimulator().SetVelocity({}, *physics);
				if (!tuning.disappearEffect.empty())
					collection.GetBirthSimulator().SpawnEntity(tuning.disappearEffect, moved, {1.0f, 0.0f});
			}
			else if (physics && physics->physicalObject)
				collection.GetPhysicsSimulator().SetVelocity((q - p).Normalized(), *physics);
			break;
		}
		}

		// Read after the switch, so that a wisp that has just gone is hidden in the same step.
		const bool visible = wisp.state != WispState::Gone;
		if (AnimationComponent* animation = entity.GetComponentIfPresent<AnimationComponent>())
			collection.GetAnimationSimulator().SetInput(MovementNames::Enabled(), visible, *animation);
		if (wisp.light)
			wisp.light->on = visible;
		if (physics && physics->physicalObject)
		{
			PhysicalObject& body = *physics->physicalObject;
			body.awake = visible;
			if (visible)
				body.woken = true;
			body.restTimer = 0.0f;
		}

		// Facing: towards the entity looked at, else just right of the target
		// so that a wisp hovering on it does not flip back and forth.
		float faceX = t.x + 4.0f;
		// If the entity looked at no longer exists, the target decides the facing. When the two x
		// positions are equal the direction stays unchanged.
		if (wisp.lookAtEntity != 0)
			if (const Entity* other = level.entitySystem.GetComponent<Entity>(wisp.lookAtEntity))
				faceX = other->position.x;
		if (entity.position.x > faceX)
			entities.SetDirection(entity, {-1.0f, 0.0f});
		else if (entity.position.x < faceX)
			entities.SetDirection(entity, {1.0f, 0.0f});

		std::vector<EntityId>& forced = level.forceUpdateIds;
		// The search keeps the id from being listed twice.
		if (std::find(forced.begin(), forced.end(), entity.id) == forced.end())
			forced.push_back(entity.id);
	}
}
