/*
 * Advances scripted movement for the level. UpdateSequenceMovement works on the first unfinished
 * sequence in the list, and later ones wait for it. A walk sequence calls WalkTo, which just
 * records the goal on the MovementComponent, then polls movingToTarget until the walk has ended. A
 * steam pack sequence leaves a feather fall request on the player's component and clears it when
 * its time runs out. The first call for a sequence only sets it up; the checks for its end begin
 * with the next.
 */
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Sequences/SequenceSteamPack.h"
#include "Game/Sequences/SequenceWalkTo.h"
#include "Game/Simulators/Movement/MovementNames.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Level/LevelState.h"

namespace vek
{
	namespace
	{
		// The camera request of a scripted walk: behind every other target,
		// eased, at normal speed.
		constexpr int32_t WalkCameraPriority = 0;
		constexpr float WalkCameraSpeed = 1.0f;
		constexpr int32_t WalkCameraEasing = 4;

		void ClearFeatherFall(PlayerMovementComponent& player)
		{
			// UpdateSteamPack thrusts for as long as this request is set. The other values are
			// reset with it so that a later request does not inherit them.
			player.featherFallRequest = false;
			player.featherFallWithoutUpgrade = false;
			player.featherFallAcceleration = 0.0f;
			player.featherFallCounterAcceleration = 0.0f;
		}
	}

	void MovementSimulator::WalkTo(EntityId id, float targetX, float facing, bool snap)
	{
		MovementComponent* movement = world.levelState.entitySystem.GetComponent<MovementComponent>(id);
		if (movement == nullptr || movement->owner == nullptr)
			return;
		// UpdateWalkTo reads these fields. The start position fixes the walking direction, so a
		// target equal to the start ends the walk on its first step.
		movement->movingToTarget = true;
		movement->moveToStartX = movement->owner->position.x;
		movement->moveToTargetX = targetX;
		movement->moveToFacing = facing;
		movement->moveToSnap = snap;
		if (movement->physics && movement->physics->physicalObject)
			movement->physics->physicalObject->Wake();
	}

	void MovementSimulator::CancelWalkTo(EntityId id)
	{
		// Position, velocity and facing stay as they are. A walk sequence waiting on this flag
		// takes the cancel for an arrival.
		if (MovementComponent* movement = world.levelState.entitySystem.GetComponent<MovementComponent>(id))
			movement->movingToTarget = false;
	}

	void MovementSimulator::UpdateSequenceMovement(float dt)
	{
		LevelState& level = world.levelState;
		Sequence* current = nullptr;
		for (const std::shared_ptr<Sequence>& sequence : level.activeSequences)
		{
			if (sequence && !sequence->done)
			{
				current = sequence.get();
				break;
			}
		}
		if (current == nullptr)
			return;
		EntitySystem& entities = level.entitySystem;

		if (current->typeName == MovementNames::WalkToSequence().c_str())
		{
			SequenceWalkTo& walk = static_cast<SequenceWalkTo&>(*current);
			if (!walk.started)
			{
				WalkTo(walk.entity, walk.targetX, walk.facing, walk.walkFlag);
				walk.started = true;
			}
			else if (const MovementComponent* movement = entities.GetComponent<MovementComponent>(walk.entity))
			{
				bool cameraReady = true;
				if (walk.waitForCamera && movement->owner)
				{
					// The camera aims at the walk's target column but at the walker's own middle
					// height, shifted by any visual displacement.
					const Entity& entity = *movement->owner;
					float y = entity.position.y + entity.bounds.y + entity.bounds.height * 0.5f;
					if (const VisualEffectComponent* visual = entity.GetComponentIfPresent<VisualEffectComponent>())
						y += visual->displacement.y;
					cameraReady = collection.GetCameraSimulator().RequestTarget(fpVector2{walk.targetX, y},
						WalkCameraPriority, false, WalkCameraSpeed, WalkCameraEasing) > 0.0f;
				}
				if (!movement->movingToTarget && cameraReady)
					walk.done = true;
			}
			else
			{
				// The walker no longer has a movement component, so the sequence ends instead of
				// waiting forever.
				walk.done = true;
			}
		}

		if (current->typeName == MovementNames::SteamPackSequence().c_str())
		{
			SequenceSteamPack& flight = static_cast<SequenceSteamPack&>(*current);
			PlayerMovementComponent* player = entities.GetComponent<PlayerMovementComponent>(flight.entity);
			if (!flight.started)
			{
				flight.started = true;
				if (player)
				{
					player->featherFallRequest = true;
					player->featherFallWithoutUpgrade = flight.overrideUpgrade;
					player->featherFallAcceleration = flight.acceleration;
					player->featherFallCounterAcceleration = flight.accelerationCounter;
					// With the timer at 0 the first thrust already gives a puff of smoke.
					player->steampackSmokeTimer = 0.0f;
				}
			}
			else if (player == nullptr)
			{
				flight.done = true;
			}
			else
			{
				// The test is for below zero: a time of 1.0 with steps of 0.25 reaches 0 on the
				// fourth step and ends on the fifth.
				flight.time -= dt;
				if (flight.time < 0.0f)
				{
					flight.done = true;
					ClearFeatherFall(*player);
				}
			}
		}
	}
}
