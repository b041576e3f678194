/*
 * Ties a dust effect to the player's run. UpdateRunTrail holds a latch, runTrailActive, that goes
 * on when a grounded run passes a speed limit and off when the speed drops below it or the motion
 * stops matching the facing. The effect object outlives the latch: its emitters stop first and the
 * reference is dropped in a later update. StopRunTrail winds the trail down without a Work, one
 * stage per call, so it takes repeated calls to release the effect.
 */
#include "Common/EntitySystem/Entity.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/World/Level/LevelState.h"

#include <cmath>

namespace vek
{
	namespace
	{
		int32_t Sign(float value)
		{
			return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
		}
	}

	void MovementSimulator::UpdateRunTrail(Work& work)
	{
		PlayerMovementComponent& player = *work.player;
		const PlayerMovementComponentDefinition& tuning = *player.definition;
		const Entity& entity = *work.entity;
		const int32_t facing = Sign(entity.direction.x);
		const float speed = std::fabs(work.velocity.x);

		if (!player.runTrailActive)
		{
			// Input, facing and speed must all agree to start the trail. Staying on asks for
			// neither ground nor input, so a jump out of a run keeps it.
			const bool starts = work.movement->onGround && work.movement->running &&
				Sign(float(work.move.x)) == facing && speed > tuning.runTrailSpeed;
			if (starts)
			{
				player.runTrailActive = true;
				if (player.runTrailEffect)
				{
					// An effect still fading from the last run is started again instead of
					// creating a second one.
					player.runTrailEffect->SetEmittersStopped(false);
				}
				else if (!tuning.runTrailEffect.empty() && world.levelState.particles)
				{
					// Only this reference keeps the trail alive, it runs off
					// screen too and never drops out of sight.
					player.runTrailEffect = world.levelState.particles->CreateEffect(
						{.name = tuning.runTrailEffect, .alwaysUpdate = true, .alwaysVisible = true});
					if (player.runTrailEffect)
						player.runTrailEffect->SetDirection(fpVector2{0.0f, 1.0f});
				}
			}
		}
		else if (speed < tuning.runTrailSpeed || Sign(work.velocity.x) != facing)
		{
			player.runTrailActive = false;
			if (player.runTrailEffect)
				player.runTrailEffect->SetEmittersStopped(true);
		}

		if (!player.runTrailEffect)
			return;
		// The dust already in the air dies out before the effect goes.
		if (!player.runTrailActive && player.runTrailEffect->IsFinished())
		{
			player.runTrailEffect.reset();
			return;
		}
		player.runTrailEffect->SetPosition(entity.position);
		player.runTrailEffect->SetMirrored(entity.direction.x < 0.0f);
	}

	void MovementSimulator::StopRunTrail(PlayerMovementComponent& player)
	{
		if (player.runTrailActive)
		{
			player.runTrailActive = false;
			if (player.runTrailEffect)
				player.runTrailEffect->SetEmittersStopped(true);
		}
		else if (player.runTrailEffect && player.runTrailEffect->IsFinished())
		{
			player.runTrailEffect.reset();
		}
	}
}
