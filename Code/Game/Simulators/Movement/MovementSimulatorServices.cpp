/*
 * Answers questions about an entity's movement and makes small changes to it on request. Lookups
 * go through ComponentOf, so an id of 0 or a missing component gives false, 0 or no action. The
 * hook methods read the projectile that player.hook refers to, and CanJump and GetRunFactor share
 * RunningRatio. CapJumpRise and ApplySteamPackThrust write to vectors passed in by the caller,
 * such as those of a Work, and not to the body's own motion.
 */
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		template<class T>
		T* ComponentOf(LevelState& level, EntityId id)
		{
			return id != 0 ? level.entitySystem.GetComponent<T>(id) : nullptr;
		}
	}

	void MovementSimulator::ApplyKnockback(EntityId entity, const fpVector2& velocity, float time,
		int32_t crushHardness)
	{
		LevelState& level = world.levelState;
		// A walking entity is thrown only if its definition allows it. A FlyMovementComponent
		// takes the knockback without that test, and an entity with both components gets both.
		if (MovementComponent* movement = ComponentOf<MovementComponent>(level, entity);
			movement && movement->definition && movement->definition->enableKnockback)
		{
			movement->knockbackVelocity = velocity;
			movement->knockbackTime = time;
			movement->knockbackCrushHardness = float(crushHardness);
			// The jump is ended so that its own limits, the rise cap and the cut on release, do
			// not shape the throw.
			movement->EndJump();
		}
		if (FlyMovementComponent* flying = ComponentOf<FlyMovementComponent>(level, entity))
		{
			flying->knockbackVelocity = velocity;
			flying->knockbackTime = time;
		}
	}

	void MovementSimulator::OnGroundContact(MovementComponent& movement)
	{
		movement.stepped = false;
		// Gives back the one air jump that UpdateJump allows; touching a wall does the same in
		// UpdateAirAndWallTime.
		if (PlayerMovementComponent* player = movement.GetSiblingComponent<PlayerMovementComponent>())
			player->airJumps = 0;
	}

	void MovementSimulator::SetHook(PlayerMovementComponent& player, EntityId hook, const fpVector2& direction)
	{
		player.SetHook(hook, direction, world.levelState.entitySystem);
	}

	bool MovementSimulator::IsHookAttached(const PlayerMovementComponent& player, EntityId entity) const
	{
		LevelState& level = world.levelState;
		if (ComponentOf<PhysicsComponent>(level, player.hook) == nullptr)
			return false;
		const ProjectileComponent* projectile = ComponentOf<ProjectileComponent>(level, player.hook);
		if (projectile == nullptr || projectile->returning || !projectile->HasContactOrValidCell())
			return false;
		// An id of 0 asks whether the hook holds at all; another id asks whether it holds that
		// entity.
		return entity == 0 || entity == projectile->stuckTo;
	}

	EntityId MovementSimulator::GetHookedEntity(const PlayerMovementComponent& player) const
	{
		const ProjectileComponent* projectile = ComponentOf<ProjectileComponent>(world.levelState, player.hook);
		// Contact is not tested here, so 0 can mean no hook, a returning hook or one that is stuck
		// to no entity.
		return projectile && !projectile->returning ? projectile->stuckTo : 0;
	}

	bool MovementSimulator::IsHookAlive(const PlayerMovementComponent& player) const
	{
		const ProjectileComponent* projectile = ComponentOf<ProjectileComponent>(world.levelState, player.hook);
		// A hook still in flight counts as well as one that holds; the start of its return ends
		// this.
		return projectile && !projectile->returning;
	}

	void MovementSimulator::ReleaseHook(PlayerMovementComponent& player)
	{
		// Once the reel has started, only the motion along the hook line is
		// kept.
		const fpVector2& h = player.hookDirection;
		// A zero direction is kept out because its length is the divisor below.
		if ((h.x != 0.0f || h.y != 0.0f) && player.hookAttached && player.physics)
		{
			fpVector2& v = player.physics->motion.velocity;
			const float length = std::sqrt(h.x * h.x + h.y * h.y);
			const fpVector2 unit{h.x / length, h.y / length};
			// Projects the velocity on the hook line: direction (3, 4) gives the unit (0.6, 0.8),
			// and a velocity of (10, 0) has 6 along it, which leaves (3.6, 4.8).
			const float along = unit.x * v.x + unit.y * v.y;
			v = fpVector2{unit.x * along, unit.y * along};
		}
		if (ProjectileComponent* projectile = ComponentOf<ProjectileComponent>(world.levelState, player.hook))
			collection.GetProjectileSimulator().ReturnHook(*projectile);
	}

	bool MovementSimulator::IsMovementLocked(EntityId entity) const
	{
		const MovementComponent* movement = ComponentOf<MovementComponent>(world.levelState, entity);
		return movement && movement->inputLockTime > 0.0f;
	}

	bool MovementSimulator::IsOnGround(EntityId entity) const
	{
		const MovementComponent* movement = ComponentOf<MovementComponent>(world.levelState, entity);
		return movement && movement->onGround;
	}

	bool MovementSimulator::CanJump(EntityId entity) const
	{
		LevelState& level = world.levelState;
		const MovementComponent* movement = ComponentOf<MovementComponent>(level, entity);
		if (movement == nullptr)
			return false;
		if (movement->onGround)
			return true;
		const PlayerMovementComponent* player = ComponentOf<PlayerMovementComponent>(level, entity);
		if (player == nullptr || player->definition == nullptr)
			return false;
		const PlayerMovementComponentDefinition& tuning = *player->definition;
		// The time in the air that still permits a jump grows with the run: limits of 0.1 and 0.2
		// at a running ratio of 0.5 give 0.15.
		const float forgiveness = tuning.jumpForgivenessTime +
			(tuning.runJumpForgivenessTime - tuning.jumpForgivenessTime) * RunningRatio(*player);
		return player->airTime < forgiveness;
	}

	float MovementSimulator::GetRunFactor(const PlayerMovementComponent& player) const
	{
		return RunningRatio(player);
	}

	float MovementSimulator::RunningRatio(const PlayerMovementComponent& player) const
	{
		if (player.movement == nullptr || player.movement->definition == nullptr)
			return 0.0f;
		const MovementComponentDefinition& definition = *player.movement->definition;
		// A running speed not above the walking speed leaves nothing to run
		// into.
		const float span = definition.maxRunSpeed - definition.walkSpeed;
		// Written as a negation so that a NaN span is turned away too.
		if (!(span > 0.0f))
			return 0.0f;
		// The fastest remembered speed counts, so a brief slowdown does not lose the ratio. With a
		// walk of 300 and a run of 700, a best of 500 gives 0.5; an empty history gives 0.
		float fastest = 0.0f;
		for (const float speed : player.speedHistory)
			fastest = std::max(fastest, speed);
		return std::clamp((fastest - definition.walkSpeed) / span, 0.0f, 1.0f);
	}

	bool MovementSimulator::CapJumpRise(const MovementComponent& movement, fpVector2& velocity) const
	{
		// Hook momentum, locked input and any rise that is not a jump are left alone.
		if (movement.keepAirSpeed || movement.inputLockTime > 0.0f || !movement.jumping)
			return false;
		// Up is negative y. A jumpSpeed of 800 with a groundShake of 0.25 gives a cap of -600:
		// -700 is cut to -600, while -500 stays and returns false.
		const float cap = -(1.0f - movement.groundShake) * movement.jumpSpeed;
		if (velocity.y >= cap)
			return false;
		velocity.y = cap;
		return true;
	}

	void MovementSimulator::ApplySteamPackThrust(float dt, PlayerMovementComponent& player, fpVector2& acceleration,
		const fpVector2& velocity, float thrust, float counterThreshold, float counterThrust, float sideThrust)
	{
		// Positive y is downward, so a fall faster than the threshold gets the counter thrust and
		// anything slower, or a rise, the normal one.
		const float push = velocity.y > counterThreshold ? counterThrust : thrust;
		const int32_t moveX = player.movement ? player.movement->moveInput.x : 0;
		// The sideways push adds to the acceleration already there, but the vertical one replaces
		// it, so the last call in a step decides the lift.
		acceleration.x += float(moveX) * sideThrust;
		acceleration.y = -push;
		// Thrust breaks the fall, so its distance is counted from here again.
		if (player.physics)
			player.physics->fallDistance = 0.0f;
		player.steampackThrusting = true;

		player.steampackSmokeTimer -= dt;
		if (player.steampackSmokeTimer > 0.0f || player.definition == nullptr)
			return;
		// Adding the delay keeps the overshoot and the puffs evenly spaced: a timer of 0.02 less a
		// step of 0.05 is -0.03, and a delay of 0.1 makes it 0.07.
		player.steampackSmokeTimer += player.definition->steamPackSmokeDelay;
		const Entity* entity = player.owner;
		if (player.definition->steamPackSmokeEffect.empty() || entity == nullptr)
			return;
		const fpVector2 centre{entity->position.x + entity->bounds.x + entity->bounds.width * 0.5f,
			entity->position.y + entity->bounds.y + entity->bounds.height * 0.5f};
		collection.GetBirthSimulator().SpawnEntity(player.definition->steamPackSmokeEffect, centre,
			fpVector2{1.0f, 0.0f});
	}

	int32_t MovementSimulator::GetUpgradeTier(mapped_const_string_ref name) const
	{
		// Tier 0 also stands for having no persistent state, which callers treat as not owned.
		return world.persistent ? world.persistent->upgrades.GetTierByName(name) : 0;
	}
}
