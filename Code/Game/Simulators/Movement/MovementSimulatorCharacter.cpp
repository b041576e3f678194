/*
 * Runs one character through its movement step. UpdateCharacter copies the state of the entity,
 * its body and its wishes into a Work, lets each step change that copy in a fixed order, and
 * WriteBack stores the result for the physics. The stagger comes after that and pushes the body
 * directly. The stepped flag links one update to the next: WriteBack sets it, and if it is still
 * set at the next update, an awake body loses its ground.
 */
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <cmath>
#include <string>

namespace vek
{
	namespace
	{
		// Counts a timer down by dt while it runs.
		void CountDown(float& timer, float dt)
		{
			// The timer may end slightly below zero, as 0.01 - 0.016 = -0.006, and then stays
			// there. Test for > 0 or <= 0, never for equality with 0.
			if (timer > 0.0f)
				timer -= dt;
		}
	}

	void MovementSimulator::UpdateCharacter(MovementComponent& movement, const UpdateContext& time)
	{
		Entity* entity = movement.owner;
		PhysicsComponent* physics = movement.physics;
		// The steps use these pointers without testing them again.
		if (entity == nullptr || physics == nullptr || movement.definition == nullptr || !physics->definition ||
			!physics->physicalObject)
			return;
		// Frozen for the cutscene: the wishes wait for its end.
		if (entity->scriptFlag && collection.IsInCutscene())
			return;
		PlayerMovementComponent* player = movement.GetSiblingComponent<PlayerMovementComponent>();
		// This return comes before WriteBack, so the move and jump wishes are not cleared either.
		if (player && player->movementDisabled)
		{
			StopRunTrail(*player);
			return;
		}
		// Without its definition the player moves like any other character, and the player-only
		// steps are skipped.
		if (player && !player->definition)
			player = nullptr;

		Work work;
		work.movement = &movement;
		work.player = player;
		work.physics = physics;
		work.entity = entity;
		work.dt = time.timeStep;
		work.totalTime = time.totalTime;
		work.position = entity->position;
		work.bounds = entity->bounds;
		work.velocity = physics->motion.velocity;
		work.acceleration = physics->motion.acceleration;
		work.move = movement.moveInput;
		work.jump = movement.jumpInput;
		// The factor scales the defined speed for this step only: a walkSpeed of 200 with a factor
		// of 0.5 allows 100.
		work.maxWalkSpeed = movement.definition->walkSpeed * movement.speedFactor;
		const PhysicsComponentDefinition& body = *physics->definition;
		work.groundFriction = body.groundFriction;
		work.wallFriction = body.wallFriction;
		work.gravityMultiplier = body.gravityMultiplier;
		work.airResistance = body.airResistanceLinear;

		UpdateWalkTo(work);
		ApplyStillWhenMoved(work);
		if (player)
		{
			// A locked hook shot in flight, or a hook jump, owns the controls.
			const bool lockedHook = player->hookLock && IsHookAlive(*player);
			if (lockedHook || player->hookJumpTime > 0.0f)
			{
				// Only the working copies are cleared, and before the steps below read them.
				work.move = iVector2{0, 0};
				work.jump = false;
			}
		}

		// No contact since the last step confirms the ground: the body left it.
		// A sleeping body reports no contacts, so it keeps its ground.
		if (movement.stepped && physics->physicalObject->awake)
		{
			movement.onGround = false;
			movement.stepped = false;
		}

		if (player)
		{
			// Timers run down before the steps that read them, so one with no more than dt left
			// has already expired for this step.
			CountDown(player->steampackLock, work.dt);
			CountDown(player->wallJumpCooldown, work.dt);
			CountDown(player->jumpBuffer, work.dt);
			CountDown(player->speedHistoryResetTimer, work.dt);
		}
		CountDown(movement.jumpCooldown, work.dt);

		UpdateKnockbackAndFacing(work);
		UpdateRisingJumpEnd(work);
		if (player)
		{
			UpdateAirAndWallTime(work);
			UpdateWallGlide(work);
			UpdateHook(work);
		}
		UpdateWalkingAcceleration(work);
		if (player)
		{
			UpdateLadder(work);
			UpdateSteamPack(work);
			// Letting go of the button drops a buffered jump. While it is held, the buffer stands
			// in for a fresh press, and it must do so before UpdateJump reads work.jump.
			if (!player->jumpHeld)
				player->jumpBuffer = 0.0f;
			if (player->jumpBuffer > 0.0f)
				work.jump = true;
		}
		UpdateJump(work);
		if (player)
			UpdateJumpCut(work);
		UpdateTurbulence(work);
		UpdateFriction(work);
		UpdateGravity(work);
		WriteBack(work);
		UpdateStagger(work);
		if (player)
		{
			UpdateRunTrail(work);
			// The swept damage of the next step spans from here.
			playerStepStart_ = entity->position;
			// The id records whose position was kept.
			playerStepStartId_ = entity->id;
		}
		if (switches.showDebugMovement)
			DrawDebugText(work);
	}

