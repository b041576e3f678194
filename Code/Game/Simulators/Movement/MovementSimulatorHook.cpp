/*
 * Turns the player's hook, charged hook jump and dash into velocity for one movement update. The
 * functions work on the working copy in Work instead of the body, so whatever runs later has the
 * last word: the pull first, then the hook jump, then the dash. Holding jump close to the hook
 * builds a charge during the pull, and the hook jump step spends it once jump is let go or the
 * hook is gone. Hook jump and dash both damage what they sweep through, using the player's stored
 * start position of the step.
 */
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Movement/MovementNames.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// The dash flies this fast while its time runs, and leaves the player
		// with this speed in the step it runs out.
		constexpr float DashSpeed = 2000.0f;
		constexpr float DashEndSpeed = 500.0f;
		// The charge smoke puffs this often just above the minimum charge,
		// and this much more often at full charge.
		constexpr float ChargeSmokeInterval = 0.5f;
		// Taken off the interval in proportion to the charge ratio: 0.5 at ratio 0 falls to 0.5 -
		// 0.35 = 0.15 at ratio 1.
		constexpr float ChargeSmokeSpeedUp = 0.35f;
		// Actors and golems: what a hook jump or a dash hits.
		constexpr uint32_t SweptDamageMask = 0x8001;

		fpVector2 CentreOf(const Entity& entity)
		{
			return fpVector2{entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
				entity.position.y + entity.bounds.y + entity.bounds.height * 0.5f};
		}

		// The smallest rectangle around both, gap included: x 0 to 10 and x 30 to 40 give x 0 to
		// 40.
		fpRect Union(const fpRect& a, const fpRect& b)
		{
			const float left = std::min(a.x, b.x);
			const float top = std::min(a.y, b.y);
			const float right = std::max(a.x + a.width, b.x + b.width);
			const float bottom = std::max(a.y + a.height, b.y + b.height);
			return fpRect{left, top, right - left, bottom - top};
		}
	}

	// Runs from 0 at the minimum charge to 1 at the maximum and is negative below the minimum, so
	// callers must test for more than zero. With a minimum of 0.5 and a maximum of 1.5, a charge
	// of 1.0 gives 0.5 and one of 0.25 gives -0.25.
	float MovementSimulator::HookJumpChargeRatio(const PlayerMovementComponent& player)
	{
		const PlayerMovementComponentDefinition& tuning = *player.definition;
		// A full charge that is no more than the minimum, or a jump that
		// does not move, gives no hook jump at all rather than a division by
		// zero or a flight that never ends.
		const float span = tuning.hookJumpChargeMax - tuning.hookJumpChargeMin;
		// Written as negated comparisons so that a NaN also ends up here.
		if (!(span > 0.0f) || !(tuning.hookJumpSpeed > 0.0f))
			return 0.0f;
		return (player.hookJumpCharge - tuning.hookJumpChargeMin) / span;
	}

	void MovementSimulator::ReleaseHookInStep(Work& work)
	{
		// The release works on the body's velocity, which the write-back at
		// the end of this update replaces with the working one.
		PhysicsComponent& physics = *work.physics;
		physics.motion.velocity = work.velocity;
		ReleaseHook(*work.player);
		work.velocity = physics.motion.velocity;
	}

	void MovementSimulator::UpdateHook(Work& work)
	{
		PlayerMovementComponent& player = *work.player;
		LevelState& level = world.levelState;
		const bool attached = IsHookAttached(player, 0);
		// The id is looked up anew each update because the hook entity may have gone in the
		// meantime.
		Entity* hookEntity = player.hook != 0 ? level.entitySystem.GetComponent<Entity>(player.hook) : nullptr;
		ProjectileComponent* projectile =
			hookEntity ? hookEntity->GetComponentIfPresent<ProjectileComponent>() : nullptr;
		// A returning hook no longer pulls, but it still counts as a projectile for the charge in
		// UpdateHookJump.
		const bool alive = projectile && !projectile->returning;

		if (alive)
			player.ladder = 0;
		if (attached)
		{
			// The flag is still clear only in the first attached update, so the reel sound is
			// queued once per attachment.
			if (!player.hookAttached)
				level.QueueFlatSound(MovementNames::HookReelSound());
			player.hookAttached = true;
		}

		bool pull = false;
		if (projectile)
		{
			collection.GetEntitySimulator().ForceUpdate(*hookEntity);
			player.hookReleaseTimer -= work.dt;
			if (!work.movement->onGround && alive && player.hookLock)
			{
				// The player hangs where it is while an air hook flies.
				work.gravityMultiplier = 0.0f;
				if (attached)
					pull = true;
				else
					work.velocity = fpVector2{0.0f, 0.0f};
			}
			else
				pull = attached && alive;
		}

		if (pull)
			PullTowardsHook(work, *hookEntity, *projectile);
		else if (player.hookUsed)
		{
			// A sideways hook gives the air jumps back once it is gone.
			player.airJumps = 0;
			// Cleared so that the air jumps are reset once and not in every later update without a
			// pull.
			player.hookUsed = false;
		}
		// Both run with or without a pull: a charge must be spent after the hook has gone, and a
		// dash needs no hook.
		UpdateHookJump(work, projectile != nullptr);
		UpdateDash(work);
	}

	// Checks first whether the hook is reached or blocked, then speeds the player up along the
	// hook direction, then steers it back onto the line. Reaching the hook does not end the
	// function: acceleration and steering still apply in that update.
	void MovementSimulator::PullTowardsHook(Work& work, const Entity& hookEntity, const ProjectileComponent& projectile)
	{
		PlayerMovementComponent& player = *work.player;
		const PlayerMovementComponentDefinition& tuning = *player.definition;
		const Entity& entity = *work.entity;
		work.physics->fallDistance = 0.0f;

		const fpVector2& h = player.hookDirection;
		fpVector2 offset{0.0f, 0.0f};
		if (const Constants* constants = Constants::Current)
		{
			const Constants::HookshotOriginOffset& origins = constants->hookshotOriginOffset;
			// A hook with a sideways part starts from the forward offset, else the sign of y
			// decides; negative y is up.
			offset = h.x != 0.0f ? origins.forward : (h.y < 0.0f ? origins.up : origins.down);
		}
		// The offsets are mirrored for a player facing left.
		offset.x *= entity.direction.x > 0.0f ? 1.0f : -1.0f;
		const fpVector2 hookPoint = CentreOf(hookEntity);
		const fpVector2 bodyCentre{
			work.position.x + work.bounds.x + work.bounds.width * 0.5f, work.position.y + work.bounds.y +
				work.bounds.height * 0.5f};
		const fpVector2 origin = bodyCentre + offset;
		const fpVector2 diff = hookPoint - origin;
		const float distance = std::sqrt(Dot(diff, diff));

		const bool sideways = std::fabs(h.x) > std::fabs(h.y);
		// Half the size difference is the reach: a body 60 wide and a hook 20 wide count as close
		// below 20.01.
		const float extent = sideways ? work.bounds.width - hookEntity.bounds.width
									  : work.bounds.height - hookEntity.bounds.height;
		const bool close = distance < extent * 0.5f + 0.01f;
		if (close)
		{
			if (GetUpgradeTier(MovementNames::HookJump()) > 0 && player.jumpHeld)
			{
				player.hookJumpCharge = std::min(player.hookJumpCharge + work.dt, tuning.hookJumpChargeMax);
				player.hookChargeSmokeTimer += work.dt;
				const float r = HookJumpChargeRatio(player);
				if (r > 0.0f)
				{
					const float interval = ChargeSmokeInterval - ChargeSmokeSpeedUp * r;
					if (interval <= player.hookChargeSmokeTimer)
					{
						// Subtracting the interval keeps the remainder, so the puffs hold their
						// rhythm at uneven step lengths.
						player.hookChargeSmokeTimer -= interval;
						collection.GetBirthSimulator().SpawnEntity(
							MovementNames::SteamPackSmokeEffect(), bodyCentre, fpVector2{1.0f, 0.0f});
					}
				}
			}
			player.hookReached = true;
			if (!projectile.stuck)
				work.velocity = fpVector2{0.0f, 0.0f};
			player.hookReleaseTimer = 0.0f;
			if (h.x != 0.0f)
				player.hookUsed = true;
		}
		else if (distance > 1.0f && world.levelState.physicsSystem)
		{
			const fpVector2 along{diff.x / distance, diff.y / distance};
			const uint32_t mask = work.physics->definition->collideWith & HardMask;
			float hit = 0.0f;
			// The ray ends one unit short of the hook's centre; the distance test above keeps its
			// length positive.
			if (world.levelState.physicsSystem->RayCast(origin, along, distance - 1.0f, mask, nullptr, hit))
			{
				// Something came between the player and the hook.
				ReleaseHookInStep(work);
				return;
			}
		}

		// Only the speed along the line is limited; the correction below
		// owns the speed across it.
		const float topTime = tuning.hookTopSpeedTime;
		// A top speed time of zero means the end speed applies at once. With speeds 400 to 1200
		// and a time of 0.5, a hookTime of 0.25 gives t = 0.5 and a limit of 800.
		const float t = topTime > 0.0f ? std::clamp(player.hookTime, 0.0f, topTime) / topTime : 1.0f;
		const float limit = tuning.hookSpeedStart + (tuning.hookSpeedEnd - tuning.hookSpeedStart) * t;
		player.hookTime += work.dt;
		work.movement->keepAirSpeed = true;
		work.movement->groundTime = 0.0f;
		// Above the limit the acceleration is merely switched off; nothing brakes the player here.
		const float a = Dot(work.velocity, h) > limit ? 0.0f : tuning.hookAcceleration;
		work.velocity = work.velocity + fpVector2{h.x * a * work.dt, h.y * a * work.dt};

		// The signed offset across the line, for a hook direction of unit length. Direction (1, 0)
		// and diff (50, 3) give 3, and a positive push then moves the player down towards the
		// line.
		const float e = diff.y * h.x - h.y * diff.x;
		if (player.skipHookSteering)
		{
			player.skipHookSteering = false;
			return;
		}
		if (std::fabs(e) > tuning.hookPerpMaxError)
		{
			// Bent too far off the line.
			ReleaseHookInStep(work);
			return;
		}
		player.steeringGains = {tuning.hookPerpProportional, tuning.hookPerpIntegral, tuning.hookPerpDerivative};
		std::array<float, 3>& errors = player.steeringErrors;
		errors[2] = errors[1];
		errors[1] = errors[0];
		errors[0] = e;
		const float period = player.steeringTimeStep;
		const auto& [p, i, d] = player.steeringGains;
		// An incremental PID controller: each update adds a change to the stored output, which is
		// why the last three errors are kept. The period is a divisor and must not be zero.
		player.steeringOutput += p * (errors[0] - errors[1]) + i * errors[0] * period +
			d * (errors[0] - 2.0f * errors[1] + errors[2]) / period;
		const float push = player.steeringOutput * work.dt;
		// The push is at right angles to the hook direction, so it leaves the speed along the line
		// alone.
		work.velocity = work.velocity + fpVector2{-h.y * push, h.x * push};
	}

	void MovementSimulator::UpdateHookJump(Work& work, bool hasProjectile)
	{
		PlayerMovementComponent& player = *work.player;
		const PlayerMovementComponentDefinition& tuning = *player.definition;
		if (player.hookJumpCharge > 0.0f && (!player.jumpHeld || !hasProjectile))
		{
			const float r = HookJumpChargeRatio(player);
			player.hookJumpCharge = 0.0f;
			if (r > 0.0f)
			{
				// Distance over speed: a maximum of 600, a ratio of 0.5 and a speed of 1200 give a
				// flight of 0.25.
				player.hookJumpTime = tuning.hookJumpDistanceMax * r / tuning.hookJumpSpeed;
				SetHook(player, 0, player.hookDirection);
			}
		}
		if (player.hookJumpTime <= 0.0f)
			return;
		player.hookJumpTime -= work.dt;
		if (player.hookJumpTime >= 0.0f)
		{
			work.velocity = fpVector2{
				player.hookJumpDirection.x * tuning.hookJumpSpeed, player.hookJumpDirection.y * tuning.hookJumpSpeed};
			work.gravityMultiplier = 0.0f;
			RequestSweptDamage(work);
			return;
		}
		player.hookJumpTime = 0.0f;
		player.hookJumpDirection = fpVector2{0.0f, 0.0f};
		// Only upward speed is capped: with a cap of 600, -1200 becomes -600, while falling speed
		// stays.
		if (work.velocity.y < -tuning.hookJumpVerticalSpeedCap)
			work.velocity.y = -tuning.hookJumpVerticalSpeedCap;
	}

	// A non-zero pushDirection is what marks a dash as running, so clearing it at the end is what
	// stops the dash.
	void MovementSimulator::UpdateDash(Work& work)
	{
		PlayerMovementComponent& player = *work.player;
		const iVector2 direction = player.pushDirection;
		if (direction.x == 0 && direction.y == 0)
			return;
		player.pushTimer -= work.dt;
		if (player.pushTimer > 0.0f)
		{
			work.velocity = fpVector2{float(direction.x) * DashSpeed, float(direction.y) * DashSpeed};
			RequestSweptDamage(work);
			return;
		}
		work.velocity = fpVector2{float(direction.x) * DashEndSpeed, float(direction.y) * DashEndSpeed};
		player.pushDirection = iVector2{0, 0};
	}

	void MovementSimulator::RequestSweptDamage(const Work& work)
	{
		const Entity& entity = *work.entity;
		const fpRect now{work.position.x + work.bounds.x, work.position.y + work.bounds.y, work.bounds.width,
			work.bounds.height};
		fpRect area = now;
		// The stored start is used only if it was taken for this entity; otherwise just the
		// present rectangle is hit. Covering both ends keeps a fast body from skipping over a
		// target between two updates.
		if (playerStepStartId_ == entity.id)
		{
			// Where the body was before the last physics step moved it.
			const fpRect& body = work.physics->definition->bounds;
			area = Union(now,
				fpRect{playerStepStart_.x + body.x, playerStepStart_.y + body.y, body.width, body.height});
		}

		AreaDamageSource source;
		source.damage.damageType = MovementNames::HookJump();
		source.damage.percentAmount = 1.0f;
		if (const ActorComponent* actor = entity.GetComponentIfPresent<ActorComponent>(); actor && actor->definition)
			source.attackerFaction = actor->definition->faction;
		source.queryMask = SweptDamageMask;
		// The attacker is never hit: the player cannot hurt itself.
		source.attacker = entity.id;
		source.instigator = entity.id;
		collection.GetHealthSimulator().DamageArea(area, source);
	}
}