	// Stores velocity, acceleration, frictions and air resistance and uses up the step's inputs.
	// Position and bounds are not stored, so a step that changes those copies does not move the
	// entity.
	void MovementSimulator::WriteBack(Work& work)
	{
		MovementComponent& movement = *work.movement;
		PhysicsComponent& physics = *work.physics;
		PhysicalObject& object = *physics.physicalObject;
		physics.motion.acceleration = work.acceleration;
		physics.motion.velocity = work.velocity;
		// These go to the physical object and not to the definition, from which the next update
		// starts afresh; a step's change to a friction therefore has to be made again each time.
		object.groundFriction = work.groundFriction;
		object.wallFriction = work.wallFriction;
		if (work.cheatFlight)
			physics.motion.gravity = fpVector2{0.0f, 0.0f};
		// Called on every step and not just during the flight, so collisions come back with the
		// first step after it ends.
		collection.GetPhysicsSimulator().SetCollides(physics, !work.cheatFlight);
		object.airResistance = work.airResistance;
		if (PlayerMovementComponent* player = work.player)
		{
			// The wall contact is kept as the previous one and then cleared, so it has to be
			// reported again to count in the next update.
			player->previousWallSide = player->wallSide;
			player->wallSide = 0;
			player->objectWall = false;
		}
		// A wish lasts for one step; whoever moves the character has to write it again for the
		// next.
		movement.moveInput = iVector2{0, 0};
		movement.jumpInput = false;
		// A step of zero length moves nothing, so it must not cost the character its ground at the
		// next update.
		if (work.dt > 0.0f)
			movement.stepped = true;
	}

	// Shoves a staggering character left or right at random intervals. It has to follow WriteBack,
	// which would overwrite a velocity changed before it.
	void MovementSimulator::UpdateStagger(Work& work)
	{
		MovementComponent& movement = *work.movement;
		if (movement.staggerTime > 0.0f)
		{
			movement.staggerTime -= work.dt;
			// While input is blocked staggerTime still runs out, but no shove is given and no new
			// interval drawn, so the next one comes as soon as input is free again.
			if (movement.staggerStepTimer <= 0.0f && !collection.GetPlayerSimulator().IsInputBlocked())
			{
				// Without the system's generator (a tool, a test) each step takes
				// the middle of its ranges, to the right.
				Random* random = GetGlobalRandom();
				const auto draw = [random](float low, float high) {
					return random ? random->NextRange(low, high) : low + (high - low) * 0.5f;
				};
				// In the air the shove is left out, yet the next interval is drawn all the same.
				if (movement.onGround)
				{
					// The two fields are the ends of the speed range: 100 and 200 without a
					// generator give 150.
					const float speed = draw(movement.staggerAmplitude, movement.staggerRate);
					const float sign = random == nullptr || random->NextBool() ? 1.0f : -1.0f;
					collection.GetPhysicsSimulator().AddImpulse(fpVector2{speed * sign, 0.0f}, *work.physics);
				}
				const Constants* constants = Constants::Current;
				// Without constants the interval is 0, which means a shove on every step.
				movement.staggerStepTimer =
					constants ? draw(constants->staggerCooldownMin, constants->staggerCooldownMax) : 0.0f;
			}
		}
		// Runs down outside a stagger as well, so a new one usually starts with a shove at once.
		movement.staggerStepTimer -= work.dt;
	}

	void MovementSimulator::DrawDebugText(const Work& work)
	{
		const MovementComponent& movement = *work.movement;
		std::string text = "xspeed=" + std::to_string(work.velocity.x) + "\n";
		if (movement.jumping)
			text += "jumping\n";
		if (movement.running)
			text += "running\n";
		if (movement.staggerTime > 0.0f)
			text += "stagger=" + std::to_string(movement.staggerTime) + "\n";
		// The bounds are relative to the entity's position, so their sum is the corner in the
		// world. Both were copied when the update began.
		const fpVector2 corner{work.position.x + work.bounds.x, work.position.y + work.bounds.y};
		GetDebugDraw().AddText(corner, text, 0.0f, Color32{0xFF, 0xFF, 0xFF, 0xFF});
	}
}
